#include "ColorReducer.h"

#include "BoundedFile.h"
#include "ImageProcess.h"
#include "ParallelRows.h"
#include "PixelWords.h"

#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

namespace MGraphX {

namespace {

constexpr int keyTableSize = 32768;

// blue5 << 10 | green5 << 5 | red5 of a word 0xAARRGGBB.
inline int keyOf(uint32_t word)
{
    return int(((word & 0xf8u) << 7) | ((word >> 6) & 0x3e0u) | ((word >> 19) & 0x1fu));
}

inline int redOf(int key)
{
    return (key & 31) * 8;
}
inline int greenOf(int key)
{
    return ((key >> 5) & 31) * 8;
}
inline int blueOf(int key)
{
    return ((key >> 10) & 31) * 8;
}

enum Axis { RedAxis, GreenAxis, BlueAxis };

// The key with the axis's five bits on top, for sorting a box along it.
inline int arrangedKey(int key, Axis axis)
{
    const int red5 = key & 31, green5 = (key >> 5) & 31, blue5 = (key >> 10) & 31;
    switch (axis) {
    case RedAxis:
        return red5 << 10 | blue5 << 5 | green5;
    case GreenAxis:
        return green5 << 10 | blue5 << 5 | red5;
    default:
        return key;
    }
}

inline uint32_t clampedSum(uint32_t channel, int share)
{
    const int v = int(channel) + share;
    return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A colour (0x00RRGGBB) with a share of the error added to each channel,
// every channel clamped on its own.
inline uint32_t withShare(uint32_t word, int red, int green, int blue)
{
    return clampedSum((word >> 16) & 0xff, red) << 16 | clampedSum((word >> 8) & 0xff, green) << 8
        | clampedSum(word & 0xff, blue);
}

// The nearest palette entry to a colour: the smallest squared distance over
// red, green and blue (the order of the Euclidean distance; integers keep
// ties exact), the lowest palette index among equals. The colour cube is cut
// into 16 x 16 x 16 cells, and every cell keeps only the entries that can be
// nearest to some colour in it: those whose smallest distance to the cell is
// not above the smallest largest distance of any entry (every other entry is
// farther from every colour in the cell than that one, so it can neither win
// nor tie), nearest to the cell first, so a search stops at the first entry
// that cannot come closer than the best so far.
class NearestColour {
public:
    explicit NearestColour(const QVector<QRgb>& palette)
    {
        const int count = palette.size();
        m_red.resize(size_t(count));
        m_green.resize(size_t(count));
        m_blue.resize(size_t(count));
        for (int i = 0; i < count; ++i) {
            m_red[size_t(i)] = qRed(palette[i]);
            m_green[size_t(i)] = qGreen(palette[i]);
            m_blue[size_t(i)] = qBlue(palette[i]);
        }
        m_first.assign(cells + 1, 0);
        std::vector<int> nearest(static_cast<size_t>(count));
        for (int cell = 0; cell < cells; ++cell) {
            const int low[3] = { (cell >> 8) * 16, ((cell >> 4) & 15) * 16, (cell & 15) * 16 };
            int bound = INT_MAX;
            for (int i = 0; i < count; ++i) {
                const int value[3] = { m_red[size_t(i)], m_green[size_t(i)], m_blue[size_t(i)] };
                int near = 0, far = 0;
                for (int c = 0; c < 3; ++c) {
                    const int below = low[c] - value[c], above = value[c] - (low[c] + 15);
                    const int gap = below > 0 ? below : above > 0 ? above : 0;
                    const int reach
                        = std::max(std::abs(value[c] - low[c]), std::abs(value[c] - (low[c] + 15)));
                    near += gap * gap;
                    far += reach * reach;
                }
                nearest[size_t(i)] = near;
                bound = std::min(bound, far);
            }
            // Nearest to the cell first, so the search can stop early.
            const size_t from = m_candidates.size();
            for (int i = 0; i < count; ++i)
                if (nearest[size_t(i)] <= bound)
                    m_candidates.push_back({ nearest[size_t(i)] << 8, i });
            std::stable_sort(m_candidates.begin() + qsizetype(from), m_candidates.end(),
                [](const Candidate& a, const Candidate& b) { return a.floor < b.floor; });
            m_first[size_t(cell) + 1] = int(m_candidates.size());
        }
    }

    int find(uint32_t colour) const
    {
        const int r = int((colour >> 16) & 0xff), g = int((colour >> 8) & 0xff), b = int(colour & 0xff);
        const int cell = (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
        const Candidate* candidate = m_candidates.data() + m_first[size_t(cell)];
        const Candidate* const end = m_candidates.data() + m_first[size_t(cell) + 1];
        // Distance and index in one number (distances stay below 2^18), so
        // the smallest is the nearest entry and, among equals, the first; no
        // entry can come closer than its distance to the cell.
        int best = INT_MAX;
        for (; candidate < end && candidate->floor <= best; ++candidate) {
            const int i = candidate->index;
            const int dr = m_red[size_t(i)] - r, dg = m_green[size_t(i)] - g, db = m_blue[size_t(i)] - b;
            best = std::min(best, (dr * dr + dg * dg + db * db) << 8 | i);
        }
        return best & 0xff;
    }

private:
    static constexpr int cells = 16 * 16 * 16;

    struct Candidate {
        int floor; // the entry's smallest squared distance to the cell, << 8
        int index;
    };

    std::vector<int> m_red, m_green, m_blue;
    std::vector<int> m_first; // of each cell's candidates, and the end
    std::vector<Candidate> m_candidates;
};

constexpr int tileSize = 64;

// The colours of the image's words (alpha dropped), column by column, so the
// sequential walk down each column reads memory in order.
void copyToColumns(const QImage& image, uint32_t* columns)
{
    const int width = image.width(), height = image.height();
    const uchar* bits = image.constBits();
    const qsizetype stride = image.bytesPerLine();
    const int tiles = (width + tileSize - 1) / tileSize;
    parallelRows(tiles, qint64(tileSize) * height, [&](int first, int last) {
        for (int t = first; t < last; ++t) {
            const int x0 = t * tileSize, x1 = std::min(width, x0 + tileSize);
            for (int y0 = 0; y0 < height; y0 += tileSize) {
                const int y1 = std::min(height, y0 + tileSize);
                for (int y = y0; y < y1; ++y) {
                    const uint32_t* row = wordRow(bits, stride, y);
                    for (int x = x0; x < x1; ++x)
                        columns[size_t(x) * size_t(height) + size_t(y)] = row[x] & 0x00ffffffu;
                }
            }
        }
    });
}

// Column-ordered palette indices through `map` into the rows of an indexed image.
void copyFromColumns(const uint8_t* indices, const uint8_t* map, QImage& result)
{
    const int width = result.width(), height = result.height();
    uchar* bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    const int tiles = (height + tileSize - 1) / tileSize;
    parallelRows(tiles, qint64(tileSize) * width, [&](int first, int last) {
        for (int t = first; t < last; ++t) {
            const int y0 = t * tileSize, y1 = std::min(height, y0 + tileSize);
            for (int x0 = 0; x0 < width; x0 += tileSize) {
                const int x1 = std::min(width, x0 + tileSize);
                for (int y = y0; y < y1; ++y) {
                    uchar* row = bits + qsizetype(y) * stride;
                    for (int x = x0; x < x1; ++x)
                        row[x] = map[indices[size_t(x) * size_t(height) + size_t(y)]];
                }
            }
        }
    });
}

// Index 255 wherever the source pixel's alpha is 126 or less.
void markTransparent(const QImage& source, QImage& result)
{
    const QImage words = toPixelWords(source);
    const uchar* bits = words.constBits();
    const qsizetype stride = words.bytesPerLine();
    uchar* resultBits = result.bits();
    const qsizetype resultStride = result.bytesPerLine();
    const int width = std::min(words.width(), result.width());
    parallelRows(std::min(words.height(), result.height()), width, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            const uint32_t* in = wordRow(bits, stride, y);
            uchar* out = resultBits + qsizetype(y) * resultStride;
            for (int x = 0; x < width; ++x)
                if ((in[x] >> 24) <= 126)
                    out[x] = 255;
        }
    });
}

void saveWhole(const QImage& image, const QString& fileName, const QByteArray& format)
{
    // QSaveFile would put a regular file in place of a device or FIFO.
    if (image.isNull() || !mayReplaceWithFile(fileName))
        return;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (!image.save(&file, format.constData(), 0)) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

} // namespace

Cube::~Cube() = default;

ColorReducer::ColorReducer(const QImage& image, QObject* parent)
    : QObject(parent)
    , m_histogram(keyTableSize, 0)
    , m_keys(keyTableSize, 0)
    , m_boxes(256)
    , m_working(image.convertToFormat(QImage::Format_RGB32))
    , m_source(image)
{
    if (m_working.isNull())
        return;
    // Counted per band of rows, summed afterwards.
    const int width = m_working.width(), height = m_working.height();
    const uchar* bits = m_working.constBits();
    const qsizetype stride = m_working.bytesPerLine();
    const int bands = std::max(1, std::min(height, parallelRowsThreadCount() * 2));
    std::vector<std::vector<int>> bandCounts(static_cast<size_t>(bands));
    parallelRows(bands, qint64(width) * (height / bands + 1), [&](int firstBand, int lastBand) {
        for (int band = firstBand; band < lastBand; ++band) {
            std::vector<int>& counts = bandCounts[size_t(band)];
            counts.assign(keyTableSize, 0);
            const int end = int(qint64(height) * (band + 1) / bands);
            for (int y = int(qint64(height) * band / bands); y < end; ++y) {
                const uint32_t* row = wordRow(bits, stride, y);
                for (int x = 0; x < width; ++x)
                    ++counts[size_t(keyOf(row[x]))];
            }
        }
    });
    int* histogram = m_histogram.data();
    for (const std::vector<int>& counts : bandCounts)
        for (int key = 0; key < keyTableSize; ++key)
            histogram[key] += counts[size_t(key)];
}

void ColorReducer::setDither(bool dither)
{
    m_dither = dither;
}

void ColorReducer::setGreyDetection(bool greyDetection)
{
    m_greyDetection = greyDetection;
}

QImage ColorReducer::reduce(int n)
{
    emit progress(0);
    // The palette and the boxes hold 256 entries.
    m_colorCount = std::min(n, 256);
    if (m_working.isNull())
        return QImage();
    const bool hasAlpha = m_source.hasAlphaChannel();
    if (hasAlpha && (m_colorCount == 255 || m_colorCount == 256))
        m_colorCount = 254;
    if (m_greyDetection && m_source.allGray())
        return greyReduction();

    medianCut();
    buildPalette();

    // Turning the palette colours into indices picks the first entry of
    // each colour, as a conversion against the palette does when two boxes
    // came out with the same mean.
    uint8_t firstOfColour[256] = {};
    for (int i = 0; i < m_boxCount; ++i)
        for (int j = 0; j <= i; ++j)
            if (m_palette[j] == m_palette[i]) {
                firstOfColour[i] = uint8_t(j);
                break;
            }

    // What Qt's conversion against a palette carries over: no offset.
    QImage result = blankCopyOf(m_working, QImage::Format_Indexed8);
    result.setOffset(QPoint());
    if (result.isNull())
        return QImage();
    if (m_dither) {
        const std::unique_ptr<uint8_t[]> indices = ditherIndices(m_palette);
        if (!indices)
            return QImage();
        copyFromColumns(indices.get(), firstOfColour, result);
    } else {
        const uchar* bits = m_working.constBits();
        const qsizetype stride = m_working.bytesPerLine();
        uchar* resultBits = result.bits();
        const qsizetype resultStride = result.bytesPerLine();
        const int width = m_working.width();
        const int* boxOfKey = m_histogram.constData();
        const int boxCount = m_boxCount;
        parallelRows(m_working.height(), width, [&](int first, int last) {
            for (int y = first; y < last; ++y) {
                const uint32_t* in = wordRow(bits, stride, y);
                uchar* out = resultBits + qsizetype(y) * resultStride;
                for (int x = 0; x < width; ++x) {
                    const int box = boxOfKey[keyOf(in[x])];
                    out[x] = firstOfColour[box < boxCount ? box : 0];
                }
            }
        });
    }

    QVector<QRgb> table = m_palette;
    if (hasAlpha) {
        table.resize(256);
        table[255] = 0;
        markTransparent(m_source, result);
    }
    result.setColorTable(table);
    return result;
}

void ColorReducer::medianCut()
{
    qint64 total = 0;
    m_keyCount = 0;
    for (int key = 0; key < keyTableSize; ++key) {
        if (m_histogram[key] != 0) {
            m_keys[m_keyCount++] = key;
            total += m_histogram[key];
        }
    }
    Cube& all = m_boxes[0];
    all.first = 0;
    all.last = m_keyCount - 1;
    all.count = total;
    all.level = 0;
    shrink(all);
    m_boxCount = 1;
    while (m_boxCount < m_colorCount && m_colorCount >= 2) {
        emit progress(int(m_boxCount * 10.0 / m_colorCount));
        int chosen = -1;
        for (int i = 0; i < m_boxCount; ++i) {
            const Cube& box = m_boxes[i];
            if (box.last > box.first && (chosen < 0 || box.level < m_boxes[chosen].level))
                chosen = i;
        }
        if (chosen < 0)
            break;
        splitBox(chosen, m_boxCount);
        ++m_boxCount;
    }
}

void ColorReducer::shrink(Cube& cube) const
{
    cube.redMin = cube.greenMin = cube.blueMin = 255;
    cube.redMax = cube.greenMax = cube.blueMax = 0;
    for (int i = cube.first; i <= cube.last; ++i) {
        const int key = m_keys[i];
        cube.redMin = std::min(cube.redMin, redOf(key));
        cube.redMax = std::max(cube.redMax, redOf(key));
        cube.greenMin = std::min(cube.greenMin, greenOf(key));
        cube.greenMax = std::max(cube.greenMax, greenOf(key));
        cube.blueMin = std::min(cube.blueMin, blueOf(key));
        cube.blueMax = std::max(cube.blueMax, blueOf(key));
    }
}

void ColorReducer::splitBox(int index, int newIndex)
{
    Cube& box = m_boxes[index];
    const int redRange = box.redMax - box.redMin;
    const int greenRange = box.greenMax - box.greenMin;
    const int blueRange = box.blueMax - box.blueMin;
    // The widest channel; blue wins ties over green, green over red.
    const Axis axis = blueRange >= greenRange && blueRange >= redRange ? BlueAxis
        : greenRange >= redRange                                       ? GreenAxis
                                                                       : RedAxis;
    int* keys = m_keys.data();
    std::sort(keys + box.first, keys + box.last + 1,
        [axis](int a, int b) { return arrangedKey(a, axis) < arrangedKey(b, axis); });

    // Walk until half the pixels are covered, leaving at least one key for
    // the second half.
    const qint64 half = box.count / 2;
    qint64 sum = 0;
    int i = box.first;
    for (;;) {
        sum += m_histogram[keys[i]];
        if (sum >= half || i + 1 == box.last)
            break;
        ++i;
    }
    Cube second;
    second.first = i + 1;
    second.last = box.last;
    second.count = box.count - sum;
    second.level = box.level + 1;
    box.last = i;
    box.count = sum;
    box.level += 1;
    shrink(box);
    shrink(second);
    m_boxes[newIndex] = second;
}

void ColorReducer::buildPalette()
{
    m_palette.resize(m_boxCount);
    for (int i = 0; i < m_boxCount; ++i) {
        const Cube& box = m_boxes[i];
        // Single-precision sums in key order. Each term (count x value) is
        // an exact integer and so is the running sum before its rounding,
        // so every addition rounds once, to single precision.
        float red = 0, green = 0, blue = 0;
        for (int j = box.first; j <= box.last; ++j) {
            const int key = m_keys[j];
            const qint64 count = m_histogram[key];
            red = float(double(red) + double(count * redOf(key)));
            green = float(double(green) + double(count * greenOf(key)));
            blue = float(double(blue) + double(count * blueOf(key)));
        }
        const auto mean = [&box](float sum) {
            return box.count > 0 ? std::min(255, int(double(sum) / double(box.count))) : 0;
        };
        int r = mean(red), g = mean(green), b = mean(blue);
        // Keys keep 5 bits, so white decodes as 248: give it back.
        if (r == 248 && g == 248 && b == 248)
            r = g = b = 255;
        m_palette[i] = qRgb(r, g, b);
    }
    for (int i = 0; i < m_boxCount; ++i)
        for (int j = m_boxes[i].first; j <= m_boxes[i].last; ++j)
            m_histogram[m_keys[j]] = i;
}

std::unique_ptr<uint8_t[]> ColorReducer::ditherIndices(const QVector<QRgb>& palette)
{
    const int width = m_working.width(), height = m_working.height();
    const size_t pixels = size_t(width) * size_t(height);
    if (palette.isEmpty() || pixels == 0)
        return nullptr;
    std::unique_ptr<uint32_t[]> columns(new (std::nothrow) uint32_t[pixels]);
    std::unique_ptr<uint8_t[]> indices(new (std::nothrow) uint8_t[pixels]);
    if (!columns || !indices)
        return nullptr;
    copyToColumns(m_working, columns.get());

    NearestColour nearest(palette);
    std::vector<int> paletteRed, paletteGreen, paletteBlue;
    for (QRgb colour : palette) {
        paletteRed.push_back(qRed(colour));
        paletteGreen.push_back(qGreen(colour));
        paletteBlue.push_back(qBlue(colour));
    }
    // Column by column, top to bottom: a pixel receives 1/16 from the upper
    // left, then 7/16 from the left, then 5/16 from above, clamped after each
    // share; the shares truncate toward zero.
    for (int x = 0; x < width; ++x) {
        emit progress(int(x * 90.0 / width + 10));
        uint32_t* column = columns.get() + size_t(x) * size_t(height);
        uint32_t* next = x + 1 < width ? column + height : nullptr;
        uint8_t* out = indices.get() + size_t(x) * size_t(height);
        for (int y = 0; y < height; ++y) {
            const uint32_t colour = column[y];
            const int index = nearest.find(colour);
            out[y] = uint8_t(index);
            const int red = int((colour >> 16) & 0xff) - paletteRed[size_t(index)];
            const int green = int((colour >> 8) & 0xff) - paletteGreen[size_t(index)];
            const int blue = int(colour & 0xff) - paletteBlue[size_t(index)];
            if ((red | green | blue) == 0)
                continue;
            if (next)
                next[y] = withShare(next[y], red * 7 / 16, green * 7 / 16, blue * 7 / 16);
            if (y + 1 < height) {
                column[y + 1] = withShare(column[y + 1], red * 5 / 16, green * 5 / 16, blue * 5 / 16);
                if (next)
                    next[y + 1] = withShare(next[y + 1], red / 16, green / 16, blue / 16);
            }
        }
    }
    return indices;
}

void ColorReducer::emitColumnProgress()
{
    const int width = m_source.width();
    for (int x = 0; x < width; ++x)
        emit progress(int(x * 90.0 / width + 10));
}

QImage ColorReducer::greyReduction()
{
    // b + 1 evenly spaced levels: squeezed into the top b values, then
    // stretched back over 0..255.
    const int b = std::max(m_colorCount / 2, 2);
    unsigned char compress[256];
    unsigned char stretch[256];
    for (int i = 0; i < 256; ++i) {
        compress[i] = static_cast<unsigned char>(int((255 - b) + i * b / 255.0));
        stretch[i] = i < 255 - b ? 0 : static_cast<unsigned char>(int(255.0 / b * (i - (255 - b))));
    }
    ImageProcess buffer(m_source);
    buffer.applyLut(compress);
    buffer.applyLut(stretch);
    const QImage levelled = buffer.toImage();
    if (levelled.isNull())
        return QImage();
    const int width = levelled.width(), height = levelled.height();

    bool present[256] = {};
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(levelled.constScanLine(y));
        for (int x = 0; x < width; ++x)
            present[(row[x] >> 16) & 0xff] = true;
    }
    QVector<QRgb> palette(256, 0xffffffffu);
    for (int v = 0; v < 256; ++v)
        if (present[v])
            palette[v] = qRgb(v, v, v);
    std::sort(palette.begin(), palette.end());

