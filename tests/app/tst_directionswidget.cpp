/*
 * Checks the 3 × 3 grid of direction buttons, driven by clicks and by setDirection. Cells are
 * numbered row * 3 + column, so 0 is top left and 8 is bottom right, and the same number serves as
 * the direction. Both ways of changing it are held to the same result: a signal for each accepted
 * value, even an unchanged one, and exactly one checked button that agrees with direction().
 */
#include "TestSupport.h"

#include "nodes/DirectionsWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QtTest>

namespace {

// The button in that grid cell, found through the layout rather than the
// widget's own bookkeeping.
QPushButton* cell(DirectionsWidget& widget, int row, int column)
{
    // Each step passes a null on, so a missing box, grid or button ends in a null result.
    auto* box = widget.findChild<QGroupBox*>();
    auto* grid = box ? qobject_cast<QGridLayout*>(box->layout()) : nullptr;
    QLayoutItem* item = grid ? grid->itemAtPosition(row, column) : nullptr;
    return item ? qobject_cast<QPushButton*>(item->widget()) : nullptr;
}

// The checked cells as row * 3 + column, in row order.
QList<int> checkedCells(DirectionsWidget& widget)
{
    QList<int> checked;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (cell(widget, row, column)->isChecked())
                checked << row * 3 + column;
    return checked;
}

// The first argument of each recorded signal, in order. The spy keeps it as a QVariant holding a
// Direction, so it is unpacked as that type before it becomes an int.
QList<int> emitted(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& arguments : spy)
        values << int(arguments.first().value<Direction>());
    return values;
}

} // namespace

class TestDirectionsWidget : public QObject {
    Q_OBJECT
private slots:
    void freshWidget();
    void clicks_data();
    void clicks();
    void setDirection_data();
    void setDirection();
};

void TestDirectionsWidget::freshWidget()
{
    DirectionsWidget widget;
    QCOMPARE(widget.direction(), 8);
    // Bottom right is checked from the start, before a click or a call.
    QCOMPARE(checkedCells(widget), QList<int> { 8 });

    auto* box = widget.findChild<QGroupBox*>();
    QVERIFY(box);
    QVERIFY(box->title().isEmpty());
    // Equal minimum and maximum sizes fix the box at 58 × 58, whatever the layout around it does.
    QCOMPARE(box->minimumSize(), QSize(58, 58));
    QCOMPARE(box->maximumSize(), QSize(58, 58));

    const QList<QPushButton*> buttons = widget.findChildren<QPushButton*>();
    QCOMPARE(buttons.size(), 9);
    for (QPushButton* button : buttons) {
        QCOMPARE(button->objectName(), QStringLiteral("DirectionButton"));
        QVERIFY(button->isFlat());
        QVERIFY(button->isCheckable());
        QCOMPARE(button->minimumSize(), QSize(16, 16));
        QCOMPARE(button->maximumSize(), QSize(16, 16));
    }
}

void TestDirectionsWidget::clicks_data()
{
    QTest::addColumn<QList<int>>("clickedCells");
    QTest::addColumn<QList<int>>("expectedSignals");
    QTest::addColumn<int>("expectedValue");

    QTest::newRow("middle") << QList<int> { 4 } << QList<int> { 4 } << 4;
    // A checkable button on its own would switch off at the second click; here it must stay
    // checked and signal again.
    QTest::newRow("middle twice keeps it checked") << QList<int> { 4, 4 } << QList<int> { 4, 4 } << 4;
    QTest::newRow("the checked bottom right again") << QList<int> { 8 } << QList<int> { 8 } << 8;
    QTest::newRow("top left, then bottom middle") << QList<int> { 0, 7 } << QList<int> { 0, 7 } << 7;
    QTest::newRow("every cell in turn")
        << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8 } << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8 } << 8;
    QTest::newRow("middle right, middle left") << QList<int> { 5, 3 } << QList<int> { 5, 3 } << 3;
}

void TestDirectionsWidget::clicks()
{
    QFETCH(QList<int>, clickedCells);
    QFETCH(QList<int>, expectedSignals);
    QFETCH(int, expectedValue);

    DirectionsWidget widget;
    // The spy is attached after construction, so choosing the initial cell is not counted.
    QSignalSpy spy(&widget, &DirectionsWidget::directionChanged);
    // The number is split back into a cell: 7 gives row 7 / 3 = 2 and column 7 % 3 = 1.
    for (int clicked : clickedCells)
        cell(widget, clicked / 3, clicked % 3)->click();

    QCOMPARE(emitted(spy), expectedSignals);
    QCOMPARE(widget.direction(), expectedValue);
    // A list of one also proves that the cells clicked earlier were released.
    QCOMPARE(checkedCells(widget), QList<int> { expectedValue });
}

void TestDirectionsWidget::setDirection_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("expectedSignals");
    QTest::addColumn<int>("expectedValue");

    QTest::newRow("top left") << QList<int> { 0 } << QList<int> { 0 } << 0;
    QTest::newRow("top left twice announces twice") << QList<int> { 0, 0 } << QList<int> { 0, 0 } << 0;
    // 8 is already the direction of a fresh widget, yet setting it still sends the signal.
    QTest::newRow("unchanged bottom right announces") << QList<int> { 8 } << QList<int> { 8 } << 8;
    QTest::newRow("top right, then middle") << QList<int> { 2, 4 } << QList<int> { 2, 4 } << 4;
    // 9 and -1 lie just past either end of 0 to 8; they send no signal and leave the direction at
    // 3.
    QTest::newRow("values outside the grid are ignored") << QList<int> { 3, 9, -1 } << QList<int> { 3 } << 3;
}

void TestDirectionsWidget::setDirection()
{
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, expectedSignals);
    QFETCH(int, expectedValue);

    DirectionsWidget widget;
    QSignalSpy spy(&widget, &DirectionsWidget::directionChanged);
    // Calls are made in order on one widget, so later values meet the state left by earlier ones.
    for (int value : values)
        widget.setDirection(value);

    QCOMPARE(emitted(spy), expectedSignals);
    QCOMPARE(widget.direction(), expectedValue);
    QCOMPARE(checkedCells(widget), QList<int> { expectedValue });
}

GW_TEST_MAIN(TestDirectionsWidget)
#include "tst_directionswidget.moc"
