/*
 * Checks four helpers: taking the last suffix off a file name, matching e-mail addresses, copying
 * a string, and finding how much of a text fits a limit without splitting a visible character. All
 * but the copy test are driven by tables whose rows are run through a single call. The cutting
 * test hands the helper a measuring function, so one table covers limits in UTF-16 units and in
 * UTF-8 bytes.
 */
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
    void fittingGraphemes_data();
    void fittingGraphemes();
};

void TestStringUtilities::fileNameWithoutSuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("photo") << "photo.jpg"
                           << "photo";
    QTest::newRow("dots in name") << "my.photo.jpg"
                                  << "my.photo";
    // The dot in the folder name must not count; only the part behind the last slash is looked at.
    QTest::newRow("dotted folder is ignored") << "/home/u/pics.2016/IMG_1.JPG"
                                              << "IMG_1";
    QTest::newRow("only the last suffix goes") << "archive.tar.gz"
                                               << "archive.tar";
    QTest::newRow("trailing dot") << "name."
                                  << "name";
    // A leading dot is treated like any other, so the whole of .bashrc is suffix and nothing is
    // left.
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
    // Together with the rows for two, five and one letters this fixes the last label at two to
    // four letters.
    QTest::newRow("four-letter label") << "a@b.info" << true;
    QTest::newRow("numeric last label") << "a@10.0.0.1" << true;
    QTest::newRow("two-letter label") << "a@b.de" << true;
    QTest::newRow("five-letter label") << "a@b.world" << false;
    QTest::newRow("one-letter label") << "a@b.c" << false;
    QTest::newRow("domain without dot") << "a@localhost" << false;
    // A dot left unescaped in the pattern would accept the x here.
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
    // exactMatch requires the whole address to match, so a valid piece inside a longer text is not
    // enough.
    QCOMPARE(pattern.exactMatch(address), matches);
}

void TestStringUtilities::copySharesText()
{
    const QString text = QStringLiteral("Glintwave");
    QString copy = MTools::copyString(text);
    QCOMPARE(copy, text);
    // This must be checked before the write below: changing a character detaches the copy from the
    // shared data, and the original has to stay as it was.
    QVERIFY(copy.isSharedWith(text));
    copy[0] = QLatin1Char('g');
    QCOMPARE(text, QStringLiteral("Glintwave"));
}

// Cuts measured in UTF-16 units and in UTF-8 bytes: every cut ends between
// two whole characters as a reader sees them.
void TestStringUtilities::fittingGraphemes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("bytes");
    // The limit is in bytes when the column bytes is true and in UTF-16 units otherwise; the
    // expected result is in UTF-16 units either way.
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("expected");

    const QString thumbsUp = QString::fromUtf8("\xF0\x9F\x91\x8D"); // U+1F44D, a surrogate pair
    const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                                             "\xF0\x9F\x91\xA7"); // man ZWJ woman ZWJ girl, 8 units
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"); // two regional indicators
    const QString accented = QStringLiteral("e") + QChar(0x0301) + QChar(0x0323); // e, two marks
    QTest::newRow("ascii within") << QStringLiteral("abc") << false << 5 << 3;
    QTest::newRow("ascii cut") << QStringLiteral("abcdef") << false << 4 << 4;
    QTest::newRow("nothing fits") << QStringLiteral("abc") << false << 0 << 0;
    QTest::newRow("empty") << QString() << false << 3 << 0;
    // The pair takes units 2 and 3, so a limit of 3 falls inside it and the cut moves back to 2.
    QTest::newRow("pair across the limit") << QStringLiteral("ab") + thumbsUp << false << 3 << 2;
    QTest::newRow("pair within the limit") << QStringLiteral("ab") + thumbsUp << false << 4 << 4;
    QTest::newRow("marks stay with their letter") << QStringLiteral("ab") + accented << false << 4 << 2;
    // The letter and the family take 9 units. With a limit of 8 the family is dropped as a whole,
    // not cut at one of its joiners.
    QTest::newRow("emoji sequence is one") << QStringLiteral("a") + family << false << 8 << 1;
    // Each flag takes 4 units, so the possible cuts are 1, 5 and 9. A cut at 7 would leave half a
    // flag.
    QTest::newRow("flag is one") << QStringLiteral("a") + flag + flag << false << 7 << 5;
    // Each letter takes 2 bytes: two letters make 4 and fit into 5, a third would make 6.
    QTest::newRow("two-byte letters") << QString::fromUtf8("\xC3\xA9\xC3\xA9\xC3\xA9") << true << 5 << 2;
    QTest::newRow("three-byte letters") << QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC") << true << 5 << 1;
    QTest::newRow("four-byte letter") << QStringLiteral("a") + thumbsUp << true << 4 << 1;
    // The accented letter takes 1 + 2 + 2 bytes, 6 with the a before it, so only the a fits.
    QTest::newRow("letter and marks in bytes") << QStringLiteral("a") + accented << true << 5 << 1;
}

void TestStringUtilities::fittingGraphemes()
{
    QFETCH(QString, text);
    QFETCH(bool, bytes);
    QFETCH(int, limit);
    QFETCH(int, expected);
    const auto units = [](QStringView piece) { return qint64(piece.size()); };
    const auto utf8 = [](QStringView piece) { return qint64(piece.toUtf8().size()); };
    // Both branches of the conditional need one type; naming std::function in the first converts
    // the other lambda to it as well.
    QCOMPARE(MTools::fittingGraphemes(text, limit, bytes ? std::function<qint64(QStringView)>(utf8) : units),
        expected);
}

GW_TEST_MAIN_NOAPP(TestStringUtilities)
#include "tst_stringutilities.moc"
