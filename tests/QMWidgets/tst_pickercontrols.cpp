/*
 * Tests the folder tree, date picker, link menu button, menu button and progress controls by
 * building each one, acting on its child widgets and reading back state, signals or pixels. The
 * children are found by type or object name, so their creation order and names are part of what is
 * tested. The current day is fixed around each test, because the list of years counts back from
 * it. Links are caught by a URL recorder instead of being opened.
 */
#include "TestSupport.h"
#include "UrlRecorder.h"

#include "controls/ComboProgress.h"
#include "controls/CommunityButton.h"
#include "controls/DateWidget.h"
#include "controls/DirView.h"
#include "controls/MenuButton.h"
#include "frame/App.h"
#include "frame/Clock.h"

#include <QComboBox>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>

using namespace QMWidgets;

class TestPickerControls : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test. Without a fixed day the expected years would change with the
    // calendar.
    void init() { Clock::setToday(QDate(2030, 6, 1)); }
    void cleanup() { Clock::setToday(QDate()); }

    void dirViewReportsFoldersAndFiles();
    void dateWidgetYears_data();
    void dateWidgetYears();
    void dateWidgetSetters_data();
    void dateWidgetSetters();
    void dateWidgetSignals();
    void dateWidgetLayout();
    void communityMenu();
    void menuButtonWord();
    void comboProgressSequence();
};

void TestPickerControls::dirViewReportsFoldersAndFiles()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QFile file(dir.filePath("photo.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    DirView view;
    view.resize(300, 200);
    view.show();
    QCOMPARE(view.minimumSize(), QSize(180, 100));
    QCOMPARE(view.tree()->size(), QSize(300, 200));
    // QFileSystemModel has four columns, and only the name in column 0 may stay visible.
    QVERIFY(
        view.tree()->isColumnHidden(1) && view.tree()->isColumnHidden(2) && view.tree()->isColumnHidden(3));
    QCOMPARE(view.tree()->windowTitle(), QString("Dir View"));
    QSignalSpy content(&view, &DirView::showContent);
    QSignalSpy item(&view, &DirView::showItem);
    const QModelIndex folder = view.model()->index(dir.filePath("sub"));
    const QModelIndex photo = view.model()->index(dir.filePath("photo.jpg"));
    QVERIFY(folder.isValid() && photo.isValid());
    // Emitting clicked() directly avoids having to scroll to the row and aim a mouse event at it.
    emit view.tree()->clicked(folder);
    emit view.tree()->clicked(photo);
    // This index is in the photo's row but in column 1. It must not be reported, so the item count
    // below stays at 1.
    emit view.tree()->clicked(photo.sibling(photo.row(), 1));
    QCOMPARE(content.count(), 1);
    QCOMPARE(content.at(0).at(0).toString(), dir.filePath("sub"));
    QCOMPARE(item.count(), 1);
    QCOMPARE(item.at(0).at(0).toString(), dir.filePath("photo.jpg"));
}

void TestPickerControls::dateWidgetYears_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("first");
    QTest::newRow("offset 0") << 0 << 2030;
    QTest::newRow("offset -18") << -18 << 2012;
}

void TestPickerControls::dateWidgetYears()
{
    QFETCH(int, offset);
    QFETCH(int, first);
    DateWidget date(offset);
    // findChildren() returns the boxes in the order day, month, year, and the tests below rely on
    // these positions.
    auto combos = date.findChildren<QComboBox*>();
    QCOMPARE(combos.size(), 3);
    QComboBox* years = combos.at(2);
    // One empty item plus 131 years, running backwards: item i holds first - (i - 1), so item 131
    // is 1900 for offset 0 and 1882 for offset -18.
    QCOMPARE(years->count(), 132);
    QCOMPARE(years->itemText(0), QString());
    QCOMPARE(years->itemText(1), QString::number(first));
    QCOMPARE(years->itemText(131), QString::number(first - 130));
    QCOMPARE(combos.at(0)->count(), 31);
    QCOMPARE(combos.at(1)->itemText(1), QString("February"));
    QCOMPARE(date.day(), 1);
    QCOMPARE(date.month(), 1);
    // The empty first item is selected at the start, and it reads as year -1.
    QCOMPARE(date.year(), -1);
}

// Day, month and year are set independently, so 31 February is kept as it is. Zero selects the
// first item of each list, which for the year is the empty one. Values past the end clear the
// selection, and then day and month read 0 and the year -1.
void TestPickerControls::dateWidgetSetters_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("expectedDay");
    QTest::addColumn<int>("expectedMonth");
    QTest::addColumn<int>("expectedYear");
    QTest::newRow("31 February") << 31 << 2 << 2000 << 31 << 2 << 2000;
    QTest::newRow("zero picks the first") << 0 << 0 << 0 << 1 << 1 << -1;
    QTest::newRow("past the end selects nothing") << 40 << 13 << 1200 << 0 << 0 << -1;
    QTest::newRow("15 July 1950") << 15 << 7 << 1950 << 15 << 7 << 1950;
}

void TestPickerControls::dateWidgetSetters()
{
    QFETCH(int, day);
    QFETCH(int, month);
    QFETCH(int, year);
    DateWidget date(0);
    date.setDay(day);
    date.setMonth(month);
    date.setYear(year);
    QTEST(date.day(), "expectedDay");
    QTEST(date.month(), "expectedMonth");
    QTEST(date.year(), "expectedYear");
}

