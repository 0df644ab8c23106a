/*
 * Rotates a banner through the actions of another widget's menu. Showing the banner seeds the
 * generator, picks an entry and starts the timer; each timeout picks again and repaints, and a
 * click activates the current pick. The source bar and the current action belong elsewhere and may
 * be deleted while the banner lives, so both are held in guarded pointers that then read as null.
 */
#include "promotion/PromoAdsBar.h"

#include "frame/App.h"
#include "promotion/PromoMenuBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace QMWidgets {

PromoAdsBar::PromoAdsBar(QWidget* parent, PromoMenuBar* source)
    : QFrame(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("AdsBar"));

    m_closeButton = new QPushButton;
    m_closeButton->setFlat(true);
    m_closeButton->setObjectName(QStringLiteral("AdsBarCloseButton"));
    m_closeButton->setToolTip(tr("Close the banner"));
    connect(m_closeButton, &QPushButton::clicked, this, &PromoAdsBar::slotCloseClicked);

    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addStretch(1);
    layout->addWidget(m_closeButton);
    setLayout(layout);

    setCursor(Qt::PointingHandCursor);

    m_timer = new QTimer(this);
    // In milliseconds. The timer does not run before the first show event, and setInterval can
    // replace the value at any time.
    m_timer->setInterval(25000);
    connect(m_timer, &QTimer::timeout, this, &PromoAdsBar::slotInsertAd);
}

void PromoAdsBar::setHideOnClick(bool hide)
{
    m_hideOnClick = hide;
}

void PromoAdsBar::setHideOnClose(bool hide)
{
    m_hideOnClose = hide;
}

void PromoAdsBar::setMaxAds(int count)
{
    m_maxAds = count;
}

void PromoAdsBar::setInterval(int milliseconds)
{
    m_timer->setInterval(milliseconds);
}

void PromoAdsBar::hideCloseButton()
{
    m_closeButton->hide();
}

QAction* PromoAdsBar::currentAd() const
{
    return m_current;
}

int PromoAdsBar::rotationRange(int maxAds, int actionCount)
{
    // With 6 actions a limit of 10 gives 5 and a limit of 3 gives 3; a limit of 0 or less means no
    // limit. An empty menu gives -1, which slotInsertAd turns away as below 1.
    const int allButLast = actionCount - 1;
    return maxAds > 0 ? std::min(maxAds, allButLast) : allButLast;
}

QRect PromoAdsBar::textRect(const QSize& size, bool closeButtonVisible)
{
    const int h = size.height();
    const int w = size.width();
    // A QRect built from two points includes both corners. In a 400 x 50 banner with the close
    // button, x runs from 60 to 374 and y from 0 to 49.
    if (closeButtonVisible)
        return QRect(QPoint(h + 10, 0), QPoint(w - 26, h - 1));
    return QRect(QPoint(h + 12, 0), QPoint(w - 13, h - 1));
}

int PromoAdsBar::iconRequestSide(int height, qreal devicePixelRatio)
{
    // The fraction of the ratio is dropped: at height 50 a ratio of 1.5 asks for 50 pixels, a
    // ratio of 2 for 100.
    return height * static_cast<int>(std::trunc(devicePixelRatio));
}

void PromoAdsBar::slotInsertAd()
{
    if (!m_source)
        return;
    const QList<QAction*> actions = m_source->moreMenuActions();
    const int range = rotationRange(m_maxAds, actions.size());
    if (range < 1)
        return;
    // The draw below only ends when the range holds an entry with a text.
    const bool anyText = std::any_of(actions.cbegin(), actions.cbegin() + range,
        [](const QAction* action) { return !action->text().isEmpty(); });
    if (!anyText)
        return;
    do {
        // Separators have no text and are drawn again. The same entry may come up twice in a row.
        m_current = actions.at(static_cast<int>(m_random.generate() % static_cast<quint32>(range)));
    } while (m_current->text().isEmpty());
    repaint();
}

void PromoAdsBar::slotCloseClicked()
{
    if (m_hideOnClose)
        hide();
    emit closeClicked();
}

void PromoAdsBar::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // A click on an empty banner is no click on an advertisement.
    if (!m_current)
        return;
    // The entry's own handlers run before adClicked is emitted and before the banner hides.
    m_current->activate(QAction::Trigger);
    emit adClicked();
    if (m_hideOnClick)
        hide();
}

void PromoAdsBar::paintEvent(QPaintEvent* event)
{
    if (m_current) {
        // Ended before the frame paints, which opens a painter of its own.
        QPainter painter(this);
        const int h = height();
        const int side = iconRequestSide(h, App::devicePixelRatio());
        const QPixmap icon = m_current->icon().pixmap(QSize(side, side), QIcon::Normal, QIcon::Off);
        if (!icon.isNull())
            painter.drawPixmap(QRect(0, 0, h, h), icon, icon.rect());
        // Menu texts double the ampersand to escape it. drawText gets no mnemonic flag here and
        // would show both characters.
        const QString text
            = m_current->text().replace(QStringLiteral("&&"), QStringLiteral("&")) + QLatin1Char('!');
        painter.drawText(textRect(size(), !m_closeButton->isHidden()),
            Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, text);
    }
    QFrame::paintEvent(event);
}

void PromoAdsBar::showEvent(QShowEvent* event)
{
    // msec() lies between 0 and 999, so there are at most 1000 different sequences. A later show
    // seeds again, picks afresh and restarts the interval.
    m_random.seed(static_cast<quint32>(QTime::currentTime().msec()));
    slotInsertAd();
    m_timer->start();
    QFrame::showEvent(event);
}

} // namespace QMWidgets
