#include "batch/PngWriting.h"

#include <QColorSpace>
#include <QIODevice>
#include <QMap>
#include <QtEndian>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

void writeBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* device = static_cast<QIODevice*>(png_get_io_ptr(png));
    if (device->write(reinterpret_cast<const char*>(data), qint64(length)) != qint64(length))
        png_error(png, "write failed");
}

void flushNothing(png_structp)
{
}

// libpng's own handlers print on stderr; a failed write is the device's
// failure, told by the result.
[[noreturn]] void leave(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void ignore(png_structp, png_const_charp)
{
}

// A text key's chunk as Qt writes it: Latin-1 text in tEXt, compressed from
// 40 characters on; other text in iTXt, in UTF-8.
struct TextChunk {
    QByteArray key;
    QByteArray text;
    QByteArray languageKey;
    bool international = false;
    bool compressed = false;
};

std::vector<TextChunk> textChunks(const QImage& image)
{
    QMap<QString, QString> texts;
    for (const QString& key : image.textKeys())
        if (!key.isEmpty())
            texts.insert(key, image.text(key));
    std::vector<TextChunk> chunks;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        TextChunk chunk;
        chunk.key = it.key().left(79).toLatin1();
        chunk.compressed = it.value().length() >= 40;
        for (const QChar c : it.value()) {
            const uchar cell = c.cell();
            if (c.row() || (cell < 0x20 && cell != '\n') || (cell > 0x7e && cell < 0xa0)) {
                chunk.international = true;
                break;
            }
        }
        if (chunk.international) {
            chunk.text = it.value().toUtf8();
            chunk.languageKey = it.key().toUtf8();
        } else
            chunk.text = it.value().toLatin1();
        chunks.push_back(chunk);
    }
    return chunks;
}

// Row `y` of a premultiplied picture in straight pixels, as Qt converts it.
Q_NEVER_INLINE void straightRow(const QImage& image, int y, quint32* row)
{
    const QImage converted
        = QImage(image.constScanLine(y), image.width(), 1, image.bytesPerLine(), image.format())
              .convertToFormat(QImage::Format_ARGB32);
    std::memcpy(row, converted.constScanLine(0), size_t(image.width()) * sizeof(quint32));
}