void TestPickerControls::dateWidgetSignals()
{
    DateWidget date(0);
    date.setDay(5);
    date.setYear(2001);
    // The spy is created after the setters, so it counts only what reset() and the later change of
    // the day box emit.
    QSignalSpy changed(&date, &DateWidget::dataChanged);
    date.reset();
    QCOMPARE(changed.count(), 0);
    QCOMPARE(date.day(), 1);
    QCOMPARE(date.year(), -1);
    // Item 9 is day 10. Changing a box directly, as a user would, must be announced, whereas
    // reset() stays silent.
    date.findChildren<QComboBox*>().at(0)->setCurrentIndex(9);
    QCOMPARE(changed.count(), 1);
    date.setYear(1200);
    QCOMPARE(date.year(), -1);
}

void TestPickerControls::dateWidgetLayout()
{
    DateWidget date(0);
    QCOMPARE(date.minimumWidth(), 300);
    auto combos = date.findChildren<QComboBox*>();
    QCOMPARE(combos.at(0)->maximumWidth(), 80);
    QCOMPARE(combos.at(1)->maximumWidth(), 110);
    QCOMPARE(combos.at(2)->maximumWidth(), 90);
    QCOMPARE(combos.at(0)->minimumWidth(), 50);
    QCOMPARE(combos.at(1)->minimumWidth(), 90);
    QCOMPARE(combos.at(2)->minimumWidth(), 70);
    date.setMonthYearHidden(true);
    // The widget is not shown here, so isVisible() would be false for all boxes. isHidden() tells
    // whether a box itself was hidden.
    QVERIFY(combos.at(1)->isHidden() && combos.at(2)->isHidden() && !combos.at(0)->isHidden());
    date.setMonthYearHidden(false);
    QVERIFY(!combos.at(1)->isHidden());
}

void TestPickerControls::communityMenu()
{
    GwTest::UrlRecorder urls;
    CommunityButton button;
    QVERIFY(button.text().isEmpty());
    QMenu* menu = button.menu();
    QVERIFY(menu);
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QString("-") : action->text());
    QCOMPARE(texts, QStringList({ "Share", "-", "FaceBook", "YouTube", "Xing", "MoiMir" }));
    button.setFaceBookUrl("https://social.example/fb");
    button.setXingUrl("https://social.example/xing");
    // The separator counts as an action, so "FaceBook" is at index 2 and "Xing" at index 4.
    menu->actions().at(2)->trigger();
    menu->actions().at(4)->trigger();
    QCOMPARE(
        urls.urls(), QList<QUrl>({ QUrl("https://social.example/fb"), QUrl("https://social.example/xing") }));
    button.setTwitterUrl("https://social.example/tw");
    // The menu has no entry for this link, so its slot is called by name.
    QVERIFY(QMetaObject::invokeMethod(&button, "slotTwitter"));
    QCOMPARE(urls.last(), QUrl("https://social.example/tw"));
}

void TestPickerControls::menuButtonWord()
{
    // The word gets the lower half: 31 / 2 gives a top of 15, and a height of 15 ends at row 29,
    // because QRect::bottom() is top + height - 1. Row 30 stays free.
    QCOMPARE(MenuButton::wordRect(QSize(80, 31)), QRect(0, 15, 80, 15));
    QCOMPARE(MenuButton::wordRect(QSize(80, 31)).bottom(), 29);
    MenuButton button;
    button.setStyleSheet("QPushButton{background:black;border:none}");
    button.resize(80, 31);
    const QImage image = button.grab().toImage();
    int whiteTop = 0, whiteBottom = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 128)
                (y < 15 ? whiteTop : whiteBottom)++;
    QCOMPARE(whiteTop, 0);
    QVERIFY(whiteBottom > 0);
}

void TestPickerControls::comboProgressSequence()
{
    ComboProgress progress;
    QProgressBar* bar = progress.findChild<QProgressBar*>();
    QPushButton* stop = progress.findChild<QPushButton*>("ComboProgressStop");
    QVERIFY(stop);
    QCOMPARE(stop->toolTip(), QString("Stop"));
    QCOMPARE(stop->size(), QSize(20, 20));
    QVERIFY(stop->isFlat());
    // Label and progress bar take turns: the label shows while idle, the bar with its stop button
    // while a job runs.
    QVERIFY(!progress.label()->isHidden() && bar->isHidden() && stop->isHidden());
    progress.slotSetProgress(50);
    QVERIFY(progress.label()->isHidden() && !bar->isHidden() && !stop->isHidden());
    QCOMPARE(progress.value(), 50);
    stop->click();
    QVERIFY(progress.isStopped());
    QVERIFY(!progress.label()->isHidden() && bar->isHidden());
    // New progress after a stop clears the stopped flag and brings the bar back.
    progress.slotSetProgress(30);
    QVERIFY(!progress.isStopped());
    QVERIFY(!bar->isHidden());
    progress.slotSetProgress(100);
    QVERIFY(!progress.label()->isHidden() && bar->isHidden());
    // Reaching 100 ends the display without being stored, so the value is still the last one below
    // 100.
    QCOMPARE(progress.value(), 30);
}

GW_TEST_MAIN_APP(TestPickerControls, QMWidgets::App)
#include "tst_pickercontrols.moc"
