/*
 * Draws the icons of the generated artwork as vector shapes, so that one function serves many
 * button sizes. A glyph usually reduces its box to a centred square, places its points as
 * fractions of that square and fills or strokes them in the colour it is given. Small private
 * helpers do the conversion from fractions to pixels, the stroke widths, the letters and the
 * arrows, and some glyphs are built from others. Glyphs that change the pen, brush, font or
 * transform do so between save and restore, so a caller's painter comes back as it was.
 */
#include "Glyphs.h"

#include <QtMath>

namespace Glyphs {

namespace {

// Maps a fraction of the box to pixels, with (0, 0) at the top left and y growing downwards. In a
// box at (2, 2) of 20 x 20, the fraction 0.28 lands at 2 + 5.6 = 7.6. Fractions outside 0 to 1 are
// not clamped and fall outside the box.
QPointF at(const QRectF& b, qreal x, qreal y)
{
    return QPointF(b.left() + x * b.width(), b.top() + y * b.height());
}

// Takes two corners, not a corner and a size: x1 and y1 are the fractions of the right and bottom
// edges.
QRectF part(const QRectF& b, qreal x0, qreal y0, qreal x1, qreal y1)
{
    return QRectF(at(b, x0, y0), at(b, x1, y1));
}

// The shorter side, the measure for radii, stroke widths and font sizes, so they do not stretch in
// an oblong box.
qreal unit(const QRectF& b)
{
    return qMin(b.width(), b.height());
}

// A stroke width that stays at least 1.5 pixels on small buttons.
qreal stroke(const QRectF& b, qreal fraction)
{
    // A 24-pixel button with a glyph scale of 0.78 gives a box of 18.72 pixels, where the fraction
    // 0.08 comes to 1.4976 and is raised to 1.5. In a 40-pixel box the same fraction gives 3.2.
    return qMax(1.5, unit(b) * fraction);
}

// The largest square centred in the box. Squaring a square gives the same square, so one glyph can
// hand its reduced box to another without shifting it.
QRectF square(const QRectF& b)
{
    const qreal s = unit(b);
    return QRectF(b.center().x() - s / 2, b.center().y() - s / 2, s, s);
}

// Fills with the colour alone and neither uses nor changes the painter's pen and brush, which is
// why callers need no save and restore around it.
void fillPath(QPainter& p, const QPainterPath& path, const QColor& c)
{
    p.fillPath(path, c);
}

// Fills a triangle whose point is at tip and whose base lies size behind it. The angle is the
// direction of travel with y downwards, so 0 points right and 90 points down. With the tip at (0,
// 0), angle 0 and size 10, the base corners are (-10, 6) and (-10, -6).
void arrowHead(QPainter& p, QPointF tip, qreal angleDegrees, qreal size, const QColor& c)
{
    const qreal a = qDegreesToRadians(angleDegrees);
    const QPointF back(tip.x() - size * qCos(a), tip.y() - size * qSin(a));
    const QPointF side(-qSin(a) * size * 0.6, qCos(a) * size * 0.6);
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(back + side);
    path.lineTo(back - side);
    path.closeSubpath();
    fillPath(p, path, c);
}

void letter(QPainter& p, const QRectF& b, const QString& text, const QColor& c, bool bold, bool italic)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    // The pixel size must be a whole number: an 18.72-pixel box gives 14.6, rounded to 15.
    font.setPixelSize(qRound(unit(b) * 0.78));
    font.setBold(bold);
    font.setItalic(italic);
    p.save();
    p.setFont(font);
    p.setPen(c);
    p.drawText(b, Qt::AlignCenter, text);
    p.restore();
}

// Draws three quarters of a circle with an arrowhead at its end. drawArc counts in sixteenths of a
// degree, and a negative span runs clockwise: 120 - 270 = -150, the same place as 210, while 60 +
// 270 = 330. The end angles used for the head below must be changed together with these start and
// span values.
void roundArrow(QPainter& p, const QRectF& b0, const QColor& c, bool clockwise)
{
    const QRectF b = square(b0);
    const qreal w = stroke(b, 0.1);
    const QRectF circle = part(b, 0.2, 0.2, 0.8, 0.8);
    p.save();
    p.setPen(roundPen(c, w));
    p.setBrush(Qt::NoBrush);
    // Qt's angles run counter-clockwise from three o'clock.
    if (clockwise)
        p.drawArc(circle, 120 * 16, -270 * 16);
    else
        p.drawArc(circle, 60 * 16, 270 * 16);
    p.restore();
    const qreal r = circle.width() / 2;
    // The arc ends at 330 degrees (counter-clockwise) or 210 degrees (clockwise).
    const qreal endAngle = qDegreesToRadians(clockwise ? 210.0 : 330.0);
    // The sine is subtracted because the angle is measured with y upwards, while the painter's y
    // runs downwards.
    const QPointF end(circle.center().x() + r * qCos(endAngle), circle.center().y() - r * qSin(endAngle));
    // The tangent of the circle at the arc's end, pointing the way the arc was travelling. At 330
    // degrees it is (0.5, -0.87), up and to the right; at 210 degrees clockwise it is (-0.5,
    // -0.87), up and to the left.
    const QPointF direction
        = clockwise ? QPointF(qSin(endAngle), qCos(endAngle)) : QPointF(-qSin(endAngle), -qCos(endAngle));
    const qreal travel = qRadiansToDegrees(qAtan2(direction.y(), direction.x()));
    // The tip goes 1.4 stroke widths past the arc's end so that the head covers the round cap. In
    // a 40-pixel box the stroke is 4, the tip lies 5.6 beyond the end and the 10.4-pixel head
    // starts 4.8 before it.
    arrowHead(p, end + direction * w * 1.4, travel, unit(b) * 0.26, c);
}

} // namespace

