#include "promotion/PromoMainPage.h"

#include "promotion/PromoAdsBar.h"
#include "promotion/PromoMenuBar.h"

namespace QMWidgets {

PromoMainPage::PromoMainPage(QWidget* parent, bool quitViaSignal)
    : QFrame(parent)
{
    // The page owns the bar from the start, so a page that never lays it out
    // still shows it and frees it; a derived page's layout keeps that parent.
    m_menuBar = new PromoMenuBar(this, quitViaSignal);
    connect(m_menuBar, &PromoMenuBar::quitApp, this, &PromoMainPage::quitApp);
}

PromoMenuBar* PromoMainPage::menuBar() const
{
    return m_menuBar;
}

PromoAdsBar* PromoMainPage::adsBar()
{
    if (!m_adsBar) {
        m_adsBar = new PromoAdsBar(this, m_menuBar);
        connect(m_adsBar, &PromoAdsBar::adClicked, this, &PromoMainPage::slotAdClicked);
    }
    return m_adsBar;
}

void PromoMainPage::slotAdClicked()
{
}

} // namespace QMWidgets
