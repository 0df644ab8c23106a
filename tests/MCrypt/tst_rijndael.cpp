/*
 * Checks MCrypt::Rijndael in three areas: the cipher itself for each pairing of key and block
 * size, the round-state reports it writes to std::cerr, and the lookup tables its instances share.
 * An instance is used in a fixed order: setSizes(), then startEncryption() or startDecryption(),
 * then blocks. The tables belong to the whole process, so the tests that damage them on purpose
 * have to restore them before they end, or later tests would run on bad tables. Two small guard
 * classes put std::cerr and the current folder back on leaving a scope, also when a failed check
 * returns early.
 */
#include "Rijndael.h"
#include "RijndaelTables.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <iostream>
#include <sstream>
#include <thread>

using MCrypt::Rijndael;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Counts up from start: sequence(16) is 00 to 0f, the key of the AES-128 vector, and sequence(24,
// 100) runs from 100 to 123.
QByteArray sequence(int length, int start = 0)
{
    QByteArray bytes(length, 0);
    for (int i = 0; i < length; ++i)
        bytes[i] = char(start + i);
    return bytes;
}

// The seed is advanced before the first byte is taken, and the top byte is used because the low
// bits of this generator repeat quickly. Equal arguments give equal bytes, so failures can be
// reproduced.
QByteArray pseudoRandom(int length, quint32 seed)
{
    QByteArray bytes(length, 0);
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return bytes;
}

// Captures what is written to std::cerr while it lives.
class CerrCapture {
public:
    CerrCapture()
        : m_old(std::cerr.rdbuf(m_text.rdbuf()))
    {
    }
    // The old buffer must be back before m_text is destroyed; otherwise std::cerr would keep a
    // pointer to a buffer that no longer exists.
    ~CerrCapture() { std::cerr.rdbuf(m_old); }
    // Returns what has been written so far and clears nothing, so it can be asked repeatedly.
    QByteArray text() const { return QByteArray::fromStdString(m_text.str()); }

private:
    // Must stay declared before m_old: members are initialised in this order, and the initialiser
    // of m_old already uses this stream's buffer.
    std::ostringstream m_text;
    std::streambuf* m_old;
};

// A current folder of its own for the table file, left again afterwards.
class CurrentFolder {
public:
    CurrentFolder(const QString& path)
        : m_old(QDir::currentPath())
    {
        QDir::setCurrent(path);
    }
    ~CurrentFolder() { QDir::setCurrent(m_old); }

private:
    QString m_old;
};

// Encrypts block after block with no chaining between them. The caller has to pass sizes that
// setSizes() accepts, since a refused pair gives a block length of 0 and the loop would not
// advance. The plain text must be a whole number of blocks, and the key must hold keyBits / 8
// bytes, because only its pointer is passed on.
QByteArray encryptedWith(int keyBits, int blockBits, const QByteArray& key, const QByteArray& plain)
{
    Rijndael cipher;
    cipher.setSizes(keyBits, blockBits);
    cipher.startEncryption(key.constData());
    QByteArray out(plain.size(), 0);
    for (int i = 0; i < plain.size(); i += cipher.blockLength())
        cipher.encrypt(plain.constData() + i, out.data() + i);
    return out;
}

} // namespace

class TestRijndael : public QObject {
    Q_OBJECT
private slots:
    void sizes_data();
    void sizes();
    void standardVectors_data();
    void standardVectors();
    void roundTripEverySize_data();
    void roundTripEverySize();
    void refusesWithoutSizesOrKey();
    void reportsDifferingStates();
    void reportOfLongerBlockLeavesLineOpen();
    void decryptionStatesMatchEncryptionRows();
    void tablesCheck();
    void tableFile();
    void twoThreadsAtOnce();
};

