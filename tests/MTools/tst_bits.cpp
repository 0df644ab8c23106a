/*
 * Checks the Bits vector in two ways: against small worked examples and against SlowBits, a model
 * that handles one bit at a time. randomPair loads the same random bytes into both, the same
 * operation runs on each, and the return values and stored contents are compared. Digit strings in
 * these tests put bit 0 first; fromDigits and lowFirst convert to and from that form. Text that
 * Bits writes to a standard stream is caught by Capture for the rest of the enclosing scope.
 */
#include "Bits.h"
#include "TestSupport.h"

#include <QRandomGenerator>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using MTools::Bits;

namespace {

// Redirects a standard stream into a string for as long as it lives.
class Capture {
public:
    explicit Capture(std::ostream& stream)
        : m_stream(stream)
        , m_previous(stream.rdbuf(m_buffer.rdbuf()))
    {
    }
    // The body runs before the members are destroyed, so the stream has its old buffer back before
    // m_buffer goes away.
    ~Capture() { m_stream.rdbuf(m_previous); }
    std::string text() const { return m_buffer.str(); }

private:
    std::ostream& m_stream;
    // Must stay declared before m_previous: members are initialized in declaration order, and the
    // initializer of m_previous already hands this buffer to the stream.
    std::ostringstream m_buffer;
    std::streambuf* m_previous;
};

// The bit vector done one bit at a time, as plainly as it is described: the oracle
// for the word-wise operations, padding bits included.
struct SlowBits {
    std::vector<unsigned char> bytes;
    unsigned count = 0;

