/*
 * Checks the drawing and flood-fill operations of ImageProcess against a slow software model.
 * Canvas draws the same shape pixel by pixel from its defining recurrence, and compare() then
 * looks for the first pixel where the two disagree. Random rounds cover ordinary and clipped
 * shapes, and fixed tables cover huge ones. Coordinates at the ends of int are checked without the
 * model, by pixel counts and elapsed time. Flood fill is tested the same way against a recursive
 * span fill, then with small text pictures, very tall areas and other buffer depths.
 */
#include "ImageProcess.h"
#include "TestSupport.h"

#include <QElapsedTimer>

#include <functional>
#include <limits>
#include <vector>

using MGraphX::ImageProcess;

namespace {

// A plain canvas with the primitives written as described: every pixel of
// the recurrences goes through set(), which ignores what lies outside.
struct Canvas {
    int w, h;
    std::vector<int> pixels;
    // The size is widened to size_t before multiplying, so the product is not computed in int.
    // Pixels start at 0, which the tests also treat as the empty background.
    Canvas(int width, int height)
        : w(width)
        , h(height)
        , pixels(size_t(width) * height, 0)
    {
    }
    // Reads outside the canvas give 0, which is also a legal pixel value, so fillSpan() checks
    // bounds itself before comparing with the target.
    int get(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h ? pixels[size_t(y) * w + x] : 0; }
    // Coordinates are long long so that sums such as centre plus radius can be formed from int
    // arguments without overflow.
    void set(long long x, long long y, int c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            pixels[size_t(y) * w + size_t(x)] = c;
    }
    // The span is half open: a is drawn and b is not, so b <= a draws nothing. Clipping leaves at
    // most one column of overhang on either side, which set() drops, and keeps spans with huge
    // ends cheap.
    void hspan(long long a, long long b, long long y, int c)
    {
        // Only the part inside can change anything.
        for (long long x = std::max(a, -1LL); x < std::min(b, (long long)w + 1); ++x)
            set(x, y, c);
    }