quint32 bigEndianWord(const QByteArray& bytes, qint64 at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

constexpr quint32 iccTag(char a, char b, char c, char d)
{
    return quint32(uchar(a)) << 24 | quint32(uchar(b)) << 16 | quint32(uchar(c)) << 8 | quint32(uchar(d));
}

// The text of an ICC profile's description tag, read as Qt 5.15 reads it
// into the colour space it makes of the profile: the ASCII part of a 'desc'
// tag, the first record of an 'mluc' one; the last of several such tags;
// nothing where Qt reads nothing.
QString profileDescription(const QByteArray& profile)
{
    constexpr qint64 headerBytes = 132; // the header and the tag count
    constexpr qint64 entryBytes = 12;
    const qint64 size = profile.size();
    if (size < headerBytes)
        return QString();
    const qint64 count = bigEndianWord(profile, 128);
    qint64 tagAt = -1;
    qint64 tagSize = 0;
    for (qint64 i = 0; i < count && headerBytes + (i + 1) * entryBytes <= size; ++i) {
        const qint64 entry = headerBytes + i * entryBytes;
        if (bigEndianWord(profile, entry) == iccTag('d', 'e', 's', 'c')) {
            tagAt = bigEndianWord(profile, entry + 4);
            tagSize = bigEndianWord(profile, entry + 8);
        }
    }
    // Qt refuses a profile whose tags lie outside it; this is read only
    // where it lies inside the bytes, whatever they hold.
    if (tagAt < 0 || tagSize < 12 || tagAt + tagSize > size)
        return QString();
    const quint32 type = bigEndianWord(profile, tagAt);
    if (type == iccTag('d', 'e', 's', 'c')) {
        // Qt reads a fixed 16-byte head, then the ASCII text with its end.
        if (tagSize < 16)
            return QString();
        const qint64 length = bigEndianWord(profile, tagAt + 8);
        const char* text = profile.constData() + tagAt + 12;
        if (length < 1 || tagSize - 12 < length || text[length - 1] != '\0')
            return QString();
        return QString::fromLatin1(text, int(length - 1));
    }
    if (type != iccTag('m', 'l', 'u', 'c') || tagSize < 28)
        return QString();
    const quint32 records = bigEndianWord(profile, tagAt + 8);
    const quint32 recordSize = bigEndianWord(profile, tagAt + 12);
    const qint64 stringSize = bigEndianWord(profile, tagAt + 20);
    const qint64 stringAt = bigEndianWord(profile, tagAt + 24);
    if (records < 1 || recordSize < 12 || tagSize < stringAt || tagSize - stringAt < stringSize
        || ((stringSize | stringAt) & 1))
        return QString();
    std::vector<ushort> text(size_t(stringSize / 2));
    qFromBigEndian<quint16>(profile.constData() + tagAt + stringAt, qsizetype(text.size()), text.data());
    // The length should leave the ending zero out, but may hold it.
    if (text.size() > 1 && text.back() == 0)
        text.pop_back();
    return QString::fromUtf16(text.data(), int(text.size()));
}

// The name Qt 5.15 gives a colour space it recognises, where the profile
// says none.
QString knownName(const QColorSpace& space)
{
    const QColorSpace::TransferFunction transfer = space.transferFunction();
    using Primaries = QColorSpace::Primaries;
    using Transfer = QColorSpace::TransferFunction;
    switch (space.primaries()) {
    case Primaries::SRgb:
        if (transfer == Transfer::SRgb)
            return QStringLiteral("sRGB");
        if (transfer == Transfer::Linear)
            return QStringLiteral("Linear sRGB");
        break;
    case Primaries::AdobeRgb:
        if (transfer == Transfer::Gamma && qAbs(space.gamma() - 2.19921875f) < (1 / 1024.0f))
            return QStringLiteral("Adobe RGB");
        break;
    case Primaries::DciP3D65:
        if (transfer == Transfer::SRgb)
            return QStringLiteral("Display P3");
        break;
    case Primaries::ProPhotoRgb:
        if (transfer == Transfer::ProPhotoRgb
            || (transfer == Transfer::Gamma && qAbs(space.gamma() - 1.8f) < (1 / 1024.0f)))
            return QStringLiteral("ProPhoto RGB");
        break;
    default:
        break;
    }
    return QString();
}

// The name Qt's writer gives the iCCP chunk: the description Qt keeps
// for the colour space, in Latin-1, or "Custom" for none. Qt keeps it
// where only its private data reach it, so it is found as Qt found it:
// in the profile it read, or written into the one it made, else from
// what Qt recognises. (A colour space read from a profile and changed
// afterwards, which the export never does, keeps the first profile but
// not its description.)
QByteArray profileName(const QColorSpace& space, const QByteArray& profile)
{
    QString description = profileDescription(profile);
    if (description.isEmpty())
        description = knownName(space);
    const QByteArray name = description.toLatin1();
    return name.isEmpty() ? QByteArrayLiteral("Custom") : name;
}

Q_NEVER_INLINE bool isCancelled(const EncodeCancelled* cancelled)
{
    return *cancelled && (*cancelled)();
}

// What libpng is told, made before it starts.
struct Encoding {
    QIODevice* device = nullptr;
    const QImage* image = nullptr;
    const EncodeCancelled* cancelled = nullptr;
    int compression = -1;
    png_text* texts = nullptr;
    int textCount = 0;
    // The colour space's ICC profile and its name; none without one.
    const QByteArray* profile = nullptr;
    const QByteArray* profileName = nullptr;
    // Premultiplied pictures: a row in straight pixels.
    quint32* row = nullptr;
};

// libpng's part, which may leave by longjmp: nothing here has a destructor
// or is changed after the setjmp.
Q_NEVER_INLINE WriterResult encode(const Encoding& encoding)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, leave, ignore);
    if (!png)
        return WriterResult::Failed;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return WriterResult::Failed;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return WriterResult::Failed;
    }
    const QImage& image = *encoding.image;
    png_set_benign_errors(png, 1);
    if (encoding.compression >= 0)
        png_set_compression_level(png, encoding.compression);
    png_set_write_fn(png, encoding.device, writeBytes, flushNothing);
    const bool alpha = image.hasAlphaChannel();
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
        alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, 0, 0, 0);
    // libpng itself writes an sRGB, gAMA or cHRM chunk where the profile
    // calls for one, as for Qt's writer, which writes no gAMA of its own
    // beside a profile.
    if (encoding.profile)
        png_set_iCCP(png, info, encoding.profileName->constData(), PNG_COMPRESSION_TYPE_BASE,
            reinterpret_cast<png_const_bytep>(encoding.profile->constData()),
            png_uint_32(encoding.profile->size()));
    // Qt's words are BGRA in memory.
    png_set_bgr(png);
    if (!image.offset().isNull())
        png_set_oFFs(png, info, image.offset().x(), image.offset().y(), PNG_OFFSET_PIXEL);
    if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, png_uint_32(image.dotsPerMeterX()), png_uint_32(image.dotsPerMeterY()),
            PNG_RESOLUTION_METER);
    if (encoding.textCount > 0)
        png_set_text(png, info, encoding.texts, encoding.textCount);
    png_write_info(png, info);
    png_set_packing(png);
    if (!alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height(); ++y) {
        if (isCancelled(encoding.cancelled)) {
            png_destroy_write_struct(&png, &info);
            return WriterResult::Failed;
        }
        if (encoding.row) {
            straightRow(image, y, encoding.row);
            png_write_row(png, reinterpret_cast<png_const_bytep>(encoding.row));
        } else
            png_write_row(png, image.constScanLine(y));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return WriterResult::Written;
}

} // namespace