    // Rounds up to whole bytes: 16 bits take 2 bytes, 17 take 3 and 0 take none. All bits start at
    // 0, padding included.
    explicit SlowBits(unsigned bits)
        : bytes(bits / 8 + (bits % 8 ? 1 : 0), 0)
        , count(bits)
    {
    }
    // Bit p is bit p % 8 of byte p / 8, lowest first, so bit 9 is the second lowest bit of byte 1.
    // A position at or past count gives -1, as Bits::getBit is expected to do.
    int get(unsigned p) const { return p < count ? (bytes[p / 8] >> (p % 8)) & 1 : -1; }
    // Does no range check: p must lie within the bytes. Callers here stay below count, so padding
    // bits keep what they held.
    void set(unsigned p, int v)
    {
        if (v)
            bytes[p / 8] |= (1u << (p % 8));
        else
            bytes[p / 8] &= ~(1u << (p % 8));
    }
    // Each turn takes bit 0 out, moves the others down by one and puts the taken bit at the top.
    // The result is the bit moved by the last turn, or 0 when there was no turn.
    int rotate(int times)
    {
        int last = 0;
        for (int r = 0; r < times && count > 1; ++r) {
            last = get(0);
            for (unsigned p = 0; p + 1 < count; ++p)
                set(p, get(p + 1));
            set(count - 1, last);
        }
        // The loop skips a one-bit vector, since a turn leaves it as it is, yet the bit that went
        // round is still the result.
        return count == 1 && times > 0 ? get(0) : last;
    }
    // Returns the last bit dropped at the low end. "1101" by 2 drops a 1 to give "1010", then
    // another 1 to give "0100". Once the count exceeds the size, the last bit dropped is a 0
    // shifted in earlier.
    int shiftDown(int times)
    {
        int last = 0;
        for (int r = 0; r < times; ++r) {
            last = count ? get(0) : 0;
            for (unsigned p = 0; p + 1 < count; ++p)
                set(p, get(p + 1));
            if (count)
                set(count - 1, 0);
        }
        return last;
    }
    int shiftUp(int by)
    {
        int last = 0;
        for (int r = 0; r < by; ++r) {
            last = count ? get(count - 1) : 0;
            // Goes from the top down so that each bit is read before it is overwritten. The test
            // comes before the decrement, so p ends at 1 in the body and a count of 0 never enters
            // it.
            for (unsigned p = count; p-- > 1;)
                set(p, get(p - 1));
            if (count)
                set(0, 0);
        }
        return last;
    }
    // Copies the remaining bits into a new vector, which leaves its padding at 0 whatever the old
    // padding held. Removing count bits or more leaves an empty vector.
    void removeFront(unsigned n)
    {
        SlowBits rest(n >= count ? 0 : count - n);
        for (unsigned p = 0; p < rest.count; ++p)
            rest.set(p, get(p + n));
        *this = rest;
    }
    // Builds the result aside and assigns it last, so other may be this same vector. Bit q of
    // other lands at count + q.
    void append(const SlowBits& other)
    {
        SlowBits joined(count + other.count);
        for (unsigned p = 0; p < count; ++p)
            joined.set(p, get(p));
        for (unsigned q = 0; q < other.count; ++q)
            joined.set(count + q, other.get(q));
        *this = joined;
    }
    // Keeps the length of this vector. Past the end of other, get() is not asked; the missing bits
    // act as zeros, so '^' and '|' leave mine alone and '&' clears it. Bits of other beyond count
    // are ignored, and so is the padding on both sides.
    void combine(const SlowBits& other, char op)
    {
        for (unsigned p = 0; p < count; ++p) {
            const int mine = get(p);
            const int theirs = p < other.count ? other.get(p) : -1;
            if (op == '^')
                set(p, theirs < 0 ? mine : mine ^ theirs);
            else if (op == '|')
                set(p, theirs < 0 ? mine : mine | theirs);
            else
                set(p, theirs < 0 ? 0 : mine & theirs);
        }
    }
};

// The two halves must go through the same operations, or the comparison means nothing.
struct Pair {
    Bits fast;
    SlowBits slow;
};

// The same random bytes, padding bits included, in both vectors.
Pair randomPair(unsigned bits, QRandomGenerator& random)
{
    Pair pair { Bits(int(bits)), SlowBits(bits) };
    for (auto& byte : pair.slow.bytes)
        byte = static_cast<unsigned char>(random.bounded(256));
    // The call passes no length, so the array has to cover the bytes of the vector. It does,
    // because both sides round the bit count up in the same way.
    pair.fast.setBytes(reinterpret_cast<const char*>(pair.slow.bytes.data()));
    return pair;
}

// Copies the stored bytes, so unlike lowFirst it also shows the padding bits of the last byte.
std::vector<unsigned char> bytesOf(const Bits& bits)
{
    return std::vector<unsigned char>(bits.data(), bits.data() + bits.byteCount());
}

// Character p sets bit p, so "1000" is the value 1 and not 8. A character other than '1' counts as
// 0.
Bits fromDigits(const char* lowFirst)
{
    const std::string digits(lowFirst);
    Bits bits(int(digits.size()));
    for (std::size_t p = 0; p < digits.size(); ++p)
        bits.setBit(int(p), digits[p] == '1');
    return bits;
}

std::string lowFirst(const Bits& bits)
{
    std::string digits;
    // Positions stay below bitCount(), so getBit gives 0 or 1 here and the sum is a digit.
    for (unsigned p = 0; p < bits.bitCount(); ++p)
        digits += char('0' + bits.getBit(int(p)));
    return digits;
}

// Includes 0 and values just below, at and just above 8 and 64 bits, where handling by bytes or by
// words changes its path.
const unsigned sizes[] = { 0, 1, 2, 7, 8, 9, 31, 63, 64, 65, 100, 128, 129, 200, 511 };

} // namespace

// The tests share no state: the class has no data members, and each slot builds its own vectors.
// Qt Test pairs codes() with codes_data() by name.
class TestBits : public QObject {
    Q_OBJECT
private slots:
    void tenBitExample();
    void outOfRangeIsReportedAndChangesNothing();
    void codes_data();
    void codes();
    void setCodeReportsEachPositionBeyondTheEnd();
    void toIntReadsFourBytes();
    void movesOfTheExamples();
    void appendAndCombineExamples();
    void wordOperationsMatchBitByBit();
    void wholeVectorCountsAndBeyond();
    void invertDoesNotLeakIntoAppend();
    void copiesAndShow();
};

void TestBits::tenBitExample()
{
    Bits bits(10);
    QCOMPARE(bits.byteCount(), 2);
    QCOMPARE(bits.bitCount(), 10u);
    bits.setBit(0, 1);
    bits.setBit(9, 1);
    // Bits 0 and 9 give 1 + 512 = 513.
    QCOMPARE(bits.getCode(10), 513);
    std::ostringstream printed;
    bits.print(printed);
    QCOMPARE(printed.str(), std::string("1000000001"));
    QCOMPARE(bits.getBit(10), -1);
    QCOMPARE(bits.getBit(-1), -1);
    bits.setBit(9, 0);
    QCOMPARE(bits.getBit(9), 0);
    QCOMPARE(Bits(16).byteCount(), 2);
    QCOMPARE(Bits(17).byteCount(), 3);
    // A negative size is taken as 0 bits.
    QCOMPARE(Bits(-5).bitCount(), 0u);
}

