/*
 * Fills a popup menu once, in the constructor, and connects its entries to slots of the
 * application object. Quit is the exception: it emits a signal and leaves the owner to decide how
 * to end. The action pointers kept as members serve the hide methods, which switch an entry's
 * visibility off but leave the action in the menu.
 */
#include "promotion/AppMenu.h"

#include "frame/App.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>

namespace QMWidgets {

namespace {

QAction* addEntry(QMenu* menu, const QString& text, const QString& iconPath = QString())
{
    // A missing picture leaves the entry without an icon.
    const QIcon icon = iconPath.isEmpty() ? QIcon() : QIcon(QPixmap(iconPath));
    // The menu becomes the parent of the new action, so the returned pointer is for wiring and
    // hiding, not for the caller to delete.
    return menu->addAction(icon, text);
}

} // namespace

AppMenu::AppMenu(QWidget* parent)
    : QMenu(parent)
{
    // Without the frame's application object (a plain QApplication) the
    // entries are shown but lead nowhere.
    App* app = qobject_cast<App*>(QCoreApplication::instance());
    auto callOnApp = [app](QAction* action, void (App::*slot)()) {
        // Testing here spares the calls below a null check of their own.
        if (app)
            QObject::connect(action, &QAction::triggered, app, slot);
    };

    m_rateAction = addEntry(this, tr("Rate this App"), QStringLiteral(":/star.png"));
    callOnApp(m_rateAction, &App::slotImmediatelyRate);

    m_introAction = addEntry(this, tr("Intro"), QStringLiteral(":/Help_hover.png"));
    callOnApp(m_introAction, &App::slotHelp);

    m_shareAction = addEntry(this, tr("Share"), QStringLiteral(":/share_hover.png"));
    callOnApp(m_shareAction, &App::slotShareApp);

    m_joinAction = addEntry(this, tr("Join Us"), QStringLiteral(":/join_hover.png"));
    callOnApp(m_joinAction, &App::slotJoin);

    m_moreAppsAction = addEntry(this, tr("More Apps"), QStringLiteral(":/moreappsicon.png"));
    callOnApp(m_moreAppsAction, &App::slotShowMoreApps);

    // No pointer is kept for this entry, so it has no hide method.
    callOnApp(addEntry(this, tr("Contact Us"), QStringLiteral(":/feedback.png")), &App::slotContactUs);

    m_supportPageAction = addEntry(this, tr("Support Page"), QStringLiteral(":/webpage.png"));
    callOnApp(m_supportPageAction, &App::slotSupportPage);

    // The next two entries need the application object to exist at all, not just to work: under a
    // plain QApplication neither is added.
    if (app && app->isIndependentEdition())
        callOnApp(addEntry(this, tr("Check Updates")), &App::slotCheckUpdate);

    if (app && !app->privacyPolicyUrl().isEmpty())
        callOnApp(addEntry(this, tr("Privacy Policy")), &App::slotShowPrivacyPolicy);

    callOnApp(addEntry(this, tr("About"), QStringLiteral(":/appicon.png")), &App::slotAbout);

    addSeparator();
    // Wired to the menu itself and not through callOnApp, so Quit still reports without the
    // application object.
    connect(addEntry(this, tr("Quit")), &QAction::triggered, this, &AppMenu::quitPressed);
}

void AppMenu::hideRate()
{
    if (m_rateAction)
        m_rateAction->setVisible(false);
}

void AppMenu::hideIntro()
{
    if (m_introAction)
        m_introAction->setVisible(false);
}

void AppMenu::hideShare()
{
    if (m_shareAction)
        m_shareAction->setVisible(false);
}

void AppMenu::hideJoin()
{
    if (m_joinAction)
        m_joinAction->setVisible(false);
}

void AppMenu::hideMoreApps()
{
    if (m_moreAppsAction)
        m_moreAppsAction->setVisible(false);
}

void AppMenu::hideSupportPage()
{
    if (m_supportPageAction)
        m_supportPageAction->setVisible(false);
}

} // namespace QMWidgets
