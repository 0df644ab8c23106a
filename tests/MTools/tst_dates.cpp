/*
 * Checks the MTools calendar helpers: names of days and months, age, zodiac sign, moon age and
 * phase, seconds within a year, counts turned into a QTime, and the packed DOS time. Tests with
 * many cases come in pairs: the slot ending in _data fills a table, and QTest then runs its
 * partner once per row, where QFETCH reads the columns by name. No test leaves state for another.
 * Inputs are fixed, except for one reading of the live clock in yearSeconds().
 */
#include "Dates.h"
#include "PackedTime.h"
#include "TestSupport.h"

class TestDates : public QObject {
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void age_data();
    void age();
    void zodiacSign_data();
    void zodiacSign();
    void zodiacDescriptions();
    void moonAge_data();
    void moonAge();
    void moonPhaseOfEveryAge();
    void yearSeconds();
    void countsToTime_data();
    void countsToTime();
    void packedTime();
};

// The bool picks the function under test. Days count from 0 with Monday first, unlike
// QDate::dayOfWeek(), which starts at 1, while months count from 1. The numbers just outside each
// range must give "Unknown".
void TestDates::names_data()
{
    QTest::addColumn<bool>("day");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("day 0 is Monday") << true << 0 << "Monday";
    QTest::newRow("day 6 is Sunday") << true << 6 << "Sunday";
    QTest::newRow("day 7") << true << 7 << "Unknown";
    QTest::newRow("day -1") << true << -1 << "Unknown";
    QTest::newRow("month 1") << false << 1 << "January";
    QTest::newRow("month 5") << false << 5 << "May";
    QTest::newRow("month 12") << false << 12 << "December";
    QTest::newRow("month 0") << false << 0 << "Unknown";
    QTest::newRow("month 13") << false << 13 << "Unknown";
    QTest::newRow("month -1") << false << -1 << "Unknown";
}

void TestDates::names()
{
    QFETCH(bool, day);
    QFETCH(int, index);
    QFETCH(QString, expected);
    QCOMPARE(day ? MTools::dayName(index) : MTools::monthName(index), expected);
}

void TestDates::age_data()
{
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("expected");
    QTest::newRow("day before the birthday") << QDate(1990, 6, 16) << QDate(2024, 6, 15) << 33;
    QTest::newRow("on the birthday") << QDate(1990, 6, 15) << QDate(2024, 6, 15) << 34;
    QTest::newRow("month before") << QDate(1990, 7, 1) << QDate(2024, 6, 30) << 33;
    // In a common year a 29 February birthday is reached on 1 March: 2023 - 2000 = 23 holds from
    // that day, and 28 February still gives 22.
    QTest::newRow("29 February on 28 February") << QDate(2000, 2, 29) << QDate(2023, 2, 28) << 22;
    QTest::newRow("29 February on 1 March") << QDate(2000, 2, 29) << QDate(2023, 3, 1) << 23;
    QTest::newRow("invalid birth date") << QDate() << QDate(2026, 12, 18) << -1;
    // QDate turns a date that does not exist into an invalid one, so this row must end in the same
    // -1 as the default QDate().
    QTest::newRow("birth date that does not exist") << QDate(2023, 2, 29) << QDate(2026, 12, 18) << -1;
    QTest::newRow("invalid today") << QDate(1990, 6, 15) << QDate() << -1;
}

void TestDates::age()
{
    QFETCH(QDate, birth);
    QFETCH(QDate, today);
    QFETCH(int, expected);
    QCOMPARE(MTools::age(birth, today), expected);
}

void TestDates::zodiacSign_data()
{
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("expected");
    // The year of today matters for one birthday only in these rows: 29 February gives a sign when
    // that year has such a day and an empty string when it has not.
    const QDate plain(2023, 5, 5);
    const QDate leap(2024, 5, 5);
    QTest::newRow("23 January") << QDate(1980, 1, 23) << plain << "Capricom";
    QTest::newRow("24 January") << QDate(1980, 1, 24) << plain << "Aquarius";
    QTest::newRow("1 January") << QDate(1980, 1, 1) << plain << "Capricom";
    QTest::newRow("31 December") << QDate(1980, 12, 31) << plain << "Capricom";
    QTest::newRow("20 March") << QDate(1980, 3, 20) << plain << "Pisces";
    QTest::newRow("21 March") << QDate(1980, 3, 21) << plain << "Aries";
    QTest::newRow("21 May") << QDate(1980, 5, 21) << plain << "Taurus";
    QTest::newRow("22 May") << QDate(1980, 5, 22) << plain << "Gemini";
    QTest::newRow("23 August") << QDate(1980, 8, 23) << plain << "Leo";
    QTest::newRow("23 November") << QDate(1980, 11, 23) << plain << "Sagittarius";
    QTest::newRow("29 February in a leap year") << QDate(1980, 2, 29) << leap << "Pisces";
    QTest::newRow("29 February in another year") << QDate(1980, 2, 29) << plain << "";
    QTest::newRow("invalid date") << QDate() << plain << "";
}

void TestDates::zodiacSign()
{
    QFETCH(QDate, birth);
    QFETCH(QDate, today);
    QFETCH(QString, expected);
    const QString sign = MTools::zodiacSign(birth, today);
    QCOMPARE(sign, expected);
}

