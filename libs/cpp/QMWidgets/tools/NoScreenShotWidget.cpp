#include "tools/NoScreenShotWidget.h"

#include <QApplication>
#include <QEvent>

namespace QMWidgets {

namespace {
// Marks the children this guard hid, so only those come back.
const char kHiddenByGuard[] = "hiddenByScreenShotGuard";
} // namespace

void setChildWidgetsVisible(QObject* owner, bool visible)
{
    const QList<QWidget*> children = owner->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        // Pop-ups and windows parented here are not content.
        if (child->isWindow())
            continue;
        if (!visible) {
            if (!child->isHidden()) {
                child->setProperty(kHiddenByGuard, true);
                child->hide();
            }
        } else if (child->property(kHiddenByGuard).toBool()) {
            child->setProperty(kHiddenByGuard, QVariant());
            child->show();
        }
    }
}

NoScreenShotWidget::NoScreenShotWidget(QWidget* parent)
    : QLabel(parent)
{
    init(QString());
}

NoScreenShotWidget::NoScreenShotWidget(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    init(text);
}

NoScreenShotWidget::~NoScreenShotWidget()
{
    // Destroying the content moves the focus while this is no longer a guard.
    disconnect(qApp, nullptr, this, nullptr);
}

void NoScreenShotWidget::init(const QString& text)
{
    connect(qApp, &QApplication::focusChanged, this, &NoScreenShotWidget::slotFocusChanged);
    if (!text.isEmpty())
        setText(text);
    else
        setText(QStringLiteral("<H1><CENTER>") + tr("No!") + QStringLiteral("</CENTER></H1>"));
}

void NoScreenShotWidget::hideContent()
{
    m_hidingContent = true;
    setChildWidgetsVisible(this, false);
    m_hidingContent = false;
}

void NoScreenShotWidget::slotFocusChanged(QWidget*, QWidget*)
{
    // Hiding the focused child moves the focus: that is no switch back to us.
    if (m_hidingContent)
        return;
    setChildWidgetsVisible(this, QApplication::activeWindow() != nullptr);
}

void NoScreenShotWidget::installFilters()
{
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children)
        child->installEventFilter(new NoScreeShotFilter(this));
}

bool NoScreenShotWidget::event(QEvent* event)
{
    return QLabel::event(event);
}

NoScreeShotFilter::NoScreeShotFilter(QObject* parent)
    : QObject(parent)
{
}

bool NoScreeShotFilter::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        if (auto* guard = qobject_cast<NoScreenShotWidget*>(parent()))
            guard->hideContent();
        else
            setChildWidgetsVisible(parent(), false);
        return true;
    }
    return false;
}

} // namespace QMWidgets
