/*
 * Tests the introduction dialog from the inside out: the slide area with its timer and numbered
 * buttons, the painting of one picture, then the dialog's buttons, stored setting and video link.
 * Slides are advanced by calling the timer's slot directly, and opened addresses are caught by a
 * recorder instead of reaching a browser. The application object and the service addresses are
 * shared by the whole process. The init slot resets the recorder, the setting, the link switch and
 * the language before each test, but not the service addresses, so a test that depends on those
 * sets them itself.
 */
#include "TestSupport.h"
#include "UrlRecorder.h"

#include "dialogs/HelpDialog.h"
#include "dialogs/HelpDisplay.h"
#include "dialogs/HelpViewArea.h"
#include "frame/App.h"
#include "frame/ServiceConfig.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using GwTest::UrlRecorder;
using QMWidgets::App;
using QMWidgets::HelpDialog;
using QMWidgets::HelpDisplay;
using QMWidgets::HelpViewArea;
using QMWidgets::ServiceConfig;

namespace {

// Setting that keeps the dialog from appearing on start. It is written false before each test and
// becomes true when the skip button is clicked.
const char* const neverShowKey = "NeverShowItAgain";

// Returns the buttons in the order they were added, so index 0 belongs to slide 1. The test class
// has a slot of the same name, which is why its methods call this one with a leading ::.
QList<QPushButton*> slideButtons(QWidget* area)
{
    return area->findChildren<QPushButton*>(QStringLiteral("HelpSlideButton"));
}

// Takes the step a timer tick would take, without waiting 5 seconds for it. The check returns from
// this helper only: a failed call is recorded, but the calling test runs on.
void showNext(HelpViewArea* area)
{
    QVERIFY(QMetaObject::invokeMethod(area, "slotShowNextSlide"));
}

// The text must match exactly, including the & that marks the shortcut key. Gives null when no
// button matches.
QPushButton* buttonWithText(QWidget* dialog, const QString& text)
{
    const auto buttons = dialog->findChildren<QPushButton*>();
    for (QPushButton* button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// Qt Test runs initTestCase once, then init before each test function and before each row of a
// data-driven one.
class TestHelpDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void slideButtons();
    void slidesCycleInOrder();
    void oneSlideStaysAndNoSlideIsEmpty();
    void clickingCurrentSlideStopsTheShow();

    void pictureFitsCentredOnBlack();
    void missingPictureLeavesBlack();
    void emptyPathPaintsNoBlack();

    void dialogLayout();
    void showRunsAndHideStopsTheShow();
    void alwaysSkipIntro();
    void hideSkipButtonOverridesSetting();
    void videoButtonNeedsAddressAndLinks();

    void videoFallbackAddress_data();
    void videoFallbackAddress();
    void watchVideoOpensTheVideo();
    void watchVideoFallsBackToPublisherPage();
    void watchVideoEndsAtSupportPage();

private:
    // Removed with its contents when the test object is destroyed, so pictures saved here need no
    // clean-up.
    QTemporaryDir m_dir;
    // Path of a plain red picture of 200 x 100, half as high as it is wide, so that fitting it
    // into a 4:3 display must leave bars.
    QString m_redPicture;
    // Null until initTestCase has run; init uses it without a check.
    UrlRecorder* m_urls = nullptr;
};

void TestHelpDialog::initTestCase()
{
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    m_redPicture = m_dir.filePath(QStringLiteral("red.png"));
    QVERIFY(red.save(m_redPicture));
    m_urls = new UrlRecorder(this);
    App::instance()->language();
}

// Undoes what an earlier test left in the application object, even one that stopped at a failed
// check. Tests may therefore change the setting, the link switch and the language without
// restoring them.
void TestHelpDialog::init()
{
    m_urls->clear();
    App::instance()->setSetting(QLatin1String(neverShowKey), false);
    App::instance()->setNoExternalLinks(false);
    App::instance()->setLanguage(QStringLiteral("en"));
}

void TestHelpDialog::slideButtons()
{
    HelpViewArea area;
    QCOMPARE(area.objectName(), QStringLiteral("HelpViewArea"));
    QCOMPARE(area.display()->minimumSize(), QSize(400, 300));
    QCOMPARE(area.slideTimer()->interval(), 5000);
    QVERIFY(!area.slideTimer()->isSingleShot());

    for (int i = 1; i <= 3; ++i)
        area.addSlide(QStringLiteral("/slides/GW%1_en.jpeg").arg(i));
    const auto buttons = ::slideButtons(&area);
    QCOMPARE(buttons.size(), 3);
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons.at(i)->text(), QString::number(i + 1));
        QVERIFY(buttons.at(i)->isFlat());
        QVERIFY(buttons.at(i)->isCheckable());
        QCOMPARE(buttons.at(i)->minimumSize(), QSize(18, 18));
        QCOMPARE(buttons.at(i)->maximumSize(), QSize(18, 18));
    }
    // Adding slides creates buttons but displays nothing; the first picture appears when the show
    // starts.
    QVERIFY(area.display()->image().isEmpty());
}

