/*
 * Lets the style draw the button first, then paints the word on top of it.
 */
#include "controls/MenuButton.h"

#include <QPainter>

namespace QMWidgets {

MenuButton::MenuButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

MenuButton::MenuButton(QWidget* parent)
    : QPushButton(parent)
{
}

QRect MenuButton::wordRect(const QSize& size)
{
    // Rounds down: a height of 25 gives rows 12 to 23 and leaves the last row out.
    const int half = size.height() / 2;
    return QRect(0, half, size.width(), half);
}

void MenuButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setPen(Qt::white);
    painter.drawText(wordRect(size()), Qt::AlignCenter, tr("Menu"));
}

} // namespace QMWidgets
