/*
 * Exercises MString and MStringWrap as byte strings that carry their own length: comparing,
 * searching, slicing, formatting numbers, editing in place, reading and writing files, and
 * printing. Expected values are built with explicit lengths where zero bytes occur, so that these
 * take part in the comparison. Table-driven tests pass plain bytes through QByteArray and build
 * the strings in the test body, except for the number table, which formats while it is being
 * filled. Tests that write files work in a temporary folder of their own.
 */
#include "MString.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <cfloat>
#include <iostream>
#include <sstream>
#include <string>

using MTools::MStringWrap;

namespace {

// Copies by length and not up to a zero byte, so zero bytes inside the string survive and no
// terminator is needed after the last one.
std::string bytesOf(const MString& s)
{
    return std::string(s.data(), s.length());
}

// The length is narrowed to int, so the input must stay below 2 GiB; the test data has 3000 bytes.
MStringWrap fromStd(const std::string& bytes)
{
    return MStringWrap(bytes.data(), int(bytes.size()));
}

// Runs the call and returns the message it threw, or a null string if it returned normally, which
// then fails against the expected message. Only const char* is caught; an exception of another
// type passes through and shows up as an unexpected exception.
template <typename Call> QString thrownText(Call call)
{
    try {
        call();
    } catch (const char* message) {
        return QString::fromLatin1(message);
    }
    return QString();
}

// Reads through QFile so that the result of saveToFile is checked without relying on the class
// under test. A file that can't be opened gives an empty string.
std::string readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray all = file.readAll();
    return std::string(all.constData(), std::size_t(all.size()));
}

} // namespace

class TestMString : public QObject {
    Q_OBJECT
private slots:
    void compare_data();
    void compare();
    void find_data();
    void find();
    void mid_data();
    void mid();
    void printStopsAtZeroPrintAllShowsBlanks();
    void instanceNumbersCountLiveObjects();
    void numbersAreFormattedLikePrintf_data();
    void numbersAreFormattedLikePrintf();
    void byteConstructors();
    void caseMappingTouchesAsciiLettersOnly();
    void appendAssignReverseTerminate();
    void indexOutsideTheStringIsHarmless();
    void fileRoundTripKeepsZeroBytes();
    void readFileTakesARange();
    void fileErrorsThrowThePlainMessages();
    void wrapPrintWritesToStandardOutput();
};

// The column order holds the sign of the comparison of left with right: -1, 0 or 1.
void TestMString::compare_data()
{
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<QByteArray>("right");
    QTest::addColumn<int>("order");
    QTest::newRow("same bytes") << QByteArray("abc") << QByteArray("abc") << 0;
    QTest::newRow("prefix is smaller") << QByteArray("ab") << QByteArray("abc") << -1;
    // As a signed byte 0x80 is -128 and sorts before A, which is 65. Compared unsigned it would be
    // 128 and sort after it.
    QTest::newRow("bytes are signed") << QByteArray("\x80") << QByteArray("A") << -1;
    QTest::newRow("empty is smallest") << QByteArray() << QByteArray("\x80") << -1;
    QTest::newRow("both empty") << QByteArray() << QByteArray() << 0;
    // The zero byte does not end the comparison: the strings differ only at index 2, behind it.
    QTest::newRow("zero bytes count") << QByteArray("a\0b", 3) << QByteArray("a\0c", 3) << -1;
    // The first 20 bytes agree, so the difference at index 20 lies in the third group of eight.
    // Signed, 0x7f is 127 and 0x81 is -127, so the left side is greater.
    QTest::newRow("difference in the third word")
        << QByteArray("0123456789abcdefghij\x7fyz") << QByteArray("0123456789abcdefghij\x81yz") << 1;
    // All 25 bytes of the right string match, and the 26th byte on the left decides.
    QTest::newRow("equal long prefix, longer wins")
        << QByteArray("0123456789abcdefghijklmnop") << QByteArray("0123456789abcdefghijklmno") << 1;
}

