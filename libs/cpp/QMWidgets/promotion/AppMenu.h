#pragma once

#include <QMenu>

class QAction;

namespace QMWidgets {

// The menu of the application button: rating, introduction, sharing,
// following, support, updates, privacy policy, About and Quit. Which entries
// exist is decided once, here, from the application object's edition flag and
// privacy-policy address.
class AppMenu : public QMenu {
    Q_OBJECT
public:
    explicit AppMenu(QWidget* parent);

    void hideRate();
    void hideIntro();
    void hideShare();
    void hideJoin();
    void hideMoreApps();
    void hideSupportPage();

signals:
    void quitPressed();

private:
    QAction* m_rateAction = nullptr;
    QAction* m_shareAction = nullptr;
    QAction* m_joinAction = nullptr;
    QAction* m_moreAppsAction = nullptr;
    QAction* m_supportPageAction = nullptr;
    QAction* m_introAction = nullptr;
};

} // namespace QMWidgets
