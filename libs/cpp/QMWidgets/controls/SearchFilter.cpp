/*
 * The text itself drives what is shown: textChanged shows or hides the clear button, a click on it
 * or Escape empties the field, and painting adds the hint and the picture only while the field is
 * empty.
 */
#include "controls/SearchFilter.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

namespace QMWidgets {

SearchFilter::SearchFilter(QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("SearchFilter"));
    setToolTip(tr("Search Filter"));
    m_clear = new QPushButton;
    m_clear->hide();
    m_clear->setCursor(Qt::ArrowCursor);
    m_clear->setMouseTracking(true);
    m_clear->setFlat(true);
    m_clear->setFixedSize(16, 16);
    m_clear->setObjectName(QStringLiteral("SearchFilterDel"));
    m_clear->setToolTip(tr("Clear"));
    connect(m_clear, &QPushButton::clicked, this, &SearchFilter::slotClearClicked);
    connect(this, &QLineEdit::textChanged, this, &SearchFilter::slotTextChanged);
    auto* close = new QAction(QStringLiteral("Close"), this);
    close->setShortcut(Qt::Key_Escape);
    connect(close, &QAction::triggered, this, &SearchFilter::slotClearClicked);
    // The shortcut works only once the action belongs to a widget, so setting the key alone would
    // not be enough.
    addAction(close);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    // The button was created without a parent; the layout gives it this one, and the stretch
    // before it keeps it at the right edge.
    layout->addWidget(m_clear);
}

void SearchFilter::slotClearClicked()
{
    clear();
    // Clearing an already empty field emits no textChanged, so the button is hidden here as well.
    m_clear->hide();
}

void SearchFilter::slotTextChanged(const QString& text)
{
    // Asked with isHidden, not isVisible, and by the text: a change made
    // while the window is hidden must never leave the button over an empty field.
    if (text.isEmpty())
        m_clear->hide();
    else if (m_clear->isHidden())
        m_clear->show();
}

void SearchFilter::paintEvent(QPaintEvent* event)
{
    // The base class paints first; otherwise its background would cover the hint and the picture.
    QLineEdit::paintEvent(event);
    if (!text().isEmpty())
        return;
    const int w = width();
    const int h = height();
    QPainter painter(this);
    if (QApplication::focusWidget() != this) {
        painter.setPen(Qt::white);
        painter.drawText(QRect(5, 0, w, h), Qt::AlignVCenter, tr("Search:"));
    }
    // The picture fills a square as high as the field at the right edge: a field of 200 by 24 gets
    // it at x = 176. If the resource can't be loaded, only the picture is left out.
    const QPixmap picture(QStringLiteral(":/pix/search.png"));
    if (!picture.isNull())
        painter.drawPixmap(
            QRect(w - h, 0, h, h), picture.scaled(h, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace QMWidgets
