// The main page's size follows the screen's work area, so this program
// checks the size of the screen it runs on; CTest runs it on one screen of
// each size step and on laptop screens, some with a window manager
// (tests/CMakeLists.txt).
#include "PhotoFixtures.h"
#include "PreviewBoxFixtures.h"
#include "TestSupport.h"

#include "flow/FlowPanel.h"
#include "frame/ProductApp.h"
#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "window/AppStyleSheet.h"
#include "window/CommonData.h"
#include "window/Creator.h"
#include "window/CreatorDropArea.h"
#include "window/ImagePreview.h"
#include "window/MainPage.h"
#include "window/NodesOptionsPanel.h"
#include "window/Representor.h"

#include <QDomDocument>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

namespace {

// The part of `widget` that no ancestor cuts off, in its own coordinates: a
// layout that cannot give a fixed-size box its room leaves the box as large
// as it is but cuts it at a parent's edge.
QRect seenPart(QWidget* widget)
{
    QRect seen = widget->rect();
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        seen &= QRect(widget->mapFrom(parent, QPoint()), parent->size());
    return seen;
}

bool isWhole(QWidget* widget)
{
    return widget->isVisible() && seenPart(widget) == widget->rect();
}

QString placeOf(QWidget* widget, QWidget* page)
{
    const QRect rect(widget->mapTo(page, QPoint()), widget->size());
    const QRect seen = seenPart(widget);
    return QStringLiteral("%1 at %2,%3 %4x%5, seen %6x%7, page %8x%9")
        .arg(widget->metaObject()->className())
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .arg(seen.width())
        .arg(seen.height())
        .arg(page->width())
        .arg(page->height());
}

} // namespace

using PreviewBoxFixtures::counterOf;
using PreviewBoxFixtures::hover;

class TestOptionsPageFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void previewsStayWholeBesideEveryPage_data();
    void previewsStayWholeBesideEveryPage();
    void aPageThatDoesNotFitScrolls();
    void wholeWindowFitsTheWorkArea();
    void counterHoldsTheLargestCount_data();
    void counterHoldsTheLargestCount();

private:
    QTemporaryDir photos;
    QList<QUrl> urls;
    QFont oldFont;
};

void TestOptionsPageFit::initTestCase()
{
    // A desktop's usual text size, with the program's own style.
    oldFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    qApp->setStyleSheet(applicationStyleSheet());
    for (int i = 0; i < 2; ++i) {
        const QString path = photos.filePath(QStringLiteral("photo%1.png").arg(i));
        QVERIFY(PhotoFixtures::twoColours(400, 300, Qt::red, Qt::blue).save(path));
        urls << QUrl::fromLocalFile(path);
    }
    // Run by CTest, each desktop names the page width it stands for.
    const QByteArray expected = qgetenv("GW_EXPECTED_PAGE_WIDTH");
    MainPage page;
    qInfo("main page %dx%d, previews %d", page.width(), page.height(), previewSize());
    if (!expected.isEmpty())
        QCOMPARE(page.width(), expected.toInt());
}

void TestOptionsPageFit::cleanupTestCase()
{
    qApp->setStyleSheet(QString());
    QApplication::setFont(oldFont);
}

void TestOptionsPageFit::previewsStayWholeBesideEveryPage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("keys");
    for (const NodeKind& kind : NodeRegistry::kinds())
        QTest::newRow(qPrintable(kind.name)) << kind.name << QString();
    // The watermark page shows other rows for a picture.
    QTest::newRow("Watermark, picture") << "Watermark"
                                        << "<Mode>1</Mode>";
}

void TestOptionsPageFit::previewsStayWholeBesideEveryPage()
{
    QFETCH(QString, name);
    QFETCH(QString, keys);
    MainPage page;
    page.openFiles(urls);
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    BaseNode* node = page.flowEditor()->addNode(name);
    QVERIFY(node);
    if (!keys.isEmpty()) {
        QDomDocument document;
        QVERIFY(document.setContent(QStringLiteral("<Parameters>%1</Parameters>").arg(keys)));
        node->loadFromDom(document.documentElement());
    }
    QCOMPARE(page.nodesOptions()->findChild<QStackedWidget*>()->currentWidget(), static_cast<QWidget*>(node));
    QTRY_VERIFY(!page.sourcePanel()->findChild<CreatorDropArea*>()->isLoading());
    QCoreApplication::processEvents();

    auto* source = page.sourcePanel()->findChild<CreatorDropArea*>();
    auto* result = page.resultPanel()->findChild<ImagePreview*>();
    QVERIFY(source && result);
    for (QWidget* box : { static_cast<QWidget*>(source), static_cast<QWidget*>(result) }) {
        QCOMPARE(box->size(), QSize(previewSize(), previewSize()));
        QVERIFY2(isWhole(box), qPrintable(placeOf(box, &page)));
        // The counter shows while the pointer is over the box.
        hover(box, true);
        QCoreApplication::processEvents();
        QLabel* counter = counterOf(box);
        QVERIFY(counter);
        QVERIFY2(isWhole(counter), qPrintable(placeOf(counter, &page)));
        hover(box, false);
    }
    // Nor is the page itself pushed off the main page.
    QVERIFY2(isWhole(page.nodesOptions()), qPrintable(placeOf(page.nodesOptions(), &page)));
    QVERIFY2(isWhole(page.flowEditor()), qPrintable(placeOf(page.flowEditor(), &page)));
}

