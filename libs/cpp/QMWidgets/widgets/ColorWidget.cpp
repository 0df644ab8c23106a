/*
 * Shows a colour swatch that opens a grid of preset buttons and takes over the colour picked
 * there. A press on the swatch places the pop-up and toggles it; a click on a preset makes the
 * pop-up emit its colour and hide, and the swatch stores that colour, repaints and reports it
 * through its own signal. Setting the colour from code repaints too but emits nothing, so a caller
 * does not hear its own change back. The pop-up is a child of the swatch and is deleted with it.
 */
#include "widgets/ColorWidget.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QRadialGradient>

namespace QMWidgets {

namespace {

// Both numbers size the table and drive the loops that fill the grid, so they must change together
// with the rows below: an entry left out would be zero and show as a black button.
constexpr int rows = 6;
constexpr int columns = 8;

// Row by row; column 0 is a grey ramp, the others lighten to the top.
const QRgb presets[rows][columns] = {
    { qRgb(255, 255, 255), qRgb(255, 192, 192), qRgb(255, 224, 192), qRgb(255, 255, 192), qRgb(192, 255, 192),
        qRgb(192, 255, 255), qRgb(192, 192, 255), qRgb(255, 192, 255) },
    { qRgb(224, 224, 224), qRgb(255, 128, 128), qRgb(255, 192, 128), qRgb(255, 255, 128), qRgb(128, 255, 128),
        qRgb(128, 255, 255), qRgb(128, 128, 255), qRgb(255, 128, 255) },
    { qRgb(192, 192, 192), qRgb(255, 0, 0), qRgb(255, 128, 0), qRgb(255, 255, 0), qRgb(0, 255, 0),
        qRgb(0, 255, 255), qRgb(0, 0, 255), qRgb(255, 0, 255) },
    { qRgb(128, 128, 128), qRgb(192, 0, 0), qRgb(192, 64, 0), qRgb(192, 192, 0), qRgb(0, 192, 0),
        qRgb(0, 192, 192), qRgb(0, 0, 192), qRgb(192, 0, 192) },
    { qRgb(64, 64, 64), qRgb(128, 0, 0), qRgb(128, 64, 0), qRgb(128, 128, 0), qRgb(0, 128, 0),
        qRgb(0, 128, 128), qRgb(0, 0, 128), qRgb(128, 0, 128) },
    { qRgb(0, 0, 0), qRgb(64, 0, 0), qRgb(128, 64, 64), qRgb(64, 64, 0), qRgb(0, 64, 0), qRgb(0, 64, 64),
        qRgb(0, 0, 64), qRgb(64, 0, 64) },
};

// The button and its swatch picture share this side, and slotColorChanged() asks the icon for the
// same size.
constexpr int buttonSide = 20;

} // namespace

ColorWidget::ColorWidget(QWidget* parent)
    : QWidget(parent)
    , m_popup(nullptr)
    , m_color(Qt::green)
{
    setAttribute(Qt::WA_MouseTracking);
    setMinimumWidth(10);
    setMinimumHeight(10);
    // The Qt::ToolTip given here does not last, since the pop-up's constructor replaces its window
    // flags.
    m_popup = new ColorWidgetPopup(this, Qt::ToolTip);
    m_popup->hide();
    m_popup->setWindowOpacity(1.0);
    connect(m_popup, &ColorWidgetPopup::colorChanged, this, &ColorWidget::slotColorChanged);
}

void ColorWidget::setColor(const QColor& color)
{
    m_color = color;
    repaint();
}

void ColorWidget::setPopupOpacity(float opacity)
{
    // Runs from 0.0, fully transparent, to 1.0, opaque, and leaves the swatch itself alone.
    m_popup->setWindowOpacity(opacity);
}

void ColorWidget::slotColorChanged(const QColor& color)
{
    // The colour is stored before the signal goes out, so a receiver that calls color() already
    // gets the new one.
    m_color = color;
    repaint();
    emit colorChanged(color);
}

void ColorWidget::mousePressEvent(QMouseEvent* event)
{
    // Opens right under the swatch, even where that runs off the screen.
    m_popup->move(mapToGlobal(QPoint(0, 0)) + QPoint(0, height()));
    // Moved before it is shown, the pop-up appears in place: a swatch 30 pixels high at (200, 100)
    // on the screen opens it at (200, 130).
    m_popup->setVisible(!m_popup->isVisible());
    QWidget::mousePressEvent(event);
}

void ColorWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

void ColorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Disabled, the swatch greys as its label does: its colour's lightness
    // alone, halfway to the disabled window's colour, under a disabled outline.
    QColor shown = m_color;
    if (!isEnabled()) {
        // For the initial green, qGray() gives 127; with a window colour of (240, 240, 240) each
        // channel becomes (127 + 240) / 2 = 183.
        const int grey = qGray(m_color.rgb());
        const QColor window = palette().color(QPalette::Disabled, QPalette::Window);
        shown = QColor((grey + window.red()) / 2, (grey + window.green()) / 2, (grey + window.blue()) / 2);
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    }
    painter.setBrush(QBrush(shown));
    painter.drawRect(0, 0, width(), height());

