#pragma once

#include <QPushButton>

class QAction;
class QMenu;
class QPixmap;
class QSignalMapper;

namespace QMWidgets {

// A push button with its own menu of links to the maker's applications, for
// windows that have no promotion menu bar. Unlike the bar it registers each
// address as given, without the application object's store rewrite.
class MoreAppsButton : public QPushButton {
    Q_OBJECT
public:
    explicit MoreAppsButton(QWidget* parent);

    void addAppAction(const QPixmap& icon, const QString& text, const QString& url);
    void addAppStoreAction(
        const QPixmap& icon, const QString& text, const QString& appName, const QString& storeId);
    void addSeparator();
    void addAction(QAction* action);

private slots:
    void slotCallUrl(const QString& strUrl);

private:
    QMenu* m_menu = nullptr;
    QSignalMapper* m_linkMapper = nullptr;
};

} // namespace QMWidgets