void TestHelpDialog::slidesCycleInOrder()
{
    HelpViewArea area;
    for (int i = 1; i <= 11; ++i)
        area.addSlide(QStringLiteral("/slides/GW%1_en.jpeg").arg(i));

    // Starting shows the first slide at once rather than after the first interval.
    area.slotStartSlideShow();
    QVERIFY(area.slideTimer()->isActive());
    QCOMPARE(area.display()->image(), QStringLiteral("/slides/GW1_en.jpeg"));
    QStringList shown;
    // Twelve steps over eleven slides cross the end once: step 9 shows GW11, step 10 wraps to GW1
    // and step 11 shows GW2. Going from GW9 to GW10 also proves that the order is that of adding,
    // since sorting by name would put GW10 right after GW1.
    for (int step = 0; step < 12; ++step) {
        showNext(&area);
        shown << QFileInfo(area.display()->image()).baseName();
    }
    // The extra parentheses keep the commas of the list from being read as further macro
    // arguments.
    QCOMPARE(shown,
        (QStringList { "GW2_en", "GW3_en", "GW4_en", "GW5_en", "GW6_en", "GW7_en", "GW8_en", "GW9_en",
            "GW10_en", "GW11_en", "GW1_en", "GW2_en" }));
}

void TestHelpDialog::oneSlideStaysAndNoSlideIsEmpty()
{
    // With no slides there is nothing to index or wrap around to, so both a step and a start must
    // leave the display empty.
    HelpViewArea empty;
    showNext(&empty);
    empty.slotStartSlideShow();
    QVERIFY(empty.display()->image().isEmpty());
    QVERIFY(::slideButtons(&empty).isEmpty());

    // With a single slide each step wraps to the same one, and its button has to stay checked.
    HelpViewArea one;
    one.addSlide(m_redPicture);
    showNext(&one);
    showNext(&one);
    QCOMPARE(one.display()->image(), m_redPicture);
    QVERIFY(::slideButtons(&one).first()->isChecked());
}

// Showing the dialog starts at slide a, and one step leads to b. The button at index 1 is
// therefore that of the current slide, and clicking it stops the timer without changing the
// picture.
void TestHelpDialog::clickingCurrentSlideStopsTheShow()
{
    HelpDialog dialog;
    dialog.addSlide(QStringLiteral("/slides/a.jpeg"));
    dialog.addSlide(QStringLiteral("/slides/b.jpeg"));
    dialog.show();
    HelpViewArea* area = dialog.viewArea();
    showNext(area);
    QCOMPARE(area->display()->image(), QStringLiteral("/slides/b.jpeg"));
    QVERIFY(area->slideTimer()->isActive());

    ::slideButtons(area).at(1)->click();
    QVERIFY(!area->slideTimer()->isActive());
    QCOMPARE(area->display()->image(), QStringLiteral("/slides/b.jpeg"));

    // The next showing resumes from that slide.
    dialog.hide();
    dialog.show();
    QVERIFY(area->slideTimer()->isActive());
    QCOMPARE(area->display()->image(), QStringLiteral("/slides/b.jpeg"));
    // Slide b is the last of two, so the step after resuming wraps to a.
    showNext(area);
    QCOMPARE(area->display()->image(), QStringLiteral("/slides/a.jpeg"));
}

