/*
 * Checks the MTools text codecs: UTF-16 big-endian bytes, base64, base32 and zlib compression. Qt
 * Test runs the private slots of one class, and a slot ending in _data builds the rows that its
 * partner fetches by column name. Fixed vectors pin exact output, while seeded random input is
 * compared with an independent result: Qt's own base64 decoder or the bit-by-bit base32 encoder
 * written here. No state passes from one test to another. Two of the base32 tests call the Base32
 * functions directly to pin their sizes and buffer limits.
 */
#include "Base32.h"
#include "TestSupport.h"
#include "TextCodecs.h"

#include <QRandomGenerator>

#include <cstring>

namespace {

// Spells bytes as digits so that zero bytes need no explicit length: "0000" gives two bytes, where
// a literal holding the bytes themselves would end at the first zero.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Bit-by-bit base32 (RFC 4648, section 6) as an independent oracle for the
// group arithmetic of the encoder.
QString referenceBase32(const QByteArray& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    QString bits;
    // The cast matters for bytes above 0x7f. As a signed char they are negative and would not
    // print as the plain eight binary digits that the padding to width 8 relies on.
    for (const char c : bytes)
        bits += QString::number(static_cast<unsigned char>(c), 2).rightJustified(8, QLatin1Char('0'));
    // Zero bits fill the last group. For "f" (0x66) the bits 01100110 become 01100 11000, which
    // are 12 and 24, so "M" and "Y".
    while (bits.size() % 5 != 0)
        bits += QLatin1Char('0');
    QString text;
    for (int i = 0; i < bits.size(); i += 5)
        text += QLatin1Char(alphabet[bits.mid(i, 5).toInt(nullptr, 2)]);
    // Text is padded to whole blocks of eight characters, so "MY" becomes "MY======". Empty input
    // runs none of the loops and stays empty.
    while (text.size() % 8 != 0)
        text += QLatin1Char('=');
    return text;
}

} // namespace

class TestTextCodecs : public QObject {
    Q_OBJECT
private slots:
    void utf16BigEndian_data();
    void utf16BigEndian();
    void utf16OddByteCount();
    void bytesToString();
    void base64Utf16RoundTrip();

    void base64Vectors_data();
    void base64Vectors();
    void base64SkipsStrayCharacters_data();
    void base64SkipsStrayCharacters();
    void base64ReadsAsQtReadsLatin1();
    void base64Strings();

    void base32Vectors_data();
    void base32Vectors();
    void base32MatchesBitReference();
    void base32RejectedLengths_data();
    void base32RejectedLengths();
    void base32PaddingEndsDecoding();
    void base32ForeignCharacters();
    void base32Strings();
    void base32Sizes_data();
    void base32Sizes();
    void base32BuffersAreBounded();

    void compressGivesPlainZlib();
};

// Each row is used in both directions, so bytes and text must determine each other exactly.
void TestTextCodecs::utf16BigEndian_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("A and euro sign") << QStringLiteral("A\u20ac") << hex("004120ac");
    // One character outside the basic plane takes two units: 0x1F600 less 0x10000 is 0xF600, whose
    // upper ten bits give d83d and lower ten bits de00.
    QTest::newRow("surrogate pair") << QString::fromUcs4(U"\U0001F600") << hex("d83dde00");
    // Built from a QChar so that the string has length one. A conversion that stopped at a zero
    // unit would return nothing here.
    QTest::newRow("zero unit kept") << QString(QChar(0)) << hex("0000");
}

void TestTextCodecs::utf16BigEndian()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(MTools::toUtf16BigEndian(text), bytes);
    QCOMPARE(MTools::fromUtf16BigEndian(bytes), text);
}

void TestTextCodecs::utf16OddByteCount()
{
    // The last byte has no partner and becomes the high half of a unit whose low half is zero. 00
    // 41 gives "A", and the lone 20 gives 0x2000 instead of being dropped.
    const QString text = MTools::fromUtf16BigEndian(hex("004120"));
    QCOMPARE(text.size(), 2);
    QCOMPARE(text.at(0), QChar(u'A'));
    QCOMPARE(text.at(1).unicode(), ushort(0x2000));
}

