#pragma once

#include <QtGlobal>

namespace MCrypt {

// Blowfish's initial P-array and S-boxes are the fractional digits of pi in
// hexadecimal, eight digits to a word: 18 words for the P-array, then 4 * 256
// for the S-boxes.
constexpr int piHexWordCount = 18 + 4 * 256;

// The first piHexWordCount words of pi's fractional part (0x243f6a88, ...),
// computed on the first call.
const quint32* piHexWords();

} // namespace MCrypt
