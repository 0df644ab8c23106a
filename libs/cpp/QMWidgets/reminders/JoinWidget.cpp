/*
 * Shows a short invitation over a column of follow buttons and opens the matching page when one is
 * clicked. A slot that opens a page takes it from ServiceConfig and hands it to SocialLinks::open;
 * the YouTube, Facebook and Twitter pages first pass through followAddress, which may put the
 * redirecting service in front. Buttons that do not apply are hidden rather than left out, so
 * connections and layout stay the same.
 */
#include "reminders/JoinWidget.h"

#include "dialogs/MMessageBox.h"
#include "frame/App.h"
#include "frame/ServiceConfig.h"
#include "frame/SocialLinks.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace QMWidgets {

namespace {

// In the independent edition the maker's service counts the click and
// forwards to the page, which is appended as it is.
QString followAddress(const QString& page)
{
    const App* app = App::instance();
    if (!app || !app->isIndependentEdition())
        return page;
    // The page is not percent-encoded, so link has to stay the last parameter: anything added
    // behind it would run into the page's own address.
    return ServiceConfig::appRedirectsAddress() + QStringLiteral("/social/join.php?link=") + page;
}

} // namespace

JoinWidget::JoinWidget(QWidget* parent)
    : QFrame(parent)
{
    QPushButton* youtube = SocialLinks::createSocialButton(QStringLiteral("YouTubeJoinButton"));
    QPushButton* facebook = SocialLinks::createSocialButton(QStringLiteral("FaceBookJoinButton"));
    QPushButton* twitter = SocialLinks::createSocialButton(QStringLiteral("TwitterJoinButton"));
    QPushButton* vkontakte = SocialLinks::createSocialButton(QStringLiteral("VKontakteJoinButton"));
    QPushButton* email = SocialLinks::createSocialButton(QStringLiteral("EmailJoinButton"));

    const App* app = App::instance();
    // Read once, so a later change of language does not show or hide the button of an existing
    // widget. Without an App the button is hidden too.
    if (!app || app->language() != QLatin1String("ru"))
        vkontakte->hide();
    email->hide();

    connect(youtube, &QPushButton::clicked, this, &JoinWidget::slotYouTubeClicked);
    connect(facebook, &QPushButton::clicked, this, &JoinWidget::slotFaceBookClicked);
    connect(twitter, &QPushButton::clicked, this, &JoinWidget::slotTwitterClicked);
    connect(vkontakte, &QPushButton::clicked, this, &JoinWidget::slotVKontakteClicked);
    connect(email, &QPushButton::clicked, this, &JoinWidget::slotEmailClicked);

    const bool small = App::isSmallScreen();
    // On a small screen the title drops two heading levels, to H5, but the list one, to H4, so
    // there the list is set larger than the title. Elsewhere both are H3.
    const QString titleOpen = small ? QStringLiteral("<H5>") : QStringLiteral("<H3>");
    const QString titleClose = small ? QStringLiteral("</H5>") : QStringLiteral("</H3>");
    const QString listOpen = small ? QStringLiteral("<H4>") : QStringLiteral("<H3>");
    const QString listClose = small ? QStringLiteral("</H4>") : QStringLiteral("</H3>");
    auto* label = new QLabel(titleOpen + tr("Follow us and stay informed<br>about our") + titleClose
        + listOpen + tr("   1. Important News<br>") + tr("   2. New APPs<br>") + tr("   3. APP Updates<br>")
        + tr("   and more...") + listClose);

    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->setSpacing(6);
    buttonColumn->setContentsMargins(10, 10, 10, 10);
    buttonColumn->addWidget(youtube);
    buttonColumn->addWidget(facebook);
    buttonColumn->addWidget(twitter);
    buttonColumn->addWidget(vkontakte);
    buttonColumn->addWidget(email);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(0);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    // A stretch of factor 0 still expands into spare width, so the pair keeps the button column in
    // the middle.
    buttonRow->addStretch(0);
    buttonRow->addLayout(buttonColumn);
    buttonRow->addStretch(0);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    layout->addLayout(buttonRow);
}

void JoinWidget::slotYouTubeClicked()
{
    SocialLinks::open(followAddress(ServiceConfig::youtubeFollowPage()));
}

void JoinWidget::slotFaceBookClicked()
{
    const App* app = App::instance();
    // The instruction is shown first and the page opened after it. Without an App the box has no
    // parent, and followAddress copes with the missing App itself.
    MMessageBox::information(app ? app->mainWidget() : nullptr, tr("Information"),
        tr("<H3>\"Like\" Tarnvel on Facebook to join us!<br>Thank you!</H3>"), QMessageBox::Ok);
    SocialLinks::open(followAddress(ServiceConfig::facebookFollowPage()));
}

void JoinWidget::slotTwitterClicked()
{
    SocialLinks::open(followAddress(ServiceConfig::twitterFollowPage()));
}

void JoinWidget::slotVKontakteClicked()
{
    // Opened as it is, without followAddress, in the independent edition as well.
    SocialLinks::open(ServiceConfig::otherFollowPage());
}

void JoinWidget::slotEmailClicked()
{
}

} // namespace QMWidgets