// Derives the expected result of each operator from the one order value, so the operators can't
// contradict each other unnoticed.
void TestMString::compare()
{
    QFETCH(QByteArray, left);
    QFETCH(QByteArray, right);
    QFETCH(int, order);
    MStringWrap a(left.constData(), left.size());
    MStringWrap b(right.constData(), right.size());
    QCOMPARE(a == b, order == 0);
    QCOMPARE(a != b, order != 0);
    QCOMPARE(a.equals(b), order == 0);
    QCOMPARE(a < b, order < 0);
    QCOMPARE(a > b, order > 0);
    QCOMPARE(a <= b, order <= 0);
    QCOMPARE(a >= b, order >= 0);
    // With the sides swapped, the less-than must hold exactly when order is positive.
    QCOMPARE(b<a, order> 0);
}

void TestMString::find_data()
{
    QTest::addColumn<QByteArray>("haystack");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<unsigned>("from");
    QTest::addColumn<int>("index");
    // The attempt at index 0 fails on its second byte. The search has to go on at index 1, not
    // behind the bytes already looked at.
    QTest::newRow("ab in aab") << QByteArray("aab") << QByteArray("ab") << 0u << 1;
    QTest::newRow("longer needle") << QByteArray("ab") << QByteArray("abc") << 0u << -1;
    QTest::newRow("from the length") << QByteArray("aab") << QByteArray("b") << 3u << -1;
    QTest::newRow("from beyond the length") << QByteArray("aab") << QByteArray("b") << 99u << -1;
    QTest::newRow("occurrence before from is skipped")
        << QByteArray("abcabc") << QByteArray("abc") << 1u << 3;
    // The zeros at 1 and 2 are not followed by z; the match starts at the zero at 4. Lengths are
    // given because the literals would otherwise end at their first zero.
    QTest::newRow("zero bytes in both") << QByteArray("x\0\0y\0z", 6) << QByteArray("\0z", 2) << 0u << 4;
    // An empty needle is found at from itself, but only while from is below the length. That is
    // why the next two rows, 3 in abc and 0 in an empty text, expect -1.
    QTest::newRow("empty needle is found at from") << QByteArray("abc") << QByteArray() << 1u << 1;
    QTest::newRow("empty needle at the length") << QByteArray("abc") << QByteArray() << 3u << -1;
    QTest::newRow("empty haystack") << QByteArray() << QByteArray() << 0u << -1;
    QTest::newRow("far into a long text")
        << QByteArray(5000, 'a') + "needle" << QByteArray("needle") << 7u << 5000;
}

void TestMString::find()
{
    QFETCH(QByteArray, haystack);
    QFETCH(QByteArray, needle);
    QFETCH(unsigned, from);
    QFETCH(int, index);
    const MStringWrap text(haystack.constData(), haystack.size());
    const MStringWrap what(needle.constData(), needle.size());
    QCOMPARE(text.find(what, from), index);
}

// The range runs from the first index up to, but not including, the second: 1 to 3 of hello is el.
void TestMString::mid_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("1 to 3") << 1 << 3 << QByteArray("el");
    QTest::newRow("2 to 2") << 2 << 2 << QByteArray();
    QTest::newRow("whole") << 0 << 5 << QByteArray("hello");
    QTest::newRow("to before from") << 3 << 1 << QByteArray();
    // A negative start is moved to 0 while the end stays, so -2 to 2 gives two bytes, not four.
    QTest::newRow("negative from") << -2 << 2 << QByteArray("he");
    QTest::newRow("to past the end") << 2 << 99 << QByteArray("llo");
    QTest::newRow("from past the end") << 9 << 12 << QByteArray();
}

void TestMString::mid()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QByteArray, bytes);
    const MString hello("hello");
    QCOMPARE(QByteArray::fromStdString(bytesOf(hello.mid(from, to))), bytes);
}

// print ends at the first zero byte, while printAll goes through the whole length and writes the
// zero as a blank.
void TestMString::printStopsAtZeroPrintAllShowsBlanks()
{
    MStringWrap text("a\0b", 3);
    std::ostringstream printed, all;
    text.print(printed);
    text.printAll(all);
    QCOMPARE(printed.str(), std::string("a"));
    QCOMPARE(all.str(), std::string("a b"));
    MString plain("xyz");
    std::ostringstream whole;
    plain.print(whole);
    QCOMPARE(whole.str(), std::string("xyz"));
}

