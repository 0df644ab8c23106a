/*
 * Checks the advertising banner that rotates over the actions of a More menu. A test fills a
 * PromoMenuBar and hands it to a PromoAdsBar, which picks a random action from the front part of
 * the menu when shown, on a timer tick or through slotInsertAd. The picked action is what the
 * banner paints and what a mouse press triggers; the address it opens lands in a UrlRecorder. The
 * menu's last action is never eligible, so tests that need a certain pick narrow the range to one
 * action. The application object is shared, and its click count is reset before each test.
 */
#include "TestSupport.h"
#include "UrlRecorder.h"
#include "frame/App.h"
#include "frame/ServiceConfig.h"
#include "promotion/PromoAdsBar.h"
#include "promotion/PromoCatalogue.h"
#include "promotion/PromoMainPage.h"
#include "promotion/PromoMenuBar.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

using QMWidgets::PromoAdsBar;
using QMWidgets::PromoMainPage;
using QMWidgets::PromoMenuBar;

// Addresses unchanged, as the product has them, and a count of "More Apps".
class AdsApp : public QMWidgets::App {
    Q_OBJECT
public:
    using QMWidgets::App::App;
    // Returning the address untouched lets the tests compare opened links directly with what they
    // put into the menu.
    QString appStoreUrl(const QString& url) const override { return url; }
    // Counting replaces the base behaviour, so a click on "More Apps" raises the count and leaves
    // the UrlRecorder empty.
    void slotShowMoreApps() override { ++moreAppsCalls; }
    int moreAppsCalls = 0;
};

// A page that counts the clicks that reach it from its banner.
class CountingPage : public PromoMainPage {
    Q_OBJECT
public:
    // Passing true makes the page create its banner at construction; with false there is none
    // until adsBar() is called.
    CountingPage()
        : PromoMainPage(nullptr, true)
    {
    }
    int adClicks = 0;

protected slots:
    // Overriding the slot works because the page's connection from the banner ends in this virtual
    // function.
    void slotAdClicked() override { ++adClicks; }
};

namespace {

AdsApp* app()
{
    // The cast is unchecked and relies on the program having been started with an AdsApp as its
    // application object.
    return static_cast<AdsApp*>(QMWidgets::App::instance());
}

QString linkOf(int i)
{
    return QString("https://promo.example.test/crosspromo.php?appname=app%1").arg(i);
}

// A More menu of n actions; every index in separatorsAt becomes a separator,
// every other one the entry "App i" linked to linkOf(i).
void fill(PromoMenuBar& bar, int n, const QSet<int>& separatorsAt = QSet<int>())
{
    // Actions are appended in order, so on an empty menu the loop index is also the position that
    // indexOf() reports later.
    for (int i = 0; i < n; ++i) {
        if (separatorsAt.contains(i))
            bar.addSeparator();
        else
            bar.addAppAction(QPixmap(), QString("App %1").arg(i), linkOf(i));
    }
}

int indexOf(const PromoMenuBar& bar, QAction* action)
{
    // Gives -1 for an action that is not in the menu, including a null one.
    return bar.moreMenuActions().indexOf(action);
}

void insertAd(PromoAdsBar& ads)
{
    // The slot is called by name, which works whatever its access level. A failed QVERIFY returns
    // from this helper only, so callers check currentAd() themselves.
    QVERIFY(QMetaObject::invokeMethod(&ads, "slotInsertAd"));
}

QTimer* rotationTimer(PromoAdsBar& ads)
{
    // An empty name matches any timer. The search stops at direct children, so timers deeper down,
    // such as one inside the close button, are not mistaken for the rotation.
    return ads.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
}

QPixmap solid(const QColor& color)
{
    // Larger than the 35-pixel banner on purpose: the icon has to be scaled down to fit its
    // square.
    QPixmap pixmap(64, 64);
    pixmap.fill(color);
    return pixmap;
}

} // namespace

