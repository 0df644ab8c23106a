#pragma once

#include <QFrame>

namespace QMWidgets {

class PromoAdsBar;
class PromoMenuBar;

// Base of an application's main page: it carries the promotion menu bar and,
// once asked for, the advertisement bar. It sets no layout of its own; the
// derived page places both bars.
class PromoMainPage : public QFrame {
    Q_OBJECT
public:
    PromoMainPage(QWidget* parent, bool quitViaSignal);

    PromoMenuBar* menuBar() const;
    // Created on the first call, with this page as parent and the menu bar's
    // More menu as the source of its advertisements.
    PromoAdsBar* adsBar();

signals:
    void quitApp();

protected slots:
    virtual void slotAdClicked();

private:
    PromoMenuBar* m_menuBar = nullptr;
    PromoAdsBar* m_adsBar = nullptr;
};

} // namespace QMWidgets
