#include "batch/PngWriting.h"

#include <QColorSpace>
#include <QIODevice>
#include <QMap>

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
    // Premultiplied pictures: a row in straight pixels.
    quint32* row = nullptr;
};

// libpng's part, which may leave by longjmp: nothing here has a destructor
// or is changed after the setjmp.
Q_NEVER_INLINE PngResult encode(const Encoding& encoding)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, leave, ignore);
    if (!png)
        return PngResult::Failed;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return PngResult::Failed;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return PngResult::Failed;
    }
    const QImage& image = *encoding.image;
    png_set_benign_errors(png, 1);
    if (encoding.compression >= 0)
        png_set_compression_level(png, encoding.compression);
    png_set_write_fn(png, encoding.device, writeBytes, flushNothing);
    const bool alpha = image.hasAlphaChannel();
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
        alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, 0, 0, 0);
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
            return PngResult::Failed;
        }
        if (encoding.row) {
            straightRow(image, y, encoding.row);
            png_write_row(png, reinterpret_cast<png_const_bytep>(encoding.row));
        } else
            png_write_row(png, image.constScanLine(y));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return PngResult::Written;
}

} // namespace

PngResult writePng(QIODevice& device, const QImage& image, int quality, const EncodeCancelled& cancelled)
{
    const QImage::Format format = image.format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
            && format != QImage::Format_ARGB32_Premultiplied)
        || image.colorSpace().isValid())
        return PngResult::LeftToQt;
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

    Encoding encoding;
    encoding.device = &device;
    encoding.image = &image;
    encoding.cancelled = &cancelled;
    encoding.compression = compression;
    encoding.texts = texts.data();
    encoding.textCount = int(texts.size());
    encoding.row = row.empty() ? nullptr : row.data();
    return encode(encoding);
}
