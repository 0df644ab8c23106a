#include "dialogs/HelpDisplay.h"

#include "frame/App.h"

#include <QPainter>
#include <QPixmap>

namespace QMWidgets {

HelpDisplay::HelpDisplay(QWidget* parent)
    : QFrame(parent)
{
}

void HelpDisplay::setImage(const QString& path)
{
    m_path = path;
    update();
}

void HelpDisplay::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (m_path.isEmpty())
        return;

    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);

    // A picture that cannot be read leaves the display black.
    const QPixmap picture(m_path);
    if (picture.isNull())
        return;

    const int w = width();
    const int h = height();
    const int ratio = static_cast<int>(App::devicePixelRatio());
    if (ratio <= 1) {
        const QPixmap scaled = picture.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawPixmap((w - scaled.width()) / 2, (h - scaled.height()) / 2, scaled);
    } else {
        // Scaled for the device pixels and drawn into the logical rectangle,
        // so the picture keeps the screen's full resolution.
        const QPixmap scaled
            = picture.scaled(ratio * w, ratio * h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const int drawnWidth = scaled.width() / ratio;
        const int drawnHeight = scaled.height() / ratio;
        painter.drawPixmap(
            QRect((w - drawnWidth) / 2, (h - drawnHeight) / 2, drawnWidth, drawnHeight), scaled);
    }
}

} // namespace QMWidgets
