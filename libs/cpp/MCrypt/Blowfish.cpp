/*
 * Runs a 16-round Feistel cipher whose tables start as words of pi and are then replaced under the
 * key. setKey uses encrypt itself to fill them, so encrypt must work on half-replaced tables;
 * decrypt walks the same P-array backwards.
 */
#include "Blowfish.h"
#include "PiHexWords.h"

#include <cstring>
#include <utility>

namespace MCrypt {

Blowfish::Blowfish()
    : m_S(4 * 256)
{
    loadInitialWords();
}

void Blowfish::loadInitialWords()
{
    const quint32* pi = piHexWords();
    std::memcpy(m_P, pi, sizeof m_P);
    std::memcpy(m_S.data(), pi + 18, 4 * 256 * sizeof(quint32));
}

inline quint32 Blowfish::f(quint32 x) const
{
    const quint32* s = m_S.data();
    return ((s[x >> 24] + s[256 + ((x >> 16) & 0xff)]) ^ s[512 + ((x >> 8) & 0xff)]) + s[768 + (x & 0xff)];
}

void Blowfish::encrypt(quint32& left, quint32& right) const
{
    quint32 l = left, r = right;
    for (int i = 0; i < 16; i += 2) {
        l ^= m_P[i];
        r ^= f(l);
        r ^= m_P[i + 1];
        // Two rounds per pass: the halves trade roles instead of being swapped, so the results are
        // stored crosswise after the loop.
        l ^= f(r);
    }
    left = r ^ m_P[17];
    right = l ^ m_P[16];
}

void Blowfish::decrypt(quint32& left, quint32& right) const
{
    quint32 l = left, r = right;
    for (int i = 17; i > 1; i -= 2) {
        l ^= m_P[i];
        r ^= f(l);
        r ^= m_P[i - 1];
        l ^= f(r);
    }
    left = r ^ m_P[0];
    right = l ^ m_P[1];
}

bool Blowfish::setKey(const unsigned char* key, int length)
{
    if (!key || length < 1)
        return false;
    // Starting afresh keeps an earlier key out of the new schedule.
    loadInitialWords();
    int j = 0;
    for (quint32& p : m_P) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k) {
            // Big-endian and cyclic: key bytes 1, 2, 3 give 0x01020301, then 0x02030102.
            word = (word << 8) | key[j];
            j = (j + 1) % length;
        }
        p ^= word;
    }
    quint32 left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        // Each result is the next input, encrypted with the words replaced so far, so the order is
        // fixed.
        encrypt(left, right);
        m_P[i] = left;
        m_P[i + 1] = right;
    }
    for (int i = 0; i < 4 * 256; i += 2) {
        encrypt(left, right);
        m_S[size_t(i)] = left;
        m_S[size_t(i) + 1] = right;
    }
    return true;
}

} // namespace MCrypt
