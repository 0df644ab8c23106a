#pragma once

#include <QPixmap>
#include <QString>

#include <functional>

class QPushButton;
class QWidget;

namespace QMWidgets {

// Names the widget for the application style sheet; an empty tip keeps the
// tool tip the widget already has.
void setObjectNameAndToolTip(QWidget* widget, const QString& name, const QString& tip);

// The common button look of the frame's dialogs ("QPushButton#PushButton").
void setPushButtonStyle(QPushButton* button);
void setToolButtonStyle(QPushButton* button);

// Window opacity 1.3 - v / 100, v being the stored transparency setting (35
// when none is stored).
qreal transparencyOpacity(const QString& settingKey);
void applyDialogTransparency(QWidget* widget);
void applyContextMenuTransparency(QWidget* widget);

// The primary screen as a picture, for the screen tools.
QPixmap grabDesktop();
// Replaces the screen grab (platforms without one, tests that hand in a known
// picture); an empty function restores the real grab.
using DesktopGrabber = std::function<QPixmap()>;
void setDesktopGrabber(const DesktopGrabber& grabber);

} // namespace QMWidgets
