/*
 * Checks how a Tristate turns into a bool, and how it is built, compared and assigned. Only a
 * stored 1 reads as true; other integers read as false, and the unknown state alone also clears
 * the ok flag.
 */
#include "TestSupport.h"
#include "Tristate.h"

using MCrypt::Tristate;

class TestTristate : public QObject {
    Q_OBJECT
private slots:
    void toBool_data();
    void toBool();
    void comparisonAndAssignment();
};

void TestTristate::toBool_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("okAfter"); // ok preset to true
    QTest::newRow("true") << int(Tristate::True) << true << true;
    QTest::newRow("integer 1") << 1 << true << true;
    QTest::newRow("false leaves ok alone") << int(Tristate::False) << false << true;
    QTest::newRow("unknown clears ok") << int(Tristate::Unknown) << false << false;
    QTest::newRow("integer 5 leaves ok alone") << 5 << false << true;
    QTest::newRow("negative") << -1 << false << true;
}

void TestTristate::toBool()
{
    QFETCH(int, stored);
    const Tristate value(stored);
    QFETCH(bool, result);
    QFETCH(bool, okAfter);
    // Starts as true, so it can end as false only if the call clears it.
    bool ok = true;
    QCOMPARE(value.toBool(&ok), result);
    QCOMPARE(ok, okAfter);
    // The pointer is optional, and leaving it out must not change the result, even for unknown.
    QCOMPARE(value.toBool(), result);
}

void TestTristate::comparisonAndAssignment()
{
    QVERIFY(Tristate(true).toBool());
    bool ok = true;
    QVERIFY(!Tristate(false).toBool(&ok));
    QVERIFY(ok);
    QVERIFY(Tristate(true) == Tristate(1));
    QVERIFY(Tristate(false) == Tristate(0));
    QVERIFY(Tristate(true) != Tristate(int(Tristate::Unknown)));
    // 5 is neither turned into true nor equal to it.
    QVERIFY(Tristate(5) != Tristate(true));

    Tristate t { int(Tristate::Unknown) };
    Tristate& same = (t = true);
    // Comparing addresses shows that assignment returns the object itself, not a copy.
    QCOMPARE(&same, &t);
    QVERIFY(t == Tristate(1));
    t = false;
    QVERIFY(t == Tristate(0));
    const Tristate unknown { int(Tristate::Unknown) };
    QCOMPARE(&(t = unknown), &t);
    QVERIFY(t == unknown);
    const Tristate copy(t);
    // Unknown must compare equal to the stored integer 1000.
    QVERIFY(copy == Tristate(1000));
}

GW_TEST_MAIN_NOAPP(TestTristate)
#include "tst_tristate.moc"
