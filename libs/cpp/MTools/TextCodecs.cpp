#include "TextCodecs.h"

#include "Base32.h"

#include <array>
#include <cstring>
#include <limits>

namespace MTools {

namespace {

// Text of the bytes before the first zero byte, read as UTF-8. Written out
// rather than left to QString(const QByteArray&), which would keep going past
// the zero under other toolkit versions.
QString textUpToZero(const QByteArray& bytes)
{
    const int length = static_cast<int>(qstrnlen(bytes.constData(), static_cast<uint>(bytes.size())));
    return QString::fromUtf8(bytes.constData(), length);
}

} // namespace

QByteArray toUtf16BigEndian(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.row()));
        bytes.append(static_cast<char>(c.cell()));
    }
    return bytes;
}

QString fromUtf16BigEndian(const QByteArray& bytes)
{
    QString text;
    text.reserve((bytes.size() + 1) / 2);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int size = bytes.size();
    for (int i = 0; i < size; i += 2) {
        const unsigned char high = data[i];
        const unsigned char low = i + 1 < size ? data[i + 1] : 0;
        text.append(QChar(low, high));
    }
    return text;
}

QString bytesToString(const unsigned char* bytes, int length)
{
    if (!bytes || length <= 0)
        return QString();
    QString text(length, Qt::Uninitialized);
    QChar* out = text.data();
    for (int i = 0; i < length; ++i)
        out[i] = QChar(static_cast<ushort>(bytes[i]));
    return text;
}

QString stringToBase64Utf16(const QString& text)
{
    return toBase64(toUtf16BigEndian(text));
}

QString fromBase64Utf16ToString(const QString& base64)
{
    return fromUtf16BigEndian(fromBase64(base64));
}

QString toBase64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray fromBase64(const QString& base64)
{
    return fromBase64(QStringView(base64));
}

QByteArray fromBase64(QStringView base64)
{
    // Read straight from the UTF-16 text, with the rules QByteArray::
    // fromBase64 applies to its Latin-1 bytes: a data URI runs to millions
    // of characters, and a Latin-1 copy of it would cost as much again.
    static const auto values = [] {
        std::array<signed char, 128> table {};
        table.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        return table;
    }();
    const QChar* text = base64.data();
    const qsizetype size = base64.size();
    QByteArray bytes(static_cast<int>(size / 4 * 3 + size % 4), Qt::Uninitialized);
    char* out = bytes.data();
    quint32 buffer = 0;
    int bits = 0;
    qsizetype i = 0;
    while (i < size) {
        // Four characters of the alphabet on a group boundary, as nearly
        // all of a long text is, make three bytes at once.
        if (bits == 0 && size - i >= 4) {
            const ushort c0 = text[i].unicode();
            const ushort c1 = text[i + 1].unicode();
            const ushort c2 = text[i + 2].unicode();
            const ushort c3 = text[i + 3].unicode();
            if ((c0 | c1 | c2 | c3) < 0x80) {
                const int v0 = values[c0];
                const int v1 = values[c1];
                const int v2 = values[c2];
                const int v3 = values[c3];
                if ((v0 | v1 | v2 | v3) >= 0) {
                    const quint32 group
                        = quint32(v0) << 18 | quint32(v1) << 12 | quint32(v2) << 6 | quint32(v3);
                    out[0] = static_cast<char>(group >> 16);
                    out[1] = static_cast<char>(group >> 8);
                    out[2] = static_cast<char>(group);
                    out += 3;
                    i += 4;
                    continue;
                }
            }
        }
        // Anything else (padding, line breaks, characters beyond Latin-1
        // whose low byte would be a letter) is skipped alone.
        const ushort c = text[i++].unicode();
        const int value = c < 0x80 ? values[c] : -1;
        if (value < 0)
            continue;
        buffer = buffer << 6 | quint32(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *out++ = static_cast<char>(buffer >> bits);
            buffer &= (1u << bits) - 1;
        }
    }
    bytes.truncate(static_cast<int>(out - bytes.constData()));
    return bytes;
}

QString stringToBase64(const QString& text)
{
    return toBase64(text.toLatin1());
}

QString fromBase64ToString(const QString& base64)
{
    return textUpToZero(fromBase64(base64));
}

QString toBase32(const QByteArray& bytes)
{
    const qint64 length = Base32::encodedLength(bytes.size());
    // The padded text is 8/5 of the input; refuse rather than overflow the
    // size a QByteArray can hold.
    if (length <= 0 || length > std::numeric_limits<int>::max() - 64)
        return QString();
    QByteArray text(static_cast<int>(length), Qt::Uninitialized);
    const qint64 written = Base32::encode(
        reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), text.data(), length);
    text.truncate(static_cast<int>(written));
    return QString::fromLatin1(text);
}

QByteArray fromBase32(const QString& base32)
{
    const QByteArray text = base32.toLatin1();
    const qint64 size = Base32::decodedSize(text.size());
    if (size == 0)
        return QByteArray();
    QByteArray bytes(static_cast<int>(size), Qt::Uninitialized);
    const qint64 written
        = Base32::decode(text.constData(), text.size(), reinterpret_cast<unsigned char*>(bytes.data()), size);
    bytes.truncate(static_cast<int>(written));
    return bytes;
}

QString stringToBase32(const QString& text)
{
    return toBase32(text.toLatin1());
}

QString fromBase32ToString(const QString& base32)
{
    return textUpToZero(fromBase32(base32));
}

QByteArray compress(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QByteArray();
    const QByteArray packed = qCompress(bytes, 9);
    if (packed.size() <= 4)
        return QByteArray();
    return packed.mid(4);
}

} // namespace MTools
