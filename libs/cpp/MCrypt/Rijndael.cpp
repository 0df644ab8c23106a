/*
 * Encrypts and decrypts single blocks of 128, 192 or 256 bits and computes the lookup tables this
 * needs. A caller goes through setSizes, then startEncryption or startDecryption, then encrypt or
 * decrypt; both directions use the same expanded key. The tables exist twice: a reference computed
 * once, and a shared working copy that the cipher reads and createTables checks or restores.
 */
#include "Rijndael.h"
#include "RijndaelTables.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <string>
#include <utility>

namespace MCrypt {
namespace RijndaelTables {

// Shift-and-add multiplication in which adding is XOR. Whenever doubling x reaches bit 8, 0x11b
// brings it back below 256: for 0x80 times 2, x becomes 0x100, then 0x1b, which is the product.
unsigned char gf2_8Multiply(unsigned char a, unsigned char b)
{
    unsigned int x = a, product = 0;
    for (unsigned int y = b; y; y >>= 1) {
        if (y & 1)
            product ^= x;
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11b;
    }
    return static_cast<unsigned char>(product);
}

namespace {

// Meant for n from 1 to 7; the cast drops what the shift pushes past bit 7, so 0x81 rotated by 1
// is 0x03.
unsigned char rotateLeft8(unsigned char v, int n)
{
    return static_cast<unsigned char>((v << n) | (v >> (8 - n)));
}

// Tries every candidate, which is affordable because the table is built once. Zero has no inverse
// and is mapped to itself; every other byte has exactly one, for example 0x8d for 2.
unsigned char inverseBySearch(int i)
{
    if (i == 0)
        return 0;
    for (int j = 1; j < 256; ++j) {
        if (gf2_8Multiply(static_cast<unsigned char>(i), static_cast<unsigned char>(j)) == 1)
            return static_cast<unsigned char>(j);
    }
    return 0;
}

// The second half of the S-box: XORs the inverse with four rotations of itself and a constant.
// Input 0 gives 0x63, and input 1 gives 0x1f ^ 0x63 = 0x7c.
unsigned char affine(unsigned char inverse)
{
    return static_cast<unsigned char>(inverse ^ rotateLeft8(inverse, 1) ^ rotateLeft8(inverse, 2)
        ^ rotateLeft8(inverse, 3) ^ rotateLeft8(inverse, 4) ^ 0x63);
}

// Inverts the S-box by search. The S-box is a permutation, so each value is found at exactly one
// index: 0x63 at 0, for example.
unsigned char firstIndexOf(const unsigned char* table, int value)
{
    for (int j = 0; j < 256; ++j) {
        if (table[j] == value)
            return static_cast<unsigned char>(j);
    }
    return 0;
}

// The tables as the builder computes them from nothing, once per process.
const Tables& reference()
{
    static Tables tables;
    static std::once_flag once;
    std::call_once(once, [] {
        // The three loops must stay in this order, as each reads the table filled by the one
        // before.
        for (int i = 0; i < 256; ++i)
            tables.gf2_8Inverse[i] = inverseBySearch(i);
        for (int i = 0; i < 256; ++i)
            tables.byteSub[i] = affine(tables.gf2_8Inverse[i]);
        for (int i = 0; i < 256; ++i)
            tables.inverseByteSub[i] = firstIndexOf(tables.byteSub, i);
        tables.roundConstants[0] = 0;
        quint32 power = 1;
        // Successive doublings in the field: 1, 2, 4 up to 0x80 at k = 8, then 0x1b. Entry 0 is a
        // filler, because expandKey starts at index 1; the highest it reaches is 29, with a
        // 128-bit key and 256-bit blocks.
        for (int k = 1; k <= 58; ++k) {
            tables.roundConstants[k] = power;
            power = gf2_8Multiply(static_cast<unsigned char>(power), 2);
        }
        tables.roundConstants[59] = 0x1b;
    });
    return tables;
}

// Writes only entries that differ, so a table that is already right is read but not written.
template <typename T> void copyDiffering(T* to, const T* from, int count)
{
    for (int i = 0; i < count; ++i) {
        if (to[i] != from[i])
            to[i] = from[i];
    }
}

template <typename T> bool equal(const T* a, const T* b, int count)
{
    for (int i = 0; i < count; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Lays out the byte tables sixteen entries to a line and the round constants eight to a line; the
// 60 constants leave a last line of four without a line break.
QByteArray tableText(const Tables& t)
{
    QByteArray text;
    char item[16];
    auto bytes = [&](const char* title, const unsigned char* table) {
        text += title;
        text += '\n';
        for (int i = 0; i < 256; ++i) {
            std::snprintf(item, sizeof item, "0x%02x,", table[i]);
            text += item;
            if ((i + 1) % 16 == 0)
                text += '\n';
        }
        text += "\n\n";
    };
    bytes("gf2_8_inv", t.gf2_8Inverse);
    bytes("byte_sub", t.byteSub);
    bytes("inv_byte_sub", t.inverseByteSub);
    text += "RCon\n";
    for (int i = 0; i < 60; ++i) {
        std::snprintf(item, sizeof item, "0x%08x,", static_cast<unsigned int>(t.roundConstants[i]));
        text += item;
        if ((i + 1) % 8 == 0)
            text += '\n';
    }
    return text;
}

} // namespace

// A modifiable copy, kept apart from the reference so that createTables has something to compare
// it with. call_once makes concurrent first callers wait until the copy is complete.
Tables& shared()
{
    static Tables tables;
    static std::once_flag once;
    std::call_once(once, [] { tables = reference(); });
    return tables;
}

} // namespace RijndaelTables

namespace {

// Doubling in GF(2^8) without a branch: the top bit selects whether 0x1b is XORed in, and the cast
// drops bit 8. So 0x80 becomes 0x1b.
inline unsigned char times2(unsigned char x)
{
    return static_cast<unsigned char>((x << 1) ^ ((x >> 7) * 0x1b));
}

std::string dump(const unsigned char* bytes, int count)
{
    std::string text;
    // Two digits, a space and the terminator fill this exactly.
    char item[4];
    for (int i = 0; i < count; ++i) {
        std::snprintf(item, sizeof item, "%02x ", bytes[i]);
        text += item;
        if ((i + 1) % 16 == 0)
            text += '\n';
    }
    return text;
}

} // namespace

// Row 0 is not shifted. The other rows also give 0 after setSizes has refused its sizes, since it
// clears the offsets first.
int Rijndael::rowOffset(int row) const
{
    switch (row) {
    case 1:
        return m_C1;
    case 2:
        return m_C2;
    case 3:
        return m_C3;
    default:
        return 0;
    }
}

// Clears everything before checking, so unsupported sizes leave m_Nk and m_Nb at 0, which the
// start methods and the ciphers test for. A key expanded earlier is dropped too, as its layout
// depends on both sizes.
void Rijndael::setSizes(int keyBits, int blockBits)
{
    m_Nb = m_Nk = m_Nr = 0;
    m_blockLength = 0;
    m_C1 = m_C2 = m_C3 = 0;
    m_keyExpanded = false;
    auto supported = [](int bits) { return bits == 128 || bits == 192 || bits == 256; };
    if (!supported(keyBits) || !supported(blockBits))
        return;
    m_Nk = keyBits / 32;
    m_Nb = blockBits / 32;
    m_blockLength = 4 * m_Nb;
    // The larger of the two sizes decides: 10 rounds for 128-bit key and block, 14 as soon as
    // either is 256 bits.
    m_Nr = qMax(m_Nb, m_Nk) + 6;
    m_C1 = 1;
    m_C2 = m_Nb == 8 ? 3 : 2;
    m_C3 = m_Nb == 8 ? 4 : 3;
    const int offsets[4] = { 0, m_C1, m_C2, m_C3 };
    for (int c = 0; c < m_Nb; ++c) {
        for (int r = 0; r < 4; ++r) {
            // The state is stored column by column, so byte 4 * c + r is row r of column c. With
            // four columns, c = 3 and r = 1 read from column 0: m_shiftFrom[13] is 1 and
            // m_inverseShiftFrom[1] is 13.
            m_shiftFrom[4 * c + r] = static_cast<unsigned char>(4 * ((c + offsets[r]) % m_Nb) + r);
            m_inverseShiftFrom[4 * ((c + offsets[r]) % m_Nb) + r] = static_cast<unsigned char>(4 * c + r);
        }
    }
}

// Fails for a null key or when no supported sizes are set. The key carries no length, so it must
// hold the full 4 * m_Nk bytes.
bool Rijndael::startEncryption(const char* key)
{
    if (m_Nk <= 0 || !key)
        return false;
    expandKey(key);
    return true;
}

// The schedule is the same in both directions; decrypt merely takes the round keys from the end.
bool Rijndael::startDecryption(const char* key)
{
    return startEncryption(key);
}

// Fills m_expandedKey with one block of key for the start and one for each round. The key itself
// forms the first m_Nk words, and each further word is the one m_Nk places back XORed with the
// previous word, which is transformed at certain positions.
void Rijndael::expandKey(const char* key)
{
    const RijndaelTables::Tables& t = RijndaelTables::shared();
    unsigned char* w = m_expandedKey;
    std::memcpy(w, key, size_t(4 * m_Nk));
    // For 128-bit key and block this is 11 * 4 = 44 words.
    const int words = (m_Nr + 1) * m_Nb;
    for (int i = m_Nk; i < words; ++i) {
        unsigned char temp[4];
        std::memcpy(temp, w + 4 * (i - 1), 4);
        if (i % m_Nk == 0) {
            // Saved because temp[0] is overwritten before the rotation needs it for temp[3].
            const unsigned char first = temp[0];
            temp[0] = static_cast<unsigned char>(t.byteSub[temp[1]] ^ (t.roundConstants[i / m_Nk] & 0xff));
            temp[1] = t.byteSub[temp[2]];
            temp[2] = t.byteSub[temp[3]];
            temp[3] = t.byteSub[first];
        } else if (m_Nk > 6 && i % m_Nk == 4) {
            // Only 256-bit keys get here: halfway through each group of eight words the bytes are
            // substituted, without rotation or round constant.
            for (unsigned char& b : temp)
                b = t.byteSub[b];
        }
        for (int k = 0; k < 4; ++k)
            w[4 * i + k] = static_cast<unsigned char>(w[4 * (i - m_Nk) + k] ^ temp[k]);
    }
    m_keyExpanded = true;
}

// A diagnostic only: it prints a mismatch to stderr and leaves the cipher's result as it is.
void Rijndael::compareState(int round, const unsigned char* state, const unsigned char* expected) const
{
    if (std::memcmp(state, expected, size_t(m_blockLength)) == 0)
        return;
    std::cerr << "State " << round << " failed:\n"
              << "State     : " << dump(state, m_blockLength)
              << "Should be : " << dump(expected, m_blockLength) << std::dec;
}

// Encrypts one block of m_blockLength bytes. The input is copied first and the output written
// last, so both may be the same buffer; on false neither out nor m_state is touched. If given,
// expected holds the states after rounds 1 to m_Nr - 1, one block after another.
bool Rijndael::encrypt(const void* in, void* out, const unsigned char* expected)
{
    if (m_Nb <= 0 || !m_keyExpanded)
        return false;
    const unsigned char* sbox = RijndaelTables::shared().byteSub;
    const int length = m_blockLength;
    // Two buffers taking turns: each round reads one and writes the other,
    // with substitution, rotation, mixing and the round key in one pass.
    unsigned char buffers[2][32];
    unsigned char* state = buffers[0];
    unsigned char* next = buffers[1];
    std::memcpy(state, in, size_t(length));
    for (int i = 0; i < length; ++i)
        state[i] ^= m_expandedKey[i];
    for (int round = 1; round < m_Nr; ++round) {
        const unsigned char* key = m_expandedKey + round * length;
        for (int c = 0; c < length; c += 4) {
            const unsigned char* from = m_shiftFrom + c;
            const unsigned char a0 = sbox[state[from[0]]], a1 = sbox[state[from[1]]];
            const unsigned char a2 = sbox[state[from[2]]], a3 = sbox[state[from[3]]];
            const unsigned char all = a0 ^ a1 ^ a2 ^ a3;
            // Equals 2*a0 ^ 3*a1 ^ a2 ^ a3: a0 ^ all leaves the other three bytes, and times2 adds
            // twice a0 and a1. The next three lines turn the same formula by one byte.
            next[c] = a0 ^ all ^ times2(a0 ^ a1) ^ key[c];
            next[c + 1] = a1 ^ all ^ times2(a1 ^ a2) ^ key[c + 1];
            next[c + 2] = a2 ^ all ^ times2(a2 ^ a3) ^ key[c + 2];
            next[c + 3] = a3 ^ all ^ times2(a3 ^ a0) ^ key[c + 3];
        }
        std::swap(state, next);
        if (expected)
            compareState(round, state, expected + (round - 1) * length);
    }
    // The last round has no column mixing, which is why it stands outside the loop.
    const unsigned char* key = m_expandedKey + m_Nr * length;
    for (int i = 0; i < length; ++i)
        next[i] = sbox[state[m_shiftFrom[i]]] ^ key[i];
    std::memcpy(m_state, next, size_t(length));
    std::memcpy(out, next, size_t(length));
    return true;
}

// Undoes encrypt step by step, from the last round key to the first, with the same preconditions
// and the same freedom to work in place.
bool Rijndael::decrypt(const void* in, void* out, const unsigned char* expected)
{
    if (m_Nb <= 0 || !m_keyExpanded)
        return false;
    const unsigned char* inverseSbox = RijndaelTables::shared().inverseByteSub;
    const int length = m_blockLength;
    unsigned char state[32], mixed[32];
    std::memcpy(mixed, in, size_t(length));
    const unsigned char* lastKey = m_expandedKey + m_Nr * length;
    for (int i = 0; i < length; ++i)
        mixed[i] ^= lastKey[i];
    // One lookup undoes both the row shift and the substitution of the last round, where there was
    // no mixing to reverse.
    for (int i = 0; i < length; ++i)
        state[i] = inverseSbox[mixed[m_inverseShiftFrom[i]]];
    // With 10 rounds n runs from 8 to 0 and uses round keys 9 to 1; key 0 is left for after the
    // loop. On entry the state equals encrypt's after round n + 1, so both directions can share
    // one expected array.
    for (int n = m_Nr - 2; n >= 0; --n) {
        if (expected)
            compareState(n + 1, state, expected + n * length);
        const unsigned char* key = m_expandedKey + (n + 1) * length;
        for (int c = 0; c < length; c += 4) {
            // The inverse mixing is the forward one after a factor
            // (5, 0, 4, 0) in GF(2^8).
            unsigned char b0 = state[c] ^ key[c], b1 = state[c + 1] ^ key[c + 1];
            unsigned char b2 = state[c + 2] ^ key[c + 2], b3 = state[c + 3] ^ key[c + 3];
            // The round key is already off here, as encrypt added it after mixing. u is four times
            // b0 ^ b2, so b0 ^ u becomes 5*b0 ^ 4*b2.
            const unsigned char u = times2(times2(b0 ^ b2)), v = times2(times2(b1 ^ b3));
            b0 ^= u;
            b1 ^= v;
            b2 ^= u;
            b3 ^= v;
            const unsigned char all = b0 ^ b1 ^ b2 ^ b3;
            mixed[c] = b0 ^ all ^ times2(b0 ^ b1);
            mixed[c + 1] = b1 ^ all ^ times2(b1 ^ b2);
            mixed[c + 2] = b2 ^ all ^ times2(b2 ^ b3);
            mixed[c + 3] = b3 ^ all ^ times2(b3 ^ b0);
        }
        for (int i = 0; i < length; ++i)
            state[i] = inverseSbox[mixed[m_inverseShiftFrom[i]]];
    }
    for (int i = 0; i < length; ++i)
        state[i] ^= m_expandedKey[i];
    std::memcpy(m_state, state, size_t(length));
    std::memcpy(out, state, size_t(length));
    return true;
}

// With build set, restores differing entries of the shared tables from the reference; otherwise
// only compares and returns false on a mismatch. Restoring writes to tables that encrypt and
// decrypt read without a lock, so it must not run alongside them.
bool Rijndael::createTables(bool build, bool writeFile)
{
    using namespace RijndaelTables;
    // Known products that check the multiplication behind every table, in builds with assertions
    // enabled.
    Q_ASSERT(gf2_8Multiply(0x57, 0x13) == 0xFE);
    Q_ASSERT(gf2_8Multiply(0xFF, 0x55) == 0xF8);

    const Tables& fresh = reference();
    Tables& tables = shared();
    bool ok = true;

    auto step = [&](unsigned char* table, const unsigned char* computed) {
        if (build) {
            copyDiffering(table, computed, 256);
            return true;
        }
        return equal(table, computed, 256);
    };

    // Each later table derives from the one before, so a bad one stops the
    // chain; the computed reference equals what each step would derive from
    // an intact predecessor.
    if (!step(tables.gf2_8Inverse, fresh.gf2_8Inverse)) {
        ok = false;
    } else if (!step(tables.byteSub, fresh.byteSub)) {
        ok = false;
    } else if (!step(tables.inverseByteSub, fresh.inverseByteSub)) {
        ok = false;
    }

    // Covers entries 0 to 58, leaving the last one out. A mismatch here returns before the file is
    // written, whereas one in the byte tables still lets it be written.
    if (build)
        copyDiffering(tables.roundConstants, fresh.roundConstants, 59);
    else if (!equal(tables.roundConstants, fresh.roundConstants, 59))
        return false;

    if (writeFile) {
        // A relative name, so the file lands in the current directory; failing to open it does not
        // change the result.
        QFile file(QStringLiteral("Tables.dat"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(tableText(tables));
            file.close();
        }
    }
    return ok;
}

} // namespace MCrypt