// Each byte becomes the character of the same number, so 0xe9 is U+00E9 and the zero byte counts
// as a character. A length of zero or less, or a null pointer, gives an empty string.
void TestTextCodecs::bytesToString()
{
    const unsigned char bytes[] = { 0x41, 0xe9, 0x00, 0x42 };
    const QString text = MTools::bytesToString(bytes, 4);
    QCOMPARE(text.size(), 4);
    QCOMPARE(text.at(0).unicode(), ushort(0x41));
    QCOMPARE(text.at(1).unicode(), ushort(0xe9));
    QCOMPARE(text.at(2).unicode(), ushort(0));
    QCOMPARE(text.at(3).unicode(), ushort(0x42));

    QVERIFY(MTools::bytesToString(bytes, 0).isEmpty());
    QVERIFY(MTools::bytesToString(bytes, -3).isEmpty());
    QVERIFY(MTools::bytesToString(nullptr, 4).isEmpty());
}

void TestTextCodecs::base64Utf16RoundTrip()
{
    // The bytes are 00 41 20 ac. The first three make "AEEg" and the single byte left over makes
    // "rA==".
    QCOMPARE(MTools::stringToBase64Utf16(QStringLiteral("A\u20ac")), QStringLiteral("AEEgrA=="));
    // The Cyrillic letter, the euro sign and the surrogate pair have no Latin-1 form, so this text
    // survives only because the UTF-16 variant carries two bytes per unit.
    const QString text = QStringLiteral("Gl\u00efntw\u0430v\u20ac ") + QString::fromUcs4(U"\U0001F600");
    QCOMPARE(MTools::fromBase64Utf16ToString(MTools::stringToBase64Utf16(text)), text);
}

void TestTextCodecs::base64Vectors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("f") << QByteArray("f") << QStringLiteral("Zg==");
    QTest::newRow("fo") << QByteArray("fo") << QStringLiteral("Zm8=");
    QTest::newRow("foo") << QByteArray("foo") << QStringLiteral("Zm9v");
    QTest::newRow("foob") << QByteArray("foob") << QStringLiteral("Zm9vYg==");
    QTest::newRow("fooba") << QByteArray("fooba") << QStringLiteral("Zm9vYmE=");
    QTest::newRow("foobar") << QByteArray("foobar") << QStringLiteral("Zm9vYmFy");
    // fb ff splits into the values 62, 63 and 60, which are "+", "/" and "8". The two values where
    // base64 alphabets differ are thus both covered.
    QTest::newRow("high bytes use + and /") << hex("fbff") << QStringLiteral("+/8=");
}

void TestTextCodecs::base64Vectors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(MTools::toBase64(bytes), text);
    QCOMPARE(MTools::fromBase64(text), bytes);
}

// Every row must decode to "foobar", that is, to the same bytes as "Zm9vYmFy". Strays are passed
// over without disturbing the six-bit groups around them.
void TestTextCodecs::base64SkipsStrayCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("blanks") << QStringLiteral("Zm9v YmFy");
    QTest::newRow("line breaks") << QStringLiteral("Zm9v\r\nYmFy\n");
    // The "-" is a stray here. It is not read as value 62, as the URL form of base64 would have
    // it.
    QTest::newRow("punctuation") << QStringLiteral("Zm!9v*Ym-Fy");
    QTest::newRow("character above latin-1") << QStringLiteral("Zm9v\u20acYmFy");
    // Its low byte is "A": only the whole character may count.
    QTest::newRow("character whose low byte is a letter") << QStringLiteral("Zm9v\u0141YmFy");
    QTest::newRow("latin-1 letter") << QStringLiteral("Zm9v\u00c0YmFy");
    QTest::newRow("a stray in every group") << QStringLiteral("Z.m9vY.mFy");
    // An equals sign inside the text does not end decoding, and a surplus one at the end does no
    // harm. Base32 differs: there the first padding character stops the decoder.
    QTest::newRow("padding inside") << QStringLiteral("Zm9v=YmFy==");
}

