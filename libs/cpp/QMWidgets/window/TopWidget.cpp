/*
 * A frameless top-level window that draws its own title row and can run as a modal dialog. The
 * constructor builds the row and the content layout below it; icon and overlay calls go on to the
 * labels in that row. exec() spins a local event loop whose address is kept in m_loop, and accept,
 * reject and the destructor end it through finish(). A null m_loop means there is no loop left to
 * end.
 */
#include "window/TopWidget.h"

#include "frame/App.h"
#include "frame/WidgetStyle.h"
#include "window/IconLabel.h"
#include "window/TitleLabel.h"

#include <QAction>
#include <QBitmap>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QMovie>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace QMWidgets {

namespace {

// Selects the mark glyphIcon paints. Its switch has no default, so a value added here without a
// case there gives a fully transparent icon.
enum class Glyph { Close, Maximize, Minimize };

// A plain mark for a window button, so the buttons show without a style
// sheet; one that addresses their object names draws over it.
QIcon glyphIcon(Glyph glyph)
{
    QPixmap pixmap(16, 16);
    // A new QPixmap has undefined contents, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(128, 128, 128), 2));
    switch (glyph) {
    case Glyph::Close:
        painter.drawLine(4, 4, 12, 12);
        painter.drawLine(12, 4, 4, 12);
        break;
    case Glyph::Maximize:
        painter.drawRect(4, 4, 8, 8);
        break;
    case Glyph::Minimize:
        painter.drawLine(4, 11, 12, 11);
        break;
    }
    return QIcon(pixmap);
}

// Clips the widget to the parts of the pixmap that are not transparent. The mask is taken once and
// does not follow later changes of the picture.
void maskToOpaqueParts(QWidget* widget, const QPixmap& pixmap)
{
    // An opaque picture has no mask: masking with it would hide the widget whole.
    const QBitmap mask = pixmap.mask();
    if (!mask.isNull())
        widget->setMask(mask);
}

} // namespace

TopWidget::TopWidget(bool separateBody, QWidget* parent)
    : QFrame(parent)
{
    // Qt::Window makes this a window of its own even when it has a parent.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_close = new QPushButton;
    m_maximize = new QPushButton;
    m_minimize = new QPushButton;
    m_title = new TitleLabel;
    m_icon = new IconLabel;
    m_title->setAlignment(Qt::AlignCenter);
    m_icon->setFixedSize(24, 24);
    // Hidden explicitly, so it stays out of the row until setIcon shows it.
    m_icon->hide();

    setObjectNameAndToolTip(m_close, QStringLiteral("TopWidgetClose"), tr("Close"));
    setObjectNameAndToolTip(m_maximize, QStringLiteral("TopWidgetMaximize"), tr("Maximize"));
    setObjectNameAndToolTip(m_minimize, QStringLiteral("TopWidgetMinimize"), tr("Minimize"));
    for (QPushButton* button : { m_close, m_maximize, m_minimize }) {
        button->setFixedSize(24, 24);
        button->setFlat(true);
    }
    m_close->setIcon(glyphIcon(Glyph::Close));
    m_maximize->setIcon(glyphIcon(Glyph::Maximize));
    m_minimize->setIcon(glyphIcon(Glyph::Minimize));
    connect(m_close, &QPushButton::clicked, this, &TopWidget::reject);
    connect(m_maximize, &QPushButton::clicked, this, &TopWidget::showMaximized);
    connect(m_minimize, &QPushButton::clicked, this, &TopWidget::showMinimized);

    setObjectNameAndToolTip(m_title, QStringLiteral("TopWidgetTitle"), tr("Title"));
    m_title->setFixedHeight(28);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    // Installed on the title label, this layout makes the title the parent of the buttons and the
    // icon, which were created without one.
    auto* row = new QHBoxLayout(m_title);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(1);
    // The store edition has the buttons on the left, close first, and the icon centred between two
    // stretches; otherwise the icon is on the left and close at the far right.
    if (App::isStoreEdition()) {
        row->addWidget(m_close);
        row->addWidget(m_maximize);
        row->addWidget(m_minimize);
        row->addStretch(1);
        row->addWidget(m_icon);
        row->addStretch(1);
    } else {
        row->addWidget(m_icon);
        row->addStretch(1);
        row->addWidget(m_minimize);
        row->addWidget(m_maximize);
        row->addWidget(m_close);
    }

    // In both forms the title becomes a direct child of this window, which TitleLabel needs
    // because dragging moves its parentWidget(). With a separate body the content layout holds
    // content only; without one the title is its first item, so content starts at index 1.
    if (separateBody) {
        auto* body = new QWidget;
        body->setObjectName(QStringLiteral("TopOverWidget"));
        m_contentLayout = new QVBoxLayout(body);
        m_contentLayout->setContentsMargins(0, 0, 0, 0);
        m_contentLayout->setSpacing(0);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_title);
        layout->addWidget(body);
    } else {
        m_contentLayout = new QVBoxLayout(this);
        m_contentLayout->setContentsMargins(1, 1, 1, 1);
        m_contentLayout->setSpacing(1);
        m_contentLayout->addWidget(m_title);
    }
}