void TestHelpDialog::pictureFitsCentredOnBlack()
{
    // The pixel positions below hold only at this ratio; at 2.0 the grab would be 800 x 600.
    QCOMPARE(App::devicePixelRatio(), 1.0);
    HelpDisplay display;
    display.resize(400, 300);
    display.setImage(m_redPicture);
    // In this format each pixel reads back as fully opaque, which is what the qRgb values are
    // compared against.
    const QImage shot = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shot.size(), QSize(400, 300));
    // 200 x 100 fitted into 400 x 300 is 400 x 200 at y = 50.
    QCOMPARE(shot.pixel(200, 49), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(200, 50), qRgb(255, 0, 0));
    // The first and last columns are red: the picture spans the full width and leaves bars only
    // above and below.
    QCOMPARE(shot.pixel(0, 150), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(399, 150), qRgb(255, 0, 0));
    // The last red row: the picture starts at 50 and is 200 high, so it ends at 50 + 200 - 1 =
    // 249.
    QCOMPARE(shot.pixel(200, 249), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(200, 250), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(0, 0), qRgb(0, 0, 0));
}

// The path is set but no such file was ever saved in the folder. The display then paints its black
// ground alone, checked at the first pixel, the middle and the last pixel of 60 x 40.
void TestHelpDialog::missingPictureLeavesBlack()
{
    HelpDisplay display;
    display.resize(60, 40);
    display.setImage(m_dir.filePath(QStringLiteral("GW1_xx.jpeg")));
    const QImage shot = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (const QPoint& p : { QPoint(0, 0), QPoint(30, 20), QPoint(59, 39) })
        QCOMPARE(shot.pixel(p), qRgb(0, 0, 0));
}

// Here no path was set at all, so the widget's own background must show through. Filling that
// background gives the grab a defined colour to compare with black.
void TestHelpDialog::emptyPathPaintsNoBlack()
{
    HelpDisplay display;
    display.setAutoFillBackground(true);
    display.resize(60, 40);
    const QImage shot = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(shot.pixel(30, 20) != qRgb(0, 0, 0));
}

// Pins the layout by position: the slide area on top, then a row with the video button, a stretch,
// the skip button and the close button. Adding or moving an item in that row shifts the indexes
// used here.
void TestHelpDialog::dialogLayout()
{
    HelpDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Glintwave Introduction"));
    QCOMPARE(dialog.objectName(), QStringLiteral("Dialog"));

    auto* main = qobject_cast<QBoxLayout*>(dialog.layout());
    QCOMPARE(main->direction(), QBoxLayout::TopToBottom);
    QCOMPARE(main->contentsMargins(), QMargins(6, 6, 6, 6));
    QCOMPARE(main->spacing(), 6);
    QCOMPARE(main->itemAt(0)->widget(), static_cast<QWidget*>(dialog.viewArea()));
    auto* row = qobject_cast<QBoxLayout*>(main->itemAt(1)->layout());
    QCOMPARE(row->direction(), QBoxLayout::LeftToRight);
    QCOMPARE(row->spacing(), 5);
    QCOMPARE(row->count(), 4);
    QCOMPARE(row->itemAt(0)->widget()->objectName(), QStringLiteral("VideoButton"));
    // The stretch keeps the video button at the left and pushes the other two to the right.
    QVERIFY(row->itemAt(1)->spacerItem());
    QCOMPARE(
        qobject_cast<QPushButton*>(row->itemAt(2)->widget())->text(), QStringLiteral("&Always skip intro"));
    auto* close = qobject_cast<QPushButton*>(row->itemAt(3)->widget());
    QCOMPARE(close->text(), QStringLiteral("&Close"));
    QCOMPARE(close->objectName(), QStringLiteral("PushButton"));
    QCOMPARE(
        qobject_cast<QPushButton*>(row->itemAt(2)->widget())->objectName(), QStringLiteral("PushButton"));
    auto* video = qobject_cast<QPushButton*>(row->itemAt(0)->widget());
    QCOMPARE(video->text(), QStringLiteral("&Watch videos"));
    QVERIFY(video->isFlat());
    // No video address has been set yet. The check uses isHidden because isVisible is false for
    // every child until the dialog itself is shown.
    QVERIFY(video->isHidden());

    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.focusWidget(), static_cast<QWidget*>(close));

    // Close rejects and keeps the dialog for the next time.
    close->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// The timer follows the dialog's visibility, not the number of slides: it runs even with one
