// PNG files coded by libpng itself, for what the image plug-in cannot write:
// every colour type and bit depth, transparency chunks, interlacing, gamma
// and texts of our choosing. Shared by the tests and the benchmark
// programs.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QRandomGenerator>
#include <QtEndian>

#include <png.h>

#include <vector>

namespace LibpngCoding {

struct Options {
    int width = 61;
    int height = 37;
    int colourType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    // tRNS: for a palette, the alpha of the first `transparentEntries`
    // entries; for grey or colour, sample value 1 (in every channel) is
    // transparent.
    bool transparency = false;
    int transparentEntries = 5;
    double gamma = 0; // gAMA when above 0
    QList<QPair<QByteArray, QByteArray>> texts; // tEXt before the picture
    QList<QPair<QByteArray, QByteArray>> textsAfter; // zTXt after it
    int compression = 6;
    quint32 seed = 5;
    // Runs of one value across the rows, so that the data compress and a
    // cut falls among many rows; noise otherwise.
    bool smooth = false;
};

namespace detail {
inline void write(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), int(length));
}
inline void flush(png_structp)
{
}
inline void fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
inline void quiet(png_structp, png_const_charp)
{
}
} // namespace detail

// The samples of a row: every sample in [0, 2^bitDepth), packed as PNG
// packs them.
inline QByteArray row(const Options& options, int y, QRandomGenerator& random)
{
    const int channels = options.colourType == PNG_COLOR_TYPE_GRAY ? 1
        : options.colourType == PNG_COLOR_TYPE_PALETTE             ? 1
        : options.colourType == PNG_COLOR_TYPE_GRAY_ALPHA          ? 2
        : options.colourType == PNG_COLOR_TYPE_RGB                 ? 3
                                                                   : 4;
    const int samples = options.width * channels;
    const quint32 top = options.colourType == PNG_COLOR_TYPE_PALETTE ? 1u << qMin(options.bitDepth, 4)
                                                                     : 1u << options.bitDepth;
    QByteArray bytes(int((qint64(samples) * options.bitDepth + 7) / 8), 0);
    for (int i = 0; i < samples; ++i) {
        // Smooth colour is grey, so that a tRNS colour of ones appears.
        const quint32 value
            = options.smooth ? quint32((i / channels / 8 + y / 4) % top) : random.bounded(top);
        if (options.bitDepth == 16) {
            qToBigEndian(quint16(value), bytes.data() + 2 * i);
        } else if (options.bitDepth == 8) {
            bytes[i] = char(value);
        } else {
            const int bit = i * options.bitDepth;
            bytes[bit / 8] = char(quint8(bytes.at(bit / 8)) | (value << (8 - options.bitDepth - bit % 8)));
        }
    }
    return bytes;
}

inline QByteArray coded(const Options& options)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::fail, detail::quiet);
    png_infop info = png_create_info_struct(png);
    std::vector<QByteArray> rows;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    std::vector<png_text> texts;
    std::vector<png_text> textsAfter;
    QRandomGenerator random(options.seed);
    for (int y = 0; y < options.height; ++y)
        rows.push_back(row(options, y, random));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return QByteArray();
    }
    png_set_write_fn(png, &out, detail::write, detail::flush);
    png_set_compression_level(png, options.compression);
    png_set_IHDR(png, info, png_uint_32(options.width), png_uint_32(options.height), options.bitDepth,
        options.colourType, options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (options.colourType == PNG_COLOR_TYPE_PALETTE) {
        const int entries = 1 << qMin(options.bitDepth, 4);
        for (int i = 0; i < entries; ++i)
            palette.push_back(png_color { png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 91) });
        png_set_PLTE(png, info, palette.data(), entries);
        if (options.transparency) {
            for (int i = 0; i < qMin(options.transparentEntries, entries); ++i)
                alphas.push_back(png_byte(i * 50));
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
        }
    } else if (options.transparency) {
        png_color_16 colour {};
        colour.gray = colour.red = colour.green = colour.blue = 1;
        png_set_tRNS(png, info, nullptr, 0, &colour);
    }
    if (options.gamma > 0)
        png_set_gAMA(png, info, options.gamma);
    for (const auto& text : options.texts)
        texts.push_back(png_text { PNG_TEXT_COMPRESSION_NONE, const_cast<char*>(text.first.constData()),
            const_cast<char*>(text.second.constData()), size_t(text.second.size()), 0, nullptr, nullptr });
    if (!texts.empty())
        png_set_text(png, info, texts.data(), int(texts.size()));
    png_write_info(png, info);
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (QByteArray& bytes : rows)
            png_write_row(png, reinterpret_cast<png_const_bytep>(bytes.constData()));
    for (const auto& text : options.textsAfter)
        textsAfter.push_back(png_text { PNG_TEXT_COMPRESSION_zTXt, const_cast<char*>(text.first.constData()),
            const_cast<char*>(text.second.constData()), size_t(text.second.size()), 0, nullptr, nullptr });
    png_infop endInfo = png_create_info_struct(png);
    if (!textsAfter.empty())
        png_set_text(png, endInfo, textsAfter.data(), int(textsAfter.size()));
    png_write_end(png, endInfo);
    png_destroy_info_struct(png, &endInfo);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The offset of the first chunk of `type` in `png` (its length field), -1
// when there is none.
inline int chunkAt(const QByteArray& png, const char* type)
{
    int at = 8;
    while (at + 8 <= png.size()) {
        if (png.mid(at + 4, 4) == type)
            return at;
        at += 12 + int(qFromBigEndian<quint32>(png.constData() + at));
    }
    return -1;
}

} // namespace LibpngCoding
