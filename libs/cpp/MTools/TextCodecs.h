#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Conversions between text and bytes. None of them keeps state, so any
// thread may call them.
namespace MTools {

// Two bytes per UTF-16 unit, high byte first, no byte-order mark.
QByteArray toUtf16BigEndian(const QString& text);
// One character per byte pair (high byte first); an odd last byte becomes the
// high byte of a last character whose low byte is 0.
QString fromUtf16BigEndian(const QByteArray& bytes);
// One character per byte, U+0000..U+00FF; a length of 0 or less gives empty text.
QString bytesToString(const unsigned char* bytes, int length);

QString stringToBase64Utf16(const QString& text);
QString fromBase64Utf16ToString(const QString& base64);

// Standard base64 with "=" padding and no line breaks. Decoding is lenient:
// characters outside the alphabet are skipped.
QString toBase64(const QByteArray& bytes);
QByteArray fromBase64(const QString& base64);
// The same in one pass over the characters, without a copy of the text.
QByteArray fromBase64(QStringView base64);
// Encodes the Latin-1 bytes of the text; decodes as UTF-8 up to the first zero
// byte. The round trip is exact for ASCII text only.
QString stringToBase64(const QString& text);
QString fromBase64ToString(const QString& base64);

// RFC 4648 base32 with "=" padding. The decoder accepts upper and lower case
// and needs a length that is a non-zero multiple of 8; otherwise it gives an
// empty array.
QString toBase32(const QByteArray& bytes);
QByteArray fromBase32(const QString& base32);
QString stringToBase32(const QString& text);
QString fromBase32ToString(const QString& base32);

// A plain zlib stream (level 9) without the 4-byte length that qCompress puts
// in front of it.
QByteArray compress(const QByteArray& bytes);

} // namespace MTools
