/*
 * Builds the introduction window around a HelpViewArea and ties the slideshow to the window's
 * visibility: showing it starts the slides, hiding it stops them. Slides and an optional video
 * address are handed in after construction. The wish to skip the introduction is kept in the App
 * settings under one key, which isShownOnStart reads back. Watching the video tries up to three
 * destinations in turn, each used only when the one before could not be opened.
 */
#include "dialogs/HelpDialog.h"

#include "dialogs/HelpViewArea.h"
#include "frame/App.h"
#include "frame/ServiceConfig.h"
#include "frame/WidgetStyle.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QPushButton>
#include <QUrl>

namespace QMWidgets {

namespace {

const char* const neverShowKey = "NeverShowItAgain";

bool openAddress(const QString& address)
{
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

} // namespace

HelpDialog::HelpDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QCoreApplication::applicationName() + tr(" Introduction"));
    setObjectName(QStringLiteral("Dialog"));

    auto* closeButton = new QPushButton(tr("&Close"));
    m_skipButton = new QPushButton(tr("&Always skip intro"));
    m_videoButton = new QPushButton(tr("&Watch videos"));
    setPushButtonStyle(closeButton);
    setPushButtonStyle(m_skipButton);
    // The style sheet gives it its picture and size.
    m_videoButton->setFlat(true);
    m_videoButton->setObjectName(QStringLiteral("VideoButton"));

    connect(closeButton, &QPushButton::clicked, this, &HelpDialog::slotReject);
    connect(m_skipButton, &QPushButton::clicked, this, &HelpDialog::slotNeverShowItAgain);
    connect(m_videoButton, &QPushButton::clicked, this, &HelpDialog::slotWatchVideo);
    // Stays hidden until setVideoUrl takes an address, so a dialog without a video shows no dead
    // button.
    m_videoButton->hide();

    // Needs no parent here: adding it to mainLayout, which is installed on the dialog, makes the
    // dialog its owner.
    m_viewArea = new HelpViewArea(nullptr);

    QBoxLayout* buttonRow
        = App::isSmallScreen() ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(5);
    buttonRow->addWidget(m_videoButton);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_skipButton);
    buttonRow->addWidget(closeButton);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(6, 6, 6, 6);
    mainLayout->setSpacing(6);
    mainLayout->addWidget(m_viewArea);
    mainLayout->addLayout(buttonRow);

    closeButton->setFocus(Qt::OtherFocusReason);
}

void HelpDialog::addSlide(const QString& imagePath)
{
    m_viewArea->addSlide(imagePath);
}

void HelpDialog::setVideoUrl(const QString& url)
{
    // An empty address, or an application that forbids external links, changes nothing: an address
    // set earlier and its button stay.
    const App* app = App::instance();
    if (url.isEmpty() || (app && app->noExternalLinks()))
        return;
    m_videoUrl = url;
    m_videoButton->show();
}

void HelpDialog::hideSkipButton()
{
    // Only noted here and applied by showEvent, so it has to be called before the dialog is shown
    // to affect that showing.
    m_skipButtonHidden = true;
}

bool HelpDialog::isShownOnStart()
{
    // Without an App, or with nothing stored yet, the answer is true.
    const App* app = App::instance();
    return !app || !app->setting(QLatin1String(neverShowKey), false).toBool();
}

void HelpDialog::showEvent(QShowEvent* event)
{
    // Read anew on each show: the user may have chosen to skip meanwhile.
    m_skipButton->setVisible(!m_skipButtonHidden && isShownOnStart());
    m_viewArea->slotStartSlideShow();
    QDialog::showEvent(event);
}

void HelpDialog::hideEvent(QHideEvent* event)
{
    m_viewArea->slotStopSlideShow();
    QDialog::hideEvent(event);
}

void HelpDialog::slotReject()
{
    reject();
}

void HelpDialog::slotNeverShowItAgain()
{
    // Without an App the choice is not stored, but the dialog still closes as accepted.
    if (App* app = App::instance())
        app->setSetting(QLatin1String(neverShowKey), true);
    accept();
}

QString HelpDialog::videoFallbackAddress(const QString& videoUrl, const QString& language)
{
    // Only an exact code matches: "de" gives the domain "de", while "en" or "de_DE" keeps "org".
    QString domain = QStringLiteral("org");
    for (const char* code : { "de", "ru", "fr", "it", "nl" }) {
        if (language == QLatin1String(code)) {
            domain = QLatin1String(code);
            break;
        }
    }
    const QString page = ServiceConfig::makerSiteTldForm() + domain + QStringLiteral("/video.php?view=");

    // An empty prefix would otherwise be "found" between every two characters.
    const auto moved = [&](const QString& prefix) {
        QString address = videoUrl;
        if (!prefix.isEmpty())
            address.replace(prefix, page);
        return address;
    };
    // An address lacking the prefix comes back from moved unchanged, so starting with page is the
    // proof that the replacement took place. Otherwise the watch prefix is tried, and if that is
    // absent too the caller gets videoUrl itself.
    const QString candidate = moved(ServiceConfig::videoService());
    if (candidate.startsWith(page))
        return candidate;
    return moved(ServiceConfig::videoWatchPrefix());
}

void HelpDialog::slotWatchVideo()
{
    if (m_videoUrl.isEmpty())
        return;
    if (openAddress(m_videoUrl))
        return;
    App* app = App::instance();
    if (openAddress(videoFallbackAddress(m_videoUrl, app ? app->language() : QStringLiteral("en"))))
        return;
    if (app)
        app->slotSupportPage();
}

} // namespace QMWidgets
