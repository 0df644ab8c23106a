#pragma once

#include <QPushButton>

namespace QMWidgets {

class AppMenu;

// A push button that pops up the application menu.
class AppButton : public QPushButton {
    Q_OBJECT
public:
    explicit AppButton(QWidget* parent);

    void hideRate();
    void hideIntro();
    void hideShare();
    void hideJoin();
    void hideMoreApps();
    void hideSupportPage();

signals:
    void quitPressed();

private:
    AppMenu* m_menu = nullptr;
};

} // namespace QMWidgets