// Uses the box as it is, without squaring it, so an oblong box stretches the cross.
void cross(QPainter& p, const QRectF& b, const QColor& c)
{
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.12)));
    p.drawLine(at(b, 0.28, 0.28), at(b, 0.72, 0.72));
    p.drawLine(at(b, 0.72, 0.28), at(b, 0.28, 0.72));
    p.restore();
}

void grid(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    const qreal r = unit(b) * 0.06;
    // Here i picks the column and j the row. The plates run from 0.2 to 0.48 and from 0.52 to 0.8,
    // which leaves a gap of 0.04 and keeps the group centred.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            QPainterPath path;
            path.addRoundedRect(
                part(b, 0.2 + i * 0.32, 0.2 + j * 0.32, 0.48 + i * 0.32, 0.48 + j * 0.32), r, r);
            fillPath(p, path, c);
        }
}

void eye(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    QPainterPath outline;
    outline.moveTo(at(b, 0.1, 0.5));
    // A quadratic curve goes only halfway to its control point: 0.08 and 0.92 make lids that peak
    // at 0.29 and 0.71. The pupil, 0.36 to 0.64, stays clear of them.
    outline.quadTo(at(b, 0.5, 0.08), at(b, 0.9, 0.5));
    outline.quadTo(at(b, 0.5, 0.92), at(b, 0.1, 0.5));
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.08)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(at(b, 0.5, 0.5), unit(b) * 0.14, unit(b) * 0.14);
    p.restore();
}

// The rim is centred at (0.4, 0.4) with a radius of 0.24. The zoom glyphs place their plus and
// minus signs around that same centre, so moving the rim means moving those too.
void magnifier(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.09)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(part(b, 0.16, 0.16, 0.64, 0.64));
    p.setPen(roundPen(c, stroke(b, 0.14)));
    p.drawLine(at(b, 0.6, 0.6), at(b, 0.84, 0.84));
    p.restore();
}

void zoomIn(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    magnifier(p, b, c);
    // The magnifier has restored the painter by now, so the sign needs a pen of its own.
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.07)));
    p.drawLine(at(b, 0.28, 0.4), at(b, 0.52, 0.4));
    p.drawLine(at(b, 0.4, 0.28), at(b, 0.4, 0.52));
    p.restore();
}

void zoomOut(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    magnifier(p, b, c);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.07)));
    p.drawLine(at(b, 0.28, 0.4), at(b, 0.52, 0.4));
    p.restore();
}

