#pragma once

#include <QtGlobal>

// The process-wide lookup tables of MCrypt::Rijndael. They are built once, on
// first use, before any instance reads them; Rijndael::createTables only
// writes an entry that differs from the one it computes, so rebuilding tables
// that are intact (what every text encryption does) writes nothing and may run
// while other threads encrypt.
namespace MCrypt {
namespace RijndaelTables {

struct Tables {
    unsigned char gf2_8Inverse[256];
    unsigned char byteSub[256];
    unsigned char inverseByteSub[256];
    // Entry k (1..58) is x^(k-1) in the low byte; entry 59 holds 0x1b and is
    // never produced by the builder.
    quint32 roundConstants[60];
};

// The shared tables, built on the first call.
Tables& shared();

// Product in GF(2^8) with the polynomial x^8 + x^4 + x^3 + x + 1.
unsigned char gf2_8Multiply(unsigned char a, unsigned char b);

} // namespace RijndaelTables
} // namespace MCrypt