WriterResult writePng(QIODevice& device, const QImage& image, int quality, const EncodeCancelled& cancelled)
{
    const QImage::Format format = image.format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
            && format != QImage::Format_ARGB32_Premultiplied))
        return WriterResult::LeftToQt;
    int compression = quality >= 0 ? 100 - std::min(quality, 100) : -1;
    if (compression >= 0)
        compression = compression * 9 / 91;

    const std::vector<TextChunk> chunks = textChunks(image);
    std::vector<png_text> texts(chunks.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
        png_text& text = texts[i];
        text.key = const_cast<png_charp>(chunks[i].key.constData());
        text.text = const_cast<png_charp>(chunks[i].text.constData());
        if (chunks[i].international) {
            text.compression = chunks[i].compressed ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE;
            text.itxt_length = size_t(chunks[i].text.size());
            text.lang = const_cast<png_charp>("UTF-8");
            text.lang_key = const_cast<png_charp>(chunks[i].languageKey.constData());
        } else {
            text.compression = chunks[i].compressed ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
            text.text_length = size_t(chunks[i].text.size());
        }
    }
    std::vector<quint32> row(format == QImage::Format_ARGB32_Premultiplied ? size_t(image.width()) : 0);
    const QColorSpace space = image.colorSpace();
    const QByteArray profile = space.isValid() ? space.iccProfile() : QByteArray();
    const QByteArray name = space.isValid() ? profileName(space, profile) : QByteArray();

    Encoding encoding;
    encoding.device = &device;
    encoding.image = &image;
    encoding.cancelled = &cancelled;
    encoding.compression = compression;
    encoding.texts = texts.data();
    encoding.textCount = int(texts.size());
    encoding.row = row.empty() ? nullptr : row.data();
    if (space.isValid()) {
        encoding.profile = &profile;
        encoding.profileName = &name;
    }
    return encode(encoding);
}
