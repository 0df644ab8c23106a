#pragma once

#include <QFrame>
#include <QPointer>
#include <QRandomGenerator>
#include <QRect>

class QAction;
class QPushButton;
class QTimer;

namespace QMWidgets {

class PromoMenuBar;

// A banner ("AdsBar") that shows one entry of a promotion menu bar's More
// menu at a time, as its icon and its text followed by "!", and turns to
// another entry at random on a timer. A click triggers the entry on show,
// just as choosing it in the menu would.
class PromoAdsBar : public QFrame {
    Q_OBJECT
public:
    PromoAdsBar(QWidget* parent, PromoMenuBar* source);

    void setHideOnClick(bool hide);
    void setHideOnClose(bool hide);
    void setMaxAds(int count);
    void setInterval(int milliseconds);
    void hideCloseButton();

    // The entry on show, or null before the first pick.
    QAction* currentAd() const;

    // How many actions from the top of a menu of the given size take part in
    // the rotation; the last action never does.
    static int rotationRange(int maxAds, int actionCount);
    // Where the text goes in a banner of the given size.
    static QRect textRect(const QSize& size, bool closeButtonVisible);
    // The side, in device pixels, at which the icon is asked for.
    static int iconRequestSide(int height, qreal devicePixelRatio);

signals:
    void adClicked();
    void closeClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void slotInsertAd();
    void slotCloseClicked();

private:
    // Not owned.
    QPointer<PromoMenuBar> m_source;
    QPointer<QAction> m_current;
    QTimer* m_timer = nullptr;
    int m_maxAds = 10;
    bool m_hideOnClick = false;
    QPushButton* m_closeButton = nullptr;
    bool m_hideOnClose = false;
    QRandomGenerator m_random;
};

} // namespace QMWidgets
