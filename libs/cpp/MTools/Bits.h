#pragma once

#include <cstdint>
#include <ostream>

namespace MTools {

// A vector of bits held in bytes: position p lives in byte p / 8 as the bit of
// value 2^(p mod 8). Bits of the last byte beyond the bit count carry no meaning;
// operations that move bits never move them into or out of that padding.
//
// Positions are compared with the bit count as unsigned numbers, so a negative
// position is out of range. Out-of-range positions and code lengths are reported
// on the standard error stream and leave the vector unchanged; counts beyond the
// vector's length shift or remove everything there is.
class Bits {
public:
    // A negative size makes an empty vector.
    explicit Bits(int bits);
    Bits(const Bits& other);
    Bits& operator=(const Bits& other);
    virtual ~Bits();

    unsigned bitCount() const { return m_bitCount; }
    int byteCount() const { return m_byteCount; }
    const unsigned char* data() const { return bytes(); }

    // 0 or 1; -1 for a position not below the bit count.
    int getBit(const int& position) const;
    void setBit(const int& position, const int& value);
    // Copies byte count bytes from the source.
    void setBytes(const char* source);
    void invert();
    void setCode(const int& value);
    // The integer formed by bits 0 .. n - 1 (n from 1 to 39, at most the bit
    // count), kept to its low 32 bits; otherwise 0 and a message.
    int getCode(const int& n) const;
    int toInt() const;
    // Moves every bit down by one, bit 0 going to the top, count times; returns the
    // bit that went round last.
    int rotate(const int& count);
    // Moves the bits count positions towards position 0, filling the top with 0;
    // returns the last bit shifted out.
    int shiftDown(const int& count);
    // Moves the bits count positions towards the high end, filling the bottom with
    // 0; returns the last bit shifted out past the top (0 for a count of 0).
    int shiftUp(const int& count);
    int shiftLeft(const int& count);
    Bits& removeFront(const int& n);
    Bits& append(const Bits& other);
    // Bitwise with the other's bits; beyond the other's length XOR and OR keep the
    // bits and AND clears them. Return the bit count, which never changes.
    unsigned xorWith(const Bits& other);
    unsigned andWith(const Bits& other);
    unsigned orWith(const Bits& other);
    // Bits from the highest position down to 0, as digits, without a line end.
    void print(std::ostream& stream) const;
    // Bits from position 0 up, as digits, and a line end, to the standard output.
    void show() const;

private:
    unsigned char* bytes() const { return reinterpret_cast<unsigned char*>(m_words); }
    std::size_t wordCount() const { return (std::size_t(m_byteCount) + 7) / 8; }
    unsigned char lastByteMask() const;
    unsigned char takePadding();
    void clearTail();
    void putPadding(unsigned char padding);
    void resize(unsigned bits);
    template <typename Combine> unsigned combine(const Bits& other, Combine op);

    // Whole 64-bit words; bytes beyond the byte count are always 0.
    std::uint64_t* m_words;
    unsigned m_bitCount;
    int m_byteCount;
};

} // namespace MTools