// The decoder reads the text itself; Qt's, given the text's Latin-1 bytes,
// is the reference, over texts with every kind of stray character.
void TestTextCodecs::base64ReadsAsQtReadsLatin1()
{
    // The fixed seed makes the same texts on each run, so a failing round can be repeated.
    QRandomGenerator random(46);
    const QString alphabet
        = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
    // U+0141 and U+2B2F have the low bytes of "A" and "/", so a decoder that cut characters to a
    // byte would take them for data. toLatin1 turns them into "?", which Qt skips.
    const QString strays = QStringLiteral("= \r\n-_.\u00c1\u0141\u2b2f\u0000");
    for (int round = 0; round < 400; ++round) {
        QString text;
        const int length = random.bounded(0, 64);
        // A stray turns up once in strayEvery characters on average, so texts range from half
        // strays (2) to hardly any (39).
        const int strayEvery = random.bounded(2, 40);
        for (int i = 0; i < length; ++i) {
            text += random.bounded(strayEvery) == 0 ? strays.at(random.bounded(strays.size()))
                                                    : alphabet.at(random.bounded(alphabet.size()));
        }
        QCOMPARE(MTools::fromBase64(text), QByteArray::fromBase64(text.toLatin1()));
        // Decoding from a view that starts a third of the way in shifts the grouping. For length
        // 10 it starts at index 3. The decoder must use the view's own start and size, not those
        // of the string behind it.
        QCOMPARE(MTools::fromBase64(QStringView(text).mid(length / 3)),
            QByteArray::fromBase64(text.mid(length / 3).toLatin1()));
    }
}

void TestTextCodecs::base64SkipsStrayCharacters()
{
    QFETCH(QString, text);
    QCOMPARE(MTools::fromBase64(text), QByteArray("foobar"));
}

void TestTextCodecs::base64Strings()
{
    // The text ends at the first zero byte: 61 62 00 63 gives "ab" and the "c" is lost.
    // bytesToString, in contrast, keeps zeros.
    QCOMPARE(MTools::fromBase64ToString(MTools::toBase64(hex("61620063"))), QStringLiteral("ab"));
    QCOMPARE(MTools::fromBase64ToString(MTools::stringToBase64(QStringLiteral("https://a.example/x?y=1"))),
        QStringLiteral("https://a.example/x?y=1"));
    // Encoding takes Latin-1 bytes: one byte for é, "?" for the euro sign.
    QCOMPARE(MTools::stringToBase64(QStringLiteral("\u00e9")), QStringLiteral("6Q=="));
    // The "?" is 0x3f, whose bits 001111 110000 are the values 15 and 48, "P" and "w". The euro
    // sign cannot be recovered from this text.
    QCOMPARE(MTools::stringToBase64(QStringLiteral("\u20ac")), QStringLiteral("Pw=="));
    // Decoding reads UTF-8.
    QCOMPARE(MTools::fromBase64ToString(MTools::toBase64(QStringLiteral("\u00e9").toUtf8())),
        QStringLiteral("\u00e9"));
}

// The rows from one to five bytes go through each way a block can end: 2, 4, 5, 7 and 8 characters
// before the padding. The last two rows use the highest and lowest entries of the alphabet, values
// 31 and 0.
void TestTextCodecs::base32Vectors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("f") << QByteArray("f") << QStringLiteral("MY======");
    QTest::newRow("fo") << QByteArray("fo") << QStringLiteral("MZXQ====");
    QTest::newRow("foo") << QByteArray("foo") << QStringLiteral("MZXW6===");
    QTest::newRow("foob") << QByteArray("foob") << QStringLiteral("MZXW6YQ=");
    QTest::newRow("fooba") << QByteArray("fooba") << QStringLiteral("MZXW6YTB");
    QTest::newRow("foobar") << QByteArray("foobar") << QStringLiteral("MZXW6YTBOI======");
    QTest::newRow("all ones") << hex("ffffffffff") << QStringLiteral("77777777");
    QTest::newRow("zeros") << hex("0000000000") << QStringLiteral("AAAAAAAA");
}

void TestTextCodecs::base32Vectors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(MTools::toBase32(bytes), text);
    QCOMPARE(MTools::fromBase32(text), bytes);
    // Decoding ignores the case of letters, although the encoder writes capitals.
    QCOMPARE(MTools::fromBase32(text.toLower()), bytes);
}

void TestTextCodecs::base32MatchesBitReference()
{
    QRandomGenerator random(1234);
    // 42 lengths meet every remainder modulo 5 several times. The longest, 41 bytes, has 328 bits,
    // so 66 characters padded to 72.
    for (int length = 0; length <= 41; ++length) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char& b : bytes)
            b = static_cast<char>(random.bounded(256));
        const QString text = MTools::toBase32(bytes);
        QCOMPARE(text, referenceBase32(bytes));
        QCOMPARE(MTools::fromBase32(text), bytes);
    }
}

