#include "SingleAppCheck.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QSharedMemory>
#include <QUuid>

using QMRequest::SingleAppCheck;

class TestSingleAppCheck : public QObject {
    Q_OBJECT
private slots:
    void keyNamesTheUser();
    void secondInstanceSendsToFirst();
    void zeroByteEndsMessage();
    void firstInstanceSendsNothing();
    void staleSegmentIsTakenOver();
    void staleSocketFileIsReplaced();
    void socketAdmitsOnlyTheUser();
    void keyIsFreeAfterFirstEnds();

private:
    static QString uniqueKey() { return "gwtest-" + QUuid::createUuid().toString(QUuid::WithoutBraces); }
};

void TestSingleAppCheck::keyNamesTheUser()
{
    const QString key = SingleAppCheck::userKey("app");
    QVERIFY(key.startsWith("app-"));
    QVERIFY(key.length() > 4);
}

void TestSingleAppCheck::secondInstanceSendsToFirst()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QVERIFY(!first.isRunning());
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    SingleAppCheck second(key);
    QVERIFY(second.isRunning());
    QVERIFY(second.sendMessage(QString::fromUtf8("open /tmp/фото.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
    QCOMPARE(received.at(0).at(0).toString(), QString::fromUtf8("open /tmp/фото.jpg"));
    QVERIFY(second.sendMessage("again"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, 5000);
    QCOMPARE(received.at(1).at(0).toString(), QString("again"));
}

void TestSingleAppCheck::zeroByteEndsMessage()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    SingleAppCheck second(key);
    QVERIFY(second.sendMessage(QString::fromLatin1("a\0b", 3)));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
    QCOMPARE(received.at(0).at(0).toString(), QString("a"));
}

void TestSingleAppCheck::firstInstanceSendsNothing()
{
    SingleAppCheck first(uniqueKey());
    QVERIFY(!first.sendMessage("x"));
}

void TestSingleAppCheck::staleSegmentIsTakenOver()
{
    const QString key = uniqueKey();
    // A segment whose owner never listened stands for a crashed first instance.
    QSharedMemory stale(SingleAppCheck::userKey(key));
    QVERIFY(stale.create(1));
    SingleAppCheck guard(key);
    QVERIFY(!guard.isRunning());
    QSignalSpy received(&guard, &SingleAppCheck::messageAvailable);
    SingleAppCheck later(key);
    QVERIFY(later.isRunning());
    QVERIFY(later.sendMessage("hello"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
}

void TestSingleAppCheck::staleSocketFileIsReplaced()
{
    const QString key = uniqueKey();
    const QString path = QDir::tempPath() + "/" + SingleAppCheck::userKey(key);
    {
        QFile leftOver(path);
        QVERIFY(leftOver.open(QIODevice::WriteOnly));
    }
    SingleAppCheck first(key);
    QVERIFY(!first.isRunning());
    QSignalSpy received(&first, &SingleAppCheck::messageAvailable);
    SingleAppCheck second(key);
    QVERIFY(second.isRunning());
    QVERIFY(second.sendMessage("through"));
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 5000);
}

void TestSingleAppCheck::socketAdmitsOnlyTheUser()
{
    const QString key = uniqueKey();
    SingleAppCheck first(key);
    const QString path = QDir::tempPath() + "/" + SingleAppCheck::userKey(key);
    const QFile::Permissions perms = QFile::permissions(path);
    QVERIFY(perms & QFile::WriteOwner);
    QVERIFY(!(perms & QFile::WriteGroup));
    QVERIFY(!(perms & QFile::WriteOther));
}

void TestSingleAppCheck::keyIsFreeAfterFirstEnds()
{
    const QString key = uniqueKey();
    {
        SingleAppCheck first(key);
        QVERIFY(!first.isRunning());
    }
    SingleAppCheck next(key);
    QVERIFY(!next.isRunning());
}

// The guard needs no GUI: a core application keeps the test clear of the
// platform plugin.
int main(int argc, char** argv)
{
    GwTest::setUpSandboxHome();
    QCoreApplication app(argc, argv);
    TestSingleAppCheck tc;
    return GwTest::runTests(&tc, argc, argv);
}
#include "tst_singleappcheck.moc"