void fitToScreen(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.08)));
    const qreal lo = 0.18, hi = 0.82, len = 0.2;
    for (qreal x : { lo, hi })
        for (qreal y : { lo, hi }) {
            // Both arms point into the box: from 0.18 they run to 0.38, from 0.82 back to 0.62.
            // The equality test is exact because x and y are copies of lo and hi.
            const qreal dx = x == lo ? len : -len;
            const qreal dy = y == lo ? len : -len;
            p.drawLine(at(b, x, y), at(b, x + dx, y));
            p.drawLine(at(b, x, y), at(b, x, y + dy));
        }
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(part(b, 0.36, 0.38, 0.64, 0.62), 1.5, 1.5);
    p.restore();
}

void gear(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    const QPointF centre = b.center();
    const qreal outer = unit(b) * 0.42, inner = unit(b) * 0.31, hole = unit(b) * 0.13;
    QPainterPath teeth;
    const int count = 8;
    for (int i = 0; i < count * 4; ++i) {
        // Each tooth: two points on the outer circle, two on the inner one.
        const qreal angle = (i + 0.5) * M_PI * 2 / (count * 4);
        // Points 0 and 1 form the top of a tooth, 2 and 3 the gap after it, and 4 starts the next
        // tooth. The 32 points are 11.25 degrees apart, so the flanks slope instead of running
        // straight out.
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const QPointF point(centre.x() + r * qCos(angle), centre.y() + r * qSin(angle));
        if (i == 0)
            teeth.moveTo(point);
        else
            teeth.lineTo(point);
    }
    teeth.closeSubpath();
    QPainterPath holePath;
    holePath.addEllipse(centre, hole, hole);
    // Subtracting the hole leaves those pixels untouched, so the button plate shows through
    // whatever its colour is.
    fillPath(p, teeth.subtracted(holePath), c);
}

void exportSettings(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    // A photo with a gear at its lower right corner.
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.07)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(part(b, 0.1, 0.16, 0.7, 0.66), 2, 2);
    QPainterPath mountain;
    mountain.moveTo(at(b, 0.16, 0.6));
    mountain.lineTo(at(b, 0.32, 0.4));
    mountain.lineTo(at(b, 0.44, 0.52));
    mountain.lineTo(at(b, 0.5, 0.46));
    mountain.lineTo(at(b, 0.6, 0.6));
    mountain.closeSubpath();
    p.fillPath(mountain, c);
    p.restore();
    // The gear's box is half the glyph's side and overlaps the frame's lower right corner; both
    // have one colour and merge there.
    gear(p, part(b, 0.46, 0.46, 0.96, 0.96), c);
}

void shrink(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.08)));
    // Four arrows from the corners towards the centre.
    for (qreal sx : { -1.0, 1.0 })
        for (qreal sy : { -1.0, 1.0 }) {
            // For the upper left arrow the line runs from (0.14, 0.14) to (0.38, 0.38). The two
            // barbs then go back outwards from that tip, to (0.22, 0.38) and (0.38, 0.22).
            const QPointF from = at(b, 0.5 + sx * 0.36, 0.5 + sy * 0.36);
            const QPointF to = at(b, 0.5 + sx * 0.12, 0.5 + sy * 0.12);
            p.drawLine(from, to);
            p.drawLine(to, to + QPointF(sx * unit(b) * 0.16, 0));
            p.drawLine(to, to + QPointF(0, sy * unit(b) * 0.16));
        }
    p.restore();
}

void folder(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    QPainterPath back;
    back.moveTo(at(b, 0.1, 0.26));
    back.lineTo(at(b, 0.38, 0.26));
    back.lineTo(at(b, 0.46, 0.34));
    back.lineTo(at(b, 0.9, 0.34));
    back.lineTo(at(b, 0.9, 0.8));
    back.lineTo(at(b, 0.1, 0.8));
    back.closeSubpath();
    QColor shade = c;
    // The back is fainter than the front, which is what separates the two in a single colour.
    // Scaling the existing alpha keeps the relation for a translucent colour.
    shade.setAlphaF(c.alphaF() * 0.6);
    fillPath(p, back, shade);
    QPainterPath front;
    front.moveTo(at(b, 0.18, 0.44));
    front.lineTo(at(b, 0.96, 0.44));
    front.lineTo(at(b, 0.86, 0.8));
    front.lineTo(at(b, 0.1, 0.8));
    front.closeSubpath();
    fillPath(p, front, c);
}