TopWidget::~TopWidget()
{
    // Deleting the window while exec() runs must still end its loop. exec() then finds its guard
    // pointer null and returns without touching members.
    finish(0);
}

void TopWidget::setTitle(const QString& text)
{
    m_title->setText(text);
    setWindowTitle(text);
}

void TopWidget::setTitleHeight(int height)
{
    m_title->setFixedHeight(height);
}

void TopWidget::hideCloseButton()
{
    m_close->hide();
}
void TopWidget::hideMaximizeButton()
{
    m_maximize->hide();
}
void TopWidget::hideMinimizeButton()
{
    m_minimize->hide();
}
void TopWidget::showCloseButton()
{
    m_close->show();
}
void TopWidget::showMaximizeButton()
{
    m_maximize->show();
}
void TopWidget::showMinimizeButton()
{
    m_minimize->show();
}

void TopWidget::setIcon(const QPixmap& pixmap)
{
    // Stretched to the label's fixed 24 by 24, so a picture that is not square is distorted.
    m_icon->setPixmap(pixmap.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    m_icon->show();
}

void TopWidget::setOverlay(QWidget* widget, const QPoint& offset)
{
    m_title->setOverlay(widget, offset);
}

void TopWidget::setOverlayPixmap(const QPixmap& pixmap, const QPoint& offset)
{
    auto* label = new QLabel;
    label->setPixmap(pixmap);
    // From here the title label owns the new label and has deleted any overlay set before. It
    // shows the label when the title itself is shown.
    m_title->setOverlay(label, offset);
    label->setFixedSize(pixmap.size());
    label->setAutoFillBackground(false);
    maskToOpaqueParts(label, pixmap);
}

// The label does not take ownership of the movie, so the caller must keep it alive as long as the
// overlay plays it.
void TopWidget::setOverlayMovie(QMovie* movie, const QPoint& offset)
{
    auto* label = new QLabel;
    label->setMovie(movie);
    m_title->setOverlay(label, offset);
    // Started before currentPixmap() is read, so that there is a first frame. That frame fixes the
    // label's size and mask for the whole animation.
    movie->start();
    const QPixmap frame = movie->currentPixmap();
    label->setFixedSize(frame.size());
    label->setAutoFillBackground(false);
    maskToOpaqueParts(label, frame);
}

int TopWidget::exec()
{
    // Modality takes effect only when the window is shown, so it is set before show().
    setAttribute(Qt::WA_ShowModal);
    show();
    // Created on the first exec() and kept, so repeated runs do not pile up Escape shortcuts.
    if (!m_escape) {
        m_escape = new QAction(this);
        m_escape->setShortcut(Qt::Key_Escape);
        connect(m_escape, &QAction::triggered, this, &TopWidget::reject);
        addAction(m_escape);
    }
    QEventLoop loop;
    m_loop = &loop;
    // The window may be deleted while the loop runs; the guard then turns null and members must
    // not be touched.
    QPointer<TopWidget> self(this);
    const int result = loop.exec(QEventLoop::DialogExec);
    if (!self)
        return result;
    // The loop can also end without finish(), as when the application quits. The pointer must not
    // outlive the local loop.
    m_loop = nullptr;
    hide();
    return result;
}

void TopWidget::finish(int result)
{
    // The first answer ends the loop; later ones find it ended.
    if (QEventLoop* loop = m_loop) {
        // Cleared before exit(), so accept() followed by reject() still gives 1.
        m_loop = nullptr;
        loop->exit(result);
    }
}

void TopWidget::accept()
{
    finish(1);
}

// While exec() runs, only the loop is ended and exec() hides the window itself; a window shown
// without exec() is hidden here.
void TopWidget::reject()
{
    if (m_loop)
        finish(0);
    else
        hide();
}

} // namespace QMWidgets