// A length that is not a multiple of eight rejects the whole text, even when complete blocks come
// first. The row of length 9 starts with a valid "MZXW6YTB" and still gives nothing.
void TestTextCodecs::base32RejectedLengths_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("length 5") << QStringLiteral("MZXW6");
    QTest::newRow("length 9") << QStringLiteral("MZXW6YTBO");
    QTest::newRow("length 15") << QStringLiteral("MZXW6YTBOI=====");
}

void TestTextCodecs::base32RejectedLengths()
{
    QFETCH(QString, text);
    QVERIFY(MTools::fromBase32(text).isEmpty());
}

void TestTextCodecs::base32PaddingEndsDecoding()
{
    // One padding character ends everything, not just its block, so the valid "MZXW6YTB" behind it
    // is not read.
    QCOMPARE(MTools::fromBase32(QStringLiteral("MY======MZXW6YTB")), QByteArray("f"));
    QCOMPARE(MTools::fromBase32(QStringLiteral("MZXW6YQ=MZXW6YTB")), QByteArray("foob"));
    QCOMPARE(MTools::fromBase32(QStringLiteral("MZXW6YTBMZXW6===")), QByteArray("foobafoo"));
    // The first byte of a block comes before any place padding may stand.
    QCOMPARE(MTools::fromBase32(QStringLiteral("========")), hex("00"));
}

void TestTextCodecs::base32ForeignCharacters()
{
    // Not part of the alphabet: read as value 0, never outside the table.
    QCOMPARE(MTools::fromBase32(QStringLiteral("\u00c4AAAAAAA")), hex("0000000000"));
    // The escape takes exactly four digits, so the "1" after it is a character of its own. Foreign
    // characters are not skipped as in base64: they count toward the block of eight and yield zero
    // bits.
    QCOMPARE(MTools::fromBase32(QStringLiteral("\u20ac1!AAAAA")), hex("0000000000"));
}

void TestTextCodecs::base32Strings()
{
    QCOMPARE(MTools::stringToBase32(QStringLiteral("foobar")), QStringLiteral("MZXW6YTBOI======"));
    QCOMPARE(MTools::fromBase32ToString(QStringLiteral("MZXW6YTBOI======")), QStringLiteral("foobar"));
    QCOMPARE(MTools::fromBase32ToString(MTools::toBase32(hex("61620063"))), QStringLiteral("ab"));
}

// Groups are the bits divided by five, rounded up, and pads fill the last block. Six bytes have 48
// bits, so 10 groups, 6 pads and 16 characters. For 1000000000 bytes the bit count is 8000000000,
// which needs 64-bit arithmetic although the result would fit in 32 bits.
void TestTextCodecs::base32Sizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("groups");
    QTest::addColumn<int>("pads");
    QTest::addColumn<qint64>("length");
    QTest::newRow("0") << qint64(0) << qint64(0) << 0 << qint64(0);
    QTest::newRow("1") << qint64(1) << qint64(2) << 6 << qint64(8);
    QTest::newRow("2") << qint64(2) << qint64(4) << 4 << qint64(8);
    QTest::newRow("3") << qint64(3) << qint64(5) << 3 << qint64(8);
    QTest::newRow("4") << qint64(4) << qint64(7) << 1 << qint64(8);
    QTest::newRow("5") << qint64(5) << qint64(8) << 0 << qint64(8);
    QTest::newRow("6") << qint64(6) << qint64(10) << 6 << qint64(16);
    QTest::newRow("beyond 32-bit arithmetic")
        << qint64(1000000000) << qint64(1600000000) << 0 << qint64(1600000000);
}

void TestTextCodecs::base32Sizes()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, groups);
    QFETCH(int, pads);
    QFETCH(qint64, length);
    QCOMPARE(MTools::Base32::groupCount(bytes), groups);
    QCOMPARE(MTools::Base32::padCount(bytes), pads);
    QCOMPARE(MTools::Base32::encodedLength(bytes), length);
    // The decoded size is an upper bound taken from the length alone, since padding is not looked
    // at. One byte encodes to 8 characters, for which 5 bytes are reserved.
    QCOMPARE(MTools::Base32::decodedSize(length), 5 * (length / 8));
}