void letterBold(QPainter& p, const QRectF& b, const QColor& c)
{
    letter(p, b, QStringLiteral("B"), c, true, false);
}

void letterItalic(QPainter& p, const QRectF& b, const QColor& c)
{
    letter(p, b, QStringLiteral("I"), c, false, true);
}

void letterUnderlined(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    // The letter's box reaches above the square and ends at the underline, so its centre is at
    // 0.39 instead of 0.5 and the letter moves up to make room for the line.
    letter(p, part(b, 0, -0.08, 1, 0.86), QStringLiteral("U"), c, false, false);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.07)));
    p.drawLine(at(b, 0.26, 0.86), at(b, 0.74, 0.86));
    p.restore();
}

void rotateLeft(QPainter& p, const QRectF& b, const QColor& c)
{
    roundArrow(p, b, c, false);
}

void rotateRight(QPainter& p, const QRectF& b, const QColor& c)
{
    roundArrow(p, b, c, true);
}

// A solid triangle on the left and its outline on the right, on either side of a dashed axis. The
// x fractions of the two shapes add up to 1 (0.42 and 0.58, 0.08 and 0.92); a change to one side
// needs the same change on the other.
void flipLeftToRight(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    QPainterPath left;
    left.moveTo(at(b, 0.42, 0.2));
    left.lineTo(at(b, 0.42, 0.8));
    left.lineTo(at(b, 0.08, 0.8));
    left.closeSubpath();
    fillPath(p, left, c);
    QPainterPath right;
    right.moveTo(at(b, 0.58, 0.2));
    right.lineTo(at(b, 0.58, 0.8));
    right.lineTo(at(b, 0.92, 0.8));
    right.closeSubpath();
    p.save();
    p.setPen(QPen(c, stroke(b, 0.05)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(right);
    QPen axis(c, stroke(b, 0.04), Qt::DashLine);
    p.setPen(axis);
    p.drawLine(at(b, 0.5, 0.08), at(b, 0.5, 0.92));
    p.restore();
}

void flipTopToBottom(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    // Transforms apply to points in reverse order: the centre moves to the origin, the shape turns
    // a quarter clockwise, and the centre moves back. The solid left triangle ends up on top. The
    // box must be square here, or the turned drawing would not fit it.
    p.translate(b.center());
    p.rotate(90);
    p.translate(-b.center());
    flipLeftToRight(p, b, c);
    p.restore();
}

// The stroke covers only the middle of the square, so the box may be wider than the picture. The
// tab bar arrow uses a 36-pixel box at x = -8 in a 20-pixel image, and its points fall at 4.24 and
// 14.32.
void chevronLeft(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.13)));
    p.drawPolyline(QPolygonF({ at(b, 0.62, 0.2), at(b, 0.34, 0.5), at(b, 0.62, 0.8) }));
    p.restore();
}

void chevronRight(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.13)));
    p.drawPolyline(QPolygonF({ at(b, 0.38, 0.2), at(b, 0.66, 0.5), at(b, 0.38, 0.8) }));
    p.restore();
}

// Fills the box without squaring it, so the caller sets the proportions: a box of 22 x 12 at (1,
// 0) gives a triangle from 2.1 to 21.9 across and 1.2 to 10.8 down.
void triangleDown(QPainter& p, const QRectF& b, const QColor& c)
{
    QPainterPath path;
    path.moveTo(at(b, 0.05, 0.1));
    path.lineTo(at(b, 0.95, 0.1));
    path.lineTo(at(b, 0.5, 0.9));
    path.closeSubpath();
    fillPath(p, path, c);
}

void play(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    QPainterPath path;
    // The triangle reaches further right than left, which puts its centre of gravity at about
    // 0.49, close to the middle of the box.
    path.moveTo(at(b, 0.34, 0.22));
    path.lineTo(at(b, 0.8, 0.5));
    path.lineTo(at(b, 0.34, 0.78));
    path.closeSubpath();
    fillPath(p, path, c);
}

