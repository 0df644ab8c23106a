#include "PiHexWords.h"

#include <mutex>
#include <vector>

namespace MCrypt {

namespace {

// Fixed-point numbers in base 2^32: word 0 is the integer part, the others
// the fraction, most significant first. Sums wrap modulo the top word, which
// is harmless since every result lies in [0, 16).
using Fixed = std::vector<quint32>;

// The guard words absorb the truncation of each series term (a few ulps per
// term over some ten thousand terms).
constexpr int guardWords = 3;
constexpr int fixedWords = 1 + piHexWordCount + guardWords;

// x /= d; returns false when x is zero afterwards. Words before `first` are
// known to be zero and left alone.
bool divide(Fixed& x, quint32 d, int& first)
{
    quint64 remainder = 0;
    bool nonZero = false;
    for (int i = first; i < fixedWords; ++i) {
        const quint64 current = (remainder << 32) | x[size_t(i)];
        x[size_t(i)] = quint32(current / d);
        remainder = current % d;
        nonZero = nonZero || x[size_t(i)] != 0;
    }
    while (first < fixedWords && x[size_t(first)] == 0)
        ++first;
    return nonZero;
}

void add(Fixed& sum, const Fixed& term, int first)
{
    quint64 carry = 0;
    for (int i = fixedWords - 1; i >= 0; --i) {
        if (i < first && carry == 0)
            break;
        const quint64 s = quint64(sum[size_t(i)]) + (i >= first ? term[size_t(i)] : 0) + carry;
        sum[size_t(i)] = quint32(s);
        carry = s >> 32;
    }
}

void subtract(Fixed& sum, const Fixed& term, int first)
{
    quint64 borrow = 0;
    for (int i = fixedWords - 1; i >= 0; --i) {
        if (i < first && borrow == 0)
            break;
        const quint64 t = quint64(i >= first ? term[size_t(i)] : 0) + borrow;
        borrow = quint64(sum[size_t(i)]) < t ? 1 : 0;
        sum[size_t(i)] = quint32(quint64(sum[size_t(i)]) + (borrow << 32) - t);
    }
}

void multiply(Fixed& x, quint32 factor)
{
    quint64 carry = 0;
    for (int i = fixedWords - 1; i >= 0; --i) {
        const quint64 p = quint64(x[size_t(i)]) * factor + carry;
        x[size_t(i)] = quint32(p);
        carry = p >> 32;
    }
}

// arctan(1/m) = 1/m - 1/(3 m^3) + 1/(5 m^5) - ...
Fixed arctanOfInverse(quint32 m)
{
    Fixed sum(fixedWords, 0), power(fixedWords, 0), term(fixedWords, 0);
    power[0] = 1;
    int powerFirst = 0;
    divide(power, m, powerFirst);
    const quint32 mSquared = m * m;
    for (quint32 k = 0;; ++k) {
        term = power;
        int termFirst = powerFirst;
        divide(term, 2 * k + 1, termFirst);
        if (k % 2 == 0)
            add(sum, term, termFirst);
        else
            subtract(sum, term, termFirst);
        if (!divide(power, mSquared, powerFirst))
            break;
    }
    return sum;
}

} // namespace

const quint32* piHexWords()
{
    static quint32 words[piHexWordCount];
    static std::once_flag once;
    std::call_once(once, [] {
        // Machin: pi = 16 arctan(1/5) - 4 arctan(1/239).
        Fixed pi = arctanOfInverse(5);
        multiply(pi, 16);
        Fixed small = arctanOfInverse(239);
        multiply(small, 4);
        subtract(pi, small, 0);
        for (int i = 0; i < piHexWordCount; ++i)
            words[i] = pi[size_t(i + 1)];
    });
    return words;
}

} // namespace MCrypt
