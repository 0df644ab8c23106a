/*
 * Finds the first difference between two images and words it for a test's failure message, and
 * works out the contrast of two colours. The exact comparison checks the formats and then runs the
 * fuzzy one with no tolerance.
 */
#include "ImageCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace GwTest {

static QString describe(const QImage& image)
{
    return QStringLiteral("%1x%2 format %3").arg(image.width()).arg(image.height()).arg(int(image.format()));
}

QString fuzzyImageCompare(const QImage& actual, const QImage& expected, int delta)
{
    if (actual.isNull() != expected.isNull())
        return QStringLiteral("null mismatch: actual %1, expected %2")
            .arg(describe(actual), describe(expected));
    // Both are null here, which counts as a match.
    if (actual.isNull())
        return QString();
    if (actual.size() != expected.size())
        return QStringLiteral("size mismatch: actual %1, expected %2")
            .arg(describe(actual), describe(expected));
    // With both in one format, a difference in format alone does not count, and each row can be
    // read as QRgb words.
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb pa = ra[x], pe = re[x];
            // The limit is inclusive: with a delta of 2, 100 against 102 passes and 100 against
            // 103 fails.
            if (std::abs(qAlpha(pa) - qAlpha(pe)) > delta || std::abs(qRed(pa) - qRed(pe)) > delta
                || std::abs(qGreen(pa) - qGreen(pe)) > delta || std::abs(qBlue(pa) - qBlue(pe)) > delta)
                return QStringLiteral("pixel (%1,%2): actual #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(pa, 8, 16, QLatin1Char('0'))
                    .arg(pe, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

QString exactImageCompare(const QImage& actual, const QImage& expected)
{
    // Null images are left to the fuzzy comparison, which reports a null mismatch.
    if (!actual.isNull() && !expected.isNull() && actual.format() != expected.format())
        return QStringLiteral("format mismatch: actual %1, expected %2")
            .arg(describe(actual), describe(expected));
    return fuzzyImageCompare(actual, expected, 0);
}

double relativeLuminance(const QColor& colour)
{
    // Undoes the sRGB curve, since the weights below apply to linear light; they add up to 1, so
    // white gives 1 and black 0.
    const auto channel = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green())
        + 0.0722 * channel(colour.blue());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter: black and
    // white give 1.05 / 0.05 = 21, equal colours 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace GwTest
