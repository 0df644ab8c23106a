#pragma once

#include "promotion/PromoCatalogue.h"

#include <QFrame>
#include <QList>

class QAction;
class QHBoxLayout;
class QMenu;
class QPixmap;
class QPushButton;
class QSignalMapper;

namespace QMWidgets {

class AppButton;

// The bar along an application's main page ("MenuBar"): the More button with
// the menu of the maker's other applications on the left, a free middle area,
// the application's own buttons and the frame's buttons on the right, and the
// application button with the application menu at the far right. Its look
// comes from the style sheet by object name.
class PromoMenuBar : public QFrame {
    Q_OBJECT
public:
    PromoMenuBar(QWidget* parent, bool quitViaSignal);

    void addAppAction(const QPixmap& icon, const QString& text, const QString& url);
    void addAppStoreAction(
        const QPixmap& icon, const QString& text, const QString& appName, const QString& storeId);
    void addSeparator();
    void addAction(QAction* action);
    void addMoreAppsEntry();
    QMenu* moreMenu() const;
    QList<QAction*> moreMenuActions() const;

    void addButton(QWidget* widget);
    void addExtraWidget(QWidget* widget);

    // Cross-promotion: the entry of one application, or a whole category's
    // arrangement closed by "More Apps".
    void addPromotedApp(const QString& productKey);
    void setPromoCategory(const QString& category);
    // The catalogue the two operations above read; the shipped one unless
    // replaced.
    void setCatalogue(const PromoCatalogue& catalogue);

    void hideIntro();
    void hideIntroButton();
    void hideMoreButton();
    void hideMore();
    void hideRate();
    void hideRateButton();
    void hideMoreApps();
    void hideMoreAppsButton();
    void hideShare();
    void hideShareButton();
    void hideJoin();
    void hideJoinButton();
    void hideSupportPage();

signals:
    void quitApp();

private slots:
    void slotCallUrl(const QString& strUrl);

private:
    QMenu* m_moreMenu = nullptr;
    QSignalMapper* m_linkMapper = nullptr;
    QHBoxLayout* m_buttonLayout = nullptr;
    QHBoxLayout* m_extraLayout = nullptr;
    QPushButton* m_introButton = nullptr;
    QPushButton* m_moreButton = nullptr;
    QPushButton* m_rateButton = nullptr;
    QPushButton* m_moreAppsButton = nullptr;
    QPushButton* m_shareButton = nullptr;
    QPushButton* m_joinButton = nullptr;
    AppButton* m_appButton = nullptr;
    PromoCatalogue m_catalogue;
};

} // namespace QMWidgets
