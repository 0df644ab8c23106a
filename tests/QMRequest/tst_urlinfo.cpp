/*
 * Checks UrlInfo, a value object for one file entry, in three areas: when an entry holds a record,
 * how copies relate to their source, and how two entries compare. A default-built entry has no
 * record and is invalid; a full constructor or a single setter gives it one. The static helper
 * builds valid entries that differ only in name, size and modification time, which are the keys
 * the comparison tests sort by.
 */
#include "TestSupport.h"
#include "UrlInfo.h"

using QMRequest::UrlInfo;

class TestUrlInfo : public QObject {
    Q_OBJECT
private slots:
    void invalidEntry();
    void setterCreatesDefaults();
    void fullConstructors();
    void copiesAreDeep();
    void selfAssignmentKeepsRecord();
    void comparisons_data();
    void comparisons();
    void equality();
};

static UrlInfo entry(const QString& name, qint64 size, const QDateTime& modified)
{
    return UrlInfo(
        name, 0644, "ann", "staff", size, modified, QDateTime(), false, true, false, true, true, false);
}

void TestUrlInfo::invalidEntry()
{
    const UrlInfo info;
    QVERIFY(!info.isValid());
    QVERIFY(info.name().isEmpty());
    QCOMPARE(info.size(), qint64(0));
    QVERIFY(info.lastModified().isNull());
    QVERIFY(!info.isFile());
    QVERIFY(!info.isWritable());
    QVERIFY(!info.isReadable());
    const UrlInfo copy(info);
    QVERIFY(!copy.isValid());
    // The target starts out valid, so the check after the assignment shows that taking over an
    // empty entry drops the record held before.
    UrlInfo target = entry("a", 1, QDateTime());
    target = info;
    QVERIFY(!target.isValid());
}

void TestUrlInfo::setterCreatesDefaults()
{
    UrlInfo info;
    // One setter call is enough to create the record. Fields nobody set then read as a readable,
    // writable plain file with permissions 0.
    info.setSize(42);
    QVERIFY(info.isValid());
    QCOMPARE(info.size(), qint64(42));
    QVERIFY(info.isFile());
    QVERIFY(info.isWritable());
    QVERIFY(info.isReadable());
    QVERIFY(!info.isDir());
    QVERIFY(!info.isExecutable());
    QCOMPARE(info.permissions(), 0);
    info.setLastRead(QDateTime(QDate(2020, 1, 1), QTime(1, 0)));
    QCOMPARE(info.lastRead().date(), QDate(2020, 1, 1));
}

void TestUrlInfo::fullConstructors()
{
    const QDateTime t(QDate(2021, 3, 4), QTime(5, 6));
    const UrlInfo info(
        QUrl("ftp://host/dir/my%20file.txt"), 0755, "o", "g", 7, t, t, false, true, true, false, true, true);
    // The name is the last part of the URL's path with percent codes decoded: my%20file.txt
    // becomes "my file.txt".
    QCOMPARE(info.name(), QString("my file.txt"));
    QCOMPARE(info.permissions(), 0755);
    QCOMPARE(info.owner(), QString("o"));
    QCOMPARE(info.group(), QString("g"));
    QVERIFY(info.isSymLink());
    QVERIFY(!info.isWritable());
    QVERIFY(info.isExecutable());
}

void TestUrlInfo::copiesAreDeep()
{
    UrlInfo a = entry("a", 1, QDateTime());
    UrlInfo b(a);
    b.setName("b");
    QCOMPARE(a.name(), QString("a"));
    UrlInfo c;
    c = a;
    c.setSize(9);
    QCOMPARE(a.size(), qint64(1));
}

void TestUrlInfo::selfAssignmentKeepsRecord()
{
    UrlInfo a = entry("self", 5, QDateTime());
    UrlInfo& alias = a;
    // The reference makes source and target the same object. An assignment that released the
    // target's record before reading the source would lose it here.
    a = alias;
    QVERIFY(a.isValid());
    QCOMPARE(a.name(), QString("self"));
    QCOMPARE(a.size(), qint64(5));
}

void TestUrlInfo::comparisons_data()
{
    QTest::addColumn<int>("sortBy");
    QTest::addColumn<int>("order"); // -1: a before b, 0: equal key, 1: a after b
    QTest::addColumn<bool>("greater");
    QTest::addColumn<bool>("less");
    QTest::addColumn<bool>("equal");
    QTest::newRow("name a<b") << 0 << -1 << false << true << false;
    // For equal keys lessThan is expected to be true as well, so it means "not greater" and is no
    // strict ordering.
    QTest::newRow("name a=b") << 0 << 0 << false << true << true;
    QTest::newRow("name a>b") << 0 << 1 << true << false << false;
    QTest::newRow("time a<b") << 1 << -1 << false << true << false;
    QTest::newRow("time a=b") << 1 << 0 << false << true << true;
    QTest::newRow("time a>b") << 1 << 1 << true << false << false;
    QTest::newRow("size a<b") << 2 << -1 << false << true << false;
    QTest::newRow("size a=b") << 2 << 0 << false << true << true;
    QTest::newRow("size a>b") << 2 << 1 << true << false << false;
    // With order 1 entry a is larger in name, size and time, yet an unknown key reports neither
    // greater nor equal.
    QTest::newRow("unknown key") << 7 << 1 << false << true << false;
}

void TestUrlInfo::comparisons()
{
    QFETCH(int, sortBy);
    QFETCH(int, order);
    const QDateTime base(QDate(2020, 1, 1), QTime(0, 0));
    const UrlInfo b = entry("m", 100, base);
    // One number shifts all three keys together: -1 gives "a", 99 bytes and one second earlier
    // than b, while 1 gives "z", 101 bytes and one second later.
    const UrlInfo a = entry(order < 0 ? "a" : order > 0 ? "z" : "m", 100 + order, base.addSecs(order));
    QTEST(UrlInfo::greaterThan(a, b, sortBy), "greater");
    QTEST(UrlInfo::lessThan(a, b, sortBy), "less");
    QTEST(UrlInfo::equal(a, b, sortBy), "equal");
}

void TestUrlInfo::equality()
{
    QVERIFY(UrlInfo() == UrlInfo());
    const UrlInfo a = entry("a", 1, QDateTime());
    // Tried from both sides, because either operand may be the one without a record.
    QVERIFY(!(a == UrlInfo()));
    QVERIFY(!(UrlInfo() == a));
    UrlInfo b(a);
    QVERIFY(a == b);
    b.setReadable(false);
    QVERIFY(a != b);
}

GW_TEST_MAIN_NOAPP(TestUrlInfo)
#include "tst_urlinfo.moc"