    // The highlight sits near the top left corner and fades to grey over half the width, 20 pixels
    // for a swatch of 40; beyond that it stays grey. Drawn at half opacity, it tints the colour
    // below instead of covering it.
    QRadialGradient gloss(QPointF(5, 5), width() / 2, QPointF(5, 5));
    gloss.setColorAt(0, Qt::white);
    gloss.setColorAt(1, Qt::gray);
    painter.setOpacity(0.5);
    painter.setBrush(QBrush(gloss));
    painter.drawRect(0, 0, width(), height());

    painter.setOpacity(1.0);
    painter.setBrush(QBrush(Qt::white));

    // Moves the origin for the small triangle in the lower right corner: in a 40 by 20 swatch it
    // spans (30, 12) to (38, 12) with its tip at (34, 16). Anything drawn after this would be
    // shifted too.
    painter.translate(width() - 10, height() - 8);
    painter.setBrush(QBrush(Qt::white));
    const QPolygon mark({ QPoint(0, 0), QPoint(8, 0), QPoint(4, 4) });
    painter.drawPolygon(mark, Qt::OddEvenFill);
}

ColorWidgetPopup::ColorWidgetPopup(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    // Whatever the caller asked for, this is a pop-up: a click outside closes it.
    setWindowFlags(Qt::Popup);
    setObjectName(QStringLiteral("ColorWidgetPopup"));
    setMinimumSize(30, 15);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(2);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            grid->addWidget(addColorButton(QColor(presets[row][column])), row, column);
    }
    setLayout(grid);
}

// The colour is kept nowhere but in the icon, which is filled evenly so that one pixel is enough
// to read it back. The pop-up owns the button; the caller has to place it in a layout.
QPushButton* ColorWidgetPopup::addColorButton(const QColor& color)
{
    auto* button = new QPushButton(this);
    button->setFlat(true);
    button->setFixedSize(buttonSide, buttonSide);
    QPixmap swatch(buttonSide, buttonSide);
    swatch.fill(color);
    button->setIcon(QIcon(swatch));
    connect(button, &QPushButton::clicked, this, &ColorWidgetPopup::slotColorChanged);
    return button;
}

void ColorWidgetPopup::slotColorChanged()
{
    // The colour is read back from the button's own icon, so what is emitted
    // is exactly what the user saw (and always opaque).
    if (auto* button = qobject_cast<QPushButton*>(sender())) {
        // sender() is a button only while a click is being delivered; a direct call of this slot
        // emits nothing and just closes the pop-up. The Normal mode is asked for because a
        // disabled icon would have altered colours.
        const QImage icon
            = button->icon().pixmap(buttonSide, buttonSide, QIcon::Normal, QIcon::Off).toImage();
        emit colorChanged(QColor(icon.pixel(0, 0)));
    }
    // Cleared by hand, so isMouseOver() does not stay true for a pop-up that closes under the
    // pointer.
    m_mouseOver = false;
    hide();
}

void ColorWidgetPopup::enterEvent(QEvent* event)
{
    m_mouseOver = true;
    QWidget::enterEvent(event);
}

void ColorWidgetPopup::leaveEvent(QEvent* event)
{
    m_mouseOver = false;
    // Moving the mouse off the pop-up closes it without a choice, and the swatch keeps its colour.
    hide();
    QWidget::leaveEvent(event);
}

} // namespace QMWidgets
