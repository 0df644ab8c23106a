// Test images for the image operations, an exact comparison that names the
// first difference, and the check of each operation against its literal
// version at every vector width.
#pragma once

#include "VectorSupport.h"

#include <QColorSpace>
#include <QImage>
#include <QMap>
#include <QString>
#include <QTest>
#include <QVector>

#include <cstring>
#include <functional>

namespace Fixtures {

inline quint32 mix(quint32 v)
{
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

// Metadata a Qt copy keeps and a fresh image lacks.
inline void addMetadata(QImage& image)
{
    image.setText(QStringLiteral("OrigSize"), QStringLiteral("4000x3000"));
    image.setDotsPerMeterX(5000);
    image.setDotsPerMeterY(6000);
    image.setOffset(QPoint(7, 9));
    image.setColorSpace(QColorSpace::SRgb);
}

// Every red value appears along each row (x), green runs backwards, blue is
// scrambled, alpha varies per row: 0, 255 and translucent values mixed.
inline QImage variedImage(int width, int height, QImage::Format format, quint32 seed = 1)
{
    QImage straight(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(straight.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 h = mix(quint32(y * width + x) * 2654435761U + seed);
            const int r = (x + y * 7) & 255;
            const int g = (255 - x + y * 3) & 255;
            const int b = int(h & 255);
            int a;
            switch ((y + (h >> 8)) % 4) {
            case 0:
                a = 255;
                break;
            case 1:
                a = int((h >> 16) & 255);
                break;
            case 2:
                a = y % 2 ? 0 : 1;
                break;
            default:
                a = 128;
                break;
            }
            line[x] = qRgba(r, g, b, a);
        }
    }
    QImage result;
    if (format == QImage::Format_RGB32) {
        // Raw words; a few carry an alpha byte other than 255, as raw memory can.
        result = QImage(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const QRgb* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
            QRgb* out = reinterpret_cast<QRgb*>(result.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = (x + y) % 5 == 3 ? in[x] : (in[x] | 0xff000000u);
        }
    } else {
        result = straight.convertToFormat(format);
    }
    addMetadata(result);
    return result;
}

// Every combination of alpha (rows) and a channel value (columns), for the
// premultiplying conversions.
inline QImage allAlphaCombinations(QImage::Format format)
{
    QImage straight(256, 256, QImage::Format_ARGB32);
    for (int y = 0; y < 256; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(straight.scanLine(y));
        for (int x = 0; x < 256; ++x)
            line[x] = qRgba(x, 255 - x, (x * 151 + y) & 255, y);
    }
    QImage result = straight.convertToFormat(format);
    addMetadata(result);
    return result;
}

struct NamedImage {
    QString name;
    QImage image;
};

// Sizes: one pixel, odd, thin, and big enough to be split over threads.
inline QVector<NamedImage> variedImages(bool withOtherFormats = true)
{
    QVector<NamedImage> images;
    const QVector<QPair<QImage::Format, QString>> formats = {
        { QImage::Format_ARGB32, QStringLiteral("ARGB32") },
        { QImage::Format_RGB32, QStringLiteral("RGB32") },
        { QImage::Format_ARGB32_Premultiplied, QStringLiteral("premultiplied") },
    };
    const QVector<QSize> sizes = { QSize(1, 1), QSize(1, 7), QSize(9, 1), QSize(2, 2), QSize(4, 4),
        QSize(5, 3), QSize(17, 19), QSize(256, 3), QSize(301, 263) };
    quint32 seed = 1;
    for (const auto& format : formats)
        for (const QSize& size : sizes)
            images.append(
                { QStringLiteral("%1 %2x%3").arg(format.second).arg(size.width()).arg(size.height()),
                    variedImage(size.width(), size.height(), format.first, seed++) });
    images.append(
        { QStringLiteral("alpha combinations ARGB32"), allAlphaCombinations(QImage::Format_ARGB32) });
    images.append({ QStringLiteral("alpha combinations premultiplied"),
        allAlphaCombinations(QImage::Format_ARGB32_Premultiplied) });
    if (withOtherFormats) {
        images.append({ QStringLiteral("RGB888 13x11"), variedImage(13, 11, QImage::Format_RGB888, 99) });
        images.append({ QStringLiteral("Indexed8 13x11"),
            variedImage(13, 11, QImage::Format_RGB32, 98).convertToFormat(QImage::Format_Indexed8) });
    }
    images.append({ QStringLiteral("null"), QImage() });
    return images;
}

// Empty when the images are equal in every pixel word, format and metadata.
inline QString difference(const QImage& actual, const QImage& expected)
{
    if (actual.isNull() != expected.isNull())
        return QStringLiteral("null: %1, expected %2").arg(actual.isNull()).arg(expected.isNull());
    if (actual.isNull())
        return QString();
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    if (actual.format() != expected.format())
        return QStringLiteral("format %1, expected %2").arg(actual.format()).arg(expected.format());
    const int rowBytes = actual.width() * actual.depth() / 8;
    for (int y = 0; y < actual.height(); ++y) {
        if (actual.depth() == 32) {
            const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
            const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
            for (int x = 0; x < actual.width(); ++x)
                if (a[x] != e[x])
                    return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                        .arg(x)
                        .arg(y)
                        .arg(a[x], 8, 16, QLatin1Char('0'))
                        .arg(e[x], 8, 16, QLatin1Char('0'));
        } else if (std::memcmp(actual.constScanLine(y), expected.constScanLine(y), size_t(rowBytes)) != 0) {
            return QStringLiteral("row %1 differs").arg(y);
        }
    }
    if (actual.text() != expected.text())
        return QStringLiteral("text \"%1\", expected \"%2\"").arg(actual.text(), expected.text());
    if (actual.dotsPerMeterX() != expected.dotsPerMeterX()
        || actual.dotsPerMeterY() != expected.dotsPerMeterY())
        return QStringLiteral("resolution differs");
    if (actual.offset() != expected.offset())
        return QStringLiteral("offset differs");
    if (actual.devicePixelRatio() != expected.devicePixelRatio())
        return QStringLiteral("device pixel ratio differs");
    if (actual.colorSpace() != expected.colorSpace())
        return QStringLiteral("colour space differs");
    return QString();
}

// The kernel widths the processor has, widest first, down to the baseline.
inline QVector<MGraphX::VectorWidth> processorVectorWidths()
{
    MGraphX::setVectorWidthLimit(MGraphX::VectorWidth::Widest);
    const MGraphX::VectorWidth widest = MGraphX::vectorWidth();
    QVector<MGraphX::VectorWidth> widths;
    for (MGraphX::VectorWidth width :
        { MGraphX::VectorWidth::Widest, MGraphX::VectorWidth::Wide, MGraphX::VectorWidth::Baseline })
        if (int(width) <= int(widest))
            widths << width;
    return widths;
}

// What `mismatch` finds with the kernels limited to each width the processor
// has in turn: the first finding, with the width it was found at, or empty.
// Every operation goes through here, so that a kernel of any width meets the
// oracle however the operation picks its kernels. The limit is lifted again
// afterwards, whatever the outcome.
inline QString mismatchAtEveryWidth(const std::function<QString()>& mismatch)
{
    QString found;
    for (MGraphX::VectorWidth width : processorVectorWidths()) {
        MGraphX::setVectorWidthLimit(width);
        found = mismatch();
        if (!found.isEmpty()) {
            found = QStringLiteral("%1-bit kernels, ").arg(int(width)) + found;
            break;
        }
    }
    MGraphX::setVectorWidthLimit(MGraphX::VectorWidth::Widest);
    return found;
}

// The first fixture on which the fast operation differs from its literal
// version, or whose source it changed, at any vector width; empty when they
// agree on every one.
inline QString literalMismatch(
    const std::function<QImage(const QImage&)>& fast, const std::function<QImage(const QImage&)>& literal)
{
    const QVector<NamedImage> fixtures = variedImages();
    return mismatchAtEveryWidth([&] {
        for (const NamedImage& fixture : fixtures) {
            const QImage before = fixture.image.copy();
            const QString diff = difference(fast(fixture.image), literal(fixture.image));
            if (!diff.isEmpty())
                return fixture.name + QStringLiteral(": ") + diff;
            if (!difference(fixture.image, before).isEmpty())
                return fixture.name + QStringLiteral(": source changed");
        }
        return QString();
    });
}

// An operation beside its literal version, the oracle it must match bit for
// bit: one image in, or more for the operations that combine images.
template <typename Signature = QImage(const QImage&)> struct OperationPair {
    std::function<Signature> fast;
    std::function<Signature> literal;
};

template <typename Signature = QImage(const QImage&)>
using OperationTable = QMap<QString, OperationPair<Signature>>;

// One data row per operation of the table, named after it.
template <typename Signature> void addOperationRows(const OperationTable<Signature>& table)
{
    QTest::addColumn<QString>("operation");
    for (const QString& name : table.keys())
        QTest::newRow(qPrintable(name)) << name;
}

} // namespace Fixtures

#define COMPARE_EXACTLY(actual, expected)                                                                    \
    do {                                                                                                     \
        const QString fixturesDiff = Fixtures::difference((actual), (expected));                             \
        QVERIFY2(fixturesDiff.isEmpty(), qPrintable(fixturesDiff));                                          \
    } while (false)
