#pragma once

#include <QtGlobal>

#include <vector>

namespace MCrypt {

// The Blowfish block cipher: 64-bit blocks as two 32-bit halves, 16 rounds.
//
// Kept for compatibility with data of older programs, not for protecting
// secrets: it is used one block at a time (electronic code book), with no key
// derivation and no integrity check, and its table lookups take key-dependent
// time.
//
// A plain value: copies (construction or assignment) carry their own P-array
// and S-boxes.
class Blowfish {
public:
    // The initial P-array and S-boxes (pi's hexadecimal digits), no key yet.
    Blowfish();
    Blowfish(const Blowfish& other) = default;
    Blowfish& operator=(const Blowfish& other) = default;

    // Loads the initial words and runs the key schedule. The key is used
    // cyclically, so it needs at least one byte; a key longer than 72 bytes
    // contributes its first 72. False, with the object unchanged, for a null
    // or empty key.
    bool setKey(const unsigned char* key, int length);

    void encrypt(quint32& left, quint32& right) const;
    void decrypt(quint32& left, quint32& right) const;

private:
    quint32 f(quint32 x) const;
    void loadInitialWords();

    quint32 m_P[18];
    // The four S-boxes of 256 words each, one after the other, on the heap.
    std::vector<quint32> m_S;
};

} // namespace MCrypt
