/*
 * A thin shell around one AppMenu: the button builds the menu as its child, attaches it as its
 * popup, passes the menu's quit signal on as its own and hands each hide call down.
 */
#include "promotion/AppButton.h"

#include "promotion/AppMenu.h"

namespace QMWidgets {

AppButton::AppButton(QWidget* parent)
    : QPushButton(parent)
{
    m_menu = new AppMenu(this);
    connect(m_menu, &AppMenu::quitPressed, this, &AppButton::quitPressed);
    setMenu(m_menu);
}

void AppButton::hideRate()
{
    m_menu->hideRate();
}

void AppButton::hideIntro()
{
    m_menu->hideIntro();
}

void AppButton::hideShare()
{
    m_menu->hideShare();
}

void AppButton::hideJoin()
{
    m_menu->hideJoin();
}

void AppButton::hideMoreApps()
{
    m_menu->hideMoreApps();
}

void AppButton::hideSupportPage()
{
    m_menu->hideSupportPage();
}

} // namespace QMWidgets