// slide. Rejecting hides the dialog, and that is enough to stop it.
void TestHelpDialog::showRunsAndHideStopsTheShow()
{
    HelpDialog dialog;
    dialog.addSlide(m_redPicture);
    QVERIFY(!dialog.viewArea()->slideTimer()->isActive());
    dialog.show();
    QVERIFY(dialog.viewArea()->slideTimer()->isActive());
    QCOMPARE(dialog.viewArea()->display()->image(), m_redPicture);
    dialog.reject();
    QVERIFY(!dialog.viewArea()->slideTimer()->isActive());
}

void TestHelpDialog::alwaysSkipIntro()
{
    QVERIFY(HelpDialog::isShownOnStart());
    HelpDialog dialog;
    dialog.show();
    QPushButton* skip = buttonWithText(&dialog, QStringLiteral("&Always skip intro"));
    QVERIFY(skip->isVisible());

    // One click stores the setting, closes the dialog and reports Accepted, which tells it apart
    // from Close, which reports Rejected.
    skip->click();
    QVERIFY(App::instance()->setting(QLatin1String(neverShowKey), false).toBool());
    QVERIFY(!HelpDialog::isShownOnStart());
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    // The next showing finds the setting already true, so the skip button is gone while Close
    // remains.
    dialog.show();
    QVERIFY(!skip->isVisible());
    QVERIFY(buttonWithText(&dialog, QStringLiteral("&Close"))->isVisible());
}

// The setting is false here, which by itself would leave the button visible, as the previous test
// shows. Only the call to hideSkipButton can account for its absence.
void TestHelpDialog::hideSkipButtonOverridesSetting()
{
    HelpDialog dialog;
    dialog.hideSkipButton();
    dialog.show();
    QVERIFY(!buttonWithText(&dialog, QStringLiteral("&Always skip intro"))->isVisible());
}

// The button needs both an address and permission for external links. Each of the first two
// dialogs lacks one of these, and the third has both.
void TestHelpDialog::videoButtonNeedsAddressAndLinks()
{
    HelpDialog withoutAddress;
    withoutAddress.setVideoUrl(QString());
    QVERIFY(withoutAddress.findChild<QPushButton*>(QStringLiteral("VideoButton"))->isHidden());

    // Set before the dialog is built, so the flag is already in force when the address arrives.
    App::instance()->setNoExternalLinks(true);
    HelpDialog noLinks;
    noLinks.setVideoUrl(QStringLiteral("https://video.test/abc"));
    QVERIFY(noLinks.findChild<QPushButton*>(QStringLiteral("VideoButton"))->isHidden());

    App::instance()->setNoExternalLinks(false);
    HelpDialog withVideo;
    withVideo.setVideoUrl(QStringLiteral("https://video.test/abc"));
    QVERIFY(!withVideo.findChild<QPushButton*>(QStringLiteral("VideoButton"))->isHidden());
}

void TestHelpDialog::videoFallbackAddress_data()
{
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("expected");

    // The placeholder takes the ending of the site, and the id of the video is appended: language
    // de with ID1 ends in de/video.php?view=ID1.
    const QString page = QStringLiteral("https://www.tarnvel.test.%1/video.php?view=");
    QTest::newRow("short link, en") << "https://short.test/ID1"
                                    << "en" << page.arg("org") + "ID1";
    QTest::newRow("short link, de") << "https://short.test/ID1"
                                    << "de" << page.arg("de") + "ID1";
    QTest::newRow("short link, nl") << "https://short.test/ID1"
                                    << "nl" << page.arg("nl") + "ID1";
    // Not every language has a site of its own; pt falls back to org.
    QTest::newRow("pt is org") << "https://short.test/ID1"
                               << "pt" << page.arg("org") + "ID1";
    // The language code is compared with its case: de has its own site, but DE is treated as
    // unknown and gets org.
    QTest::newRow("DE is org") << "https://short.test/ID1"
                               << "DE" << page.arg("org") + "ID1";
    QTest::newRow("watch page, ru") << "https://watch.test/watch?v=ID2"
                                    << "ru" << page.arg("ru") + "ID2";
    QTest::newRow("watch page, it") << "https://watch.test/watch?v=ID2"
                                    << "it" << page.arg("it") + "ID2";
    // This address starts with neither configured prefix, so no id can be cut out and it comes
    // back unchanged, whatever the language.
    QTest::newRow("other address unchanged") << "https://other.test/x"
                                             << "fr"
                                             << "https://other.test/x";
}