class TestPromoAdsBar : public QObject {
    Q_OBJECT
private slots:
    void init() { app()->moreAppsCalls = 0; }

    void construction()
    {
        PromoMenuBar bar(nullptr, true);
        QWidget owner;
        PromoAdsBar ads(&owner, &bar);
        QCOMPARE(ads.parentWidget(), &owner);
        QCOMPARE(ads.objectName(), QString("AdsBar"));
        QCOMPARE(ads.cursor().shape(), Qt::PointingHandCursor);
        // Building the banner picks nothing; the first entry comes with the first show or an
        // explicit slotInsertAd.
        QVERIFY(!ads.currentAd());

        auto* close = ads.findChild<QPushButton*>("AdsBarCloseButton");
        QVERIFY(close);
        QCOMPARE(close->parentWidget(), &ads);
        QCOMPARE(close->toolTip(), QString("Close the banner"));
        QVERIFY(close->isFlat());

        auto* layout = qobject_cast<QHBoxLayout*>(ads.layout());
        QVERIFY(layout);
        QCOMPARE(layout->contentsMargins(), QMargins(1, 1, 1, 1));
        QCOMPARE(layout->count(), 2);
        // The stretch ahead of the button keeps it at the right edge when the banner grows.
        QVERIFY(layout->itemAt(0)->spacerItem());
        QCOMPARE(layout->itemAt(1)->widget(), close);

        QTimer* timer = rotationTimer(ads);
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 25000);
        QVERIFY(!timer->isActive());
    }

    void rotationRange_data()
    {
        // The range counts the actions from the front of the menu that may be picked. A positive
        // maximum is capped at one less than the number of actions, and zero or less means no
        // maximum: 10 of 30 gives 10, 50 of 30 gives 29. An empty menu gives -1, which picking
        // must treat like 0.
        QTest::addColumn<int>("maxAds");
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("range");
        QTest::newRow("initial ten of thirty") << 10 << 30 << 10;
        QTest::newRow("minus one: all but the last") << -1 << 30 << 29;
        QTest::newRow("zero: all but the last") << 0 << 30 << 29;
        QTest::newRow("more than there are") << 50 << 30 << 29;
        QTest::newRow("exactly all but the last") << 29 << 30 << 29;
        QTest::newRow("two actions") << 10 << 2 << 1;
        QTest::newRow("one action") << 10 << 1 << 0;
        QTest::newRow("empty menu") << -1 << 0 << -1;
    }
    void rotationRange()
    {
        QFETCH(int, maxAds);
        QFETCH(int, actions);
        QFETCH(int, range);
        QCOMPARE(PromoAdsBar::rotationRange(maxAds, actions), range);
    }

    // Thirty actions, every fifth a separator: the picks cover every entry of
    // the range and nothing else.
    void picksStayInRange_data()
    {
        QTest::addColumn<int>("maxAds");
        QTest::addColumn<int>("range");
        QTest::newRow("initial maximum") << 10 << 10;
        QTest::newRow("minus one") << -1 << 29;
        QTest::newRow("zero") << 0 << 29;
        QTest::newRow("fifty") << 50 << 29;
    }
    void picksStayInRange()
    {
        QFETCH(int, maxAds);
        QFETCH(int, range);
        PromoMenuBar bar(nullptr, true);
        fill(bar, 30, { 0, 5, 10, 15, 20, 25 });
        PromoAdsBar ads(nullptr, &bar);
        // The first row leaves the maximum alone, so it also proves that a new banner starts with
        // 10.
        if (maxAds != 10)
            ads.setMaxAds(maxAds);

        QSet<int> expected;
        // Separators count towards the range but are no valid pick. A range of 10 leaves the 8
        // indexes 1 to 4 and 6 to 9; a range of 29 leaves 23, without index 29.
        for (int i = 0; i < range; ++i) {
            if (i % 5 != 0)
                expected << i;
        }
        QSet<int> seen;
        // With evenly spread picks, 600 draws over at most 23 entries make missing one of them
        // practically impossible, so the sets can be compared exactly. Each draw must also
        // succeed, even though separators lie in the range.
        for (int draw = 0; draw < 600; ++draw) {
            insertAd(ads);
            QVERIFY(ads.currentAd());
            seen << indexOf(bar, ads.currentAd());
        }
        QCOMPARE(seen, expected);
    }

    void noEntryToPick_data()
    {
        // The single entry fails because it is also the last action, which makes the range 0. In
        // the third row the range is 2 and both of its actions are separators; the entries at 2 to
        // 4 must not be used instead.
        QTest::addColumn<int>("actions");
        QTest::addColumn<QSet<int>>("separatorsAt");
        QTest::addColumn<int>("maxAds");
        QTest::newRow("empty menu") << 0 << QSet<int>() << 10;
        QTest::newRow("a single entry") << 1 << QSet<int>() << 10;
        QTest::newRow("only separators in range") << 5 << QSet<int>({ 0, 1 }) << 2;
        QTest::newRow("only separators at all") << 4 << QSet<int>({ 0, 1, 2, 3 }) << -1;
    }
    void noEntryToPick()
    {
        QFETCH(int, actions);
        QFETCH(QSet<int>, separatorsAt);
        QFETCH(int, maxAds);
        PromoMenuBar bar(nullptr, true);
        fill(bar, actions, separatorsAt);
        PromoAdsBar ads(nullptr, &bar);
        ads.setMaxAds(maxAds);
        insertAd(ads);
        QVERIFY(!ads.currentAd());
    }

    void failedPickKeepsTheCurrentEntry()
    {
        PromoMenuBar bar(nullptr, true);
        fill(bar, 3);
        PromoAdsBar ads(nullptr, &bar);
        // A maximum of 1 limits the range to index 0, which makes the random pick certain.
        ads.setMaxAds(1);
        insertAd(ads);
        QAction* first = bar.moreMenuActions().first();
        QCOMPARE(ads.currentAd(), first);

        // Each call inserts in front of the current first action, so the menu now starts with two
        // separators and the old first entry moves to index 2. With a maximum of 2, the next pick
        // finds separators only and must leave the current entry in place.
        bar.moreMenu()->insertSeparator(first);
        bar.moreMenu()->insertSeparator(bar.moreMenuActions().first());
        ads.setMaxAds(2);
        insertAd(ads);
        QCOMPARE(ads.currentAd(), first);
    }

    void withoutSource()
    {
        // A banner without a menu must survive being shown, which triggers a pick, and being
        // pressed.
        PromoAdsBar ads(nullptr, nullptr);
        ads.resize(300, 35);
        ads.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ads));
        QVERIFY(!ads.currentAd());
        QSignalSpy clicked(&ads, &PromoAdsBar::adClicked);
        QTest::mousePress(&ads, Qt::LeftButton, Qt::NoModifier, QPoint(50, 10));
        QCOMPARE(clicked.count(), 0);
    }

    void textRect_data()
    {
        // The text starts to the right of the square icon, whose side is the banner's height. With
        // the close button the gaps are 10 on the left and 25 on the right: 300 - 45 - 25 = 230.
        // Without it both are 12: 300 - 47 - 12 = 241.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("closeVisible");
        QTest::addColumn<QRect>("rect");
        QTest::newRow("close button shown") << QSize(300, 35) << true << QRect(45, 0, 230, 35);
        QTest::newRow("close button hidden") << QSize(300, 35) << false << QRect(47, 0, 241, 35);
        QTest::newRow("taller banner") << QSize(500, 60) << true << QRect(70, 0, 405, 60);
    }
    void textRect()
    {
        QFETCH(QSize, size);
        QFETCH(bool, closeVisible);
        QFETCH(QRect, rect);
        QCOMPARE(PromoAdsBar::textRect(size, closeVisible), rect);
    }

    void iconRequestSide_data()
    {
        // Only the whole part of the pixel ratio counts: 40 at 2.75 asks for 40 * 2 = 80, not 110.
        QTest::addColumn<int>("height");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("side");
        QTest::newRow("ratio 1") << 35 << 1.0 << 35;
        QTest::newRow("ratio 1.5 counts as 1") << 35 << 1.5 << 35;
        QTest::newRow("ratio 2") << 35 << 2.0 << 70;
        QTest::newRow("ratio 2.75 counts as 2") << 40 << 2.75 << 80;
    }
    void iconRequestSide()
    {
        QFETCH(int, height);
        QFETCH(qreal, ratio);
        QFETCH(int, side);
        QCOMPARE(PromoAdsBar::iconRequestSide(height, ratio), side);
    }

    // The banner against a picture drawn here: the icon in the h x h square at
    // the left, the text with single ampersands and "!" centred in its box.
    void painting_data()
    {
        QTest::addColumn<bool>("closeVisible");
        QTest::addColumn<bool>("withIcon");
        QTest::newRow("icon, close button shown") << true << true;
        QTest::newRow("icon, close button hidden") << false << true;
        QTest::newRow("no icon") << true << false;
    }
    void painting()
    {
        QFETCH(bool, closeVisible);
        QFETCH(bool, withIcon);
        PromoMenuBar bar(nullptr, true);
        // A doubled ampersand is how action texts write a literal one. The banner has to undo that
        // and append "!" itself.
        bar.addAppAction(withIcon ? solid(Qt::red) : QPixmap(), "Tom && Jerry's && more", linkOf(0));
        // The separator is needed for the pick: with the entry alone the range would be 0, with
        // two actions it is 1 and covers just the entry.
        bar.addSeparator();
        PromoAdsBar ads(nullptr, &bar);
        if (!closeVisible)
            ads.hideCloseButton();
        ads.resize(300, 35);
        insertAd(ads);
        QVERIFY(ads.currentAd());

        QImage banner(ads.size(), QImage::Format_ARGB32);
        banner.fill(Qt::white);
        // Empty render flags leave out the window background and the child widgets, so the picture
        // holds the banner's own painting and no close button.
        ads.render(&banner, QPoint(), QRegion(), QWidget::RenderFlags());

        QImage expected(ads.size(), QImage::Format_ARGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            if (withIcon)
                painter.fillRect(QRect(0, 0, 35, 35), Qt::red);
            painter.setFont(ads.font());
            painter.setPen(ads.palette().color(ads.foregroundRole()));
            // QRect built from two points includes both corners, so 45 to 274 is 230 wide and 47
            // to 287 is 241, the same boxes as in textRect_data().
            const QRect box = closeVisible ? QRect(QPoint(45, 0), QPoint(274, 34))
                                           : QRect(QPoint(47, 0), QPoint(287, 34));
            // Font, pen, flags and image format must match the banner's, because the images are
            // compared pixel by pixel.
            painter.drawText(
                box, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, "Tom & Jerry's & more!");
        }
        QCOMPARE(banner, expected);
    }

    void emptyBannerPaintsNothing()
    {
        PromoMenuBar bar(nullptr, true);
        PromoAdsBar ads(nullptr, &bar);
        ads.resize(300, 35);
        QImage banner(ads.size(), QImage::Format_ARGB32);
        banner.fill(Qt::white);
        // With no entry the banner must leave the white image untouched.
        ads.render(&banner, QPoint(), QRegion(), QWidget::RenderFlags());
        QImage white(ads.size(), QImage::Format_ARGB32);
        white.fill(Qt::white);
        QCOMPARE(banner, white);
    }

    void click_data()
    {
        QTest::addColumn<bool>("hideOnClick");
        QTest::addColumn<int>("button");
        QTest::newRow("stays shown") << false << int(Qt::LeftButton);
        QTest::newRow("hides on click") << true << int(Qt::LeftButton);
        QTest::newRow("any button") << false << int(Qt::RightButton);
    }
    void click()
    {
        QFETCH(bool, hideOnClick);
        QFETCH(int, button);
        PromoMenuBar bar(nullptr, true);
        // Two entries give a range of 1, so showing the banner is certain to pick the first one,
        // linked to linkOf(0).
        fill(bar, 2);
        PromoAdsBar ads(nullptr, &bar);
        ads.setHideOnClick(hideOnClick);
        ads.resize(300, 35);
        ads.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ads));
        QCOMPARE(ads.currentAd(), bar.moreMenuActions().first());

        QSignalSpy triggered(ads.currentAd(), &QAction::triggered);
        QSignalSpy clicked(&ads, &PromoAdsBar::adClicked);
        GwTest::UrlRecorder recorder;
        // Just a press is sent, without a release: the press alone has to trigger the action, emit
        // adClicked and open the link.
        QTest::mousePress(&ads, Qt::MouseButton(button), Qt::NoModifier, QPoint(100, 10));
        QCOMPARE(triggered.count(), 1);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(recorder.urls(), QList<QUrl>() << QUrl(linkOf(0)));
        QCOMPARE(ads.isHidden(), hideOnClick);
    }

    void clickWithoutEntry()
    {
        PromoMenuBar bar(nullptr, true);
        // The entry at index 2 lies outside the range of 2, so the banner is shown empty.
        fill(bar, 3, { 0, 1 });
        PromoAdsBar ads(nullptr, &bar);
        ads.setMaxAds(2);
        ads.setHideOnClick(true);
        ads.resize(300, 35);
        ads.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ads));
        QVERIFY(!ads.currentAd());

        QSignalSpy clicked(&ads, &PromoAdsBar::adClicked);
        GwTest::UrlRecorder recorder;
        QTest::mousePress(&ads, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
        QCOMPARE(clicked.count(), 0);
        QVERIFY(recorder.urls().isEmpty());
        // Hiding on click applies to a click on an entry; a press on an empty banner must not make
        // it disappear.
        QVERIFY(ads.isVisible());
    }

    void clickOnMoreApps()
    {
        PromoMenuBar bar(nullptr, true);
        bar.setPromoCategory("photo");
        PromoAdsBar ads(nullptr, &bar);
        // Lifts the maximum so that "More Apps" is in range wherever it stands, as long as another
        // action follows it.
        ads.setMaxAds(-1);
        ads.resize(300, 35);
        ads.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ads));
        // The shipped catalogue leaves "More Apps" as the only entry.
        QVERIFY(ads.currentAd());
        QCOMPARE(ads.currentAd()->text(), QString("More Apps"));
        GwTest::UrlRecorder recorder;
        QTest::mousePress(&ads, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
        QCOMPARE(app()->moreAppsCalls, 1);
        QVERIFY(recorder.urls().isEmpty());
    }

    void closeButton_data()
    {
        QTest::addColumn<bool>("hideOnClose");
        QTest::newRow("stays shown") << false;
        QTest::newRow("hides, then tells") << true;
    }
    void closeButton()
    {
        QFETCH(bool, hideOnClose);
        PromoMenuBar bar(nullptr, true);
        fill(bar, 2);
        PromoAdsBar ads(nullptr, &bar);
        ads.setHideOnClose(hideOnClose);
        ads.resize(300, 35);
        ads.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ads));

        QList<bool> hiddenWhenTold;
        // Records the banner's state at the moment of the signal. Comparing the whole list then
        // proves two things: the signal came exactly once, and hiding, where asked for, had
        // happened before it.
        connect(&ads, &PromoAdsBar::closeClicked, this, [&] { hiddenWhenTold << ads.isHidden(); });
        QSignalSpy clicked(&ads, &PromoAdsBar::adClicked);
        GwTest::UrlRecorder recorder;
        auto* close = ads.findChild<QPushButton*>("AdsBarCloseButton");
        QTest::mouseClick(close, Qt::LeftButton);
        QCOMPARE(hiddenWhenTold, QList<bool>() << hideOnClose);
        QCOMPARE(ads.isHidden(), hideOnClose);
        // The close button is no click on the advertisement.
        QCOMPARE(clicked.count(), 0);
        QVERIFY(recorder.urls().isEmpty());
    }

    void rotates()
    {
        PromoMenuBar bar(nullptr, true);
        // Of 21 entries the first 20 are in range, so the last one must never turn up.
        fill(bar, 21);
        PromoAdsBar ads(nullptr, &bar);
        ads.setMaxAds(-1);
        ads.setInterval(15);
        QCOMPARE(rotationTimer(ads)->interval(), 15);
        ads.resize(300, 35);
        ads.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ads));
        QVERIFY(rotationTimer(ads)->isActive());

        QSet<QAction*> seen;
        // Polling every 5 ms is finer than the 15 ms interval, so few picks go unseen. The loop
        // ends early at four different entries and gives up after about two seconds at the least.
        for (int i = 0; i < 400 && seen.size() < 4; ++i) {
            seen << ads.currentAd();
            QTest::qWait(5);
        }
        QVERIFY2(seen.size() >= 4, qPrintable(QString::number(seen.size())));
        QVERIFY(!seen.contains(bar.moreMenuActions().last()));

        // The rotation goes on while hidden.
        ads.hide();
        QVERIFY(rotationTimer(ads)->isActive());
    }

    void showingAgainPicksAndRestarts()
    {
        PromoMenuBar bar(nullptr, true);
        fill(bar, 3);
        PromoAdsBar ads(nullptr, &bar);
        // With index 0 as the only candidate, a new pick shows a change only if the menu itself
        // changes in front.
        ads.setMaxAds(1);
        ads.setInterval(1000);
        ads.resize(300, 35);
        ads.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ads));
        QCOMPARE(ads.currentAd(), bar.moreMenuActions().first());

        // Far enough into the interval that a restart shows: a timer left
        // running only ever has less time left than it had before.
        QTRY_VERIFY_WITH_TIMEOUT(rotationTimer(ads)->remainingTime() < 200, 60000);
        const int before = rotationTimer(ads)->remainingTime();
        ads.hide();
        // The new action takes over index 0 while the banner is hidden, so seeing it as the
        // current entry proves that show() picked again.
        auto* fresh = new QAction("Fresh", &bar);
        bar.moreMenu()->insertAction(bar.moreMenuActions().first(), fresh);
        ads.show();
        QCOMPARE(ads.currentAd(), fresh);
        QVERIFY(rotationTimer(ads)->isActive());
        QVERIFY2(rotationTimer(ads)->remainingTime() > before,
            qPrintable(QStringLiteral("%1 after %2").arg(rotationTimer(ads)->remainingTime()).arg(before)));
    }

    void mainPageMakesOneBar()
    {
        CountingPage page;
        // The banner already exists here and picks from the page's own menu, which is filled
        // afterwards. That is early enough, because the pick happens on show.
        QPointer<PromoAdsBar> ads = page.adsBar();
        QVERIFY(ads);
        QCOMPARE(page.adsBar(), ads.data());
        QCOMPARE(page.findChildren<PromoAdsBar*>().size(), 1);
        QCOMPARE(ads->parentWidget(), &page);

        fill(*page.menuBar(), 2);
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(page.menuBar());
        layout->addWidget(ads);
        page.resize(600, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(ads->currentAd(), page.menuBar()->moreMenuActions().first());

        GwTest::UrlRecorder recorder;
        QTest::mousePress(ads, Qt::LeftButton, Qt::NoModifier, QPoint(100, 10));
        // The press must both open the entry's link and reach the page's slot.
        QCOMPARE(page.adClicks, 1);
        QCOMPARE(recorder.urls(), QList<QUrl>() << QUrl(linkOf(0)));
    }

    void pageWithoutBanner()
    {
        PromoMainPage page(nullptr, false);
        // adsBar() is not called here, since it would create the missing banner.
        QVERIFY(page.findChildren<PromoAdsBar*>().isEmpty());
    }

    // A main page built as the application builds it: the More menu filled by
    // a category, the banner added because a promoted application is set,
    // rotating over the category's entries and opening the one on show.
    void promotedApplicationPage()
    {
        // Links of catalogue rows are built on this address, with the row's key as the appname
        // value.
        QMWidgets::ServiceConfig::setCrossPromotionPageAddress("https://promo.example.test/crosspromo.php");
        QMWidgets::PromoCatalogue catalogue;
        QMWidgets::PromoGroup group;
        const QStringList keys = { "pixelsmith", "studio", "tunebox", "framer" };
        // Each key names both a row and a member of the group; the group says which rows the
        // category shows. The pitch becomes the action's text.
        for (const QString& key : keys) {
            QMWidgets::PromoRow row;
            row.matchText = key;
            row.linkKey = key;
            row.pitch = "Try " + key;
            catalogue.rows << row;
            group.keys << key;
        }
        catalogue.categories.insert("photo", { group });

        app()->setPromotedApp("Pixelsmith", "pixelsmith");
        QVERIFY(app()->hasPromotedApp());

        PromoMainPage page(nullptr, false);
        // The catalogue goes in ahead of the category, so that the category's entries come from
        // these rows and not from the shipped catalogue.
        page.menuBar()->setCatalogue(catalogue);
        page.menuBar()->setPromoCategory("photo");
        auto* layout = new QVBoxLayout(&page);
        layout->addWidget(page.menuBar());
        if (app()->hasPromotedApp()) {
            PromoAdsBar* ads = page.adsBar();
            ads->setInterval(15);
            // The default maximum would do for so few entries; -1 rules it out as a limit
            // altogether.
            ads->setMaxAds(-1);
            ads->setHideOnClose(true);
            ads->setMinimumHeight(35);
            layout->addWidget(ads);
        }
        layout->addStretch(1);
        page.resize(600, 200);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        PromoAdsBar* ads = page.adsBar();
        QVERIFY(ads->isVisible());
        QVERIFY(ads->height() >= 35);
        QSet<QString> seen;
        // Runs until four rows and "More Apps" have been on show, checking each time that the
        // banner is not empty.
        for (int i = 0; i < 400 && seen.size() < 5; ++i) {
            QVERIFY(ads->currentAd());
            seen << ads->currentAd()->text();
            QTest::qWait(5);
        }
        QCOMPARE(seen,
            QSet<QString>({ "Try pixelsmith", "Try studio", "Try tunebox", "Try framer", "More Apps" }));

        for (int clicks = 0; clicks < 20; ++clicks) {
            // Read right before the press, because the rotation can replace the entry whenever the
            // event loop runs.
            const QString text = ads->currentAd()->text();
            // A new recorder per click holds that click's address alone.
            GwTest::UrlRecorder recorder;
            const int moreApps = app()->moreAppsCalls;
            QTest::mousePress(ads, Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
            if (text == "More Apps") {
                QCOMPARE(app()->moreAppsCalls, moreApps + 1);
                QVERIFY(recorder.urls().isEmpty());
            } else {
                // mid(4) drops the leading "Try ", so "Try studio" must have opened the address
                // ending in appname=studio.
                QCOMPARE(recorder.urls(),
                    QList<QUrl>() << QUrl(
                        "https://promo.example.test/crosspromo.php?appname=" + text.mid(4)));
            }
            // Lets the timer tick, so that the twenty clicks meet different entries.
            QTest::qWait(5);
        }
    }
};

// The application object has to be an AdsApp, or the cast in app() would be invalid.
GW_TEST_MAIN_APP(TestPromoAdsBar, AdsApp)
#include "tst_promoadsbar.moc"