    // Both end points are drawn. The longer axis advances by one pixel per step while the error
    // term decides when the other axis moves.
    void line(long long x1, long long y1, long long x2, long long y2, int c)
    {
        const long long dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
        // Equal extents take the steep branch, which also covers a single point: dx and dy are 0
        // and the loop body runs once.
        if (dx > dy) {
            // Walking towards larger x makes the result independent of the order of the end
            // points. Without the swap, rounding ties would fall on the other side when the ends
            // are exchanged.
            if (x1 > x2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            const long long step = y2 >= y1 ? 1 : -1;
            // For (0,0) to (4,2) the error starts at 4. After the first pixel it drops to 0, so y
            // becomes 1 and the error 8; after x = 1 it is 4, after x = 2 it is 0 again and y
            // becomes 2. The pixels are (0,0), (1,1), (2,1), (3,2) and (4,2).
            long long error = dx, y = y1;
            for (long long x = x1; x <= x2; ++x) {
                set(x, y, c);
                error -= 2 * dy;
                if (error <= 0) {
                    error += 2 * dx;
                    y += step;
                }
            }
        } else {
            // The same normalisation for steep lines, this time towards larger y.
            if (y1 > y2) {
                std::swap(x1, x2);
                std::swap(y1, y2);
            }
            const long long step = x2 >= x1 ? 1 : -1;
            long long error = dy, x = x1;
            for (long long y = y1; y <= y2; ++y) {
                set(x, y, c);
                error -= 2 * dx;
                if (error <= 0) {
                    error += 2 * dy;
                    x += step;
                }
            }
        }
    }

    // The edges are drawn independently of one another, which fixes what degenerate sizes look
    // like. With rh = 0 the two horizontal edges still appear, in rows y and y - 1. With rw <= 0
    // those are skipped, but the columns x and x + rw - 1 are drawn if rh is large enough.
    void rect(long long x, long long y, long long rw, long long rh, int c)
    {
        if (rw > 0) {
            hspan(x, x + rw, y, c);
            hspan(x, x + rw, y + rh - 1, c);
        }
        // The left column runs down to the last row, while the right one below stops a row earlier
        // because the bottom span has already covered that corner.
        for (long long j = y + 1; j < y + rh; ++j)
            set(x, j, c);
        for (long long j = y + 1; j < y + rh - 1; ++j)
            set(x + rw - 1, j, c);
    }

    // Covers rw by rh pixels; a zero or negative size in either direction draws nothing.
    void fillRect(long long x, long long y, long long rw, long long rh, int c)
    {
        for (long long row = y + rh - 1; row >= y; --row)
            hspan(x, x + rw, row, c);
    }

    // Computes one eighth of the outline and mirrors it into the other seven. For r = 3 the
    // offsets (x, y) are (0,3), (1,3) and (2,2), and the loop ends once x exceeds y.
    void circle(long long cx, long long cy, long long r, int c)
    {
        long long x = 0, y = r, d = r;
        // The body runs at least once, so radius 0 gives a single pixel. A negative radius also
        // draws: r = -3 lowers y to -4 first and plots the four points at distance 4 from the
        // centre.
        do {
            if (d < 0) {
                --y;
                d += 2 * y;
            }
            for (int sx : { 1, -1 })
                for (int sy : { 1, -1 }) {
                    set(cx + sx * x, cy + sy * y, c);
                    set(cx + sx * y, cy + sy * x, c);
                }
            d -= 2 * x + 1;
            ++x;
        } while (y >= x);
    }

    // The spans exclude their right end, so a filled circle covers columns cx - y to cx + y - 1
    // and radius 0 draws nothing. Negative radii give reversed, empty spans.
    void fillCircle(long long cx, long long cy, long long r, int c)
    {
        long long x = 0, y = r, d = r;
        do {
            if (d < 0) {
                --y;
                d += 2 * y;
            }
            hspan(cx - y, cx + y, cy - x, c);
            hspan(cx - y, cx + y, cy + x, c);
            hspan(cx - x, cx + x, cy - y, c);
            hspan(cx - x, cx + x, cy + y, c);
            // x is advanced before it is used, so d falls by 2x + 2 in terms of the old x, not by
            // 2x + 1 as in circle(). The two must not be merged: their edges can step at different
            // places.
            ++x;
            d -= 2 * x;
        } while (y >= x);
    }

    // Runs the circle recurrence on the larger radius and scales the other axis down by a 16.16
    // fixed-point ratio.
    void ellipse(long long cx, long long cy, long long rx, long long ry, int c, bool filled)
    {
        // Equal radii count as not onX. This makes no difference to the outline, because the ratio
        // is then exactly 65536 and scaling changes nothing.
        const bool onX = ry < rx;
        const long long larger = onX ? rx : ry, smaller = onX ? ry : rx;
        // The division truncates, which shows for very flat shapes. Radii 300000 and 7 give a
        // ratio of 1, so the scaled radius is 300000 >> 16 = 4 rather than 7.
        const long long f = larger != 0 ? smaller * 65536 / larger : 0;
        long long x = 0, y = larger, d = larger, g = 0;
        do {
            if (d < 0) {
                --y;
                d += 2 * y;
            }
            // sy scales y directly, while sx comes from g, which grows by f per step and so equals
            // f times x.
            const long long sy = (f * y) >> 16, sx = g >> 16;
            if (onX && filled) {
                hspan(cx - x, cx + x, cy - sy, c);
                hspan(cx - x, cx + x, cy + sy, c);
                hspan(cx - y, cx + y, cy - sx, c);
                hspan(cx - y, cx + y, cy + sx, c);
            } else if (onX) {
                for (int a : { 1, -1 })
                    for (int b : { 1, -1 }) {
                        set(cx + a * x, cy + b * sy, c);
                        set(cx + a * y, cy + b * sx, c);
                    }
            } else if (filled) {
                // A negative smaller radius makes f, and with it sx and sy, negative. These spans
                // are then reversed and nothing is drawn.
                if (cx - sx < cx + sx) {
                    hspan(cx - sx, cx + sx, cy - y, c);
                    hspan(cx - sx, cx + sx, cy + y, c);
                }
                if (cx - sy < cx + sy) {
                    hspan(cx - sy, cx + sy, cy - x, c);
                    hspan(cx - sy, cx + sy, cy + x, c);
                }
            } else {
                for (int a : { 1, -1 })
                    for (int b : { 1, -1 }) {
                        set(cx + a * sx, cy + b * y, c);
                        set(cx + a * sy, cy + b * x, c);
                    }
            }
            d -= 2 * x + 1;
            ++x;
            g += f;
        } while (y >= x);
    }

    // The recursive span fill as described, started with an empty parent
    // span so the row above the seed is scanned too.
    int target = 0;
    // Fills the run around (x, y), then looks for further runs in the row ahead and in the parts
    // of the row behind that the parent span does not cover. Returns the right end of the run so
    // the caller can resume scanning after it. target must be set beforehand and must differ from
    // c, otherwise filled pixels would still match and the recursion would not end.
    int fillSpan(int x, int y, int dir, int parentLeft, int parentRight, int c)
    {
        int left = x, right = x;
        while (left - 1 >= 0 && get(left - 1, y) == target)
            --left;
        while (right + 1 < w && get(right + 1, y) == target)
            ++right;
        // The run is painted before recursing, so that calls reaching back into this row find
        // nothing left to fill.
        for (int i = left; i <= right; ++i)
            set(i, y, c);
        const int next = y + dir;
        if (next >= 0 && next < h)
            for (int i = left; i <= right; ++i)
                if (get(i, next) == target)
                    i = fillSpan(i, next, dir, left, right, c);
        const int back = y - dir;
        if (back >= 0 && back < h) {
            // Between parentLeft and parentRight the row behind was already filled by the caller,
            // so only the overhang on the left and, in the next loop, on the right needs scanning.
            for (int i = left; i < parentLeft && i <= right; ++i)
                if (get(i, back) == target)
                    i = fillSpan(i, back, -dir, left, right, c);
            for (int i = std::max(parentRight + 1, left); i <= right; ++i)
                if (get(i, back) == target)
                    i = fillSpan(i, back, -dir, left, right, c);
        }
        return right;
    }
    void floodFill(int x, int y, int c)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        // The comparison below uses the 24 bits that will be stored, so a colour differing only in
        // its top byte counts as equal and leaves the picture alone.
        target = get(x, y);
        if ((c & 0xffffff) == target)
            return;
        // The parent span from x + 1 to x is empty: the two backward loops then meet between x and
        // x + 1 and together scan the whole row above.
        fillSpan(x, y, 1, x + 1, x, c & 0xffffff);
    }
};

// Returns an empty string when the pictures agree, otherwise a message for the first difference in
// row order, with colours in hexadecimal.
QString compare(const ImageProcess& buffer, const Canvas& canvas)
{
    for (int y = 0; y < canvas.h; ++y)
        for (int x = 0; x < canvas.w; ++x)
            if (buffer.pixel(x, y) != canvas.get(x, y))
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(buffer.pixel(x, y), 0, 16)
                    .arg(canvas.get(x, y), 0, 16);
    return QString();
}

// The pixels that are not 0, row by row.
QVector<QPoint> setPixels(const ImageProcess& buffer)
{
    QVector<QPoint> points;
    for (int y = 0; y < buffer.height(); ++y)
        for (int x = 0; x < buffer.width(); ++x)
            if (buffer.pixel(x, y))
                points.append(QPoint(x, y));
    return points;
}

// A xorshift generator. The state must not be 0, since 0 maps to itself; the fixed seeds used
// below make a failing round repeatable.
quint32 nextRandom(quint32& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Both bounds are included, and high must not be below low. For -3 and 3 the remainder is taken by
// 7, giving -3 to 3.
int randomIn(quint32& state, int low, int high)
{
    return low + int(nextRandom(state) % quint32(high - low + 1));
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestGraphX : public QObject {
    Q_OBJECT

private slots:
    // Random shapes, many of them reaching past the edges, against the
    // literal recurrences.
    void primitivesMatchTheLiteralRecurrences_data()
    {
        QTest::addColumn<int>("primitive");
        const char* names[] = { "line", "horizontal run", "vertical run", "rectangle", "filled rectangle",
            "circle", "filled circle", "ellipse", "filled ellipse" };
        // The row index is the case number in the switch of the test, so the order of names
        // matters. The table of large shapes uses the same numbers.
        for (int i = 0; i < 9; ++i)
            QTest::newRow(names[i]) << i;
    }
    void primitivesMatchTheLiteralRecurrences()
    {
        QFETCH(int, primitive);
        const int w = 41, h = 37;
        quint32 state = 0x1234567u + quint32(primitive);
        for (int round = 0; round < 3000; ++round) {
            ImageProcess buffer(24, w, h, 0);
            Canvas canvas(w, h);
            // The first 2000 rounds stay near the buffer, and the rest range up to 400 pixels
            // beyond it.
            const int spread = round < 2000 ? 60 : 400;
            const int a = randomIn(state, -spread, w + spread), b = randomIn(state, -spread, h + spread);
            const int c = randomIn(state, -spread, w + spread), d = randomIn(state, -spread, h + spread);
            // Every tenth round picks a tiny or negative first radius, and every seventh makes
            // both radii equal, so that degenerate and circular shapes come up often.
            const int r1 = round % 10 == 0 ? randomIn(state, -3, 3) : randomIn(state, -5, spread);
            const int r2 = round % 7 == 0 ? r1 : randomIn(state, -5, spread);
            // At most 0x10000 + 2999, so the colour fits in 24 bits, is not the background and
            // differs from round to round.
            const unsigned colour = 0x10000u + unsigned(round);
            const int stored = int(colour & 0xffffff);
            switch (primitive) {
            case 0:
                buffer.drawLine(a, b, c, d, colour);
                canvas.line(a, b, c, d, stored);
                break;
            case 1:
                buffer.drawHLine(a, c, b, colour);
                canvas.hspan(a, c, b, stored);
                break;
            case 2:
                // The arguments are start row, end row and column. As with the horizontal run, the
                // end is excluded.
                buffer.drawVLine(b, d, a, colour);
                for (long long y = b; y < d; ++y)
                    canvas.set(a, y, stored);
                break;
            case 3:
                buffer.drawRect(a, b, r1, r2, colour);
                canvas.rect(a, b, r1, r2, stored);
                break;
            case 4:
                buffer.fillRect(a, b, r1, r2, colour);
                canvas.fillRect(a, b, r1, r2, stored);
                break;
            case 5:
                buffer.drawCircle(a, b, r1, colour);
                canvas.circle(a, b, r1, stored);
                break;
            case 6:
                buffer.fillCircle(a, b, r1, colour);
                canvas.fillCircle(a, b, r1, stored);
                break;
            case 7:
                buffer.drawEllipse(a, b, r1, r2, colour);
                canvas.ellipse(a, b, r1, r2, stored, false);
                break;
            case 8:
                buffer.fillEllipse(a, b, r1, r2, colour);
                canvas.ellipse(a, b, r1, r2, stored, true);
                break;
            }
            const QString diff = compare(buffer, canvas);
            QVERIFY2(diff.isEmpty(),
                qPrintable(QStringLiteral("round %1 (%2, %3, %4, %5, r %6, %7): ")
                               .arg(round)
                               .arg(a)
                               .arg(b)
                               .arg(c)
                               .arg(d)
                               .arg(r1)
                               .arg(r2)
                    + diff));
        }
    }

    // Shapes far larger than the buffer skip the invisible part of their
    // recurrence; what they draw inside must not change.
    void largeShapesMatchTheLiteralRecurrences_data()
    {
        // Lines and ellipses take four arguments and circles three: centre, then radius.
        QTest::addColumn<QVector<int>>("args");
        QTest::addColumn<int>("primitive");
        QTest::addColumn<bool>("reachesInside");
        QTest::newRow("long shallow line") << QVector<int> { -3000000, 2, 3000000, 19 } << 0 << true;
        QTest::newRow("long steep line") << QVector<int> { -7, -2000000, 30, 2500000 } << 0 << true;
        QTest::newRow("circle around the buffer") << QVector<int> { 20, 18, 30000 } << 5 << false;
        // The centre is at x = -20000 and the radius is 20030, so the rightmost point lands on
        // column 30, inside the 41 columns.
        QTest::newRow("circle arc through the buffer") << QVector<int> { -20000, 10, 20030 } << 5 << true;
        QTest::newRow("filled circle arc through the buffer")
            << QVector<int> { 15, -30000, 30020 } << 6 << true;
        QTest::newRow("wide flat ellipse") << QVector<int> { 20, 18, 300000, 7 } << 7 << true;
        QTest::newRow("wide flat filled ellipse") << QVector<int> { 20, 18, 300000, 7 } << 8 << true;
        QTest::newRow("tall thin filled ellipse") << QVector<int> { 20, 18, 9, 200000 } << 8 << true;
        QTest::newRow("tall thin ellipse") << QVector<int> { 20, 18, 9, 200000 } << 7 << true;
        QTest::newRow("ellipse arc through the buffer")
            << QVector<int> { -40000, 10, 40010, 90 } << 7 << true;
        QTest::newRow("filled circle around the buffer") << QVector<int> { 20, 18, 30000 } << 6 << true;
        QTest::newRow("filled circle far off") << QVector<int> { 20, -90000, 30000 } << 6 << false;
        QTest::newRow("filled ellipse covering the buffer")
            << QVector<int> { 20, 18, 5000, 400 } << 8 << true;
        // Here the ratio 3 * 65536 / 900000 truncates to 0, so the whole shape collapses into row
        // 18.
        QTest::newRow("filled ellipse with a flat band") << QVector<int> { 20, 18, 900000, 3 } << 8 << true;
        QTest::newRow("filled ellipse band off centre") << QVector<int> { -9000, 30, 9500, 300 } << 8 << true;
        QTest::newRow("tall filled ellipse off centre") << QVector<int> { 10, -9000, 30, 9010 } << 8 << true;
        QTest::newRow("negative radius ellipse") << QVector<int> { 20, 18, -5000, 7 } << 8 << false;
    }
    void largeShapesMatchTheLiteralRecurrences()
    {
        QFETCH(QVector<int>, args);
        QFETCH(int, primitive);
        QFETCH(bool, reachesInside);
        ImageProcess buffer(24, 41, 37, 0);
        Canvas canvas(41, 37);
        switch (primitive) {
        case 0:
            buffer.drawLine(args[0], args[1], args[2], args[3], 7);
            canvas.line(args[0], args[1], args[2], args[3], 7);
            break;
        case 5:
            buffer.drawCircle(args[0], args[1], args[2], 7);
            canvas.circle(args[0], args[1], args[2], 7);
            break;
        case 6:
            buffer.fillCircle(args[0], args[1], args[2], 7);
            canvas.fillCircle(args[0], args[1], args[2], 7);
            break;
        case 7:
            buffer.drawEllipse(args[0], args[1], args[2], args[3], 7);
            canvas.ellipse(args[0], args[1], args[2], args[3], 7, false);
            break;
        case 8:
            buffer.fillEllipse(args[0], args[1], args[2], args[3], 7);
            canvas.ellipse(args[0], args[1], args[2], args[3], 7, true);
            break;
        }
        const QString diff = compare(buffer, canvas);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // Two blank pictures would also compare equal, so this confirms that the case really does
        // or does not touch the buffer.
        QCOMPARE(!setPixels(buffer).isEmpty(), reachesInside);
    }

    // Coordinates and radii at the ends of int neither overflow nor take long.
    void extremeParametersFinishQuickly()
    {
        // Canvas is not used here, because its loops would walk billions of steps. What is checked
        // is a few pixel counts and the total time.
        const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
        QElapsedTimer timer;
        timer.start();
        ImageProcess buffer(24, 41, 37, 0);
        buffer.drawLine(small, 5, big, 5, 1);
        QCOMPARE(setPixels(buffer).size(), 41);
        ImageProcess diagonal(24, 41, 37, 0);
        // small + 1 equals -big, so the line passes through (k, k) for each k, and the 37 rows
        // limit it to 37 visible pixels.
        diagonal.drawLine(small + 1, small + 1, big, big, 1);
        QCOMPARE(setPixels(diagonal).size(), 37);
        QVERIFY(diagonal.pixel(36, 36));

        ImageProcess shapes(24, 41, 37, 0);
        shapes.drawCircle(20, 18, big, 1);
        shapes.drawCircle(small, small, big, 1);
        shapes.drawEllipse(20, 18, big, big - 1, 1);
        shapes.drawEllipse(big, small, small, big, 1);
        shapes.fillEllipse(20, 18, small, small, 1);
        shapes.drawRect(small, small, big, big, 1);
        shapes.drawVLine(small, big, 3, 1);
        shapes.drawHLine(small, big, 4, 1);
        ImageProcess filled(24, 41, 37, 0);
        filled.fillRect(small, small, big, big, 1);
        filled.fillCircle(20, 18, big, 1);
        filled.fillEllipse(20, 18, big, 3, 1);
        filled.fillEllipse(20, 18, 3, big, 1);
        filled.fillCircle(small, 18, big, 1);
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    }

    void examples()
    {
        ImageProcess buffer(24, 8, 8, 0);
        buffer.drawLine(0, 0, 4, 2, 1);
        // Listed in the row order that setPixels() produces, so the same list also serves for the
        // line drawn backwards.
        const QVector<QPoint> line { { 0, 0 }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 4, 2 } };
        QCOMPARE(setPixels(buffer), line);
        ImageProcess reversed(24, 8, 8, 0);
        reversed.drawLine(4, 2, 0, 0, 1);
        QCOMPARE(setPixels(reversed), line);

        ImageProcess runs(24, 8, 8, 0);
        // Start and end are equal, and the end is excluded, so nothing is drawn.
        runs.drawHLine(2, 2, 3, 1);
        QVERIFY(setPixels(runs).isEmpty());
        runs.fillRect(1, 1, 3, 2, 1);
        QCOMPARE(setPixels(runs).size(), 6);

        ImageProcess dot(24, 8, 8, 0);
        dot.drawCircle(3, 4, 0, 1);
        QCOMPARE(setPixels(dot), QVector<QPoint> { QPoint(3, 4) });
        ImageProcess ellipseDot(24, 8, 8, 0);
        ellipseDot.drawEllipse(3, 4, 0, 0, 1);
        QCOMPARE(setPixels(ellipseDot), QVector<QPoint> { QPoint(3, 4) });
        ImageProcess ellipseLine(24, 8, 8, 0);
        // With rx = 0 and ry = -2 the larger radius is 0, the case where the ratio has no valid
        // divisor.
        ellipseLine.drawEllipse(3, 4, 0, -2, 1); // no division by zero
        ellipseLine.fillEllipse(3, 4, 0, 0, 1);

        ImageProcess round(24, 30, 30, 0), oval(24, 30, 30, 0);
        round.drawCircle(14, 15, 9, 1);
        oval.drawEllipse(14, 15, 9, 9, 1);
        QCOMPARE(setPixels(oval), setPixels(round));
    }

    void floodFillMatchesTheSpanFill()
    {
        quint32 state = 99;
        for (int round = 0; round < 400; ++round) {
            const int w = randomIn(state, 1, 40), h = randomIn(state, 1, 40);
            ImageProcess buffer(24, w, h, 0);
            Canvas canvas(w, h);
            // The chance in percent that a pixel becomes a wall, which varies the fill from open
            // areas to small pockets.
            const int density = randomIn(state, 10, 70);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    if (randomIn(state, 0, 99) < density) {
                        // White comes up two times in three. With two wall colours, a seed on a
                        // wall must fill just the connected pixels of that same colour.
                        const int c = randomIn(state, 0, 2) ? 0xffffff : 0x00ff00;
                        buffer.setPixel(x, y, unsigned(c));
                        canvas.set(x, y, c);
                    }
            const int x = randomIn(state, 0, w - 1), y = randomIn(state, 0, h - 1);
            // White can equal the seed's colour, in which case nothing may change. The other
            // colour has a top byte that must be dropped, leaving 0x123456.
            const unsigned colour = round % 5 == 0 ? 0xffffffu : 0xab123456u;
            buffer.floodFill(x, y, colour);
            canvas.floodFill(x, y, int(colour));
            const QString diff = compare(buffer, canvas);
            QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("round %1: ").arg(round) + diff));
        }
    }

