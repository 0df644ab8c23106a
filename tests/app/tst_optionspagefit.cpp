// The main page's size follows the desktop's width, so this program checks
// the size of the desktop it runs on; CTest runs it on one desktop of each
// size step (tests/CMakeLists.txt).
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
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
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

// The program's own application object, which promotes no other program:
// the page has no advertisement bar.
GW_TEST_MAIN_APP(TestOptionsPageFit, ProductApp)
#include "tst_optionspagefit.moc"