void TestMString::instanceNumbersCountLiveObjects()
{
    const MString probe("probe");
    // The test compares with this starting value and not with fixed numbers, since other strings
    // may be alive already. The probe counts itself, hence at least 1.
    const int alive = probe.instanceCount();
    QVERIFY(alive >= 1);
    {
        MString a("a"), b("b"), c("c"), d("d");
        MStringWrap fifth("e");
        // Both classes feed the same count: four MString objects and one MStringWrap have been
        // added.
        QCOMPARE(fifth.instanceCount(), alive + 5);
        // The identity is the 36-character class id followed by the object's number, which counts
        // from 0. With only the probe alive, the probe has number 0, a has 1 and fifth has 5,
        // which is alive + 4.
        QCOMPARE(
            bytesOf(fifth.identity()), "41c69b52-961b-4eee-b5aa-36a830fc3d81" + std::to_string(alive + 4));
        QCOMPARE(bytesOf(fifth.className()), std::string("MString"));
        QCOMPARE(fifth.classId().length(), 36u);
        QCOMPARE(fifth.instanceCounter(), a.instanceCounter());
    }
    QCOMPARE(probe.instanceCount(), alive);
    // Numbers repeat once objects have died.
    MString again("again");
    // The new object gets the number that a had inside the block, so an identity must not be used
    // as a lasting key.
    QCOMPARE(bytesOf(again.identity()), "41c69b52-961b-4eee-b5aa-36a830fc3d81" + std::to_string(alive));
}

void TestMString::numbersAreFormattedLikePrintf_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    // Copies the bytes out, because the temporary string passed in is gone at the end of each
    // statement.
    const auto bytes = [](const MString& s) { return QByteArray(s.data(), int(s.length())); };
    QTest::newRow("double 2.5") << bytes(MStringWrap(2.5)) << QByteArray("2.500000");
    QTest::newRow("int -7") << bytes(MStringWrap(-7)) << QByteArray("-7");
    // The value is above the largest signed 32-bit number; formatted as signed it would read
    // -294967296.
    QTest::newRow("unsigned 4000000000") << bytes(MStringWrap(4000000000u)) << QByteArray("4000000000");
    // This is 2 to the 40th power, so the number must not pass through a 32-bit type on its way.
    QTest::newRow("long beyond 32 bits") << bytes(MStringWrap(1099511627776L)) << QByteArray("1099511627776");
    QTest::newRow("long -1") << bytes(MStringWrap(-1L)) << QByteArray("-1");
    QTest::newRow("float 0.1") << bytes(MStringWrap(0.1f)) << QByteArray("0.100000");
    QTest::newRow("double rounds half") << bytes(MStringWrap(1.0000005)) << QByteArray("1.000001");
    QTest::newRow("negative double") << bytes(MStringWrap(-3.25)) << QByteArray("-3.250000");
    QTest::newRow("long double") << bytes(MStringWrap(1.25L)) << QByteArray("1.250000");
    QTest::newRow("1e20") << bytes(MStringWrap(1e20)) << QByteArray("100000000000000000000.000000");
    // DBL_MAX has 309 digits before the point; with the point and six decimals that makes 316
    // characters, far more than a buffer sized for everyday numbers would hold.
    QByteArray max = bytes(MStringWrap(DBL_MAX));
    QTest::newRow("DBL_MAX has 316 characters") << QByteArray::number(max.size()) << QByteArray("316");
    QTest::newRow("DBL_MAX digits") << max.left(17) << QByteArray("17976931348623157");
    QTest::newRow("infinity") << bytes(MStringWrap(HUGE_VAL)) << QByteArray("inf");
}

void TestMString::numbersAreFormattedLikePrintf()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(text, expected);
}