// The expected rounds are the larger of key words and block words plus 6: 192/128 has 6 and 4
// words, hence 12 rounds, and 128/256 has 4 and 8, hence 14. The offsets of rows 2 and 3 depend on
// the block alone and grow from 2 and 3 to 3 and 4 at 256 bits. Rows with 0 rounds stand for sizes
// that must be refused.
void TestRijndael::sizes_data()
{
    QTest::addColumn<int>("keyBits");
    QTest::addColumn<int>("blockBits");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("c2");
    QTest::addColumn<int>("c3");
    QTest::newRow("128/128") << 128 << 128 << 10 << 2 << 3;
    QTest::newRow("192/128") << 192 << 128 << 12 << 2 << 3;
    QTest::newRow("256/128") << 256 << 128 << 14 << 2 << 3;
    QTest::newRow("128/192") << 128 << 192 << 12 << 2 << 3;
    QTest::newRow("192/192") << 192 << 192 << 12 << 2 << 3;
    QTest::newRow("256/192") << 256 << 192 << 14 << 2 << 3;
    QTest::newRow("128/256") << 128 << 256 << 14 << 3 << 4;
    QTest::newRow("192/256") << 192 << 256 << 14 << 3 << 4;
    QTest::newRow("256/256") << 256 << 256 << 14 << 3 << 4;
    QTest::newRow("64-bit key refused") << 64 << 128 << 0 << 0 << 0;
    QTest::newRow("100-bit block refused") << 128 << 100 << 0 << 0 << 0;
    QTest::newRow("512-bit key refused") << 512 << 256 << 0 << 0 << 0;
    QTest::newRow("zero refused") << 0 << 0 << 0 << 0 << 0;
}

void TestRijndael::sizes()
{
    QFETCH(int, keyBits);
    QFETCH(int, blockBits);
    QFETCH(int, rounds);
    QFETCH(int, c2);
    QFETCH(int, c3);
    Rijndael cipher;
    // Valid sizes are set first so that a refused pair has something to clear; the zeros expected
    // below would otherwise prove nothing about leftovers.
    cipher.setSizes(256, 256);
    cipher.setSizes(keyBits, blockBits);
    QCOMPARE(cipher.rounds(), rounds);
    const bool valid = rounds > 0;
    QCOMPARE(cipher.keyWords(), valid ? keyBits / 32 : 0);
    QCOMPARE(cipher.blockWords(), valid ? blockBits / 32 : 0);
    QCOMPARE(cipher.blockLength(), valid ? blockBits / 8 : 0);
    QCOMPARE(cipher.rowOffset(1), valid ? 1 : 0);
    QCOMPARE(cipher.rowOffset(2), c2);
    QCOMPARE(cipher.rowOffset(3), c3);
}