void TestBits::outOfRangeIsReportedAndChangesNothing()
{
    Bits bits(10);
    bits.setBit(3, 1);
    Capture errors(std::cerr);
    bits.setBit(10, 1);
    bits.setBit(-1, 1);
    // getCode accepts 1 up to bitCount() bits. With 10 bits, 0, 11 and 40 are each refused with
    // the result 0 and one line on the error stream.
    QCOMPARE(bits.getCode(0), 0);
    QCOMPARE(bits.getCode(40), 0);
    QCOMPARE(bits.getCode(11), 0);
    QCOMPARE(errors.text(),
        std::string("Bits::setBit(int,int) Position is out of range\n"
                    "Bits::setBit(int,int) Position is out of range\n"
                    "Bits::getCode(int) Out Of Range\n"
                    "Bits::getCode(int) Out Of Range\n"
                    "Bits::getCode(int) Out Of Range\n"));
    QCOMPARE(lowFirst(bits), std::string("0001000000"));
}

void TestBits::codes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("code");
    QTest::newRow("low 3 bits") << QByteArray("\xff", 1) << 8 << 3 << 7;
    // The length is passed explicitly because the data holds zero bytes, at which a plain C string
    // would end. The lowest byte comes first, so 0x80 in the fourth byte is bit 31, the sign bit.
    QTest::newRow("bit 31 makes it negative")
        << QByteArray("\x00\x00\x00\x80", 4) << 32 << 32 << int(0x80000000u);
    // Bit 32 is the 1 in the fifth byte and has no place in the result; the first byte alone gives
    // 1.
    QTest::newRow("33 bits keep the low 32") << QByteArray("\x01\x00\x00\x00\x01", 5) << 40 << 33 << 1;
    QTest::newRow("39 bits") << QByteArray("\x78\x56\x34\x12\x7f", 5) << 40 << 39 << 0x12345678;
    QTest::newRow("bits beyond n are not read") << QByteArray("\xff\xff", 2) << 16 << 9 << 0x1ff;
}

void TestBits::codes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, bits);
    QFETCH(int, n);
    QFETCH(int, code);
    Bits vector(bits);
    vector.setBytes(bytes.constData());
    QCOMPARE(vector.getCode(n), code);
}

// setCode writes all 32 positions one after another, whatever the size of the vector. With 8 bits,
// 0x1ff keeps its low 8 ones, and positions 8 to 31 give 24 messages, also where the bit to store
// is 0.
void TestBits::setCodeReportsEachPositionBeyondTheEnd()
{
    Bits wide(40);
    wide.setCode(int(0x80000005u));
    QCOMPARE(wide.getCode(32), int(0x80000005u));
    Bits narrow(8);
    Capture errors(std::cerr);
    narrow.setCode(0x1ff);
    QCOMPARE(narrow.getCode(8), 0xff);
    std::string expected;
    for (int i = 8; i < 32; ++i)
        expected += "Bits::setBit(int,int) Position is out of range\n";
    QCOMPARE(errors.text(), expected);
}

// toInt works on stored bytes, not on the bit count: 10 bits occupy two bytes, so the result is
// 0x1234, where a cut to 10 bits would give 0x234. The third input byte lies outside the vector.
// With 48 bits only the first four bytes count, lowest first.
void TestBits::toIntReadsFourBytes()
{
    Bits bits(10);
    bits.setBytes("\x34\x12\x99");
    QCOMPARE(bits.toInt(), 0x1234);
    Bits big(48);
    big.setBytes("\x01\x02\x03\xf4\x05\x06");
    QCOMPARE(big.toInt(), int(0xf4030201u));
    QCOMPARE(Bits(0).toInt(), 0);
}