    std::unique_ptr<uint8_t[]> dithered;
    if (m_dither) {
        dithered = ditherIndices(palette);
        if (!dithered)
            return QImage();
    }
    const QVector<QRgb> ditherPalette = palette;
    if (m_source.hasAlphaChannel())
        palette[255] = 0;

    // Index of the first entry equal to an opaque grey; 255 when none is.
    uint8_t indexOfGrey[256];
    for (int v = 0; v < 256; ++v) {
        const int found = int(palette.indexOf(qRgb(v, v, v)));
        indexOfGrey[v] = uint8_t(found < 0 ? 255 : found);
    }
    QImage result(width, height, QImage::Format_Indexed8);
    if (result.isNull())
        return QImage();
    if (dithered) {
        uint8_t map[256];
        for (int i = 0; i < 256; ++i) {
            const QRgb colour = ditherPalette[i];
            map[i] = qIsGray(colour) && qAlpha(colour) == 255 ? indexOfGrey[qRed(colour)] : 255;
        }
        copyFromColumns(dithered.get(), map, result);
    } else {
        for (int y = 0; y < height; ++y) {
            const uint32_t* in = reinterpret_cast<const uint32_t*>(levelled.constScanLine(y));
            uchar* out = result.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = qIsGray(in[x]) ? indexOfGrey[in[x] & 0xff] : 255;
        }
    }
    if (m_source.hasAlphaChannel())
        markTransparent(m_source, result);
    result.setColorTable(palette);
    return result;
}

QImage ColorReducer::reduceToLevels(int n)
{
    m_colorCount = n;
    // 255 levels make both tables the identity; counts outside 1..255 would
    // divide by zero or leave the 8-bit range, so they change nothing either.
    const int levels = n >= 1 && n <= 255 ? n : 255;
    const int c = 255 - levels;
    unsigned char compress[256];
    unsigned char stretch[256];
    for (int i = 0; i < 256; ++i) {
        compress[i] = static_cast<unsigned char>(qint64(std::trunc(c + i * levels / 255.0)) & 0xff);
        stretch[i]
            = i < c ? 0 : static_cast<unsigned char>(qint64(std::trunc(255.0 / levels * (i - c))) & 0xff);
    }
    ImageProcess buffer(m_source);
    buffer.applyLut(compress);
    buffer.applyLut(stretch);
    const QImage result = buffer.toImage();
    // Dithering against a palette of the image's own colours leaves every
    // pixel as it is: only its progress is seen.
    if (m_dither && !result.isNull())
        emitColumnProgress();
    return result;
}

void ColorReducer::reduceAndSave(
    const QImage& image, const QString& fileName, int n, bool dither, bool greyDetection)
{
    ColorReducer reducer(image);
    reducer.setDither(dither);
    reducer.setGreyDetection(greyDetection);
    saveWhole(reducer.reduce(n), fileName, "PNG");
}

void ColorReducer::reduceAndSave(const QImage& image, const QString& fileName, int n, const QString& format)
{
    ColorReducer reducer(image);
    saveWhole(reducer.reduce(n), fileName, format.toLocal8Bit());
}

} // namespace MGraphX