void question(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(QPen(c, stroke(b, 0.08)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(part(b, 0.08, 0.08, 0.92, 0.92));
    p.restore();
    // The shared letter helper draws in the serif face, so the font is set up here for a
    // sans-serif mark.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(unit(b) * 0.62));
    font.setBold(true);
    p.save();
    p.setFont(font);
    p.setPen(c);
    p.drawText(b.translated(0, unit(b) * 0.02), Qt::AlignCenter, QStringLiteral("?"));
    p.restore();
}

void menuLines(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.1)));
    for (qreal y : { 0.28, 0.5, 0.72 })
        p.drawLine(at(b, 0.18, y), at(b, 0.82, y));
    p.restore();
}

void shareNodes(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    const QPointF a = at(b, 0.26, 0.5), top = at(b, 0.74, 0.24), bottom = at(b, 0.74, 0.76);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.07)));
    p.drawLine(a, top);
    p.drawLine(a, bottom);
    // The discs come after the lines and cover their ends. Without a pen they keep the exact
    // radius.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const qreal r = unit(b) * 0.13;
    for (const QPointF& point : { a, top, bottom })
        p.drawEllipse(point, r, r);
    p.restore();
}

void personPlus(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(at(b, 0.38, 0.3), unit(b) * 0.15, unit(b) * 0.15);
    QPainterPath body;
    body.moveTo(at(b, 0.1, 0.86));
    // The shoulders peak at about 0.59, because the curve stays below its control points at 0.5.
    // That leaves a gap under the head, which ends at 0.45.
    body.cubicTo(at(b, 0.1, 0.5), at(b, 0.66, 0.5), at(b, 0.66, 0.86));
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(roundPen(c, stroke(b, 0.08)));
    p.drawLine(at(b, 0.8, 0.3), at(b, 0.8, 0.62));
    p.drawLine(at(b, 0.64, 0.46), at(b, 0.96, 0.46));
    p.restore();
}

void tiles(QPainter& p, const QRectF& b, const QColor& c)
{
    grid(p, b, c);
}

void star(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up and goes round in steps of 36 degrees, with the even points on the
        // outer radius and the odd ones on the inner.
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const qreal r = (i % 2 == 0 ? 0.46 : 0.19) * unit(b);
        // A five-pointed star reaches 0.46 above its centre but only 0.37 below it. Moving it down
        // by 0.04 makes it span 0.08 to 0.91, nearly even margins.
        const QPointF point(
            b.center().x() + r * qCos(angle), b.center().y() + unit(b) * 0.04 + r * qSin(angle));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    fillPath(p, path, c);
}

void lens(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(QPen(c, stroke(b, 0.11)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(b.center(), unit(b) * 0.3, unit(b) * 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The highlight sits up and to the right, within the ring: it reaches 0.19 from the centre,
    // and the ring's inner edge is at about 0.245.
    p.drawEllipse(at(b, 0.58, 0.42), unit(b) * 0.08, unit(b) * 0.08);
    p.restore();
}

void newPage(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    QPainterPath page;
    page.moveTo(at(b, 0.2, 0.08));
    page.lineTo(at(b, 0.6, 0.08));
    page.lineTo(at(b, 0.8, 0.28));
    page.lineTo(at(b, 0.8, 0.92));
    page.lineTo(at(b, 0.2, 0.92));
    page.closeSubpath();
    p.save();
    p.setPen(QPen(c, stroke(b, 0.06)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(page);
    // The folded corner starts and ends on the two ends of the page's slanted edge, so these
    // points must follow the outline's.
    p.drawPolyline(QPolygonF({ at(b, 0.6, 0.08), at(b, 0.6, 0.28), at(b, 0.8, 0.28) }));
    p.restore();
}

void floppy(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    QPainterPath body;
    body.moveTo(at(b, 0.12, 0.12));
    body.lineTo(at(b, 0.74, 0.12));
    body.lineTo(at(b, 0.88, 0.26));
    body.lineTo(at(b, 0.88, 0.88));
    body.lineTo(at(b, 0.12, 0.88));
    body.closeSubpath();
    QPainterPath shutter;
    shutter.addRect(part(b, 0.3, 0.12, 0.66, 0.36));
    QPainterPath label;
    label.addRoundedRect(part(b, 0.26, 0.54, 0.74, 0.88), 1, 1);
    // The shutter and the label are cut out rather than painted over, so no background colour is
    // needed. Both touch an edge of the body and therefore open to the outside.
    fillPath(p, body.subtracted(shutter).subtracted(label), c);
}

void trash(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.07)));
    p.drawLine(at(b, 0.16, 0.24), at(b, 0.84, 0.24));
    p.drawLine(at(b, 0.4, 0.12), at(b, 0.6, 0.12));
    QPainterPath can;
    can.moveTo(at(b, 0.24, 0.3));
    can.lineTo(at(b, 0.76, 0.3));
    can.lineTo(at(b, 0.7, 0.9));
    can.lineTo(at(b, 0.3, 0.9));
    can.closeSubpath();
    // The can is a closed path and would be filled by whatever brush the caller had set.
    p.setBrush(Qt::NoBrush);
    p.drawPath(can);
    p.drawLine(at(b, 0.42, 0.42), at(b, 0.42, 0.78));
    p.drawLine(at(b, 0.58, 0.42), at(b, 0.58, 0.78));
    p.restore();
}

void folderArrow(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    folder(p, b, c);
    p.save();
    // The arrow lies wholly on the folder's front, so it takes the dark panel colour instead of c;
    // in c it would vanish.
    p.setPen(roundPen(Palette::panelBottom, stroke(b, 0.08)));
    p.drawLine(at(b, 0.34, 0.62), at(b, 0.66, 0.62));
    p.drawPolyline(QPolygonF({ at(b, 0.56, 0.52), at(b, 0.66, 0.62), at(b, 0.56, 0.72) }));
    p.restore();
}

void checkMark(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.12)));
    p.drawPolyline(QPolygonF({ at(b, 0.22, 0.52), at(b, 0.42, 0.72), at(b, 0.78, 0.3) }));
    p.restore();
}

