// Test images for the pixel kernels: every value of every channel, translucent
// and fully transparent pixels, raw words that are not valid premultiplied
// data, in each 32-bit format and in sizes that exercise odd widths, single
// pixels and the row-split paths.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QtTest>

namespace VariedImages {

inline quint32 nextRandom(quint32& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Row 0: red runs through 0..255 (and green down), alpha 255; row 1: the same
// with alpha 0; row 2: alpha 128; row 3: every channel equal; further rows are
// random words. Widths above 256 repeat the ramp.
inline QImage varied(int width, int height, QImage::Format format, quint32 seed = 0x9e3779b9u)
{
    QImage image(width, height, format);
    if (image.isNull())
        return image;
    quint32 state = seed | 1u;
    for (int y = 0; y < height; ++y) {
        quint32* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 v = quint32(x & 255);
            quint32 word;
            switch (y) {
            case 0:
                word = 0xff000000u | v << 16 | (255 - v) << 8 | ((v * 37) & 255);
                break;
            case 1:
                word = 0x00000000u | v << 16 | ((v * 91) & 255) << 8 | (255 - v);
                break;
            case 2:
                word = 0x80000000u | ((v * 53) & 255) << 16 | v << 8 | ((v * 11) & 255);
                break;
            case 3:
                word = v << 24 | v << 16 | v << 8 | v;
                break;
            default:
                word = nextRandom(state);
                break;
            }
            row[x] = word;
        }
    }
    return image;
}

struct Case {
    QString name;
    QImage image;
};

// The fixture every kernel is compared on.
inline QList<Case> cases()
{
    QList<Case> list;
    const QImage::Format formats[]
        = { QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied };
    const char* names[] = { "ARGB32", "RGB32", "premultiplied" };
    const QSize sizes[]
        = { QSize(256, 7), QSize(257, 5), QSize(1, 1), QSize(3, 1), QSize(1, 9), QSize(1023, 601) };
    for (int f = 0; f < 3; ++f)
        for (const QSize& size : sizes)
            list.append({ QStringLiteral("%1 %2x%3").arg(names[f]).arg(size.width()).arg(size.height()),
                varied(size.width(), size.height(), formats[f]) });
    // Valid premultiplied data as Qt makes it, and an image with text keys
    // and a resolution that copies must keep.
    list.append({ QStringLiteral("converted premultiplied"),
        varied(259, 11, QImage::Format_ARGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied) });
    QImage tagged = varied(31, 17, QImage::Format_ARGB32);
    tagged.setText(QStringLiteral("OrigSize"), QStringLiteral("3100x1700"));
    tagged.setDotsPerMeterX(5000);
    tagged.setDotsPerMeterY(6000);
    tagged.setOffset(QPoint(3, 4));
    list.append({ QStringLiteral("text and resolution"), tagged });
    list.append({ QStringLiteral("null"), QImage() });
    return list;
}

inline void addRows()
{
    QTest::addColumn<QImage>("image");
    for (const Case& c : cases())
        QTest::newRow(qPrintable(c.name)) << c.image;
}

// Pixel words, format, size and everything a copy carries.
inline QString difference(const QImage& actual, const QImage& expected)
{
    if (actual.isNull() != expected.isNull())
        return QStringLiteral("null %1, expected null %2").arg(actual.isNull()).arg(expected.isNull());
    if (actual.size() != expected.size() || actual.format() != expected.format())
        return QStringLiteral("size/format %1x%2/%3, expected %4x%5/%6")
            .arg(actual.width())
            .arg(actual.height())
            .arg(actual.format())
            .arg(expected.width())
            .arg(expected.height())
            .arg(expected.format());
    if (actual.textKeys() != expected.textKeys())
        return QStringLiteral("text keys %1, expected %2")
            .arg(actual.textKeys().join(','), expected.textKeys().join(','));
    for (const QString& key : expected.textKeys())
        if (actual.text(key) != expected.text(key))
            return QStringLiteral("text %1").arg(key);
    if (actual.dotsPerMeterX() != expected.dotsPerMeterX()
        || actual.dotsPerMeterY() != expected.dotsPerMeterY() || actual.offset() != expected.offset())
        return QStringLiteral("resolution or offset");
    const int bytes = actual.width() * 4;
    for (int y = 0; y < actual.height(); ++y) {
        const quint32* a = reinterpret_cast<const quint32*>(actual.constScanLine(y));
        const quint32* e = reinterpret_cast<const quint32*>(expected.constScanLine(y));
        if (memcmp(a, e, size_t(bytes)) == 0)
            continue;
        for (int x = 0; x < actual.width(); ++x)
            if (a[x] != e[x])
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(a[x], 8, 16, QLatin1Char('0'))
                    .arg(e[x], 8, 16, QLatin1Char('0'));
    }
    return QString();
}

} // namespace VariedImages

#define COMPARE_IMAGE_WORDS(actual, expected)                                                                \
    do {                                                                                                     \
        const QString diff = VariedImages::difference((actual), (expected));                                 \
        QVERIFY2(diff.isEmpty(), qPrintable(diff));                                                          \
    } while (false)
