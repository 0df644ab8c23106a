#pragma once

#include <QImage>
#include <QObject>
#include <QRgb>
#include <QString>
#include <QVector>

#include <cstdint>
#include <memory>

namespace MGraphX {

// A box of the median cut: a contiguous slice [first, last] of the reducer's
// key list, the pixels it covers and the colour range of its keys.
class Cube {
public:
    virtual ~Cube();

    int first = 0;
    int last = -1;
    qint64 count = 0;
    int level = 0;
    int redMin = 255;
    int redMax = 0;
    int greenMin = 255;
    int greenMax = 0;
    int blueMin = 255;
    int blueMax = 0;
};

// Turns an image into an 8-bit indexed image of at most 256 colours: median
// cut over a 15-bit colour histogram, the mean colour of every box, optional
// Floyd-Steinberg dithering (column by column), a shortcut for grey images
// and, for images with alpha, index 255 as the transparent colour.
//
// A reducer is made for one image and reduces it once: reduce() turns the
// histogram into palette indices, so a second call works on changed data.
class ColorReducer : public QObject {
    Q_OBJECT
public:
    explicit ColorReducer(const QImage& image, QObject* parent = nullptr);

    void setDither(bool dither);
    void setGreyDetection(bool greyDetection);

    // Format_Indexed8 with at most `n` colours (at most 254 for images with
    // alpha when n is 255 or 256; n is limited to 256). Null for a null image.
    QImage reduce(int n);
    // Every channel squeezed to n + 1 evenly spaced levels through two level
    // tables, as opaque Format_ARGB32. Counts outside 1..255 leave the
    // picture unchanged.
    QImage reduceToLevels(int n);

    // Reduce and save in one call, written whole or not at all; a failure is
    // not reported. PNG with the two flags as given, or any format with both on.
    static void reduceAndSave(
        const QImage& image, const QString& fileName, int n, bool dither, bool greyDetection);
    static void reduceAndSave(const QImage& image, const QString& fileName, int n, const QString& format);

signals:
    // Percent done: 0 at the start of reduce(), 0..9 during the median cut,
    // 10..99 column by column while dithering; never 100.
    void progress(int percent);

private:
    void medianCut();
    void shrink(Cube& cube) const;
    void splitBox(int index, int newIndex);
    void buildPalette();
    QImage greyReduction();
    // Dithers the working image against `palette` and returns the chosen
    // palette index of every pixel, column by column (x * height + y);
    // null when memory runs out.
    std::unique_ptr<uint8_t[]> ditherIndices(const QVector<QRgb>& palette);
    void emitColumnProgress();

    QVector<int> m_histogram;
    QVector<int> m_keys;
    QVector<Cube> m_boxes;
    int m_colorCount = 256;
    QImage m_working;
    QImage m_source;
    QVector<QRgb> m_palette;
    bool m_dither = true;
    bool m_greyDetection = true;
    int m_keyCount = 0;
    int m_boxCount = 0;
};

} // namespace MGraphX
