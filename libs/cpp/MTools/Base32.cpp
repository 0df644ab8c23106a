/*
 * Encodes bytes as base32 text and decodes it again, in buffers the caller supplies. Encoding sees
 * the input as one run of bits and cuts each character out by its group number, so no step depends
 * on an earlier group. Decoding goes by blocks of eight characters, mapped through a lookup table
 * and packed into up to five bytes. Nothing is allocated and no state is kept between calls.
 */
#include "Base32.h"

#include <array>

namespace MTools {
namespace Base32 {

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

// Upper and lower case letters and "2".."7"; everything else is 0, so a stray
// character still gives a 5-bit value instead of reading past the table.
std::array<unsigned char, 256> makeDecodeTable()
{
    std::array<unsigned char, 256> table {};
    for (int i = 0; i < 26; ++i) {
        table[static_cast<unsigned char>('A' + i)] = static_cast<unsigned char>(i);
        table[static_cast<unsigned char>('a' + i)] = static_cast<unsigned char>(i);
    }
    for (int i = 0; i < 6; ++i)
        table[static_cast<unsigned char>('2' + i)] = static_cast<unsigned char>(26 + i);
    return table;
}

const std::array<unsigned char, 256> decodeTable = makeDecodeTable();

} // namespace

qint64 groupCount(qint64 byteCount)
{
    if (byteCount <= 0)
        return 0;
    // Adding 4 rounds up: 2 bytes are 16 bits, and (16 + 4) / 5 gives 4 groups.
    return (8 * byteCount + 4) / 5;
}

int padCount(qint64 byteCount)
{
    static const int pads[5] = { 0, 6, 4, 3, 1 };
    if (byteCount <= 0)
        return 0;
    return pads[byteCount % 5];
}

qint64 encodedLength(qint64 byteCount)
{
    return groupCount(byteCount) + padCount(byteCount);
}

int groupValue(const unsigned char* data, qint64 byteCount, qint64 group)
{
    if (!data || group < 0)
        return 0;
    const qint64 bit = 5 * group;
    const qint64 index = bit / 8;
    if (index >= byteCount)
        return 0;
    // A group spans at most two bytes; look at both and cut the five bits out.
    const unsigned hi = data[index];
    const unsigned lo = index + 1 < byteCount ? data[index + 1] : 0u;
    const unsigned word = (hi << 8) | lo;
    // Group 1 starts at bit 5, so the shift is 16 - 5 - 5 = 6, which leaves bits 5 to 9 of the
    // pair lowest. As bit % 8 is at most 7, the shift never falls below 4.
    const int shift = 16 - 5 - static_cast<int>(bit % 8);
    return static_cast<int>((word >> shift) & 0x1f);
}

char groupChar(const unsigned char* data, qint64 byteCount, qint64 group)
{
    return alphabet[groupValue(data, byteCount, group)];
}

qint64 encode(const unsigned char* data, qint64 byteCount, char* out, qint64 outLength)
{
    if (!out || outLength <= 0)
        return 0;
    const qint64 groups = data ? groupCount(byteCount) : 0;
    qint64 written = 0;
    for (; written < groups && written < outLength; ++written)
        out[written] = groupChar(data, byteCount, written);
    // Padding follows outLength, not the byte count, so the caller passes encodedLength(byteCount)
    // to get the standard amount.
    for (; written < outLength; ++written)
        out[written] = '=';
    return written;
}

qint64 decodedSize(qint64 textLength)
{
    if (textLength <= 0 || textLength % 8 != 0)
        return 0;
    return 5 * (textLength / 8);
}

qint64 decode(const char* text, qint64 textLength, unsigned char* out, qint64 outSize)
{
    if (!text || !out || outSize <= 0 || decodedSize(textLength) == 0)
        return 0;

    qint64 written = 0;
    auto put = [&](unsigned value) {
        if (written >= outSize)
            return false;
        // The mask drops high bits that an earlier byte already took, such as the top of v[1] <<
        // 6.
        out[written++] = static_cast<unsigned char>(value & 0xff);
        return true;
    };

    for (qint64 block = 0; block < textLength; block += 8) {
        const auto* c = reinterpret_cast<const unsigned char*>(text + block);
        unsigned v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = decodeTable[c[i]];

        // For "MY", v[0] = 12 and v[1] = 24, so the byte is 96 | 6 = 102, the letter "f".
        if (!put((v[0] << 3) | (v[1] >> 2)))
            return written;
        // The raw character is tested because "=" has the value 0 in the table, the same as "A".
        if (c[2] == '=')
            return written;
        if (!put((v[1] << 6) | (v[2] << 1) | (v[3] >> 4)))
            return written;
        if (c[4] == '=')
            return written;
        if (!put((v[3] << 4) | (v[4] >> 1)))
            return written;
        if (c[5] == '=')
            return written;
        if (!put((v[4] << 7) | (v[5] << 2) | (v[6] >> 3)))
            return written;
        if (c[7] == '=')
            return written;
        if (!put((v[6] << 5) | v[7]))
            return written;
    }
    return written;
}

} // namespace Base32
} // namespace MTools
