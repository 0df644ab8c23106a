#include "StringUtilities.h"
#include "TestSupport.h"

class TestStringUtilities : public QObject {
    Q_OBJECT
private slots:
    void fileNameWithoutSuffix_data();
    void fileNameWithoutSuffix();
    void emailPattern_data();
    void emailPattern();
    void copySharesText();
};

void TestStringUtilities::fileNameWithoutSuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("photo") << "photo.jpg"
                           << "photo";
    QTest::newRow("dots in name") << "my.photo.jpg"
                                  << "my.photo";
    QTest::newRow("dotted folder is ignored") << "/home/u/pics.2016/IMG_1.JPG"
                                              << "IMG_1";
    QTest::newRow("only the last suffix goes") << "archive.tar.gz"
                                               << "archive.tar";
    QTest::newRow("trailing dot") << "name."
                                  << "name";
    QTest::newRow("only a leading dot") << "/x/.bashrc"
                                        << "";
    QTest::newRow("no dot") << "noext"
                            << "noext";
    QTest::newRow("no dot in dotted folder") << "/tmp/dir.d/noext"
                                             << "noext";
    QTest::newRow("suffix case kept") << "A.B.PNG"
                                      << "A.B";
}

void TestStringUtilities::fileNameWithoutSuffix()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(MTools::fileNameWithoutSuffix(QFileInfo(path)), expected);
}

void TestStringUtilities::emailPattern_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("matches");
    QTest::newRow("plain") << "user@example.com" << true;
    QTest::newRow("local part with _ - .") << "first.last-x_y@mail.example.org" << true;
    QTest::newRow("four-letter label") << "a@b.info" << true;
    QTest::newRow("numeric last label") << "a@10.0.0.1" << true;
    QTest::newRow("two-letter label") << "a@b.de" << true;
    QTest::newRow("five-letter label") << "a@b.world" << false;
    QTest::newRow("one-letter label") << "a@b.c" << false;
    QTest::newRow("domain without dot") << "a@localhost" << false;
    QTest::newRow("dot must be a dot") << "a@bxcom" << false;
    QTest::newRow("empty local part") << "@example.com" << false;
    QTest::newRow("no at sign") << "user.example.com" << false;
    QTest::newRow("blank inside") << "us er@example.com" << false;
    QTest::newRow("upper case") << "USER@EXAMPLE.COM" << true;
    QTest::newRow("empty") << "" << false;
}

void TestStringUtilities::emailPattern()
{
    QFETCH(QString, address);
    QFETCH(bool, matches);
    QRegExp pattern = MTools::emailRegExp();
    QCOMPARE(pattern.exactMatch(address), matches);
}

void TestStringUtilities::copySharesText()
{
    const QString text = QStringLiteral("Glintwave");
    QString copy = MTools::copyString(text);
    QCOMPARE(copy, text);
    QVERIFY(copy.isSharedWith(text));
    copy[0] = QLatin1Char('g');
    QCOMPARE(text, QStringLiteral("Glintwave"));
}

GW_TEST_MAIN_NOAPP(TestStringUtilities)
#include "tst_stringutilities.moc"
