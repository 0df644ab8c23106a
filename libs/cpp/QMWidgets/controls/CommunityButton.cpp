/*
 * Builds the button's drop-down menu and connects its entries: sharing goes to the application
 * object, the network entries to slots that hand a stored address to the desktop's URL handler.
 * The addresses are read at the click, so an owner may set or change them after construction.
 */
#include "controls/CommunityButton.h"

#include "frame/App.h"

#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

namespace QMWidgets {

CommunityButton::CommunityButton(QWidget* parent)
    : QPushButton(parent)
{
    // setMenu does not take ownership, so the button is made the parent that deletes the menu.
    auto* menu = new QMenu(this);
    QAction* share = menu->addAction(QIcon(QStringLiteral(":/share_hover.png")), tr("Share"));
    // Without an application object at this moment the Share entry still appears, but a click on
    // it does nothing.
    if (App* app = App::instance())
        connect(share, &QAction::triggered, app, &App::slotShareApp);
    menu->addSeparator();
    menu->addAction(QIcon(QStringLiteral(":/pix/facebook.png")), QStringLiteral("FaceBook"), this,
        &CommunityButton::slotFaceBook);
    menu->addAction(QIcon(QStringLiteral(":/pix/youtube.png")), QStringLiteral("YouTube"), this,
        &CommunityButton::slotYouTube);
    menu->addAction(
        QIcon(QStringLiteral(":/pix/xing.png")), QStringLiteral("Xing"), this, &CommunityButton::slotXing);
    menu->addAction(QIcon(QStringLiteral(":/pix/mailru.png")), QStringLiteral("MoiMir"), this,
        &CommunityButton::slotMoiMir);
    setMenu(menu);
}

void CommunityButton::slotFaceBook()
{
    QDesktopServices::openUrl(QUrl(m_faceBook, QUrl::TolerantMode));
}
void CommunityButton::slotYouTube()
{
    QDesktopServices::openUrl(QUrl(m_youTube, QUrl::TolerantMode));
}
void CommunityButton::slotTwitter()
{
    QDesktopServices::openUrl(QUrl(m_twitter, QUrl::TolerantMode));
}
void CommunityButton::slotMoiMir()
{
    QDesktopServices::openUrl(QUrl(m_moiMir, QUrl::TolerantMode));
}
void CommunityButton::slotXing()
{
    QDesktopServices::openUrl(QUrl(m_xing, QUrl::TolerantMode));
}

} // namespace QMWidgets
