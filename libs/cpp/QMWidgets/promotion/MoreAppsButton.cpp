/*
 * Turns addresses into menu entries that the desktop opens. The link actions share one signal
 * mapper, which looks up the address stored for the triggered action and passes it as text to the
 * single slot that opens it.
 */
#include "promotion/MoreAppsButton.h"

#include "frame/ServiceConfig.h"

#include <QAction>
#include <QDesktopServices>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSignalMapper>
#include <QUrl>

namespace QMWidgets {

MoreAppsButton::MoreAppsButton(QWidget* parent)
    : QPushButton(parent)
{
    m_linkMapper = new QSignalMapper(this);
    connect(m_linkMapper, &QSignalMapper::mappedString, this, &MoreAppsButton::slotCallUrl);
    m_menu = new QMenu(this);
    setMenu(m_menu);
}

void MoreAppsButton::addAppAction(const QPixmap& icon, const QString& text, const QString& url)
{
    auto* action = new QAction(QIcon(icon), text, this);
    connect(action, &QAction::triggered, m_linkMapper, qOverload<>(&QSignalMapper::map));
    // The mapper emits nothing for a sender without a mapping, so without this line the entry
    // would not respond.
    m_linkMapper->setMapping(action, url);
    m_menu->addAction(action);
}

void MoreAppsButton::addAppStoreAction(
    const QPixmap& icon, const QString& text, const QString& appName, const QString& storeId)
{
    // The name "Foo" with the id "id1" gives the base followed by "foo/id1?ls=1&mt=12".
    addAppAction(icon, text,
        ServiceConfig::appStorePageBase() + appName.toLower() + QLatin1Char('/') + storeId
            + QStringLiteral("?ls=1&mt=12"));
}

void MoreAppsButton::addSeparator()
{
    m_menu->addSeparator();
}

void MoreAppsButton::addAction(QAction* action)
{
    // Bypasses the mapper, so the caller connects the action itself.
    m_menu->addAction(action);
}

void MoreAppsButton::slotCallUrl(const QString& strUrl)
{
    QDesktopServices::openUrl(QUrl(strUrl, QUrl::TolerantMode));
}

} // namespace QMWidgets