void TestMString::byteConstructors()
{
    QCOMPARE(bytesOf(MStringWrap('x')), std::string("x"));
    QCOMPARE(bytesOf(MStringWrap("abc")), std::string("abc"));
    QCOMPARE(bytesOf(MStringWrap("a\0bc", 4)), std::string("a\0bc", 4));
    // Only the length is checked, since the content of an uninitialized string is not defined.
    QCOMPARE(MStringWrap(MStringWrap::uninitialized, 5).length(), 5u);
    // A negative length gives an empty string, as does a null pointer below, even when a length of
    // 4 comes with it.
    QCOMPARE(MStringWrap(MStringWrap::uninitialized, -5).length(), 0u);
    QCOMPARE(MStringWrap("abc", -1).length(), 0u);
    QCOMPARE(MStringWrap(nullptr, 4).length(), 0u);
    QVERIFY(MString(nullptr).isEmpty());
    const MString copy(MString("copied"));
    QCOMPARE(bytesOf(copy), std::string("copied"));
}

void TestMString::caseMappingTouchesAsciiLettersOnly()
{
    // The characters @, [, ` and { are the direct neighbours of A to Z and a to z, so a range that
    // is off by one shows up here. The last two bytes are letters in Latin-1 and must stay as they
    // are.
    MStringWrap text("aZz@[`{09\xe4\xc4", 11);
    text.toUpper();
    QCOMPARE(bytesOf(text), std::string("AZZ@[`{09\xe4\xc4", 11));
    text.toLower();
    QCOMPARE(bytesOf(text), std::string("azz@[`{09\xe4\xc4", 11));
}

void TestMString::appendAssignReverseTerminate()
{
    MString text("ab");
    // Source and target are the same string, so the bytes to append must still be readable after
    // the buffer has grown.
    text.append(text);
    QCOMPARE(bytesOf(text), std::string("abab"));
    text += MString("c");
    // A zero byte counts like any other: the length rises from 5 to 6, and reversing moves the
    // zero to the front.
    text.add(MStringWrap("\0", 1));
    QCOMPARE(bytesOf(text), std::string("ababc\0", 6));
    QCOMPARE(bytesOf(MString("x") + MString("yz")), std::string("xyz"));
    text.reverse();
    QCOMPARE(bytesOf(text), std::string("\0cbaba", 6));
    text.assign(text);
    QCOMPARE(text.length(), 6u);
    text.assign("fresh");
    QCOMPARE(bytesOf(text), std::string("fresh"));
    // Writes a zero behind the last byte without counting it, so the length stays 5.
    text.terminate();
    QCOMPARE(text.length(), 5u);
    QCOMPARE(text.data()[5], '\0');
    QCOMPARE(std::string(text.c_str()), std::string("fresh"));
    MString other("other");
    other = text;
    QCOMPARE(bytesOf(other), std::string("fresh"));
    // The argument points into the string's own buffer, so the old bytes must not be lost before
    // they have been copied.
    other.assign(other.c_str());
    QCOMPARE(bytesOf(other), std::string("fresh"));
    QVERIFY(MString("").isEmpty());
}

void TestMString::indexOutsideTheStringIsHarmless()
{
    MString text("abc");
    text[1] = 'X';
    QCOMPARE(bytesOf(text), std::string("aXc"));
    // Index 3 equals the length and is already outside. Writing there, or at -1, leaves the string
    // unchanged, and reading outside through a const string gives a zero byte.
    text[3] = 'Y';
    text[-1] = 'Z';
    QCOMPARE(bytesOf(text), std::string("aXc"));
    const MString& constant = text;
    QCOMPARE(constant[2], 'c');
    QCOMPARE(constant[100], '\0');
}

void TestMString::fileRoundTripKeepsZeroBytes()
{
    QTemporaryDir dir;
    std::string bytes;
    // Since 7 and 256 have no common factor, each byte value turns up within the first 256 steps,
    // including zero, line feed and the values from 0x80.
    for (int i = 0; i < 3000; ++i)
        bytes.push_back(char(i * 7 % 256));
    const QByteArray source = QFile::encodeName(dir.filePath("source.bin"));
    const QByteArray copy = QFile::encodeName(dir.filePath("copy.bin"));
    fromStd(bytes).saveToFile(source.constData());
    MString loaded("old");
    loaded.loadFromFile(source.constData());
    QCOMPARE(bytesOf(loaded), bytes);
    MString path(copy.constData());
    loaded.saveToFile(path);
    // Using a string as a path must not lengthen it, for instance by a counted terminator.
    QCOMPARE(path.length(), unsigned(copy.size()));
    QCOMPARE(readFileBytes(dir.filePath("copy.bin")), bytes);
    MString empty("");
    // Saving an empty string over the 3000 bytes must leave an empty file; if nothing were
    // written, the old content would be loaded below.
    empty.saveToFile(source.constData());
    MString reloaded("x");
    reloaded.loadFromFile(source.constData());
    QVERIFY(reloaded.isEmpty());
}

