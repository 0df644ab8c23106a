/*
 * Stores a run of bits in 64-bit words and shifts, rotates, joins and combines them a word at a
 * time, while single bits and raw bytes are reached through a byte view of the same memory.
 * Shifts, rotations and combinations share one sequence: takePadding clears the unused bits of the
 * last byte, the words are changed, and putPadding trims what ran past the end and puts those bits
 * back. A change of length moves the bits into a newly allocated array.
 */
#include "Bits.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

static_assert(
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "bit p of the byte array must be bit p of its 64-bit words");

namespace MTools {

namespace {

using Word = std::uint64_t;
constexpr unsigned wordBits = 64;

int byteCountFor(unsigned bits)
{
    // Dividing before adding keeps sizes near the unsigned maximum from wrapping, as bits + 7
    // would.
    return int(bits / 8 + (bits % 8 ? 1 : 0));
}

Word* allocateWords(int byteCount)
{
    // The trailing parentheses zero the words, which the spare bytes past the byte count rely on.
    // A count of 0 still gives a pointer that delete[] accepts.
    return new Word[(std::size_t(byteCount) + 7) / 8]();
}

// Towards position 0 by shift bits; zeros come in at the top.
void shiftWordsDown(Word* words, std::size_t count, std::size_t shift)
{
    const std::size_t whole = shift / wordBits;
    const unsigned part = unsigned(shift % wordBits);
    // Each word is built from words at the same or a higher index, so going upwards reads them
    // before they are overwritten. For a shift of 70, word 0 becomes word 1 >> 6 joined with word
    // 2 << 58.
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t source = i + whole;
        const Word low = source < count ? words[source] : 0;
        const Word high = source + 1 < count ? words[source + 1] : 0;
        // With part 0 the other shift would be by 64 bits, which C++ leaves undefined, so the word
        // is then taken whole.
        words[i] = part ? (low >> part) | (high << (wordBits - part)) : low;
    }
}

// Towards the high end by shift bits; zeros come in at position 0.
void shiftWordsUp(Word* words, std::size_t count, std::size_t shift)
{
    const std::size_t whole = shift / wordBits;
    const unsigned part = unsigned(shift % wordBits);
    // Sources lie at the same or a lower index here, so the walk has to go downwards.
    for (std::size_t i = count; i-- > 0;) {
        const Word high = i >= whole ? words[i - whole] : 0;
        const Word low = i >= whole + 1 ? words[i - whole - 1] : 0;
        words[i] = part ? (high << part) | (low >> (wordBits - part)) : high;
    }
}

} // namespace

// The byte count is computed from m_bitCount, so m_bitCount must stay declared before m_byteCount
// in the class.
Bits::Bits(int bits)
    : m_words(nullptr)
    , m_bitCount(unsigned(std::max(bits, 0)))
    , m_byteCount(byteCountFor(m_bitCount))
{
    m_words = allocateWords(m_byteCount);
}

Bits::Bits(const Bits& other)
    : m_words(allocateWords(other.m_byteCount))
    , m_bitCount(other.m_bitCount)
    , m_byteCount(other.m_byteCount)
{
    std::memcpy(m_words, other.m_words, wordCount() * sizeof(Word));
}

Bits& Bits::operator=(const Bits& other)
{
    if (this == &other)
        return *this;
    // Allocating before releasing the old array leaves this object intact if new throws.
    Word* words = allocateWords(other.m_byteCount);
    std::memcpy(words, other.m_words, other.wordCount() * sizeof(Word));
    delete[] m_words;
    m_words = words;
    m_bitCount = other.m_bitCount;
    m_byteCount = other.m_byteCount;
    return *this;
}

Bits::~Bits()
{
    delete[] m_words;
}

// Selects the bits of the last byte that count: 10 bits use 2 of them, giving 0x03, and a full
// last byte gives 0xff.
unsigned char Bits::lastByteMask() const
{
    const unsigned used = m_bitCount % 8;
    return used ? static_cast<unsigned char>((1u << used) - 1) : 0xff;
}

// Word operations must neither read the padding bits of the last byte as bits nor
// change them: they are taken out before and put back after.
unsigned char Bits::takePadding()
{
    if (m_byteCount == 0)
        return 0;
    unsigned char& last = bytes()[m_byteCount - 1];
    const unsigned char padding = static_cast<unsigned char>(last & ~lastByteMask());
    last &= lastByteMask();
    return padding;
}

// Zeroes everything in the last word from the bit count up, spare bytes included. With 70 bits, 6
// are used in word 1 and the mask is 0x3f; a full last word needs no change.
void Bits::clearTail()
{
    const std::size_t words = wordCount();
    if (words == 0)
        return;
    const unsigned used = m_bitCount % wordBits;
    if (used)
        m_words[words - 1] &= (Word(1) << used) - 1;
}

