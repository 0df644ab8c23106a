/*
 * Checks MCrypt::Blowfish against published vectors, by round trips, and for its rules on key
 * length, refused keys and copying. The tests hold blocks as 8-byte arrays, while the cipher
 * changes two 32-bit halves in place, so the helpers split a block, run the cipher and join the
 * halves again. Key set-up goes through a helper that drops setKey's result, so a key refused
 * there would show up as a wrong cipher text rather than as an error.
 */
#include "Blowfish.h"
#include "PiHexWords.h"
#include "TestSupport.h"

#include <memory>

using MCrypt::Blowfish;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Reads the halves high byte first: 01 23 45 67 89 AB CD EF gives left 0x01234567 and right
// 0x89ABCDEF. The block must hold at least 8 bytes, as its length is not checked. The cast to
// unsigned char matters, because a signed byte from 0x80 up would be sign-extended and spill into
// the higher bits.
void split(const QByteArray& block, quint32& left, quint32& right)
{
    const auto* b = reinterpret_cast<const unsigned char*>(block.constData());
    left = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
    right = quint32(b[4]) << 24 | quint32(b[5]) << 16 | quint32(b[6]) << 8 | b[7];
}

// The inverse of split(): for i = 0 the shift is 24 and yields the high byte, for i = 3 it is 0
// and yields the low one. The conversion to char drops the bits above the wanted byte.
QByteArray join(quint32 left, quint32 right)
{
    QByteArray block(8, 0);
    for (int i = 0; i < 4; ++i) {
        block[i] = char(left >> (24 - 8 * i));
        block[4 + i] = char(right >> (24 - 8 * i));
    }
    return block;
}

Blowfish keyed(const QByteArray& key)
{
    Blowfish cipher;
    cipher.setKey(reinterpret_cast<const unsigned char*>(key.constData()), key.size());
    return cipher;
}

QByteArray encrypted(const Blowfish& cipher, const QByteArray& block)
{
    quint32 l, r;
    split(block, l, r);
    cipher.encrypt(l, r);
    return join(l, r);
}

QByteArray decrypted(const Blowfish& cipher, const QByteArray& block)
{
    quint32 l, r;
    split(block, l, r);
    cipher.decrypt(l, r);
    return join(l, r);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot named before the suffix. As the class is declared in a source
// file, its moc output has to be included at the end.
class TestBlowfish : public QObject {
    Q_OBJECT
private slots:
    void initialWordsAreDigitsOfPi();
    void knownAnswers_data();
    void knownAnswers();
    void keyLengths_data();
    void keyLengths();
    void roundTrip();
    void keysBeyond72BytesAreCut();
    void emptyKeyIsRefused();
    void copiesAreIndependent();
};

void TestBlowfish::initialWordsAreDigitsOfPi()
{
    // Blowfish starts from 18 subkey words and four boxes of 256 words, 1042 in all, taken here
    // from one continuous run. Checking both sides of the border at 17 and 18 and the very last
    // word would expose a shifted or shortened table.
    const quint32* pi = MCrypt::piHexWords();
    QCOMPARE(pi[0], quint32(0x243f6a88));
    QCOMPARE(pi[1], quint32(0x85a308d3));
    QCOMPARE(pi[17], quint32(0x8979fb1b)); // the last word of the P-array
    QCOMPARE(pi[18], quint32(0xd1310ba6)); // the first word of the first S-box
    QCOMPARE(pi[MCrypt::piHexWordCount - 1], quint32(0x3ac372e6)); // the last of the fourth
}

void TestBlowfish::knownAnswers_data()
{
    // The algorithm author's published electronic-code-book vectors: key,
    // plain text, cipher text.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("cipher");
    static const char* const vectors[][3] = {
        { "0000000000000000", "0000000000000000", "4EF997456198DD78" },
        { "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A" },
        { "3000000000000000", "1000000000000001", "7D856F9A613063F2" },
        { "1111111111111111", "1111111111111111", "2466DD878B963C9D" },
        { "0123456789ABCDEF", "1111111111111111", "61F9C3802281B096" },
        { "1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7" },
        { "FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D" },
        { "7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B" },
        { "0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0" },
        { "07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4" },
        { "3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB" },
        { "04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A" },
        { "0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918" },
        { "0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98" },
        { "43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5" },
        { "07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79" },
        { "04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3" },
        { "37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969" },
        { "1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B" },
        { "584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E" },
        { "025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD" },
        { "49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019" },
        { "4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3" },
        { "49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5" },
        { "018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778" },
        { "1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201" },
        { "0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2" },
        { "1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE" },
        { "E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D" },
        { "0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4" },
        { "FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC" },
        { "0123456789ABCDEF", "0000000000000000", "245946885754369A" },
        { "FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A" },
    };
    // The row name needs both key and plain text, since several keys occur more than once with
    // different plain texts.
    for (const auto& v : vectors)
        QTest::newRow(QByteArray(v[0]) + " / " + v[1]) << hex(v[0]) << hex(v[1]) << hex(v[2]);
}

void TestBlowfish::knownAnswers()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, cipher);
    const Blowfish blowfish = keyed(key);
    QCOMPARE(encrypted(blowfish, plain).toHex(), cipher.toHex());
    // Decryption starts from the cipher text of the table, not from the result above, so each
    // direction is checked by itself.
    QCOMPARE(decrypted(blowfish, cipher).toHex(), plain.toHex());
}