// The lookup is by exact text, case included, and its keys must be the strings zodiacSign()
// returns, so a change of spelling there has to be made here too. A name it does not know gives a
// null string.
void TestDates::zodiacDescriptions()
{
    QCOMPARE(MTools::zodiacSignDescription("Aries"), QString("The Ram"));
    QCOMPARE(MTools::zodiacSignDescription("Capricom"), QString("The Sea-Goat"));
    QCOMPARE(MTools::zodiacSignDescription("Aquarius"), QString("The Water-Bearer"));
    QVERIFY(MTools::zodiacSignDescription("aries").isNull());
    QVERIFY(MTools::zodiacSignDescription("Capricorn").isNull());
}

void TestDates::moonAge_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("expected");
    QTest::newRow("11 January 2024") << QDate(2024, 1, 11) << 0;
    QTest::newRow("25 January 2024") << QDate(2024, 1, 25) << 14;
    QTest::newRow("9 February 2024") << QDate(2024, 2, 9) << 0;
    QTest::newRow("1 February 2024") << QDate(2024, 2, 1) << 21;
}

void TestDates::moonAge()
{
    QFETCH(QDate, date);
    QFETCH(int, expected);
    QCOMPARE(MTools::moonAge(date), expected);
    // Going from the date straight to the phase must agree with going through the age, so both
    // functions have to share one age calculation.
    QCOMPARE(MTools::moonPhase(date), MTools::moonPhaseOfAge(expected));
}

void TestDates::moonPhaseOfEveryAge()
{
    // 21 gives 7 and 22..27 give 6: the library's order, kept.
    const int phases[30]
        = { 0, 1, 1, 1, 1, 1, 1, 2, 3, 3, 3, 3, 3, 3, 4, 5, 5, 5, 5, 5, 5, 7, 6, 6, 6, 6, 6, 6, 0, 0 };
    for (int age = 0; age < 30; ++age)
        QCOMPARE(MTools::moonPhaseOfAge(age), phases[age]);
    QCOMPARE(MTools::moonPhase(QDate(2024, 2, 1)), 7);
}

void TestDates::yearSeconds()
{
    const QDateTime now(QDate(2024, 1, 2), QTime(0, 0, 10), Qt::LocalTime);
    QCOMPARE(MTools::secondsSinceStartOfYear(2024, now), qint64(86410));
    // 2024 has 366 days and now lies one day and 10 seconds into it, so the start of 2025 is 365
    // days less 10 seconds ahead and the result is negative.
    QCOMPARE(MTools::secondsSinceStartOfYear(2025, now), -qint64(365 * 86400 - 10));
    QCOMPARE(MTools::dateTimeFromYearSeconds(86410, 2024), now);
    const qint64 live = MTools::secondsSinceStartOfYear(QDate::currentDate().year());
    // A leap year has 366 days; the bound leaves one day more.
    QVERIFY(live >= 0 && live <= 367 * 86400);
}

// The fraction of a second is cut off towards 0: 3,723,456 ms is 3723 s, or 01:02:03, and -999 ms
// is still 0 s. From -1000 ms down, or from a full day up, the time is invalid.
void TestDates::countsToTime_data()
{
    QTest::addColumn<bool>("micro");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QTime>("expected");
    QTest::newRow("ms 3,723,456") << false << qint64(3723456) << QTime(1, 2, 3);
    QTest::newRow("ms a day") << false << qint64(86400000) << QTime();
    QTest::newRow("ms -999") << false << qint64(-999) << QTime(0, 0, 0);
    QTest::newRow("ms -1000") << false << qint64(-1000) << QTime();
    QTest::newRow("ms huge") << false << Q_INT64_C(9000000000000000) << QTime();
    // This count is above the 32-bit signed range, so it has to stay 64 bits wide until it is
    // divided down to 3723 s.
    QTest::newRow("us 3,723,456,789") << true << Q_INT64_C(3723456789) << QTime(1, 2, 3);
    QTest::newRow("us just under a day") << true << Q_INT64_C(86399999999) << QTime(23, 59, 59);
    QTest::newRow("us a day") << true << Q_INT64_C(86400000000) << QTime();
}

void TestDates::countsToTime()
{
    QFETCH(bool, micro);
    QFETCH(qint64, count);
    QFETCH(QTime, expected);
    const QTime time = micro ? MTools::usecsToTime(count) : MTools::msecsToTime(count);
    // Validity is compared first, and the value only where the row expects a real time.
    QCOMPARE(time.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(time, expected);
}

void TestDates::packedTime()
{
    const MTools::PackedTime late(QTime(23, 59, 59));
    // Hours sit above bit 11, minutes above bit 5, and the seconds are halved: 23 * 2048 + 59 * 32
    // + 29 = 49021 = 0xBF7D. The lost half is why 59 seconds come back as 58.
    QCOMPARE(int(late.toDosTime()), 0xBF7D);
    const MTools::PackedTime back = MTools::PackedTime::fromDosTime(0xBF7D);
    QCOMPARE(back.hour(), 23);
    QCOMPARE(back.minute(), 59);
    QCOMPARE(back.second(), 58);
    // Values too large for their field lose their high bits instead of being refused: 33 keeps 1
    // of five bits, 70 keeps 6 of six bits, and 64 leaves 0.
    const MTools::PackedTime masked(33, 70, 64);
    QCOMPARE(masked.hour(), 1);
    QCOMPARE(masked.minute(), 6);
    QCOMPARE(masked.second(), 0);
    MTools::PackedTime copy(0, 0, 0);
    copy = late;
    QCOMPARE(copy.toDosTime(), late.toDosTime());
}

GW_TEST_MAIN_NOAPP(TestDates)
#include "tst_dates.moc"