void TestBits::movesOfTheExamples()
{
    Bits rotated = fromDigits("1000");
    QCOMPARE(rotated.rotate(1), 1);
    QCOMPARE(lowFirst(rotated), std::string("0001"));
    QCOMPARE(rotated.rotate(0), 0);
    QCOMPARE(lowFirst(rotated), std::string("0001"));
    Bits one = fromDigits("1");
    // A vector of one bit does not change, but the bit that went round is still returned.
    QCOMPARE(one.rotate(3), 1);
    QCOMPARE(lowFirst(one), std::string("1"));
    Bits none(0);
    QCOMPARE(none.rotate(3), 0);

    Bits shifted = fromDigits("1101");
    QCOMPARE(shifted.shiftDown(2), 1);
    QCOMPARE(lowFirst(shifted), std::string("0100"));
    QCOMPARE(shifted.shiftDown(0), 0);

    Bits up = fromDigits("1101");
    QCOMPARE(up.shiftUp(1), 1);
    QCOMPARE(lowFirst(up), std::string("0110"));
    // shiftLeft acts like shiftUp. "0110" becomes "0011" by dropping a 0, then "0001" by dropping
    // a 1, and that last bit is the result.
    QCOMPARE(up.shiftLeft(2), 1);
    QCOMPARE(lowFirst(up), std::string("0001"));
    QCOMPARE(up.shiftUp(0), 0);

    Bits front = fromDigits("10110");
    front.removeFront(2);
    QCOMPARE(lowFirst(front), std::string("110"));
    QCOMPARE(front.byteCount(), 1);
}

void TestBits::appendAndCombineExamples()
{
    Bits five = fromDigits("10101");
    five.append(fromDigits("011"));
    QCOMPARE(five.bitCount(), 8u);
    QCOMPARE(five.byteCount(), 1);
    QCOMPARE(lowFirst(five), std::string("10101011"));
    // Here the source is the vector being grown, so its 8 bits must be read as they were before
    // the append.
    five.append(five);
    QCOMPARE(lowFirst(five), std::string("1010101110101011"));

    Bits anded = fromDigits("111111");
    // The result of the three combining calls is the length of the left vector, 6, whichever side
    // is longer. The right side counts as filled up with zeros, which clears the last three bits.
    QCOMPARE(anded.andWith(fromDigits("101")), 6u);
    QCOMPARE(lowFirst(anded), std::string("101000"));
    Bits ored = fromDigits("000100");
    QCOMPARE(ored.orWith(fromDigits("11")), 6u);
    QCOMPARE(lowFirst(ored), std::string("110100"));
    Bits xored = fromDigits("110100");
    // Only the first six digits of the longer operand take part: 110100 ^ 011011 = 101111.
    QCOMPARE(xored.xorWith(fromDigits("0110111111")), 6u);
    QCOMPARE(lowFirst(xored), std::string("101111"));
    xored.xorWith(xored);
    QCOMPARE(lowFirst(xored), std::string("000000"));
}

// Takes every size with every count, then every size with every other size. Fresh random data for
// each operation keeps an earlier result from hiding a difference.
void TestBits::wordOperationsMatchBitByBit()
{
    // The fixed seed gives the same data in each run, so a failure can be repeated.
    QRandomGenerator random(20);
    const int counts[] = { 0, 1, 3, 8, 63, 64, 65, 127, 130, 300, 1000 };
    for (unsigned size : sizes) {
        for (int count : counts) {
            const QByteArray where = QByteArray::number(size) + " bits, count " + QByteArray::number(count);
            {
                Pair p = randomPair(size, random);
                QCOMPARE(p.fast.rotate(count), p.slow.rotate(count));
                QVERIFY2(bytesOf(p.fast) == p.slow.bytes, "rotate " + where);
            }
            // Counts beyond the size are covered for these two operations in
            // wholeVectorCountsAndBeyond.
            if (unsigned(count) <= size) {
                Pair p = randomPair(size, random);
                QCOMPARE(p.fast.shiftDown(count), p.slow.shiftDown(count));
                QVERIFY2(bytesOf(p.fast) == p.slow.bytes, "shiftDown " + where);
                Pair r = randomPair(size, random);
                r.fast.removeFront(count);
                r.slow.removeFront(unsigned(count));
                QCOMPARE(r.fast.bitCount(), r.slow.count);
                // SlowBits::removeFront leaves zero padding, so this asks Bits to clear its
                // padding as well, even for a count of 0.
                QVERIFY2(bytesOf(r.fast) == r.slow.bytes, "removeFront " + where);
            }
            {
                Pair p = randomPair(size, random);
                QCOMPARE(p.fast.shiftUp(count), p.slow.shiftUp(count));
                QVERIFY2(bytesOf(p.fast) == p.slow.bytes, "shiftUp " + where);
            }
        }
        for (unsigned otherSize : sizes) {
            const QByteArray where
                = QByteArray::number(size) + " and " + QByteArray::number(otherSize) + " bits";
            Pair other = randomPair(otherSize, random);
            Pair joined = randomPair(size, random);
            joined.fast.append(other.fast);
            joined.slow.append(other.slow);
            QCOMPARE(joined.fast.bitCount(), joined.slow.count);
            // Compares only the bits below count and the number of bytes, so the padding after an
            // append is left open.
            for (unsigned p = 0; p < joined.slow.count; ++p)
                QCOMPARE(joined.fast.getBit(int(p)), joined.slow.get(p));
            QCOMPARE(joined.fast.byteCount(), int(joined.slow.bytes.size()));
            for (char op : { '^', '&', '|' }) {
                Pair p = randomPair(size, random);
                const unsigned result = op == '^' ? p.fast.xorWith(other.fast)
                    : op == '&'                   ? p.fast.andWith(other.fast)
                                                  : p.fast.orWith(other.fast);
                p.slow.combine(other.slow, op);
                QCOMPARE(result, size);
                QVERIFY2(bytesOf(p.fast) == p.slow.bytes, QByteArray(1, op) + " " + where);
            }
        }
    }
}