void TestRijndael::standardVectors_data()
{
    QTest::addColumn<int>("keyBits");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    // FIPS-197, appendices B and C.
    QTest::newRow("AES-128 cipher example")
        << 128 << hex("2b7e151628aed2a6abf7158809cf4f3c") << hex("3243f6a8885a308d313198a2e0370734")
        << hex("3925841d02dc09fbdc118597196a0b32");
    const QByteArray plain = hex("00112233445566778899aabbccddeeff");
    QTest::newRow("AES-128") << 128 << sequence(16) << plain << hex("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("AES-192") << 192 << sequence(24) << plain << hex("dda97ca4864cdfe06eaf70a0ec0d7191");
    QTest::newRow("AES-256") << 256 << sequence(32) << plain << hex("8ea2b7ca516745bfeafc49904b496089");
}

void TestRijndael::standardVectors()
{
    QFETCH(int, keyBits);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    Rijndael encryptor;
    encryptor.setSizes(keyBits, 128);
    QVERIFY(encryptor.startEncryption(key.constData()));
    QByteArray out(16, 0);
    QVERIFY(encryptor.encrypt(plain.constData(), out.data()));
    QCOMPARE(out.toHex(), cipher.toHex());

    // A second instance prepared by startDecryption() alone shows that decryption does not depend
    // on an earlier encryption.
    Rijndael decryptor;
    decryptor.setSizes(keyBits, 128);
    QVERIFY(decryptor.startDecryption(key.constData()));
    QVERIFY(decryptor.decrypt(cipher.constData(), out.data()));
    QCOMPARE(out.toHex(), plain.toHex());

    // In place.
    QByteArray buffer = plain;
    QVERIFY(encryptor.encrypt(buffer.constData(), buffer.data()));
    QCOMPARE(buffer.toHex(), cipher.toHex());
    // Input and output are the same memory here, so the cipher may not write a result byte while
    // it still needs the input under it. The instance was prepared by startEncryption(), which has
    // to serve decrypt() as well.
    QVERIFY(encryptor.decrypt(buffer.constData(), buffer.data()));
    QCOMPARE(buffer.toHex(), plain.toHex());
}

void TestRijndael::roundTripEverySize_data()
{
    QTest::addColumn<int>("keyBits");
    QTest::addColumn<int>("blockBits");
    for (int keyBits : { 128, 192, 256 })
        for (int blockBits : { 128, 192, 256 })
            QTest::newRow(qPrintable(QStringLiteral("key %1, block %2").arg(keyBits).arg(blockBits)))
                << keyBits << blockBits;
}

// The published vectors above cover 128-bit blocks, so the larger blocks rest on this round trip
// over 20 keys and plain texts for each pairing.
void TestRijndael::roundTripEverySize()
{
    QFETCH(int, keyBits);
    QFETCH(int, blockBits);
    const int blockLength = blockBits / 8;
    for (quint32 seed = 1; seed <= 20; ++seed) {
        const QByteArray key = pseudoRandom(keyBits / 8, seed * 77);
        const QByteArray plain = pseudoRandom(blockLength, seed);
        Rijndael cipher;
        cipher.setSizes(keyBits, blockBits);
        QVERIFY(cipher.startEncryption(key.constData()));
        QByteArray out(blockLength, 0), back(blockLength, 0);
        QVERIFY(cipher.encrypt(plain.constData(), out.data()));
        // Rules out a cipher that passes its input through, which would survive the round trip.
        QVERIFY(out != plain);
        QVERIFY(cipher.decrypt(out.constData(), back.data()));
        QCOMPARE(back.toHex(), plain.toHex());

        // One changed key bit changes the block.
        QByteArray otherKey = key;
        // Flips the lowest bit of one byte, and the seed picks which: for a 16-byte key, seed 16
        // changes byte 0 and seed 17 byte 1, so the 20 seeds reach all 16 bytes.
        otherKey.data()[seed % quint32(key.size())] ^= 1;
        QVERIFY(encryptedWith(keyBits, blockBits, otherKey, plain) != out);
    }
}

void TestRijndael::refusesWithoutSizesOrKey()
{
    const QByteArray key(32, 'k');
    // As long as the largest block, so that a call which should have refused but ran would change
    // this buffer and not write past it.
    QByteArray buffer = sequence(32);
    const QByteArray original = buffer;

    Rijndael none;
    QVERIFY(!none.startEncryption(key.constData()));
    QVERIFY(!none.startDecryption(key.constData()));
    QVERIFY(!none.encrypt(buffer.constData(), buffer.data()));
    QVERIFY(!none.decrypt(buffer.constData(), buffer.data()));
    QCOMPARE(buffer, original);

    Rijndael noKey;
    noKey.setSizes(128, 128);
    QVERIFY(!noKey.encrypt(buffer.constData(), buffer.data()));
    QCOMPARE(buffer, original);

    // Refused sizes after a key was expanded: the old key is not used for
    // blocks of a length nobody asked for.
    Rijndael changed;
    changed.setSizes(128, 128);
    QVERIFY(changed.startEncryption(key.constData()));
    changed.setSizes(128, 100);
    QVERIFY(!changed.encrypt(buffer.constData(), buffer.data()));
    // Setting good sizes again does not bring the old key back: after any change of sizes tried
    // here, a key has to be expanded anew before blocks are accepted.
    changed.setSizes(256, 256);
    QVERIFY(!changed.encrypt(buffer.constData(), buffer.data()));
    QCOMPARE(buffer, original);
    // The sizes are valid at this point, so the null key alone is the reason for the refusal.
    QVERIFY(!changed.startEncryption(nullptr));
}

void TestRijndael::reportsDifferingStates()
{
    Rijndael cipher;
    cipher.setSizes(128, 128);
    cipher.startEncryption(hex("2b7e151628aed2a6abf7158809cf4f3c").constData());
    const QByteArray plain = hex("3243f6a8885a308d313198a2e0370734");
    // One row of 16 bytes for each round but the last: 10 rounds give 9 rows. The state after the
    // last round is the cipher text itself and is not compared.
    const QByteArray expected(9 * 16, 0);
    QByteArray out(16, 0);
    QByteArray report;
    {
        CerrCapture capture;
        QVERIFY(cipher.encrypt(
            plain.constData(), out.data(), reinterpret_cast<const unsigned char*>(expected.constData())));
        // Reports print bytes in hexadecimal. If the stream were left in that mode, this number
        // would come out as ff instead of 255.
        std::cerr << 255;
        report = capture.text();
    }
    // The result is written all the same.
    QCOMPARE(out.toHex(), QByteArray("3925841d02dc09fbdc118597196a0b32"));
    // The state after round 1 of the standard's example, and the stream left
    // in decimal.
    QVERIFY2(report.startsWith("State 1 failed:\n"
                               "State     : a4 9c 7f f2 68 9f 35 2b 6b 5b ea 43 02 6a 50 49 \n"
                               "Should be : 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 \n"
                               "State 2 failed:\n"),
        report.constData());
    QCOMPARE(report.count("failed"), 9);
    QVERIFY(report.contains("State 9 failed:\n"));
    QVERIFY(!report.contains("State 10"));
    QVERIFY(report.endsWith(" \n255"));
}

// Pins the exact layout of a report for a 24-byte block. A line break follows the 16th byte, but
// none follows the last 8, so the next text continues on the same line.
void TestRijndael::reportOfLongerBlockLeavesLineOpen()
{
    Rijndael cipher;
    cipher.setSizes(128, 192);
    cipher.startEncryption(sequence(16).constData());
    const QByteArray plain = sequence(24, 100);
    QByteArray expected(cipher.rounds() * 24, char(0xAB));
    QByteArray out(24, 0);
    QByteArray report;
    {
        CerrCapture capture;
        cipher.encrypt(
            plain.constData(), out.data(), reinterpret_cast<const unsigned char*>(expected.constData()));
        report = capture.text();
    }
    const QList<QByteArray> lines = report.split('\n');
    // The checks below read up to index 3, and at() must not be given an index past the end.
    QVERIFY(lines.size() > 4);
    QCOMPARE(lines.at(0), QByteArray("State 1 failed:"));
    QVERIFY(lines.at(1).startsWith("State     : "));
    // The label takes 12 characters and each byte 3, two digits and a space, which makes 60.
    QCOMPARE(lines.at(1).size(), 12 + 16 * 3);
    // The last 8 bytes of the state share a line with "Should be : ".
    QCOMPARE(lines.at(2).size(), 8 * 3 + 12 + 16 * 3);
    QVERIFY(lines.at(2).mid(24).startsWith("Should be : ab ab "));
    QCOMPARE(lines.at(3), QByteArray("ab ab ab ab ab ab ab ab State 2 failed:"));
    // With a 128-bit key and a 192-bit block there are 12 rounds, so 11 states are compared and,
    // against rows of ab, all are reported.
    QCOMPARE(report.count("failed"), cipher.rounds() - 1);
}

void TestRijndael::decryptionStatesMatchEncryptionRows()
{
    // Row k - 1 of the expected states holds the state after encryption round
    // k: taken from the reports of a run against zeros, they must satisfy
    // both directions.
    for (int blockBits : { 128, 256 }) {
        Rijndael cipher;
        cipher.setSizes(192, blockBits);
        cipher.startEncryption(pseudoRandom(24, 5).constData());
        const int length = cipher.blockLength();
        const QByteArray plain = pseudoRandom(length, 9);
        // A 192-bit key gives 12 rounds for the 128-bit block and 14 for the 256-bit one, so this
        // is 11 * 16 = 176 or 13 * 32 = 416 bytes.
        const QByteArray zeros((cipher.rounds() - 1) * length, 0);
        QByteArray out(length, 0);
        QByteArray report;
        {
            CerrCapture capture;
            cipher.encrypt(
                plain.constData(), out.data(), reinterpret_cast<const unsigned char*>(zeros.constData()));
            report = capture.text();
        }
        QByteArray states;
        // Splitting at the capital S cuts the report at its labels, as hex digits contain no S.
        // The headings become "tate 1 failed:" and the expected rows "hould be : ", so the test on
        // the next line picks out the actual states. Their label without the S is 11 characters
        // long, hence mid(11).
        for (const QByteArray& part : report.split('S')) {
            if (part.startsWith("tate     : "))
                states += QByteArray::fromHex(part.mid(11).replace(' ', "").replace('\n', ""));
        }
        // A state that happened to match the zeros would not have been reported, and the rows
        // after it would have moved up by one; the size shows that none is absent.
        QCOMPARE(states.size(), zeros.size());
        const auto* rows = reinterpret_cast<const unsigned char*>(states.constData());
        QByteArray back(length, 0);
        {
            CerrCapture capture;
            QVERIFY(cipher.encrypt(plain.constData(), out.data(), rows));
            QVERIFY(cipher.decrypt(out.constData(), back.data(), rows));
            // Silence means that both directions passed through the very states recorded in the
            // first run.
            QCOMPARE(capture.text(), QByteArray());
        }
        QCOMPARE(back, plain);

        // A wrong row is reported under its round number in both directions.
        QByteArray wrong = states;
        // This is the first byte of row 3, counted from 0, which holds the state after round 4.
        // Encryption and decryption each report it once, hence the count of 2 below.
        wrong.data()[3 * length] ^= 1;
        CerrCapture capture;
        cipher.encrypt(
            plain.constData(), out.data(), reinterpret_cast<const unsigned char*>(wrong.constData()));
        cipher.decrypt(
            out.constData(), back.data(), reinterpret_cast<const unsigned char*>(wrong.constData()));
        QCOMPARE(capture.text().count("State 4 failed:\n"), 2);
        QCOMPARE(capture.text().count("failed"), 2);
    }
}

void TestRijndael::tablesCheck()
{
    using MCrypt::RijndaelTables::shared;
    // Multiplication in the byte field of AES: 0x13 is 0x10 ^ 0x02 ^ 0x01, and 0x57 times these
    // gives 0x07, 0xAE and 0x57, which combine by exclusive or to 0xFE.
    QCOMPARE(MCrypt::RijndaelTables::gf2_8Multiply(0x57, 0x13), 0xFE);
    QCOMPARE(MCrypt::RijndaelTables::gf2_8Multiply(0xFF, 0x55), 0xF8);
    // The first argument asks for a build and the second for the table file; with both false the
    // call just checks the tables as they stand.
    QVERIFY(Rijndael::createTables(false, false));
    QCOMPARE(int(shared().byteSub[0x53]), 0xed);
    QCOMPARE(int(shared().inverseByteSub[0xed]), 0x53);
    // The constants double from entry 1 on: 0x40 and 0x80 at entries 7 and 8, then reduced to 0x1b
    // at 9 and 0x36 at 10.
    QCOMPARE(shared().roundConstants[10], quint32(0x36));
    QCOMPARE(shared().roundConstants[59], quint32(0x1b));

    // A stray write into a table is found by the check and mended by a build.
    unsigned char& entry = shared().byteSub[17];
    const unsigned char good = entry;
    entry ^= 0x40;
    QVERIFY(!Rijndael::createTables(false, false));
    QVERIFY(Rijndael::createTables(true, false));
    QCOMPARE(entry, good);
    QVERIFY(Rijndael::createTables(false, false));

    shared().gf2_8Inverse[200] ^= 1;
    QVERIFY(!Rijndael::createTables(false, false));
    QVERIFY(Rijndael::createTables(true, false));

    shared().inverseByteSub[3] ^= 1;
    QVERIFY(!Rijndael::createTables(false, false));
    QVERIFY(Rijndael::createTables(true, false));

    // Entry 59 is not produced by the builder, so it is not checked.
    shared().roundConstants[59] = 7;
    QVERIFY(Rijndael::createTables(false, false));
    // Has to be put back by hand, because a build would leave the 7 standing.
    shared().roundConstants[59] = 0x1b;

    QVERIFY(Rijndael::createTables(false, false));
}

void TestRijndael::tableFile()
{
    using MCrypt::RijndaelTables::shared;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared after the temporary folder and so destroyed before it: the process has left the
    // folder by the time it is removed.
    CurrentFolder current(dir.path());
    const QString path = dir.filePath("Tables.dat");

    QVERIFY(Rijndael::createTables(true, true));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    const QList<QByteArray> lines = text.split('\n');
    QCOMPARE(lines.at(0), QByteArray("gf2_8_inv"));
    QVERIFY(lines.at(1).startsWith("0x00,0x01,0x8d,0xf6,"));
    QCOMPARE(lines.at(1).size(), 16 * 5);
    QCOMPARE(lines.at(17), QByteArray());
    QCOMPARE(lines.at(18), QByteArray());
    QCOMPARE(lines.at(19), QByteArray("byte_sub"));
    QVERIFY(lines.at(20).startsWith("0x63,0x7c,0x77,0x7b,"));
    QCOMPARE(lines.at(38), QByteArray("inv_byte_sub"));
    QVERIFY(lines.at(39).startsWith("0x52,0x09,0x6a,0xd5,"));
    QCOMPARE(lines.at(57), QByteArray("RCon"));
    QCOMPARE(lines.at(58),
        QByteArray("0x00000000,0x00000001,0x00000002,0x00000004,0x00000008,0x00000010,"
                   "0x00000020,0x00000040,"));
    QCOMPARE(lines.at(59).left(22), QByteArray("0x00000080,0x0000001b,"));
    // The 60 round constants are written 8 to a line, giving 7 full lines and one of 4. No line
    // break ends the file, so the split yields no empty last entry.
    QCOMPARE(lines.size(), 58 + 8);
    QVERIFY(text.endsWith(",0x0000001b,"));
    QCOMPARE(text.count("0x"), 3 * 256 + 60);

    // A check that fails in the round constants writes no file.
    QVERIFY(QFile::remove(path));
    // Entry 0 is one the builder produces, so the check notices this and the build below mends it,
    // unlike entry 59.
    shared().roundConstants[0] = 1;
    QVERIFY(!Rijndael::createTables(false, true));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(Rijndael::createTables(true, false));
    QVERIFY(Rijndael::createTables(false, false));

    // The file replaces an older one; nothing is written elsewhere.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Far longer than the table text of about 4600 bytes, so writing over the old file without
    // truncating it would show in the size compared below.
    old.write(QByteArray(20000, 'x'));
    old.close();
    QVERIFY(Rijndael::createTables(false, true));
    QCOMPARE(QFileInfo(path).size(), qint64(text.size()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList { "Tables.dat" });
}

void TestRijndael::twoThreadsAtOnce()
{
    // Each thread encrypts and decrypts with its own instance while it also
    // rebuilds the shared tables (as text encryption does on every call).
    const QByteArray plain = pseudoRandom(32 * 512, 3);
    // Both expected results are computed before any thread starts, so they cannot be disturbed by
    // a rebuild running alongside.
    const QByteArray expectedA = encryptedWith(256, 256, QByteArray(32, 'a'), plain);
    const QByteArray expectedB = encryptedWith(128, 128, QByteArray(16, 'b'), plain);
    QByteArray resultA, resultB;
    bool roundTripA = false, roundTripB = false, tablesA = true, tablesB = true;
    auto work = [&plain](int keyBits, int blockBits, char keyChar, QByteArray& result, bool& roundTrip,
                    bool& tables) {
        for (int repeat = 0; repeat < 20; ++repeat) {
            // The call stands before && so that the tables are rebuilt in each repeat even after a
            // failure, while one failure keeps the flag false to the end.
            tables = Rijndael::createTables(true, false) && tables;
            Rijndael cipher;
            cipher.setSizes(keyBits, blockBits);
            const QByteArray key(keyBits / 8, keyChar);
            cipher.startEncryption(key.constData());
            result = QByteArray(plain.size(), 0);
            const int length = cipher.blockLength();
            for (int i = 0; i < plain.size(); i += length)
                cipher.encrypt(plain.constData() + i, result.data() + i);
            QByteArray back(plain.size(), 0);
            for (int i = 0; i < plain.size(); i += length)
                cipher.decrypt(result.constData() + i, back.data() + i);
            roundTrip = back == plain;
        }
    };
    // std::thread copies its arguments, so the results are passed through std::ref to reach the
    // variables of this function.
    std::thread a(work, 256, 256, 'a', std::ref(resultA), std::ref(roundTripA), std::ref(tablesA));
    std::thread b(work, 128, 128, 'b', std::ref(resultB), std::ref(roundTripB), std::ref(tablesB));
    a.join();
    b.join();
    // Checked after both joins, and not inside the threads: a failing check returns from the
    // function, and destroying a thread that is still joinable would end the process.
    QVERIFY(tablesA && tablesB);
    QVERIFY(roundTripA && roundTripB);
    QCOMPARE(resultA, expectedA);
    QCOMPARE(resultB, expectedB);
}

GW_TEST_MAIN_NOAPP(TestRijndael)
#include "tst_rijndael.moc"
