/*
 * Checks two event filters, a phone-like container and an empty style, each on widgets built
 * inside the test. Filters are exercised both ways: installed on a widget and driven by real paint
 * and show events, or handed an event directly to read the returned flag. The centring tests
 * depend on the order of show, resize and hide, because the position is computed from the parent's
 * size at that moment.
 */
#include "TestSupport.h"

#include "controls/CenterFilter.h"
#include "controls/ComboBoxFilter.h"
#include "controls/CommonStyle.h"
#include "controls/MobileSimulator.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPaintEvent>

using namespace QMWidgets;

class TestEventFilters : public QObject {
    Q_OBJECT
private slots:
    void arrowCorner();
    void comboBoxPaintedByFilter();
    void otherWidgetsPaintThemselves();
    void centerFilterCentresChild();
    void centerFilterSlot();
    void mobileSimulator();
    void commonStyleIsEmpty();
};

void TestEventFilters::arrowCorner()
{
    // The shift by 7 only moves the result: unshifted, the triangle is (120, 30), (120, 20), (110,
    // 30), with legs of 10 from the bottom right corner.
    const QPolygonF corner = ComboBoxFilter::arrowCorner(QSize(120, 30)).translated(-7, -7);
    QCOMPARE(corner.at(0), QPointF(113, 23));
    QCOMPARE(corner.at(1), QPointF(113, 13));
    QCOMPARE(corner.at(2), QPointF(103, 23));
}

void TestEventFilters::comboBoxPaintedByFilter()
{
    QComboBox box;
    box.addItem("Item");
    box.resize(120, 30);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, Qt::yellow);
    palette.setColor(QPalette::Text, Qt::blue);
    box.setPalette(palette);
    ComboBoxFilter filter;
    box.installEventFilter(&filter);
    const QImage image = box.grab().toImage();
    QCOMPARE(QColor(image.pixel(30, 15)), QColor(Qt::yellow));
    // Inside the arrow: its slanted side is x + y = 126, and 111 + 21 = 132 lies beyond it.
    QCOMPARE(QColor(image.pixel(111, 21)), QColor(Qt::blue));
    // Yellow has no blue part, so 255 shows that the base colour stops short of the left edge.
    QCOMPARE(QColor(image.pixel(0, 15)).blue(), 255);
    QEvent other(QEvent::FontChange);
    // False lets the event go on to the box; only painting is taken over.
    QVERIFY(!filter.eventFilter(&box, &other));
}

void TestEventFilters::otherWidgetsPaintThemselves()
{
    QLabel label("text");
    ComboBoxFilter filter;
    QPaintEvent paint(QRect(0, 0, 10, 10));
    QVERIFY(!filter.eventFilter(&label, &paint));
}

void TestEventFilters::centerFilterCentresChild()
{
    QWidget parent;
    parent.resize(400, 300);
    auto* child = new QWidget(&parent);
    child->resize(100, 50);
    CenterFilter filter;
    child->installEventFilter(&filter);
    parent.show();
    // (400 - 100) / 2 = 150 and (300 - 50) / 2 = 125.
    QCOMPARE(child->pos(), QPoint(150, 125));
    child->hide();
    child->move(0, 0);
    child->show();
    QCOMPARE(child->pos(), QPoint(150, 125));
}

void TestEventFilters::centerFilterSlot()
{
    CenterFilter filter;
    // The slot must also cope with being called before the filter has seen a widget.
    QVERIFY(QMetaObject::invokeMethod(&filter, "slotResized", Q_ARG(int, 1)));
    QWidget parent;
    parent.resize(400, 300);
    auto* child = new QWidget(&parent);
    child->resize(100, 50);
    child->installEventFilter(&filter);
    parent.show();
    parent.resize(600, 300);
    child->hide();
    // A hidden child is left alone: at width 600 centring would give x = 250, yet it stays at 150.
    QVERIFY(QMetaObject::invokeMethod(&filter, "slotResized", Q_ARG(int, 1)));
    QCOMPARE(child->pos(), QPoint(150, 125));
    child->setVisible(true); // a show event centres it again
    QCOMPARE(child->pos(), QPoint(250, 125));
    parent.resize(800, 300);
    QVERIFY(QMetaObject::invokeMethod(&filter, "slotResized", Q_ARG(int, 1)));
    QCOMPARE(child->pos(), QPoint(350, 125));
}

void TestEventFilters::mobileSimulator()
{
    MobileSimulator sim;
    QCOMPARE(sim.objectName(), QString("MobileSimulator"));
    QCOMPARE(sim.layout()->spacing(), 3);
    QCOMPARE(sim.layout()->contentsMargins(), QMargins(5, 5, 5, 5));
    auto* first = new QLabel("1");
    auto* second = new QLabel("2");
    sim.setWidget(first);
    sim.setWidget(second);
    QCOMPARE(sim.widget(), static_cast<QWidget*>(second));
    // Setting a second widget does not delete the first, which remains a child of the simulator.
    QCOMPARE(first->parentWidget(), static_cast<QWidget*>(&sim));
    QCOMPARE(sim.layout()->count(), 2);
}

void TestEventFilters::commonStyleIsEmpty()
{
    CommonStyle style;
    QVERIFY(style.styleSheet().isEmpty());
}

GW_TEST_MAIN(TestEventFilters)
#include "tst_eventfilters.moc"