    void floodFillCases_data()
    {
        QTest::addColumn<QStringList>("picture");
        QTest::addColumn<QPoint>("seed");
        QTest::addColumn<QStringList>("expected");
        // '.' is 0, '#' is a wall, '*' the fill colour.
        QTest::newRow("strip seeded in the middle") << QStringList { "#.#", "#.#", "#.#", "#.#",
            "#.#" } << QPoint(1, 2) << QStringList { "#*#", "#*#", "#*#", "#*#", "#*#" };
        // From (3,2) the run reaches left to x = 1, and the opening upwards is there, not above
        // the seed itself.
        QTest::newRow("stem above the seed") << QStringList { "#.###", "#.###", "#...#",
            "#####" } << QPoint(3, 2) << QStringList { "#*###", "#*###", "#***#", "#####" };
        QTest::newRow("stops at the buffer edge")
            << QStringList { "...", "###", "..." } << QPoint(0, 0) << QStringList { "***", "###", "..." };
        // Fills spread through shared edges, not corners.
        QTest::newRow("diagonal is not connected")
            << QStringList { ".#", "#." } << QPoint(0, 0) << QStringList { "*#", "#." };
        QTest::newRow("fill colour equal to the seed changes nothing")
            << QStringList { "#.", ".#" } << QPoint(0, 0) << QStringList { "#.", ".#" };
        QTest::newRow("seed outside changes nothing")
            << QStringList { "..", ".." } << QPoint(-1, 0) << QStringList { "..", ".." };
    }
    void floodFillCases()
    {
        QFETCH(QStringList, picture);
        QFETCH(QPoint, seed);
        QFETCH(QStringList, expected);
        // The width comes from the first row, so the rows of a picture must have equal length.
        const int w = picture[0].size(), h = picture.size();
        ImageProcess buffer(24, w, h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (picture[y][x] == QLatin1Char('#'))
                    buffer.setPixel(x, y, 0xffffff);
        // A fill colour whose 24 bits equal the wall reads back as the wall.
        const bool sameColour
            = QByteArray(QTest::currentDataTag()) == "fill colour equal to the seed changes nothing";
        // The choice depends on the row's tag, so renaming that row means changing the string
        // above too. With 0x123456 the seed pixel, a wall, would be repainted and the case would
        // fail.
        buffer.floodFill(seed.x(), seed.y(), sameColour ? 0x01ffffffu : 0x123456u);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int want = expected[y][x] == QLatin1Char('#') ? 0xffffff
                    : expected[y][x] == QLatin1Char('*')            ? 0x123456
                                                                    : 0;
                QCOMPARE(buffer.pixel(x, y), want);
            }
    }