void TestTextCodecs::base32BuffersAreBounded()
{
    QCOMPARE(MTools::Base32::decodedSize(0), qint64(0));
    QCOMPARE(MTools::Base32::decodedSize(12), qint64(0));
    QCOMPARE(MTools::Base32::decodedSize(16), qint64(10));

    const auto* foobar = reinterpret_cast<const unsigned char*>("foobar");
    QCOMPARE(MTools::Base32::groupValue(foobar, 6, 0), 12); // "M"
    // Group 9 covers bits 45 to 49 of a 48-bit input. The last three bits of "r", 010, are filled
    // up to 01000, which is 8 and stands for "I".
    QCOMPARE(MTools::Base32::groupChar(foobar, 6, 9), 'I');
    QCOMPARE(MTools::Base32::groupValue(foobar, 6, 10), 0); // past the end

    char text[20];
    // The "#" bytes mark what the encoder has not written, so a write past the given size shows up
    // in the comparisons below.
    std::memset(text, '#', sizeof text);
    QCOMPARE(MTools::Base32::encode(foobar, 6, text, 16), qint64(16));
    QCOMPARE(QByteArray(text, 16), QByteArray("MZXW6YTBOI======"));
    QCOMPARE(text[16], '#');
    // A buffer shorter than the padded length is filled, not overrun.
    std::memset(text, '#', sizeof text);
    QCOMPARE(MTools::Base32::encode(foobar, 6, text, 5), qint64(5));
    QCOMPARE(QByteArray(text, 6), QByteArray("MZXW6#"));
    // A longer buffer gets "=" up to its given length.
    QCOMPARE(MTools::Base32::encode(foobar, 1, text, 12), qint64(12));
    QCOMPARE(QByteArray(text, 12), QByteArray("MY=========="));

    unsigned char bytes[8];
    std::memset(bytes, 0xee, sizeof bytes);
    // The block holds five bytes but the buffer is declared as three. Decoding stops there, and
    // the fourth byte keeps its 0xee.
    QCOMPARE(MTools::Base32::decode("MZXW6YTB", 8, bytes, 3), qint64(3));
    QCOMPARE(QByteArray(reinterpret_cast<char*>(bytes), 4), QByteArray("foo\xee"));
    // No room, no text, an incomplete block and a null text each return 0 instead of a partial
    // result.
    QCOMPARE(MTools::Base32::decode("MZXW6YTB", 8, bytes, 0), qint64(0));
    QCOMPARE(MTools::Base32::decode("MZXW6YTB", 0, bytes, 8), qint64(0));
    QCOMPARE(MTools::Base32::decode("MZXW6YT", 7, bytes, 8), qint64(0));
    QCOMPARE(MTools::Base32::decode(nullptr, 8, bytes, 8), qint64(0));
}

void TestTextCodecs::compressGivesPlainZlib()
{
    QByteArray data;
    // The numbers 0 to 36 take 64 digits, and 1000 is 27 such runs plus one more digit, so the
    // data is 1729 bytes long and repeats enough to compress well.
    for (int i = 0; i < 1000; ++i)
        data += QByteArray::number(i % 37);
    const QByteArray stream = MTools::compress(data);
    QVERIFY(stream.size() > 2);
    // 0x78 announces deflate with a 32 KB window, and 0xda goes with the highest compression
    // level. They must be the first bytes, with no length in front.
    QCOMPARE(static_cast<unsigned char>(stream.at(0)), static_cast<unsigned char>(0x78));
    QCOMPARE(static_cast<unsigned char>(stream.at(1)), static_cast<unsigned char>(0xda));

    // qUncompress expects the uncompressed size as four big-endian bytes before the stream, so the
    // test puts it there itself. For 1729 they are 00 00 06 c1.
    QByteArray withLength(4, '\0');
    const quint32 size = static_cast<quint32>(data.size());
    withLength[0] = static_cast<char>(size >> 24);
    withLength[1] = static_cast<char>(size >> 16);
    withLength[2] = static_cast<char>(size >> 8);
    withLength[3] = static_cast<char>(size);
    QCOMPARE(qUncompress(withLength + stream), data);

    // Empty input gives no bytes at all, not even a zlib header.
    QVERIFY(MTools::compress(QByteArray()).isEmpty());
}

GW_TEST_MAIN_NOAPP(TestTextCodecs)
#include "tst_textcodecs.moc"
