/*
 * Shows a column of share buttons and, on a click, opens a share address or passes the request on
 * to App. The links belong to App: they are read at construction to decide whether the Facebook
 * and Twitter buttons appear, and again at the click, so a visible button uses the link's present
 * value. In the independent edition these two links are led through the redirecting service.
 */
#include "reminders/TellWidget.h"

#include "frame/App.h"
#include "frame/ServiceConfig.h"
#include "frame/SocialLinks.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace QMWidgets {

namespace {

// The maker's service counts the share and forwards to the link, which is
// appended as it is (its own "?" and "&" included).
const QLatin1String sharePath("/social/share.php?link=");

} // namespace

TellWidget::TellWidget(QWidget* parent)
    : QFrame(parent)
{
    QPushButton* facebook = SocialLinks::createSocialButton(QStringLiteral("FaceBookShareButton"));
    QPushButton* twitter = SocialLinks::createSocialButton(QStringLiteral("TwitterShareButton"));
    QPushButton* linkedin = SocialLinks::createSocialButton(QStringLiteral("LinkedinShareButton"));
    QPushButton* vkontakte = SocialLinks::createSocialButton(QStringLiteral("VKontakteShareButton"));
    QPushButton* email = SocialLinks::createSocialButton(QStringLiteral("EmailShareButton"));

    // Decided once: links set after construction do not bring the buttons back.
    const App* app = App::instance();
    // A missing App counts as an empty link. The mail button has no such test and is shown in
    // either case.
    if (!app || app->facebookLink().isEmpty())
        facebook->hide();
    if (!app || app->twitterLink().isEmpty())
        twitter->hide();

    connect(facebook, &QPushButton::clicked, this, &TellWidget::slotFaceBookClicked);
    connect(twitter, &QPushButton::clicked, this, &TellWidget::slotTwitterClicked);
    connect(vkontakte, &QPushButton::clicked, this, &TellWidget::slotVKontakteClicked);
    connect(email, &QPushButton::clicked, this, &TellWidget::slotEmailClicked);
    connect(linkedin, &QPushButton::clicked, this, &TellWidget::slotLinkedinClicked);

    vkontakte->hide();
    linkedin->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(facebook);
    layout->addWidget(twitter);
    layout->addWidget(linkedin);
    layout->addWidget(vkontakte);
    layout->addWidget(email);
}

void TellWidget::slotLinkedinClicked()
{
}

void TellWidget::slotFaceBookClicked()
{
    const App* app = App::instance();
    if (!app)
        return;
    QString address = app->facebookLink();
    // A link L becomes the redirect address, then "/social/share.php?link=", then L. Facebook has
    // a redirect address of its own; Twitter uses the general one.
    if (app->isIndependentEdition())
        address = ServiceConfig::facebookShareRedirect() + sharePath + address;
    SocialLinks::open(address);
}

void TellWidget::slotTwitterClicked()
{
    const App* app = App::instance();
    if (!app)
        return;
    QString address = app->twitterLink();
    // The link is appended without encoding, so it must stay at the very end of the address.
    if (app->isIndependentEdition())
        address = ServiceConfig::appRedirectsAddress() + sharePath + address;
    SocialLinks::open(address);
}

void TellWidget::slotVKontakteClicked()
{
    if (const App* app = App::instance())
        SocialLinks::open(app->vkontakteLink());
}

void TellWidget::slotEmailClicked()
{
    // Mail needs no link from here: App does the whole job, and without an App the click does
    // nothing.
    if (App* app = App::instance())
        app->slotTellFriend();
}

} // namespace QMWidgets
