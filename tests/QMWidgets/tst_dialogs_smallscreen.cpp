/*
 * Builds the reminder, share, join and help dialogs on a desktop small enough for their compact
 * layout, then reads back layouts, texts and pixels. Control starts in main, which sets the scale
 * factor before App exists; initTestCase then confirms the resulting desktop size and switches to
 * English, which the exact text comparisons depend on. The dialogs are built but not shown, so the
 * tests walk their layouts by item index through the helpers at the top. A reordered layout
 * therefore breaks these tests even when it looks right on screen.
 */
#include "TestSupport.h"

#include "dialogs/HelpDialog.h"
#include "dialogs/HelpDisplay.h"
#include "dialogs/HelpViewArea.h"
#include "frame/App.h"
#include "reminders/JoinDialog.h"
#include "reminders/JoinReminderDialog.h"
#include "reminders/JoinWidget.h"
#include "reminders/RateAppStoreDialog.h"
#include "reminders/RateMailDialog.h"
#include "reminders/TellDialog.h"
#include "reminders/TellReminderDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

using QMWidgets::App;

namespace {

// Recognises the message by its minimum height of exactly 90, after ruling out the logo by object
// name. Returns null when nothing matches, and the callers that read text() do not test for that,
// so changing this height in a dialog crashes them instead of failing a comparison.
QLabel* messageLabel(QWidget* dialog)
{
    const auto labels = dialog->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->objectName() != QLatin1String("LogoLabel") && label->minimumHeight() == 90)
            return label;
    }
    return nullptr;
}

// The index must exist, because itemAt() gives null past the end and the result is dereferenced at
// once. An item holding a widget or a spacer has no layout, so the cast then yields null.
QBoxLayout* boxAt(QLayout* layout, int index)
{
    return qobject_cast<QBoxLayout*>(layout->itemAt(index)->layout());
}

// Uses isHidden() and not isVisible(): children of a dialog that was not shown all report
// isVisible() as false, while isHidden() is true here only for buttons hidden on purpose. Spacers
// and other widgets fail the cast and are skipped.
QStringList shownButtons(QBoxLayout* row)
{
    QStringList texts;
    for (int i = 0; i < row->count(); ++i) {
        auto* button = qobject_cast<QPushButton*>(row->itemAt(i)->widget());
        if (button && !button->isHidden())
            texts << button->text();
    }
    return texts;
}

} // namespace

// The frame's dialogs on a desktop of 400 x 300 (an 800 x 600 screen at
// pixel ratio 2): buttons in a column, smaller headings, a smaller slide.
class TestDialogsSmallScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void reminderButtonsStandInAColumn();
    void logoCentredAboveMessage();
    void smallerHeadings();
    void shareAndJoinDialogs();
    void introduction();
    void slideKeepsFullResolution();
};

void TestDialogsSmallScreen::initTestCase()
{
    // 800 / 2 = 400 and 600 / 2 = 300. If this fails, Qt Test skips the remaining tests, whose
    // expectations hold only for the small layout.
    QCOMPARE(App::desktopSize(), QSize(400, 300));
    QVERIFY(App::isSmallScreen());
    QCOMPARE(App::devicePixelRatio(), 2.0);
    App::instance()->language();
    App::instance()->setLanguage(QStringLiteral("en"));
}

void TestDialogsSmallScreen::reminderButtonsStandInAColumn()
{
    QMWidgets::RateMailDialog all(nullptr);
    QBoxLayout* column = boxAt(all.layout(), 2);
    QCOMPARE(column->direction(), QBoxLayout::TopToBottom);
    QCOMPARE(
        shownButtons(column), (QStringList { "&Write email", "&Rate", "&Later", "&Don't ask me again" }));

    // Hidden ones are left out.
    QMWidgets::RateAppStoreDialog rate(nullptr);
    QCOMPARE(shownButtons(boxAt(rate.layout(), 2)),
        (QStringList { "&Rate It Now", "&Later", "&Don't ask me again" }));
}

void TestDialogsSmallScreen::logoCentredAboveMessage()
{
    QMWidgets::RateAppStoreDialog dialog(nullptr);
    QBoxLayout* top = boxAt(dialog.layout(), 0);
    QCOMPARE(top->direction(), QBoxLayout::TopToBottom);
    QCOMPARE(top->spacing(), 5);
    // The logo has a row of its own with a spacer on either side, and the two spacers keep it
    // centred.
    QBoxLayout* logoRow = boxAt(top, 0);
    QCOMPARE(logoRow->direction(), QBoxLayout::LeftToRight);
    QCOMPARE(logoRow->count(), 3);
    QVERIFY(logoRow->itemAt(0)->spacerItem());
    QCOMPARE(logoRow->itemAt(1)->widget()->objectName(), QStringLiteral("LogoLabel"));
    QVERIFY(logoRow->itemAt(2)->spacerItem());
    // QCOMPARE needs both sides to have the same type, hence the cast up to QWidget.
    QCOMPARE(top->itemAt(1)->widget(), static_cast<QWidget*>(messageLabel(&dialog)));
}

