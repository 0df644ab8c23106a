#pragma once

namespace MTools {

// Radix-2 FFT of 2^k complex values held in two float arrays, in place. A clear
// flag transforms with the kernel e^(-2πi·jk/n) and divides by n; a set flag uses
// e^(+2πi·jk/n) without scaling, so one of each restores the input.
//
// The bit-reversal table lives inside the object and holds 32768 entries, so k is
// 0 to 15; for any other k the object has no points and transform changes nothing.
class MFft {
public:
    explicit MFft(int k);
    virtual ~MFft();

    void transform(float* re, float* im, bool flag);

    // 2^k, or 0 for a k outside 0..15.
    int points() const { return m_k < 0 ? 0 : 1 << m_k; }
    // Entry i of the bit-reversal table (i with its k low bits reversed), -1 outside it.
    int reversed(int i) const { return i >= 0 && i < points() ? m_table[i] : -1; }

    static constexpr int maxK = 15;

private:
    int m_table[1 << maxK];
    int m_k;
};

} // namespace MTools