    void floodFillOfATallAreaNeedsNoDeepStack()
    {
        // Seeded halfway, the fill has to travel 100000 rows up and nearly as many down. One
        // nested call per row, as Canvas does it, would go that deep.
        ImageProcess strip(24, 1, 200000, 0);
        strip.floodFill(0, 100000, 5);
        QCOMPARE(strip.pixel(0, 0), 5);
        QCOMPARE(strip.pixel(0, 199999), 5);

        // A comb: every column is a separate run joined at the bottom.
        ImageProcess comb(24, 1001, 1000, 0);
        // Walls fill the odd columns in rows 0 to 998. Row 999 stays open, so the fill must go
        // down column 0, along the bottom and up each even column.
        for (int x = 1; x < 1001; x += 2)
            comb.drawVLine(0, 999, x, 0xffffff);
        comb.floodFill(0, 0, 9);
        QCOMPARE(comb.pixel(1000 - 2, 0), 9);
        QCOMPARE(comb.pixel(999, 500), 0xffffff);
    }

    // Buffers read pixels their own way: a depth-1 buffer compares bits, and a
    // fill that would read back as the seed's bit does nothing.
    void floodFillUsesThePixelsAsTheBufferReadsThem()
    {
        // Four pixels in one row, with the bit at x = 2 acting as a wall: the fill from x = 0 must
        // stop before it and leave x = 3 at 0.
        ImageProcess bits(1, 4, 1, 0);
        bits.setPixel(2, 0, 1);
        ImageProcess same(bits);
        same.floodFill(0, 0, 2); // the byte of -2 is 254, which reads as 1
        QCOMPARE(same.pixel(0, 0), 1);
        QCOMPARE(same.pixel(1, 0), 1);
        QCOMPARE(same.pixel(3, 0), 0);
        // This relies on bits still holding its first picture after the copy above was filled.
        ImageProcess none(bits);
        none.floodFill(0, 0, 256); // the byte of -256 is 0: reads as the seed
        QCOMPARE(none.flags(), quint8(MGraphX::ImageProcess::Unchanged));

        ImageProcess stores(16, 3, 3, 0);
        // The seed still reads as 0 after being written, so a fill that waits for its pixels to
        // stop matching would not finish.
        stores.floodFill(1, 1, 0x777777); // stores nothing, so nothing to fill
        QCOMPARE(stores.pixel(1, 1), 0);
    }
};

// The moc output is included below because a class with Q_OBJECT is defined in this .cpp file.
GW_TEST_MAIN_NOAPP(TestGraphX)
#include "tst_graphx.moc"
