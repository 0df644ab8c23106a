/*
 * Gives widgets their common names, sizes and window opacity, and captures the desktop image.
 * Opacity is worked out from a percentage in the application's settings at the moment of the call,
 * so a changed setting shows after the functions are applied again.
 */
#include "frame/WidgetStyle.h"

#include "frame/App.h"
#include "frame/Os.h"

#include <QMenu>
#include <QPushButton>
#include <QScreen>

namespace QMWidgets {

void setObjectNameAndToolTip(QWidget* widget, const QString& name, const QString& tip)
{
    widget->setObjectName(name);
    // An empty tip leaves an earlier tool tip in place.
    if (!tip.isEmpty())
        widget->setToolTip(tip);
}

void setPushButtonStyle(QPushButton* button)
{
    // Replaces an earlier object name, so a button that needs its own name must get it after this
    // call.
    button->setObjectName(QStringLiteral("PushButton"));
    button->setFlat(true);
    button->setMinimumHeight(32);
}

void setToolButtonStyle(QPushButton* button)
{
    button->setFlat(true);
    button->setFixedSize(32, 32);
}

qreal transparencyOpacity(const QString& settingKey)
{
    // A value that is not a number counts as 0, which toInt() gives.
    const App* app = App::instance();
    const int v = app ? app->setting(settingKey, 35).toInt() : 35;
    // The default 35 gives 0.95 and 100 gives 0.3. Values below 30 exceed 1.0, which Qt limits to
    // fully opaque.
    return 1.3 - v / 100.0;
}

void applyDialogTransparency(QWidget* widget)
{
    widget->setWindowOpacity(transparencyOpacity(QStringLiteral("TransparencyParameters/ChartDialogs")));
}

void applyContextMenuTransparency(QWidget* widget)
{
    const qreal opacity = transparencyOpacity(QStringLiteral("TransparencyParameters/ContextMenus"));
    widget->setWindowOpacity(opacity);
    // Menus are windows of their own and do not inherit the opacity. The search includes nested
    // submenus, but menus added later need another call.
    const QList<QMenu*> menus = widget->findChildren<QMenu*>();
    for (QMenu* menu : menus)
        menu->setWindowOpacity(opacity);
}

namespace {
DesktopGrabber& desktopGrabber()
{
    static DesktopGrabber grabber;
    return grabber;
}
} // namespace

void setDesktopGrabber(const DesktopGrabber& grabber)
{
    desktopGrabber() = grabber;
}

QPixmap grabDesktop()
{
    // A grabber that was set replaces the screen capture; setting an empty one brings the capture
    // back.
    if (desktopGrabber())
        return desktopGrabber()();
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the caller gets a null pixmap and should test isNull().
    if (!screen)
        return QPixmap();
    const QRect geometry = screen->geometry();
    const qreal scale = Os::scaleFactor();
    // Window 0 is the whole desktop, so the primary screen's own geometry
    // picks it out of a desktop spread over several screens.
    return screen->grabWindow(0, geometry.x(), geometry.y(), static_cast<int>(scale * geometry.width()),
        static_cast<int>(scale * geometry.height()));
}

} // namespace QMWidgets
