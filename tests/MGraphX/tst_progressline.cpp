/*
 * Checks that the progress value starts at 0, does not fall and stops at 100. Each row gives a
 * list of values to set and a list of steps to add; a fresh object gets all sets before all adds,
 * and the final value alone is compared.
 */
#include "ProgressLine.h"
#include "TestSupport.h"

#include <limits>

using MGraphX::ProgressLine;

class TestProgressLine : public QObject {
    Q_OBJECT

private slots:
    void progressOnlyRisesUpToFull_data()
    {
        QTest::addColumn<QList<int>>("sets");
        QTest::addColumn<QList<int>>("adds");
        QTest::addColumn<int>("expected");
        QTest::newRow("starts at 0") << QList<int> {} << QList<int> {} << 0;
        QTest::newRow("a smaller value is ignored") << QList<int> { 50, 30 } << QList<int> {} << 50;
        QTest::newRow("a value above 100 gives 100") << QList<int> { 150 } << QList<int> {} << 100;
        QTest::newRow("a negative value is ignored") << QList<int> { 20, -5 } << QList<int> {} << 20;
        QTest::newRow("adding stops at 100") << QList<int> { 50 } << QList<int> { 60 } << 100;
        QTest::newRow("adding a negative step is ignored") << QList<int> { 50 } << QList<int> { -5 } << 50;
        QTest::newRow("steps add up") << QList<int> {} << QList<int> { 10, 25, 0, 7 } << 42;
        // 50 plus the largest int does not fit in an int, so the limit of 100 has to hold without
        // a wrapped sum.
        QTest::newRow("the largest step does not wrap")
            << QList<int> { 50 } << QList<int> { std::numeric_limits<int>::max() } << 100;
    }
    void progressOnlyRisesUpToFull()
    {
        QFETCH(QList<int>, sets);
        QFETCH(QList<int>, adds);
        QFETCH(int, expected);
        // The constructor arguments play no part in the expected progress.
        ProgressLine line(1, 2, 3, 4, 5);
        for (int p : sets)
            line.setProgress(p);
        for (int d : adds)
            line.addProgress(d);
        QCOMPARE(line.progress(), expected);
    }
};

GW_TEST_MAIN_NOAPP(TestProgressLine)
#include "tst_progressline.moc"
