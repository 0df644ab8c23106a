#pragma once

#include <QtGlobal>

// The buffer-level base32 layer (RFC 4648 alphabet, "=" padding) under
// MTools::toBase32 and MTools::fromBase32. Sizes are counted in bytes and
// characters; every writer stays inside the buffer size it is given.
namespace MTools {
namespace Base32 {

// Number of 5-bit groups for n bytes: ceil(8 n / 5).
qint64 groupCount(qint64 byteCount);
// Pad characters for n bytes: 0, 6, 4, 3 or 1 for a remainder of 0..4 modulo 5.
int padCount(qint64 byteCount);
// Length of the padded text for n bytes: 8 ceil(n / 5).
qint64 encodedLength(qint64 byteCount);
// Value (0..31) of group i, reading the bytes most significant bit first;
// bits past the end count as 0.
int groupValue(const unsigned char* data, qint64 byteCount, qint64 group);
// Alphabet character of group i.
char groupChar(const unsigned char* data, qint64 byteCount, qint64 group);
// Writes the groups and fills the rest of outLength with "=". Returns the
// number of characters written (never more than outLength).
qint64 encode(const unsigned char* data, qint64 byteCount, char* out, qint64 outLength);
// Decoded size for a text of n characters: 0 when n is 0 or not a multiple of
// 8, else 5 n / 8.
qint64 decodedSize(qint64 textLength);
// Decodes into the caller's buffer and returns the number of bytes written
// (never more than outSize). Padding ends the decoding, even when more blocks
// follow. Characters outside the alphabet count as 0. Padding is looked for
// only where a block may hold it (third, fifth, sixth and eighth character):
// the first byte of a block is always written, so "========" gives one zero
// byte, as this decoder has always done.
qint64 decode(const char* text, qint64 textLength, unsigned char* out, qint64 outSize);

} // namespace Base32
} // namespace MTools