// The prefixes must be set before the call, which takes only the video and the language. Both
// include everything up to the id, so removing the short prefix from the first address leaves
// exactly ID1.
void TestHelpDialog::videoFallbackAddress()
{
    QFETCH(QString, video);
    QFETCH(QString, language);
    QFETCH(QString, expected);
    ServiceConfig::setMakerSiteTldForm(QStringLiteral("https://www.tarnvel.test."));
    ServiceConfig::setVideoService(QStringLiteral("https://short.test/"));
    ServiceConfig::setVideoWatchPrefix(QStringLiteral("https://watch.test/watch?v="));
    QCOMPARE(HelpDialog::videoFallbackAddress(video, language), expected);
}

void TestHelpDialog::watchVideoOpensTheVideo()
{
    HelpDialog dialog;
    dialog.setVideoUrl(QStringLiteral("https://short.test/ID1"));
    dialog.findChild<QPushButton*>(QStringLiteral("VideoButton"))->click();
    // Exactly one entry: once the video itself has opened, no fallback page is opened as well.
    QCOMPARE(m_urls->urls(), QList<QUrl> { QUrl(QStringLiteral("https://short.test/ID1")) });
}

void TestHelpDialog::watchVideoFallsBackToPublisherPage()
{
    // Addresses of this scheme cannot be opened: its handler has no such method.
    QDesktopServices::setUrlHandler(QStringLiteral("gwfail"), this, "noSuchMethod");
    ServiceConfig::setMakerSiteTldForm(QStringLiteral("https://www.tarnvel.test."));
    // The service prefix uses the failing scheme too. Otherwise the address would not be
    // recognised as one of this service and ID1 could not be carried over to the fallback page.
    ServiceConfig::setVideoService(QStringLiteral("gwfail://short.test/"));
    App::instance()->setLanguage(QStringLiteral("fr"));

    HelpDialog dialog;
    dialog.setVideoUrl(QStringLiteral("gwfail://short.test/ID1"));
    dialog.findChild<QPushButton*>(QStringLiteral("VideoButton"))->click();
    // The ending fr comes from the application's language, set above.
    QCOMPARE(m_urls->urls(),
        QList<QUrl> { QUrl(QStringLiteral("https://www.tarnvel.test.fr/video.php?view=ID1")) });
    QDesktopServices::unsetUrlHandler(QStringLiteral("gwfail"));
}

// Both the video and the fallback page now use the scheme that cannot be opened. The third and
// last choice, the application's web page, must be tried, and it is the only address the recorder
// sees.
void TestHelpDialog::watchVideoEndsAtSupportPage()
{
    QDesktopServices::setUrlHandler(QStringLiteral("gwfail"), this, "noSuchMethod");
    ServiceConfig::setMakerSiteTldForm(QStringLiteral("gwfail://www.tarnvel.test."));
    ServiceConfig::setVideoService(QStringLiteral("gwfail://short.test/"));
    App::instance()->setWebPage(QStringLiteral("https://page.test/glintwave"));

    HelpDialog dialog;
    dialog.setVideoUrl(QStringLiteral("gwfail://short.test/ID1"));
    dialog.findChild<QPushButton*>(QStringLiteral("VideoButton"))->click();
    QCOMPARE(m_urls->urls(), QList<QUrl> { QUrl(QStringLiteral("https://page.test/glintwave")) });
    QDesktopServices::unsetUrlHandler(QStringLiteral("gwfail"));
}

GW_TEST_MAIN_APP(TestHelpDialog, QMWidgets::App)
#include "tst_helpdialog.moc"