void TestDialogsSmallScreen::smallerHeadings()
{
    QMWidgets::RateAppStoreDialog rate(nullptr);
    QCOMPARE(messageLabel(&rate)->text(),
        QStringLiteral("<CENTER><H3>Enjoying \"Glintwave\" ?</H3><H4>Please rate the app on the App "
                       "Store.<br>This will help us improve <br>the app's features in the "
                       "future.<br></H4></CENTER>"));
    QMWidgets::RateMailDialog mail(nullptr);
    QVERIFY(messageLabel(&mail)->text().startsWith(QStringLiteral("<CENTER><H4>Please rate it")));
    QMWidgets::TellReminderDialog tell(nullptr);
    QVERIFY(messageLabel(&tell)->text().startsWith(QStringLiteral("<CENTER><H4>If you like the app,")));

    QMWidgets::JoinWidget join;
    QCOMPARE(join.findChild<QLabel*>()->text(),
        QStringLiteral("<H5>Follow us and stay informed<br>about our</H5><H4>   1. Important News<br>   "
                       "2. New APPs<br>   3. APP Updates<br>   and more...</H4>"));
}

void TestDialogsSmallScreen::shareAndJoinDialogs()
{
    QMWidgets::TellDialog tell(nullptr);
    auto* message = qobject_cast<QLabel*>(tell.layout()->itemAt(0)->widget());
    QCOMPARE(message->text(),
        QStringLiteral("<CENTER><H4>If you like the app<br>please share it with<br>your "
                       "friends.<br>Thanks!</H4></CENTER>"));
    QCOMPARE(boxAt(tell.layout(), 2)->direction(), QBoxLayout::TopToBottom);

    QMWidgets::JoinDialog join(nullptr);
    QCOMPARE(boxAt(join.layout(), 1)->direction(), QBoxLayout::TopToBottom);

    QMWidgets::JoinReminderDialog joinReminder(nullptr);
    QCOMPARE(
        shownButtons(boxAt(joinReminder.layout(), 2)), (QStringList { "&Close", "&Don't ask me again" }));
}

void TestDialogsSmallScreen::introduction()
{
    QMWidgets::HelpDialog dialog;
    QCOMPARE(dialog.viewArea()->display()->minimumSize(), QSize(280, 220));
    QBoxLayout* row = boxAt(dialog.layout(), 1);
    QCOMPARE(row->direction(), QBoxLayout::TopToBottom);
    QCOMPARE(row->itemAt(0)->widget()->objectName(), QStringLiteral("VideoButton"));
}

void TestDialogsSmallScreen::slideKeepsFullResolution()
{
    QTemporaryDir dir;
    // Stripes one device pixel wide survive only when the picture is scaled
    // for the device pixels.
    QImage picture(400, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = x % 2 ? qRgb(0, 0, 255) : qRgb(255, 0, 0);
    }
    const QString path = dir.filePath(QStringLiteral("slide.png"));
    // PNG is lossless, so the stripe colours can be compared exactly later on.
    QVERIFY(picture.save(path));

    QMWidgets::HelpDisplay display;
    display.resize(200, 150);
    display.setImage(path);
    // grab() returns device pixels, twice the logical size in each direction. Format_RGB32 makes
    // the pixels opaque, so they compare equal to qRgb() values.
    const QImage shot = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // 400 x 300 device pixels; the picture fills 400 x 200 of them, drawn
    // into 200 x 100 logical pixels at (0, 25).
    QCOMPARE(shot.size(), QSize(400, 300));
    // 300 - 200 leaves 50 black rows above and 50 below, so the picture covers rows 50 to 249, and
    // rows 49 and 250 are the nearest ones outside it. Even columns are red and odd ones blue: 200
    // is red, 201 blue.
    QCOMPARE(shot.pixel(200, 49), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(200, 50), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(201, 50), qRgb(0, 0, 255));
    QCOMPARE(shot.pixel(10, 249), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(11, 249), qRgb(0, 0, 255));
    QCOMPARE(shot.pixel(200, 250), qRgb(0, 0, 0));
}

int main(int argc, char** argv)
{
    GwTest::setUpSandboxHome();
    // Qt reads this variable while the application object is constructed, so setting it after App
    // would leave the ratio unchanged and initTestCase would fail.
    qputenv("QT_SCALE_FACTOR", "2");
    App app(argc, argv);
    TestDialogsSmallScreen tc;
    return GwTest::runTests(&tc, argc, argv);
}
#include "tst_dialogs_smallscreen.moc"
