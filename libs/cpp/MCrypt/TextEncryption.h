#pragma once

#include <QByteArray>
#include <QString>

// Obfuscation of bytes with a text key, kept so that data written by older
// programs can still be read and written. None of this protects secrets:
// - the key is the first 32 characters of the text, each character above
//   U+00FF counting as a zero byte (so, for example, every Cyrillic key of one
//   length is the same key), padded with blanks, with no key derivation;
// - blocks are encrypted independently (electronic code book): equal 32-byte
//   blocks of input give equal blocks of output;
// - nothing checks integrity: a wrong key or altered data decrypt to
//   unrelated bytes without notice;
// - xorBytes is a repeating-key XOR, undone by anyone who guesses a little of
//   the text.
// Nothing in the program uses these for secrets, and nothing should start to.
namespace MCrypt {

// Rijndael with a 256-bit key and 256-bit blocks. The data is padded with
// blanks to the next multiple of 32 bytes, always adding at least one byte, so
// the result has 32 * (n / 32 + 1) bytes. Empty only if the tables could not
// be built.
QByteArray encryptText(const QString& key, const QByteArray& data);

// Decrypts each whole 32-byte block; bytes after the last whole block are
// ignored. The blank padding is not removed (trailing blanks of the original
// cannot be told from it), so decrypting encryptText's output gives the input
// followed by 1 to 32 blanks.
QByteArray decryptText(const QString& key, const QByteArray& data);

// Byte i XOR key character i modulo the key length (characters above U+00FF
// count as zero). An empty key leaves the data as it is. Its own inverse:
// unxorBytes does the same and names the way back.
QByteArray xorBytes(const QString& key, const QByteArray& data);
QByteArray unxorBytes(const QString& key, const QByteArray& data);

} // namespace MCrypt