void informationMark(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.12)));
    p.drawLine(at(b, 0.5, 0.44), at(b, 0.5, 0.76));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The dot is 0.15 across, a little wider than the stem's 0.12, and is filled without a pen so
    // the size holds.
    const qreal dot = b.width() * 0.075;
    p.drawEllipse(at(b, 0.5, 0.25), dot, dot);
    p.restore();
}

void downloadArrow(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.11)));
    // The shaft stops at 0.62, just short of the head's point at 0.66, so its round cap does not
    // stick out below.
    p.drawLine(at(b, 0.5, 0.16), at(b, 0.5, 0.62));
    p.drawPolyline(QPolygonF({ at(b, 0.3, 0.46), at(b, 0.5, 0.66), at(b, 0.7, 0.46) }));
    p.drawLine(at(b, 0.24, 0.82), at(b, 0.76, 0.82));
    p.restore();
}

void photo(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(QPen(c, stroke(b, 0.06)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(part(b, 0.1, 0.2, 0.9, 0.8), 2, 2);
    QPainterPath mountain;
    mountain.moveTo(at(b, 0.16, 0.74));
    mountain.lineTo(at(b, 0.4, 0.44));
    mountain.lineTo(at(b, 0.56, 0.6));
    mountain.lineTo(at(b, 0.66, 0.52));
    mountain.lineTo(at(b, 0.84, 0.74));
    mountain.closeSubpath();
    // Filled directly, so the frame's pen adds no outline to the mountains.
    p.fillPath(mountain, c);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(at(b, 0.7, 0.36), unit(b) * 0.06, unit(b) * 0.06);
    p.restore();
}

void power(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.09)));
    p.setBrush(Qt::NoBrush);
    // From 125 degrees the arc runs 290 degrees counter-clockwise to 415, which is 55. The gap of
    // 70 degrees is centred on the top, where the vertical bar passes through.
    p.drawArc(part(b, 0.2, 0.22, 0.8, 0.82), 125 * 16, 290 * 16);
    p.drawLine(at(b, 0.5, 0.14), at(b, 0.5, 0.48));
    p.restore();
}

void envelope(QPainter& p, const QRectF& b0, const QColor& c)
{
    const QRectF b = square(b0);
    p.save();
    p.setPen(roundPen(c, stroke(b, 0.07)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(part(b, 0.12, 0.24, 0.88, 0.76), 2, 2);
    // The flap starts just inside the frame's upper corners and dips to 0.54, slightly below the
    // middle.
    p.drawPolyline(QPolygonF({ at(b, 0.14, 0.28), at(b, 0.5, 0.54), at(b, 0.86, 0.28) }));
    p.restore();
}

} // namespace Glyphs