void TestBits::wholeVectorCountsAndBeyond()
{
    Bits bits = fromDigits("1011");
    QCOMPARE(bits.shiftDown(4), 1);
    QCOMPARE(lowFirst(bits), std::string("0000"));
    bits = fromDigits("1011");
    // The first four steps empty the vector, and the fifth drops a 0, so the result differs from
    // that of shiftDown(4).
    QCOMPARE(bits.shiftDown(5), 0);
    QCOMPARE(lowFirst(bits), std::string("0000"));
    bits = fromDigits("1011");
    // Negative counts move nothing and return 0.
    QCOMPARE(bits.shiftDown(-3), 0);
    QCOMPARE(bits.shiftUp(-3), 0);
    QCOMPARE(bits.rotate(-3), 0);
    QCOMPARE(lowFirst(bits), std::string("1011"));
    QCOMPARE(bits.shiftUp(4), 1);
    QCOMPARE(lowFirst(bits), std::string("0000"));
    bits = fromDigits("1011");
    QCOMPARE(bits.shiftUp(9), 0);
    QCOMPARE(lowFirst(bits), std::string("0000"));
    bits = fromDigits("1011");
    // 2147483647 leaves remainder 3 on 4 bits, so the effect is that of three turns; the third one
    // moves out the original bit 2, a 1.
    QCOMPARE(bits.rotate(std::numeric_limits<int>::max()), bits.getBit(3));
    bits = fromDigits("1011");
    bits.removeFront(-2);
    QCOMPARE(lowFirst(bits), std::string("1011"));
    bits.removeFront(99);
    QCOMPARE(bits.bitCount(), 0u);
    QCOMPARE(bits.byteCount(), 0);
}

// invert flips whole bytes, so a 3-bit vector then stores 0xff with five padding bits set. The
// append turns those positions into real bits and must fill them with the zeros of Bits(5), giving
// 0x07 and not 0xff.
void TestBits::invertDoesNotLeakIntoAppend()
{
    Bits bits(3);
    bits.invert();
    QCOMPARE(int(bits.data()[0]), 0xff);
    QCOMPARE(lowFirst(bits), std::string("111"));
    bits.append(Bits(5));
    QCOMPARE(bits.getCode(8), 0x07);
    bits.invert();
    QCOMPARE(bits.getCode(8), 0xf8);
}

void TestBits::copiesAndShow()
{
    Bits original = fromDigits("1100101");
    Bits copy(original);
    Bits assigned(70);
    assigned = original;
    // Changing the original after both copies shows that neither shares its bits. The assignment
    // also replaces the old length of 70 with 7.
    original.setBit(0, 0);
    QCOMPARE(lowFirst(copy), std::string("1100101"));
    QCOMPARE(lowFirst(assigned), std::string("1100101"));
    Bits& self = assigned; // assigning a value to itself keeps it
    assigned = self;
    QCOMPARE(assigned.bitCount(), 7u);
    Capture out(std::cout);
    copy.show();
    QCOMPARE(out.text(), std::string("1100101\n"));
}

// TestBits has Q_OBJECT and is defined in a source file, so the moc output is included after it.
GW_TEST_MAIN_NOAPP(TestBits)
#include "tst_bits.moc"
