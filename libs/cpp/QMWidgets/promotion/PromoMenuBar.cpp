/*
 * Lays out a row of buttons around two menus, the More menu of product links and the application
 * button's popup. The constructor builds and wires the widgets; callers then fill the More menu by
 * hand or through setPromoCategory, which asks the catalogue for keys and resolves each into a
 * linked action. Links run through one signal mapper to the slot that opens them, while other
 * buttons call the frame's application object if there is one. Set a catalogue before filling the
 * menu, because entries already added are not rebuilt.
 */
#include "promotion/PromoMenuBar.h"

#include "frame/App.h"
#include "frame/ServiceConfig.h"
#include "promotion/AppButton.h"

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSignalMapper>
#include <QUrl>

namespace QMWidgets {

namespace {

App* frameApp()
{
    // Null when the application is a plain QApplication, so callers have to test the result.
    return qobject_cast<App*>(QCoreApplication::instance());
}

QPushButton* newBarButton(const QString& objectName, const QString& toolTip)
{
    auto* button = new QPushButton;
    button->setObjectName(objectName);
    button->setToolTip(toolTip);
    button->setFlat(true);
    return button;
}

} // namespace

PromoMenuBar::PromoMenuBar(QWidget* parent, bool quitViaSignal)
    : QFrame(parent)
    , m_catalogue(PromoCatalogue::shipped())
{
    setObjectName(QStringLiteral("MenuBar"));

    m_linkMapper = new QSignalMapper(this);
    connect(m_linkMapper, &QSignalMapper::mappedString, this, &PromoMenuBar::slotCallUrl);

    // Owned by the bar once its layout is set below.
    m_introButton = newBarButton(QStringLiteral("IntroButton"), tr("Introduction"));
    m_moreButton = newBarButton(QStringLiteral("MoreButton"), tr("More"));
    m_rateButton = newBarButton(QStringLiteral("RateButton"), tr("Rate App"));
    m_moreAppsButton = newBarButton(QStringLiteral("MoreAppsButton"), tr("More Apps"));
    m_shareButton = newBarButton(QStringLiteral("ShareButton"), tr("Share"));
    m_joinButton = newBarButton(QStringLiteral("JoinButton"), tr("Join Us"));

    m_moreMenu = new QMenu(m_moreButton);
    m_moreButton->setMenu(m_moreMenu);

    // An explicit hide outlasts the showing of the bar, which would otherwise reveal its children.
    // Both buttons are still wired and laid out like the rest.
    m_moreAppsButton->hide();
    m_rateButton->hide();

    m_appButton = new AppButton(nullptr);
    m_appButton->setFlat(true);
    m_appButton->setObjectName(QStringLiteral("AppButton"));
    m_appButton->setToolTip(tr("App Menu"));

    const QSize buttonSize(60, 32);
    // The cast gives all elements of the braced list one type; with an AppButton pointer among
    // them the loop could not deduce it.
    for (QPushButton* button : { static_cast<QPushButton*>(m_appButton), m_shareButton, m_joinButton,
             m_moreAppsButton, m_rateButton, m_introButton, m_moreButton })
        button->setFixedSize(buttonSize);

    // With the signal, ending the program is up to whoever listens to quitApp; otherwise Quit ends
    // the event loop directly.
    if (quitViaSignal)
        connect(m_appButton, &AppButton::quitPressed, this, &PromoMenuBar::quitApp);
    else
        connect(m_appButton, &AppButton::quitPressed, qApp, &QCoreApplication::quit);

    App* app = frameApp();
    if (app) {
        // The button calls slotRateApp, whereas the rating entry of the application menu calls
        // slotImmediatelyRate.
        connect(m_rateButton, &QPushButton::clicked, app, &App::slotRateApp);
        connect(m_introButton, &QPushButton::clicked, app, &App::slotHelp);
        connect(m_moreAppsButton, &QPushButton::clicked, app, &App::slotShowMoreApps);
        connect(m_shareButton, &QPushButton::clicked, app, &App::slotShareApp);
        connect(m_joinButton, &QPushButton::clicked, app, &App::slotJoin);
    }

    // This layout and the next start empty and are filled later by addButton and addExtraWidget.
    m_buttonLayout = new QHBoxLayout;
    m_extraLayout = new QHBoxLayout;
    m_extraLayout->setContentsMargins(0, 0, 0, 0);
    m_extraLayout->setSpacing(0);

    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(m_moreButton);
    layout->addStretch(1);
    layout->addLayout(m_extraLayout);
    // Matches the stretch before the extra widgets, so the spare width is split evenly on both
    // sides of them.
    layout->addStretch(1);
    layout->addLayout(m_buttonLayout);
    layout->addWidget(m_introButton);
    layout->addWidget(m_shareButton);
    layout->addWidget(m_joinButton);
    layout->addWidget(m_moreAppsButton);
    layout->addWidget(m_rateButton);
    layout->addWidget(m_appButton);
    setLayout(layout);

    // Runs last because it needs the finished widgets. The entries inside the application menu are
    // hidden along with the buttons, so showing the application button again would not bring them
    // back. The introduction button stays.
    if (app && app->noExternalLinks()) {
        m_appButton->hide();
        m_moreButton->hide();
        m_rateButton->hide();
        m_moreAppsButton->hide();
        m_shareButton->hide();
        m_joinButton->hide();
        m_appButton->hideSupportPage();
        m_appButton->hideRate();
        m_appButton->hideMoreApps();
        m_appButton->hideShare();
        m_appButton->hideJoin();
    }
}

void PromoMenuBar::addAppAction(const QPixmap& icon, const QString& text, const QString& url)
{
    App* app = frameApp();
    // The application object may rewrite the address or return an empty one, and an empty address
    // drops the entry. A call therefore does not always add an action.
    const QString address = app ? app->appStoreUrl(url) : url;
    if (address.isEmpty())
        return;

    auto* action = new QAction(QIcon(icon), text, this);
    connect(action, &QAction::triggered, m_linkMapper, qOverload<>(&QSignalMapper::map));
    // Stores the address as resolved now; a later change in the application object does not reach
    // entries already made.
    m_linkMapper->setMapping(action, address);
    m_moreMenu->addAction(action);
}

void PromoMenuBar::addAppStoreAction(
    const QPixmap& icon, const QString& text, const QString& appName, const QString& storeId)
{
    // The built address takes the same route as any other, so it too can be rewritten or dropped.
    addAppAction(icon, text,
        ServiceConfig::appStorePageBase() + appName.toLower() + QLatin1Char('/') + storeId
            + QStringLiteral("?ls=1&mt=12"));
}

void PromoMenuBar::addSeparator()
{
    m_moreMenu->addSeparator();
}

void PromoMenuBar::addAction(QAction* action)
{
    // A menu does not take ownership of an action added this way. The caller keeps it alive and
    // connects it, as the link mapper knows nothing of it.
    m_moreMenu->addAction(action);
}

void PromoMenuBar::addMoreAppsEntry()
{
    addSeparator();
    auto* action = new QAction(QIcon(QPixmap(QStringLiteral(":/moreappsicon.png"))), tr("More Apps"), this);
    if (App* app = frameApp())
        connect(action, &QAction::triggered, app, &App::slotShowMoreApps);
    m_moreMenu->addAction(action);
    // When this entry closes the menu, this separator is the last action and so the one that
    // PromoAdsBar::rotationRange leaves out.
    addSeparator();
}

QMenu* PromoMenuBar::moreMenu() const
{
    return m_moreMenu;
}

QList<QAction*> PromoMenuBar::moreMenuActions() const
{
    // Separators are included, which is why PromoAdsBar has to check for an empty text.
    return m_moreMenu->actions();
}

void PromoMenuBar::addButton(QWidget* widget)
{
    // The widgets appear in call order, just left of the introduction button.
    m_buttonLayout->addWidget(widget);
}

void PromoMenuBar::addExtraWidget(QWidget* widget)
{
    m_extraLayout->addWidget(widget);
}

void PromoMenuBar::setCatalogue(const PromoCatalogue& catalogue)
{
    m_catalogue = catalogue;
}

void PromoMenuBar::addPromotedApp(const QString& productKey)
{
    // Computed on every call: the application name may change before the menu
    // is filled.
    const QString ownKey = PromoCatalogue::selfKey(QCoreApplication::applicationName());
    // The result is -1 when no row takes the key, and also when the only row that would take it is
    // the application's own or one it must not advertise.
    const int index = m_catalogue.rowFor(productKey, ownKey);
    if (index < 0)
        return;
    const PromoRow& row = m_catalogue.rows.at(index);
    // The pitch keeps its doubled ampersand, since the menu would read a single one as a mnemonic
    // mark.
    addAppAction(QPixmap(row.icon), row.pitch, PromoCatalogue::linkFor(row));
}

void PromoMenuBar::setPromoCategory(const QString& category)
{
    const QList<QStringList> groups = m_catalogue.groupsFor(category, QCoreApplication::applicationName());
    for (const QStringList& keys : groups) {
        for (const QString& key : keys)
            addPromotedApp(key);
        // Added even when the group gave no entry. Groups {a, b} and {} give a, b and two
        // separators, then one from below and one from addMoreAppsEntry; QMenu by default shows
        // such a run as one line. Nothing is cleared first, so a second call appends another set.
        addSeparator();
    }
    addSeparator();
    addMoreAppsEntry();
}

void PromoMenuBar::hideIntro()
{
    // Covers both places that offer the introduction, the menu entry and the button;
    // hideIntroButton leaves the menu entry. The rate, more apps, share and join pairs differ in
    // the same way.
    m_appButton->hideIntro();
    m_introButton->hide();
}

void PromoMenuBar::hideIntroButton()
{
    m_introButton->hide();
}

void PromoMenuBar::hideMoreButton()
{
    m_moreButton->hide();
}

void PromoMenuBar::hideMore()
{
    m_moreButton->hide();
}

void PromoMenuBar::hideRate()
{
    m_appButton->hideRate();
    m_rateButton->hide();
}

void PromoMenuBar::hideRateButton()
{
    m_rateButton->hide();
}

void PromoMenuBar::hideMoreApps()
{
    m_appButton->hideMoreApps();
    m_moreAppsButton->hide();
}

void PromoMenuBar::hideMoreAppsButton()
{
    m_moreAppsButton->hide();
}

void PromoMenuBar::hideShare()
{
    m_shareButton->hide();
    m_appButton->hideShare();
}

void PromoMenuBar::hideShareButton()
{
    m_shareButton->hide();
}

void PromoMenuBar::hideJoin()
{
    m_joinButton->hide();
    m_appButton->hideJoin();
}

void PromoMenuBar::hideJoinButton()
{
    m_joinButton->hide();
}

void PromoMenuBar::hideSupportPage()
{
    // The bar has no button of its own for this, so the menu entry is all there is to hide.
    m_appButton->hideSupportPage();
}

void PromoMenuBar::slotCallUrl(const QString& strUrl)
{
    // Receives the text stored by setMapping. Tolerant parsing lets Qt mend small encoding slips,
    // such as a space in the address.
    QDesktopServices::openUrl(QUrl(strUrl, QUrl::TolerantMode));
}

} // namespace QMWidgets