void Bits::putPadding(unsigned char padding)
{
    // An upward shift can leave bits beyond the bit count, so they are cleared before the saved
    // padding is ORed into their place.
    clearTail();
    if (m_byteCount > 0)
        bytes()[m_byteCount - 1] |= padding;
}

void Bits::resize(unsigned bits)
{
    const int byteCount = byteCountFor(bits);
    Word* words = allocateWords(byteCount);
    // Old padding is copied as it stands, which is why removeFront takes it out first; clearTail
    // then drops what lies past the new length.
    std::memcpy(words, m_words, std::min(wordCount(), (std::size_t(byteCount) + 7) / 8) * sizeof(Word));
    delete[] m_words;
    m_words = words;
    m_bitCount = bits;
    m_byteCount = byteCount;
    clearTail();
}

int Bits::getBit(const int& position) const
{
    const unsigned p = unsigned(position);
    if (p >= m_bitCount)
        return -1;
    return (bytes()[p / 8] >> (p % 8)) & 1;
}

void Bits::setBit(const int& position, const int& value)
{
    const unsigned p = unsigned(position);
    if (p >= m_bitCount) {
        std::cerr << "Bits::setBit(int,int) Position is out of range" << std::endl;
        return;
    }
    const unsigned char bit = static_cast<unsigned char>(1u << (p % 8));
    if (value != 0)
        bytes()[p / 8] |= bit;
    else
        bytes()[p / 8] &= static_cast<unsigned char>(~bit);
}

void Bits::setBytes(const char* source)
{
    // The source must hold at least m_byteCount bytes; padding bits in its last byte are stored as
    // well.
    if (source && m_byteCount > 0)
        std::memcpy(bytes(), source, std::size_t(m_byteCount));
}

void Bits::invert()
{
    const std::size_t words = wordCount();
    for (std::size_t i = 0; i < words; ++i)
        m_words[i] = ~m_words[i];
    // Every byte of the array flips, the padding of the last one too; the spare
    // bytes of the last word stay 0.
    std::memset(bytes() + m_byteCount, 0, words * sizeof(Word) - std::size_t(m_byteCount));
}

void Bits::setCode(const int& value)
{
    const unsigned bits = unsigned(value);
    // Positions past the end are reported by setBit and skipped, so an 8-bit vector keeps the low
    // 8 bits of the value. Bits from 32 up are untouched.
    for (int i = 0; i < 32; ++i)
        setBit(i, int((bits >> i) & 1u));
}

int Bits::getCode(const int& n) const
{
    if (n < 1 || n > 39 || unsigned(n) > m_bitCount) {
        std::cerr << "Bits::getCode(int) Out Of Range" << std::endl;
        return 0;
    }
    // With n at most 39 the code lies wholly in the first word and the mask shift stays below 64.
    const Word code = m_words[0] & ((Word(1) << n) - 1);
    return int(std::uint32_t(code));
}

int Bits::toInt() const
{
    if (m_byteCount == 0)
        return 0;
    // No mask is applied, so in a vector shorter than 32 bits set padding bits count too; the
    // spare bytes are 0 and add nothing.
    return int(std::uint32_t(m_words[0]));
}

int Bits::rotate(const int& count)
{
    if (count <= 0)
        return 0;
    if (m_bitCount <= 1)
        return m_bitCount == 1 ? getBit(0) : 0;
    // Full turns change nothing. For 10 bits and a count of 13 the shift is 3: bits 3 to 9 move
    // down to 0 to 6, and a copy shifted up by 7 brings bits 0 to 2 to 7 to 9.
    const unsigned shift = unsigned(count) % m_bitCount;
    if (shift != 0) {
        const unsigned char padding = takePadding();
        const std::size_t words = wordCount();
        std::vector<Word> high(m_words, m_words + words);
        shiftWordsDown(m_words, words, shift);
        shiftWordsUp(high.data(), words, m_bitCount - shift);
        for (std::size_t i = 0; i < words; ++i)
            m_words[i] |= high[i];
        putPadding(padding);
    }
    // The bit that went round last sits at the top, also after whole turns, when no word was
    // moved.
    return getBit(int(m_bitCount - 1));
}

int Bits::shiftDown(const int& count)
{
    if (count <= 0)
        return 0;
    const unsigned char padding = takePadding();
    int last = 0;
    // A count equal to the length takes the other branch, since bit count - 1 still exists and is
    // the last one out.
    if (unsigned(count) > m_bitCount) {
        std::memset(m_words, 0, wordCount() * sizeof(Word));
    } else {
        last = getBit(count - 1);
        shiftWordsDown(m_words, wordCount(), unsigned(count));
    }
    putPadding(padding);
    return last;
}