void TestMString::readFileTakesARange()
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("range.bin"));
    MString("0123456789").saveToFile(path.constData());
    MString part("");
    // The last argument is a number of bytes, not an end index: 3 and 4 give the four bytes 3456.
    part.readFile(path.constData(), 3, 4);
    QCOMPARE(bytesOf(part), std::string("3456"));
    part.readFile(path.constData(), 8, 100);
    QCOMPARE(bytesOf(part), std::string("89"));
    part.readFile(path.constData(), 50, 2);
    QVERIFY(part.isEmpty());
    // A negative start becomes 0 and the count stays 2. This differs from mid, where the end is
    // fixed.
    part.readFile(path.constData(), -4, 2);
    QCOMPARE(bytesOf(part), std::string("01"));
    part.readFile(path.constData(), 0, -2);
    QVERIFY(part.isEmpty());
    // The largest int as a count still yields just the ten bytes that exist.
    part.readFile(path.constData(), 0, 0x7fffffff);
    QCOMPARE(bytesOf(part), std::string("0123456789"));
}

void TestMString::fileErrorsThrowThePlainMessages()
{
    QTemporaryDir dir;
    const QByteArray missing = QFile::encodeName(dir.filePath("missing.bin"));
    const QByteArray inMissingFolder = QFile::encodeName(dir.filePath("no/such/out.bin"));
    const QByteArray folder = QFile::encodeName(dir.path());
    MString text("keep me");
    QCOMPARE(
        thrownText([&] { text.loadFromFile(missing.constData()); }), QStringLiteral("can not open the file"));
    QCOMPARE(bytesOf(text), std::string("keep me"));
    QCOMPARE(thrownText([&] { text.readFile(missing.constData(), 0, 3); }),
        QStringLiteral("can not open the file"));
    // On Linux a folder can be opened for reading and fails only when bytes are read, yet the same
    // message is expected and the text must keep its content.
    QCOMPARE(
        thrownText([&] { text.loadFromFile(folder.constData()); }), QStringLiteral("can not open the file"));
    QCOMPARE(bytesOf(text), std::string("keep me"));
    MString missingPath(missing.constData());
    QCOMPARE(thrownText([&] { text.loadFromFile(missingPath); }), QStringLiteral("can not open the file"));
    QCOMPARE(thrownText([&] { text.saveToFile(inMissingFolder.constData()); }),
        QStringLiteral("can not create the file"));
    QCOMPARE(
        thrownText([&] { text.saveToFile(folder.constData()); }), QStringLiteral("can not create the file"));
    QCOMPARE(thrownText([&] { text.loadFromFile(static_cast<const char*>(nullptr)); }),
        QStringLiteral("can not open the file"));
    // Writes to this Linux device fail as if the disk were full; on systems without it the check
    // is skipped.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        // A full disk shows when the bytes are flushed: that is no saved file either.
        QCOMPARE(
            thrownText([&] { text.saveToFile("/dev/full"); }), QStringLiteral("can not create the file"));
    }
    QCOMPARE(bytesOf(text), std::string("keep me"));
}

void TestMString::wrapPrintWritesToStandardOutput()
{
    std::ostringstream captured;
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    MStringWrap text("up to\0here", 10);
    std::ostream& returned = text.print();
    // std::cout has to get its buffer back before the comparisons: a failing QCOMPARE leaves the
    // function, and std::cout would be left with the buffer of a destroyed stream.
    std::cout.rdbuf(previous);
    QCOMPARE(&returned, &std::cout);
    // Without a stream argument, print adds a line feed; the overload that takes a stream, tested
    // further up, does not.
    QCOMPARE(captured.str(), std::string("up to\n"));
    QCOMPARE(text.length(), 10u);
}

GW_TEST_MAIN_NOAPP(TestMString)
#include "tst_mstring.moc"
