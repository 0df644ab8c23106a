/*
 * Checks the MCrypt text cipher and XOR helper against fixed lengths, against Rijndael driven
 * block by block, and against their own inverses. Slots ending in _data fill the rows that Qt Test
 * feeds to the slot of the same base name, which fetches them by column name. Generated inputs
 * come from a seeded sequence, so a failure repeats exactly. Together the tests pin down three
 * rules: the key becomes 32 bytes, encryption appends 1 to 32 blanks to fill a 32-byte block, and
 * decryption returns those blanks along with the data.
 */
#include "Rijndael.h"
#include "TestSupport.h"
#include "TextEncryption.h"

#include <thread>

using namespace MCrypt;

namespace {

// A linear congruential generator: quint32 arithmetic wraps modulo 2^32, and each byte is taken
// from the top because the low bits of such a sequence repeat after a few steps. Seed 1 gives 0x3c
// first; length 0 gives an empty array.
QByteArray pseudoRandom(int length, quint32 seed)
{
    QByteArray bytes(length, 0);
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return bytes;
}

} // namespace

class TestTextEncryption : public QObject {
    Q_OBJECT
private slots:
    void lengths_data();
    void lengths();
    void roundTripAddsBlankPadding_data();
    void roundTripAddsBlankPadding();
    void isRijndael256InBlocks();
    void equivalentKeys_data();
    void equivalentKeys();
    void differentKeysDiffer();
    void wrongKeyGivesOtherBytes();
    void xorBytes_data();
    void xorBytes();
    void concurrentCalls();
};

// The encrypted length is (n / 32 + 1) * 32, so input that already fills its blocks still grows:
// 32 gives 64 and 1000 gives 1024. Decryption rounds down to whole blocks, so 31 bytes give
// nothing and 1000 give 992.
void TestTextEncryption::lengths_data()
{
    QTest::addColumn<int>("inputLength");
    QTest::addColumn<int>("encryptedLength");
    QTest::addColumn<int>("decryptedLength");
    QTest::newRow("empty") << 0 << 32 << 0;
    QTest::newRow("one byte") << 1 << 32 << 0;
    QTest::newRow("31 bytes") << 31 << 32 << 0;
    QTest::newRow("32 bytes") << 32 << 64 << 32;
    QTest::newRow("33 bytes") << 33 << 64 << 32;
    QTest::newRow("40 bytes") << 40 << 64 << 32;
    QTest::newRow("1000 bytes") << 1000 << 1024 << 992;
}

void TestTextEncryption::lengths()
{
    QFETCH(int, inputLength);
    QFETCH(int, encryptedLength);
    QFETCH(int, decryptedLength);
    const QByteArray data = pseudoRandom(inputLength, 1);
    QCOMPARE(encryptText("key", data).size(), encryptedLength);
    QCOMPARE(decryptText("key", data).size(), decryptedLength);
}

void TestTextEncryption::roundTripAddsBlankPadding_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("padding");
    QTest::newRow("empty: one block of blanks") << QByteArray() << 32;
    QTest::newRow("text") << QByteArray("Hello, photos!") << 18;
    QTest::newRow("31 bytes") << pseudoRandom(31, 2) << 1;
    QTest::newRow("exactly one block: a block of blanks follows") << pseudoRandom(32, 3) << 32;
    QTest::newRow("33 bytes") << pseudoRandom(33, 4) << 31;
    // 17 bytes, the last three blank, gain 15 more. The result does not show where the data ended,
    // so a caller that needs the exact length must keep it separately.
    QTest::newRow("own trailing blanks kept") << QByteArray("ends in blanks   ") << 15;
    QTest::newRow("zero bytes") << QByteArray(70, '\0') << 26;
}

void TestTextEncryption::roundTripAddsBlankPadding()
{
    QFETCH(QByteArray, data);
    QFETCH(int, padding);
    const QString key = QStringLiteral("s\u00e9same");
    const QByteArray encrypted = encryptText(key, data);
    // Every array starts with the empty one, so the empty row is exempt from the check that the
    // data was changed.
    QVERIFY(!encrypted.startsWith(data) || data.isEmpty());
    QCOMPARE(decryptText(key, encrypted), data + QByteArray(padding, ' '));
}

void TestTextEncryption::isRijndael256InBlocks()
{
    // Equal blocks of input give equal blocks of output, and the last block
    // is the blank-padded rest, each encrypted on its own with the key bytes.
    const QByteArray block = pseudoRandom(32, 5);
    const QByteArray data = block + block + "tail";
    const QByteArray encrypted = encryptText("abc", data);
    QCOMPARE(encrypted.size(), 96);
    QCOMPARE(encrypted.mid(0, 32), encrypted.mid(32, 32));

    QByteArray key("abc");
    // 3 + 29 bytes make up the 256-bit key.
    key += QByteArray(29, ' ');
    Rijndael cipher;
    cipher.setSizes(256, 256);
    QVERIFY(cipher.startEncryption(key.constData()));
    QByteArray expected(96, 0);
    cipher.encrypt(block.constData(), expected.data());
    cipher.encrypt(block.constData(), expected.data() + 32);
    const QByteArray last = "tail" + QByteArray(28, ' ');
    cipher.encrypt(last.constData(), expected.data() + 64);
    QCOMPARE(encrypted.toHex(), expected.toHex());

    // Bytes after the last whole block are ignored.
    QCOMPARE(decryptText("abc", encrypted + "12345678"), data + QByteArray(28, ' '));
}