int Bits::shiftUp(const int& count)
{
    if (count <= 0)
        return 0;
    // Read before the words move: shifting 8 bits up by 3 pushes out bits 7, 6 and 5, and the last
    // is at 8 - 3 = 5.
    const int last = unsigned(count) <= m_bitCount ? getBit(int(m_bitCount - unsigned(count))) : 0;
    const unsigned char padding = takePadding();
    if (unsigned(count) >= m_bitCount)
        std::memset(m_words, 0, wordCount() * sizeof(Word));
    else
        shiftWordsUp(m_words, wordCount(), unsigned(count));
    putPadding(padding);
    return last;
}

int Bits::shiftLeft(const int& count)
{
    return shiftUp(count);
}

Bits& Bits::removeFront(const int& n)
{
    if (n < 0)
        return *this;
    // The bits move into a new array: the old padding does not come along.
    takePadding();
    if (unsigned(n) >= m_bitCount) {
        resize(0);
        return *this;
    }
    // Bit n becomes bit 0: removing 5 of 12 bits moves bits 5 to 11 to 0 to 6, and resize keeps
    // those 7.
    shiftWordsDown(m_words, wordCount(), unsigned(n));
    resize(m_bitCount - unsigned(n));
    return *this;
}

Bits& Bits::append(const Bits& other)
{
    const unsigned total = m_bitCount + other.m_bitCount;
    const int byteCount = byteCountFor(total);
    const std::size_t words = (std::size_t(byteCount) + 7) / 8;
    // The old array is released only after the loop, so appending a vector to itself still reads
    // intact bits.
    Word* joined = allocateWords(byteCount);
    std::memcpy(joined, m_words, wordCount() * sizeof(Word));
    const unsigned used = m_bitCount % wordBits;
    if (used)
        joined[wordCount() - 1] &= (Word(1) << used) - 1;
    // The other's bits, without its padding, go in behind ours.
    const std::size_t at = m_bitCount / wordBits;
    const unsigned part = m_bitCount % wordBits;
    const std::size_t otherWords = other.wordCount();
    const unsigned otherUsed = other.m_bitCount % wordBits;
    for (std::size_t j = 0; j < otherWords; ++j) {
        Word w = other.m_words[j];
        if (j + 1 == otherWords && otherUsed)
            w &= (Word(1) << otherUsed) - 1;
        // Appending 10 bits to 60 puts the first 4 at the top of word 0 and the other 6, w >> 4,
        // at the bottom of word 1.
        joined[at + j] |= w << part;
        if (part && at + j + 1 < words)
            joined[at + j + 1] |= w >> (wordBits - part);
    }
    delete[] m_words;
    m_words = joined;
    m_bitCount = total;
    m_byteCount = byteCount;
    return *this;
}

// Applies op word by word, with zeros standing in for words the other vector lacks. The other is
// const, so its padding is masked out of a copy of its last word instead of being taken out.
template <typename Combine> unsigned Bits::combine(const Bits& other, Combine op)
{
    const unsigned char padding = takePadding();
    const std::size_t words = wordCount();
    const std::size_t otherWords = other.wordCount();
    const unsigned otherUsed = other.m_bitCount % wordBits;
    for (std::size_t i = 0; i < words; ++i) {
        Word w = 0;
        if (i < otherWords) {
            w = other.m_words[i];
            if (i + 1 == otherWords && otherUsed)
                w &= (Word(1) << otherUsed) - 1;
        }
        m_words[i] = op(m_words[i], w);
    }
    putPadding(padding);
    return m_bitCount;
}

unsigned Bits::xorWith(const Bits& other)
{
    if (&other == this) {
        Bits copy(other);
        return combine(copy, [](Word a, Word b) { return a ^ b; });
    }
    return combine(other, [](Word a, Word b) { return a ^ b; });
}

unsigned Bits::andWith(const Bits& other)
{
    if (&other == this)
        return m_bitCount;
    return combine(other, [](Word a, Word b) { return a & b; });
}

unsigned Bits::orWith(const Bits& other)
{
    if (&other == this)
        return m_bitCount;
    return combine(other, [](Word a, Word b) { return a | b; });
}

void Bits::print(std::ostream& stream) const
{
    // Position 0 is written rightmost: with bits 0 and 1 of four set this gives 0011, where show
    // gives 1100.
    std::string digits(m_bitCount, '0');
    for (unsigned p = 0; p < m_bitCount; ++p) {
        if ((bytes()[p / 8] >> (p % 8)) & 1)
            digits[m_bitCount - 1 - p] = '1';
    }
    stream << digits;
}

void Bits::show() const
{
    std::string digits(m_bitCount, '0');
    for (unsigned p = 0; p < m_bitCount; ++p) {
        if ((bytes()[p / 8] >> (p % 8)) & 1)
            digits[p] = '1';
    }
    std::cout << digits << std::endl;
}

} // namespace MTools
