#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace GwTest {

// Compares two images pixel by pixel (as ARGB32 words, every channel within
// delta). Returns an empty string when they match, otherwise a description
// of the first difference (size, format or the first differing pixel).
QString fuzzyImageCompare(const QImage& actual, const QImage& expected, int delta = 0);

// Exact comparison including the pixel format.
QString exactImageCompare(const QImage& actual, const QImage& expected);

// Relative luminance and contrast ratio of two colours, as the web's
// accessibility guidelines define them for sRGB: small text needs 4.5:1.
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& a, const QColor& b);

} // namespace GwTest

#define GW_COMPARE_IMAGES(actual, expected, delta)                                                           \
    do {                                                                                                     \
        const QString gwDiff = GwTest::fuzzyImageCompare((actual), (expected), (delta));                     \
        QVERIFY2(gwDiff.isEmpty(), qPrintable(gwDiff));                                                      \
    } while (false)