void TestTextEncryption::equivalentKeys_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("blank padding") << "abc" << QStringLiteral("abc") + QString(29, QLatin1Char(' '));
    QTest::newRow("only 32 characters count")
        << QString(32, QLatin1Char('k')) + "one" << QString(32, QLatin1Char('k')) + "two";
    // The low byte of U+0100 is zero too, so this row would also pass if characters were cut to
    // their low byte. The Cyrillic row rules that out: its letters differ in the low byte, 3f
    // against 41 at the start, yet must act alike.
    QTest::newRow("above U+00FF acts as zero") << QStringLiteral("a\u0100b") << QString("a") + QChar(0) + "b";
    QTest::newRow("all Cyrillic keys of one length alike") << QStringLiteral(
        "\u043f\u0430\u0440\u043e\u043b\u044c") << QStringLiteral("\u0441\u0435\u043a\u0440\u0435\u0442");
    QTest::newRow("Latin-1 character is its code") << QStringLiteral("\u00e9") << QString(QChar(0xe9));
    QTest::newRow("empty key is 32 blanks") << QString() << QString(32, QLatin1Char(' '));
}

void TestTextEncryption::equivalentKeys()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    // 77 bytes cover two whole blocks and a padded tail of 13.
    const QByteArray data = pseudoRandom(77, 6);
    QCOMPARE(encryptText(a, data), encryptText(b, data));
}

void TestTextEncryption::differentKeysDiffer()
{
    const QByteArray data = pseudoRandom(64, 7);
    QVERIFY(encryptText("abc", data) != encryptText("abd", data));
    QVERIFY(encryptText("abc", data) != encryptText("ABC", data));
    // These keys differ in the 32nd character alone, the last one that counts.
    QVERIFY(encryptText(QString(31, QLatin1Char('k')) + "x", data)
        != encryptText(QString(31, QLatin1Char('k')) + "y", data));
}

void TestTextEncryption::wrongKeyGivesOtherBytes()
{
    const QByteArray data = pseudoRandom(64, 8);
    // A wrong key is not reported: 64 bytes encrypt to 96, and decryption hands back 96 bytes of
    // other content.
    const QByteArray decrypted = decryptText("wrong", encryptText("right", data));
    QCOMPARE(decrypted.size(), 96);
    QVERIFY(!decrypted.startsWith(data));
}

void TestTextEncryption::xorBytes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("two characters over three zeros") << "AB" << QByteArray(3, '\0') << QByteArray("ABA");
    QTest::newRow("empty key leaves data") << "" << QByteArray("data") << QByteArray("data");
    QTest::newRow("empty data") << "key" << QByteArray() << QByteArray();
    // 0x10 ^ 0x00 stays 0x10 and 0x10 ^ 0xff is 0xef. Using the low byte of U+0101 would give 0x11
    // instead.
    QTest::newRow("character above U+00FF is zero")
        << QStringLiteral("\u0101\u00ff") << QByteArray("\x10\x10", 2) << QByteArray("\x10\xef", 2);
    // The explicit length is needed because a plain literal would end at its first zero byte.
    QTest::newRow("key longer than data") << "abcdef" << QByteArray("ab") << QByteArray("\0\0", 2);
}

void TestTextEncryption::xorBytes()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    // Qualified because inside this slot the plain name finds the slot itself, which hides the
    // function.
    const QByteArray once = MCrypt::xorBytes(key, data);
    QCOMPARE(once, expected);
    QCOMPARE(unxorBytes(key, once), data);
    QCOMPARE(MCrypt::xorBytes(key, once), data);
}

void TestTextEncryption::concurrentCalls()
{
    // The tables are rebuilt on every call; intact tables are never written,
    // so calls on two threads give what they give on one.
    const QByteArray data = pseudoRandom(4096, 9);
    const QByteArray expectedA = encryptText("first key", data);
    const QByteArray expectedB = encryptText("second key", data);
    bool okA = true, okB = true;
    // Each thread writes its own flag and shares only constant data, so no lock is needed.
    // startsWith() is used because 4096 bytes fill 128 blocks exactly and come back with a block
    // of blanks behind them.
    auto work = [&data](const QString& key, const QByteArray& expected, bool& ok) {
        for (int i = 0; i < 50; ++i) {
            const QByteArray encrypted = encryptText(key, data);
            ok = ok && encrypted == expected && decryptText(key, encrypted).startsWith(data);
        }
    };
    // std::thread copies its arguments; std::ref makes the result reach okA rather than a copy.
    std::thread a(work, QStringLiteral("first key"), std::cref(expectedA), std::ref(okA));
    std::thread b(work, QStringLiteral("second key"), std::cref(expectedB), std::ref(okB));
    a.join();
    b.join();
    // The flags are read after both joins. A failing QVERIFY returns from the slot, and destroying
    // a thread that is still joinable would end the program.
    QVERIFY(okA);
    QVERIFY(okB);
}

GW_TEST_MAIN_NOAPP(TestTextEncryption)
#include "tst_textencryption.moc"
