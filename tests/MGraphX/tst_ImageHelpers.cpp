/*
 * Checks three helpers of MGraphX: passing a picture through an encoder and back, the middle of
 * four ints, and drawing a text badge with a painter. Codec results are judged by what the format
 * promises: equal pixels for PNG, a small average error for JPEG. The badge is judged by which
 * pixels of a transparent picture it touches and by the painter state it leaves behind. Extreme
 * ints run through both the number and the badge tests, because sums near the ends of the range
 * must not overflow.
 */
#include "BadgeText.h"
#include "ImageHelpers.h"
#include "OperationFixtures.h"
#include "TestSupport.h"

#include <QFontMetrics>
#include <QPainter>

#include <climits>

class TestImageHelpers : public QObject {
    Q_OBJECT

private slots:
    void recompressedLossless();
    void recompressedLossy();
    void recompressedFailures();
    void midRange_data();
    void midRange();
    void badgeDrawsWithinItsBoxAndRestoresThePainter();
    void badgeFarOutsideDrawsNothing_data();
    void badgeFarOutsideDrawsNothing();
};

void TestImageHelpers::recompressedLossless()
{
    const QImage image = Fixtures::variedImage(17, 9, QImage::Format_ARGB32);
    const QImage back = MGraphX::recompressed(image, QStringLiteral("PNG"), -1);
    QCOMPARE(back.size(), image.size());
    // Both sides are brought to one format first, since a decoder may choose another one and
    // QImage calls pictures of different formats unequal.
    QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32));
}

void TestImageHelpers::recompressedLossy()
{
    QImage image(64, 64, QImage::Format_RGB32);
    // With x and y below 64, x ^ y is below 64 too, so each channel stays at or below 252.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
    const QImage back = MGraphX::recompressed(image, QStringLiteral("jpeg"), 5);
    QCOMPARE(back.size(), image.size());
    // Equal pixels would mean that the quality of 5 had no effect.
    QVERIFY(back.convertToFormat(QImage::Format_RGB32) != image);
    // Close on average: the same picture, with the codec's losses.
    qint64 error = 0;
    // Only the red channel is summed; an average below 20 over 4096 pixels means a total below
    // 81920.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            error += qAbs(qRed(back.pixel(x, y)) - qRed(image.pixel(x, y)));
    QVERIFY2(error / (64 * 64) < 20, qPrintable(QString::number(error / (64 * 64))));
}

void TestImageHelpers::recompressedFailures()
{
    const QImage image = Fixtures::variedImage(5, 5, QImage::Format_ARGB32);
    // An unknown format name and a null source both end in a null picture, which callers can test
    // for.
    QVERIFY(MGraphX::recompressed(image, QStringLiteral("no such format"), -1).isNull());
    QVERIFY(MGraphX::recompressed(QImage(), QStringLiteral("PNG"), -1).isNull());
}

// The expected value is half the sum of the smallest and largest number, cut toward zero; the
// other two do not count. For 1, 9, -4, 3 it is (9 - 4) / 2 = 2, and for -3, 0, -1, -2 it is -3 /
// 2 = -1.
void TestImageHelpers::midRange_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("d");
    QTest::addColumn<int>("expected");
    QTest::newRow("mixed signs") << 1 << 9 << -4 << 3 << 2;
    QTest::newRow("negative half truncates toward zero") << -3 << 0 << -1 << -2 << -1;
    QTest::newRow("all equal") << 7 << 7 << 7 << 7 << 7;
    QTest::newRow("largest ints do not overflow")
        << INT_MAX << INT_MAX << INT_MAX - 2 << INT_MAX << INT_MAX - 1;
    // INT_MIN + INT_MAX is -1, and half of it is cut to 0.
    QTest::newRow("whole int range") << INT_MIN << INT_MAX << 0 << 5 << 0;
    QTest::newRow("smallest ints") << INT_MIN << INT_MIN << INT_MIN << INT_MIN << INT_MIN;
}

void TestImageHelpers::midRange()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(int, d);
    QFETCH(int, expected);
    QCOMPARE(MGraphX::midRange(a, b, c, d), expected);
}

void TestImageHelpers::badgeDrawsWithinItsBoxAndRestoresThePainter()
{
    QImage image(200, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels does not depend on the screen's resolution. Should the family be missing,
    // Qt substitutes another, and the box below is measured with that same one.
    font.setPixelSize(14);
    QPainter painter(&image);
    // Pen and opacity differ from a new painter's defaults, so a helper that reset them instead of
    // restoring them would fail.
    const QPen pen(Qt::green);
    painter.setPen(pen);
    painter.setOpacity(0.3);
    MGraphX::drawBadgeText(
        &painter, QPoint(10, 10), QStringLiteral("Badge"), font, QColor(200, 0, 0), true, 1.0f);
    QCOMPARE(painter.pen(), pen);
    QCOMPARE(painter.opacity(), 0.3);
    QCOMPARE(painter.brush().style(), Qt::NoBrush);
    painter.end();
    // Without a painter the call must simply return.
    MGraphX::drawBadgeText(nullptr, QPoint(), QStringLiteral("x"), font, Qt::red, false, 1.0f);

    const QFontMetrics metrics(font, &image);
    const int w = metrics.horizontalAdvance(QStringLiteral("Badge")), h = metrics.height();
    // Painted inside the shadow's box (w + 15) x (h + 6) at (10, 10) and the
    // outline's antialiased half pixel around it, nowhere else.
    const QRect box = QRect(10, 10, w + 15, h + 6).adjusted(-1, -1, 1, 1);
    // Counts painted pixels, so that a badge which draws nothing cannot pass merely by staying
    // inside its box.
    int inside = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool painted = qAlpha(image.pixel(x, y)) > 0;
            if (!box.contains(x, y))
                QVERIFY2(!painted, qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
            inside += painted;
        }
    QVERIFY(inside > box.width() * box.height() / 2);
    // Reddish towards the far edge of the gradient, opaque in the middle.
    const QRgb far = image.pixel(10 + w + 6, 10 + h / 2 + 1);
    // QImage::pixel undoes the premultiplication, so red and blue are compared as colours,
    // whatever the alpha.
    QVERIFY2(qRed(far) > qBlue(far) + 40, qPrintable(QString::number(far, 16)));
}

void TestImageHelpers::badgeFarOutsideDrawsNothing_data()
{
    QTest::addColumn<QPoint>("position");
    const int last = std::numeric_limits<int>::max();
    // Only 5 is left before INT_MAX, less than the 15 that the box adds to the text's width.
    QTest::newRow("x at the end of the int range") << QPoint(last - 5, 10);
    QTest::newRow("y at the end of the int range") << QPoint(10, last - 5);
    QTest::newRow("both at the end of the int range") << QPoint(last, last);
}

// The badge's corners are sums of the position and its size: near the end
// of the int range they must not overflow (the sanitizer build stops there).
void TestImageHelpers::badgeFarOutsideDrawsNothing()
{
    QFETCH(QPoint, position);
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    QPainter painter(&image);
    MGraphX::drawBadgeText(&painter, position, QStringLiteral("Badge"), font, QColor(200, 0, 0), true, 1.0f);
    painter.end();
    // A new QImage has undefined pixels, so the expected picture must be filled as well.
    QImage untouched(image.size(), image.format());
    untouched.fill(Qt::transparent);
    QCOMPARE(image, untouched);
}

GW_TEST_MAIN(TestImageHelpers)
#include "tst_ImageHelpers.moc"