// A page keeps the room its controls need: what the panel cannot show is a
// scroll away, and a page that fits shows no scroll bar.
void TestOptionsPageFit::aPageThatDoesNotFitScrolls()
{
    MainPage page;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto* scroller = page.nodesOptions()->findChild<QScrollArea*>();
    QVERIFY(scroller);
    for (const NodeKind& kind : NodeRegistry::kinds()) {
        BaseNode* node = page.flowEditor()->addNode(kind.name);
        QVERIFY(node);
        QCoreApplication::processEvents();
        const QSize needed = node->minimumSizeHint();
        const QSize room = scroller->viewport()->size();
        const QString sizes = QStringLiteral("%1: needs %2x%3, room %4x%5")
                                  .arg(kind.name)
                                  .arg(needed.width())
                                  .arg(needed.height())
                                  .arg(room.width())
                                  .arg(room.height());
        QVERIFY2(node->width() >= needed.width() && node->height() >= needed.height(), qPrintable(sizes));
        QVERIFY2((scroller->verticalScrollBar()->maximum() > 0) == (needed.height() > room.height()),
            qPrintable(sizes));
        QVERIFY2((scroller->horizontalScrollBar()->maximum() > 0) == (needed.width() > room.width()),
            qPrintable(sizes));
    }
}

// The whole window, its frame too where a window manager draws one, lies in
// the screen's work area, and in it the flow's node tabs and their scroll
// arrows: at 1366 × 768 the bottom of the window was off the screen.
void TestOptionsPageFit::wholeWindowFitsTheWorkArea()
{
    MainPage page;
    page.openFiles(urls);
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // More nodes than the tab row shows, so that its arrows appear.
    const QVector<NodeKind> kinds = NodeRegistry::kinds();
    for (int i = 0; i < 16; ++i)
        QVERIFY(page.flowEditor()->addNode(kinds.at(i % kinds.size()).name));
    // The window manager frames the window some time after it shows: on a
    // busy machine that may take seconds.
    if (qEnvironmentVariableIsSet("GW_WINDOW_MANAGER"))
        QTRY_VERIFY_WITH_TIMEOUT(!page.windowHandle()->frameMargins().isNull(), 60000);
    QCoreApplication::processEvents();

    const QRect area = page.windowHandle()->screen()->availableGeometry();
    const auto where = [&] {
        const QRect frame = page.frameGeometry();
        return QStringLiteral("window %1,%2 %3x%4 (page %5x%6), work area %7,%8 %9x%10")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(page.width())
            .arg(page.height())
            .arg(area.x())
            .arg(area.y())
            .arg(area.width())
            .arg(area.height());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(area.contains(page.frameGeometry()), qPrintable(where()), 60000);
    qInfo("%s", qPrintable(where()));

    auto* tabs = page.flowEditor()->findChild<QTabBar*>();
    QVERIFY(tabs);
    QVERIFY2(isWhole(tabs), qPrintable(placeOf(tabs, &page)));
    int arrows = 0;
    for (QToolButton* arrow : tabs->findChildren<QToolButton*>()) {
        if (!arrow->isVisible())
            continue;
        ++arrows;
        QVERIFY2(isWhole(arrow), qPrintable(placeOf(arrow, &page)));
        const QRect onScreen(arrow->mapToGlobal(QPoint()), arrow->size());
        QVERIFY2(area.contains(onScreen), qPrintable(placeOf(arrow, &page)));
    }
    QCOMPARE(arrows, 2);
}

// The program's own application object, which promotes no other program:
// the page has no advertisement bar.
// Either box's counter shows the whole of the largest count in the list:
// between the step buttons "1 of 30" lost its last digit.
void TestOptionsPageFit::counterHoldsTheLargestCount_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("10 photos") << 10;
    QTest::newRow("30 photos") << 30;
    QTest::newRow("1000 photos") << 1000;
    QTest::newRow("100000 photos") << 100000;
}

void TestOptionsPageFit::counterHoldsTheLargestCount()
{
    QFETCH(int, count);
    QList<QUrl> many;
    for (int i = 0; i < count; ++i)
        many << urls.at(i % urls.size());
    CreatorDropArea source;
    source.setItems(many);
    ImagePreview result;
    for (QWidget* box : { static_cast<QWidget*>(&source), static_cast<QWidget*>(&result) }) {
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box));
        hover(box, true);
        QCoreApplication::processEvents();
        QLabel* counter = counterOf(box);
        QVERIFY(counter);
        QVERIFY(counter->isVisible());
        // The last photo's count, in the heading's font at the counter's.
        const QString widest = QStringLiteral("%1 of %1").arg(count);
        QTextDocument heading;
        heading.setDefaultFont(counter->font());
        heading.setHtml(QStringLiteral("<H1>%1</H1>").arg(widest));
        QTextCursor cursor(&heading);
        cursor.movePosition(QTextCursor::NextCharacter);
        const int advance = QFontMetrics(cursor.charFormat().font()).horizontalAdvance(widest);
        const QString sizes = QStringLiteral("%1: counter %2 wide (at least %3), text %4")
                                  .arg(box->metaObject()->className())
                                  .arg(counter->width())
                                  .arg(counter->minimumWidth())
                                  .arg(advance);
        QVERIFY2(counter->minimumWidth() >= advance, qPrintable(sizes));
        QVERIFY2(counter->width() >= advance, qPrintable(sizes));
        QVERIFY2(isWhole(counter), qPrintable(placeOf(counter, box)));
        hover(box, false);
    }
}

GW_TEST_MAIN_APP(TestOptionsPageFit, ProductApp)
#include "tst_optionspagefit.moc"