void TestBlowfish::keyLengths_data()
{
    // The same published set: plain text FEDCBA9876543210 under the first
    // 1..24 bytes of one long key.
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("cipher");
    static const char* const ciphers[] = {
        "F9AD597C49DB005E",
        "E91D21C1D961A6D6",
        "E9C2B70A1BC65CF3",
        "BE1E639408640F05",
        "B39E44481BDB1E6E",
        "9457AA83B1928C0D",
        "8BB77032F960629D",
        "E87A244E2CC85E82",
        "15750E7A4F4EC577",
        "122BA70B3AB64AE0",
        "3A833C9AFFC537F6",
        "9409DA87A90F6BF2",
        "884F80625060B8B4",
        "1F85031C19E11968",
        "79D9373A714CA34F",
        "93142887EE3BE15C",
        "03429E838CE2D14B",
        "A4299E27469FF67B",
        "AFD5AED1C1BC96A8",
        "10851C0E3858DA9F",
        "E6F51ED79B9DB21F",
        "64A6E14AFD36B46F",
        "80C7D7D45A5479AD",
        "05044B62FA52D080",
    };
    // Entry i belongs to a key of i + 1 bytes: ciphers[7] is the answer for the 8-byte key
    // F0E1D2C3B4A59687. The bound must match the number of entries.
    for (int i = 0; i < 24; ++i)
        QTest::newRow(qPrintable(QStringLiteral("%1 bytes").arg(i + 1))) << i + 1 << hex(ciphers[i]);
}

void TestBlowfish::keyLengths()
{
    QFETCH(int, length);
    QFETCH(QByteArray, cipher);
    const QByteArray key = hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677").left(length);
    const Blowfish blowfish = keyed(key);
    QCOMPARE(encrypted(blowfish, hex("FEDCBA9876543210")).toHex(), cipher.toHex());
}

// Runs 200 blocks through each of five key lengths, from a single byte up to the longest key that
// counts in full. The generator has a fixed seed and runs on across the keys, so a failure comes
// back identically on the next run.
void TestBlowfish::roundTrip()
{
    quint32 seed = 7;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int length : { 1, 5, 16, 56, 72 }) {
        QByteArray key(length, 0);
        // The top byte is taken because the low bits of such a generator repeat after very few
        // steps; the lowest one merely alternates.
        for (char& c : key)
            c = char(next() >> 24);
        const Blowfish blowfish = keyed(key);
        for (int i = 0; i < 200; ++i) {
            const quint32 l0 = next(), r0 = next();
            quint32 l = l0, r = r0;
            blowfish.encrypt(l, r);
            // Without this check, a cipher that left its input alone in both directions would pass
            // the round trip.
            QVERIFY(l != l0 || r != r0);
            blowfish.decrypt(l, r);
            QCOMPARE(l, l0);
            QCOMPARE(r, r0);
        }
    }
}

// The 18 subkey words take 4 key bytes each, which gives the limit of 72. The first comparison
// shows that bytes 72 to 99 have no effect. The second shows that the cut does not come earlier:
// byte 71 is 71 * 7 + 1 = 498, stored as 242, and with a 71-byte key the key starts over at that
// place with its first byte, 1.
void TestBlowfish::keysBeyond72BytesAreCut()
{
    QByteArray key(100, 0);
    for (int i = 0; i < key.size(); ++i)
        key[i] = char(i * 7 + 1);
    const QByteArray block = hex("0123456789ABCDEF");
    QCOMPARE(encrypted(keyed(key), block), encrypted(keyed(key.left(72)), block));
    QVERIFY(encrypted(keyed(key.left(72)), block) != encrypted(keyed(key.left(71)), block));
}

// A refused key must leave the earlier one in force, hence the cipher text taken before and after.
// The array holds a single byte, so setKey has to turn down lengths 0 and -3 before it reads
// anything.
void TestBlowfish::emptyKeyIsRefused()
{
    const QByteArray block = hex("0123456789ABCDEF");
    Blowfish blowfish = keyed(hex("0123456789ABCDEF"));
    const QByteArray before = encrypted(blowfish, block);
    const unsigned char key[1] = { 1 };
    QVERIFY(!blowfish.setKey(key, 0));
    QVERIFY(!blowfish.setKey(key, -3));
    QVERIFY(!blowfish.setKey(nullptr, 8));
    QCOMPARE(encrypted(blowfish, block), before);
}

void TestBlowfish::copiesAreIndependent()
{
    const QByteArray block = hex("FEDCBA9876543210");
    // The original lives on the heap so that it can be destroyed before its copies are used; a
    // copy that merely pointed at its tables would then fail.
    auto original = std::make_unique<Blowfish>(keyed(hex("0123456789ABCDEF")));
    const QByteArray expected = encrypted(*original, block);

    Blowfish copy(*original);
    // Keyed differently first, so that the assignment has existing state to replace.
    Blowfish assigned = keyed(hex("1111111111111111"));
    assigned = *original;
    const Blowfish& self = assigned;
    // Self-assignment has to keep the key; an operator that cleared its target before copying
    // would lose it here.
    assigned = self;
    original.reset();

    QCOMPARE(encrypted(copy, block), expected);
    QCOMPARE(encrypted(assigned, block), expected);

    // Re-keying a copy leaves the other alone.
    copy.setKey(reinterpret_cast<const unsigned char*>("other"), 5);
    QVERIFY(encrypted(copy, block) != expected);
    QCOMPARE(encrypted(assigned, block), expected);

    Blowfish moved(std::move(assigned));
    QCOMPARE(encrypted(moved, block), expected);
    // Moving from a cipher must leave it usable with the same key, so for callers a move behaves
    // like a copy.
    QCOMPARE(encrypted(assigned, block), expected);
}

GW_TEST_MAIN_NOAPP(TestBlowfish)
#include "tst_blowfish.moc"
