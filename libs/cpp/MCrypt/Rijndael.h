#pragma once

#include <QtGlobal>

namespace MCrypt {

// The Rijndael block cipher (the AES proposal) with blocks and keys of 128,
// 192 or 256 bits each, one block at a time.
//
// Kept for reading and writing data of older programs, not for protecting
// secrets: callers use it in electronic code book mode with keys made
// directly from text, with no key derivation and no integrity check, and the
// table lookups take key-dependent time.
class Rijndael {
public:
    // Both sizes in bits, each 128, 192 or 256. Any other size leaves the
    // object without sizes, and every later call refuses to work (returns
    // false) until valid sizes are set.
    void setSizes(int keyBits, int blockBits);

    // Runs the key expansion on the 4 * Nk key bytes; the same expanded key
    // serves both directions. False (and nothing done) without valid sizes.
    bool startEncryption(const char* key);
    bool startDecryption(const char* key);

    // One block of blockLength() bytes; in and out may be the same buffer.
    // With `expected` given, the state after each round is compared with the
    // rows of `expected` (row k - 1 holding the state after encryption round
    // k) and a difference is reported on the standard error stream. False,
    // with out untouched, when no key was expanded for the current sizes.
    bool encrypt(const void* in, void* out, const unsigned char* expected = nullptr);
    bool decrypt(const void* in, void* out, const unsigned char* expected = nullptr);

    // Builds (build true) or checks (build false) the process-wide tables and,
    // with writeFile, writes them as text to "Tables.dat" in the current
    // folder. False when a check finds a difference.
    static bool createTables(bool build, bool writeFile);

    int blockWords() const { return m_Nb; }
    int keyWords() const { return m_Nk; }
    int rounds() const { return m_Nr; }
    int blockLength() const { return m_blockLength; }
    // Left rotation of state row 1, 2 or 3.
    int rowOffset(int row) const;

private:
    void expandKey(const char* key);
    void compareState(int round, const unsigned char* state, const unsigned char* expected) const;

    int m_Nb = 0;
    int m_Nk = 0;
    int m_Nr = 0;
    int m_blockLength = 0;
    int m_C1 = 0;
    int m_C2 = 0;
    int m_C3 = 0;
    // The last block processed (the rounds themselves work on local buffers).
    unsigned char m_state[32] = {};
    // (14 + 1) round keys of up to 8 words, in the byte order of the key.
    unsigned char m_expandedKey[120 * 4] = {};

    bool m_keyExpanded = false;
    // Source index of each state byte for the row rotation and its inverse.
    unsigned char m_shiftFrom[32] = {};
    unsigned char m_inverseShiftFrom[32] = {};
};

} // namespace MCrypt
