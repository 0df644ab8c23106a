/*
 * Paints the program's small pictures with QPainter and hands them to an Output to be saved as PNG
 * files. The make functions share one course: create an image, open a painter on it, draw, then
 * pass the image and its path to out.savePng. Node icons come from nodeIcon, which lays a tile and
 * calls drawNodeSymbol for the mark; makeNodeIcons saves its results and makeStartPicture places
 * three of them in a larger scene. The cursors of the note editor go through cursorPicture, which
 * draws the common part and calls a function object for the mark. Symbols are placed by fractions
 * of a box, the larger scenes by fixed pixels.
 */
#include "Pictures.h"

#include "Glyphs.h"

#include <QtMath>

namespace {

// File names are appended directly, so the closing slash is needed. The dialog and update pictures
// in makeFramePictures use full paths of their own instead.
const QString kFolder = QStringLiteral("resources/artwork/");

// Turns fractions of a box into a point: 0 is the left or top edge, 1 the right or bottom one. For
// the box (14, 14, 36, 36), the fractions 0.5, 0.5 give 14 + 0.5 * 36 = 32 on both axes. Nothing
// is clamped, so a fraction outside 0 to 1 lands outside the box.
QPointF at(const QRectF& b, qreal x, qreal y)
{
    return QPointF(b.left() + x * b.width(), b.top() + y * b.height());
}

// The tile every node icon stands on.
void iconTile(QPainter& p, const QRectF& r)
{
    // Both end points share the same x, so the shade changes only from top to bottom.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, Palette::panelTop);
    fill.setColorAt(1, Palette::panelBottom);
    p.setPen(QPen(QColor(255, 255, 255, 55), 1));
    p.setBrush(fill);
    // Both radii come from the width, which keeps the corners circular; a tile 59 wide gets a
    // radius of about 10.6.
    p.drawRoundedRect(r, r.width() * 0.18, r.width() * 0.18);
}

// Selects the drawing by the node's code. An unknown code matches no branch and draws nothing,
// which leaves a bare tile. The box must be square, because u, its width, also measures heights
// and radii. The painter's pen and brush are not restored, so each branch sets what it needs and a
// caller must not count on its earlier settings.
void drawNodeSymbol(QPainter& p, const QString& code, const QRectF& b)
{
    using namespace Glyphs;
    const qreal u = b.width();
    if (code == QLatin1String("BIN")) {
        // Binarization: a disc split into black and white.
        QPainterPath whole;
        whole.addEllipse(b.adjusted(u * 0.1, u * 0.1, -u * 0.1, -u * 0.1));
        QPainterPath leftHalf;
        // The rectangle covers the left half of the whole box; intersecting it with the disc
        // leaves exactly the left half-disc. The outline comes last so that it lies over both
        // fills.
        leftHalf.addRect(QRectF(b.left(), b.top(), u / 2, u));
        p.fillPath(whole, Qt::white);
        p.fillPath(whole.intersected(leftHalf), Qt::black);
        p.setPen(QPen(Palette::light, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(whole);
    } else if (code == QLatin1String("BLR")) {
        // Blur: a sharp dot beside its soft copy.
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::light);
        p.drawEllipse(at(b, 0.3, 0.5), u * 0.16, u * 0.16);
        // The gradient's radius equals that of the ellipse drawn with it, so the colour reaches
        // full transparency right at the edge and no rim shows.
        QRadialGradient soft(at(b, 0.66, 0.5), u * 0.3);
        soft.setColorAt(0, Palette::accentLight);
        soft.setColorAt(0.45, QColor(0x4C, 0xC4, 0xF2, 150));
        soft.setColorAt(1, QColor(0x4C, 0xC4, 0xF2, 0));
        p.setBrush(soft);
        p.drawEllipse(at(b, 0.66, 0.5), u * 0.3, u * 0.3);
    } else if (code == QLatin1String("BRT")) {
        // Brightness: a sun.
        p.setPen(roundPen(Palette::gold, u * 0.07));
        for (int i = 0; i < 8; ++i) {
            // Eight rays stand 45 degrees apart. With u = 36 they run from 10.8 to 15.84 from the
            // centre, while the disc ends at 7.2, so a gap stays between disc and rays.
            const qreal a = i * M_PI / 4;
            p.drawLine(b.center() + QPointF(qCos(a), qSin(a)) * u * 0.3,
                b.center() + QPointF(qCos(a), qSin(a)) * u * 0.44);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::gold);
        p.drawEllipse(b.center(), u * 0.2, u * 0.2);
        // Shades the right half of the disc: a rectangle from the centre line to the right edge is
        // cut to the disc's shape.
        QPainterPath half;
        half.addRect(QRectF(b.center().x(), b.top(), u / 2, u));
        QPainterPath disc;
        disc.addEllipse(b.center(), u * 0.2, u * 0.2);
        p.fillPath(disc.intersected(half), QColor(0xB0, 0x80, 0x10));
    } else if (code == QLatin1String("CRP")) {
        // Crop: the two angles of a cropping tool.
        p.setPen(QPen(Palette::light, u * 0.09, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawPolyline(QPolygonF({ at(b, 0.28, 0.08), at(b, 0.28, 0.72), at(b, 0.92, 0.72) }));
        p.setPen(QPen(Palette::accent, u * 0.09, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // This angle is the first one with x and y exchanged. They cross at (0.28, 0.28) and
        // (0.72, 0.72), and the accent colour lies on top at both places because it is drawn
        // second.
        p.drawPolyline(QPolygonF({ at(b, 0.08, 0.28), at(b, 0.72, 0.28), at(b, 0.72, 0.92) }));
    } else if (code == QLatin1String("FRM")) {
        // Frame: a photo in a thick border.
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::gold);
        p.drawRect(QRectF(at(b, 0.08, 0.14), at(b, 0.92, 0.86)));
        p.setBrush(Palette::accentDark);
        // The inner rectangle is inset by 0.14 on all four sides, which gives the border an even
        // width.
        p.drawRect(QRectF(at(b, 0.22, 0.28), at(b, 0.78, 0.72)));
        photo(p, QRectF(at(b, 0.24, 0.2), at(b, 0.76, 0.8)), Palette::light);
    } else if (code == QLatin1String("HST")) {
        // Histogram optimizer: bars.
        const qreal heights[] = { 0.2, 0.42, 0.66, 0.8, 0.56, 0.34, 0.18 };
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 7; ++i) {
            p.setBrush(i == 3 ? Palette::accentLight : Palette::light);
            // The step of 0.115 and the bar width of 0.09 leave a gap of 0.025. The last bar runs
            // from 0.79 to 0.88, inside the base line that ends at 0.94.
            const qreal x = 0.1 + i * 0.115;
            p.drawRect(QRectF(at(b, x, 0.88 - heights[i]), at(b, x + 0.09, 0.88)));
        }
        p.setBrush(Palette::light);
        p.drawRect(QRectF(at(b, 0.06, 0.9), at(b, 0.94, 0.94)));
    } else if (code == QLatin1String("INV")) {
        // Invert: a square split along its diagonal into opposite colours.
        const QRectF sq(at(b, 0.14, 0.14), at(b, 0.86, 0.86));
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::accent);
        p.drawRect(sq);
        QPainterPath other;
        // These three corners enclose the lower right triangle, which is painted over half of the
        // accent square.
        other.moveTo(sq.topRight());
        other.lineTo(sq.bottomRight());
        other.lineTo(sq.bottomLeft());
        other.closeSubpath();
        p.fillPath(other, QColor(0xFF, 0x5F, 0x1F));
        p.setPen(QPen(Palette::light, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRect(sq);
    } else if (code == QLatin1String("MRR")) {
        flipLeftToRight(p, b, Palette::light);
    } else if (code == QLatin1String("RGB")) {
        // RGB order: three overlapping discs.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.setPen(Qt::NoPen);
        const QColor colours[] = { QColor(220, 40, 40), QColor(40, 200, 40), QColor(50, 80, 240) };
        const QPointF centres[] = { at(b, 0.5, 0.34), at(b, 0.34, 0.62), at(b, 0.66, 0.62) };
        for (int i = 0; i < 3; ++i) {
            p.setBrush(colours[i]);
            p.drawEllipse(centres[i], u * 0.25, u * 0.25);
        }
        // The mode belongs to the painter and outlives this branch; without the reset, later
        // drawing with the same painter would also be added to what lies below.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else if (code == QLatin1String("RSZ")) {
        // Resize: a small and a large frame with an arrow between them.
        p.setPen(QPen(Palette::light, u * 0.06));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(at(b, 0.08, 0.08), at(b, 0.92, 0.92)));
        p.setBrush(Palette::accent);
        p.setPen(Qt::NoPen);
        // The small frame shares the lower left corner of the large one, leaving the upper right
        // free for the arrow.
        p.drawRect(QRectF(at(b, 0.08, 0.56), at(b, 0.44, 0.92)));
        p.setPen(roundPen(Palette::light, u * 0.07));
        p.drawLine(at(b, 0.5, 0.5), at(b, 0.78, 0.22));
        p.drawPolyline(QPolygonF({ at(b, 0.56, 0.22), at(b, 0.78, 0.22), at(b, 0.78, 0.44) }));
    } else if (code == QLatin1String("RTT")) {
        rotateRight(p, b, Palette::light);
    } else if (code == QLatin1String("WGN")) {
        // Vignetting: a bright middle fading to dark edges.
        QRadialGradient fade(b.center(), u * 0.6);
        fade.setColorAt(0, QColor(0xF4, 0xE6, 0xC8));
        fade.setColorAt(0.45, QColor(0xC0, 0xA8, 0x80));
        fade.setColorAt(1, QColor(0x10, 0x10, 0x10));
        p.setPen(QPen(Palette::light, 1.5));
        p.setBrush(fade);
        p.drawRoundedRect(QRectF(at(b, 0.06, 0.14), at(b, 0.94, 0.86)), 3, 3);
    } else if (code == QLatin1String("GRS")) {
        // Grayscale: a colour photo turning grey.
        QLinearGradient grey(b.topLeft(), b.topRight());
        grey.setColorAt(0, QColor(30, 30, 30));
        grey.setColorAt(1, QColor(235, 235, 235));
        p.setPen(Qt::NoPen);
        p.setBrush(grey);
        p.drawRect(QRectF(at(b, 0.08, 0.5), at(b, 0.92, 0.86)));
        QLinearGradient colour(b.topLeft(), b.topRight());
        colour.setColorAt(0, QColor(220, 40, 40));
        colour.setColorAt(0.5, QColor(40, 200, 40));
        colour.setColorAt(1, QColor(50, 80, 240));
        p.setBrush(colour);
        p.drawRect(QRectF(at(b, 0.08, 0.14), at(b, 0.92, 0.46)));
    } else if (code == QLatin1String("WMR")) {
        // Watermark: a photo with a stamped letter in its corner.
        photo(p, b, Palette::light);
        p.setPen(Qt::NoPen);
        p.setBrush(Palette::accent);
        p.drawEllipse(at(b, 0.72, 0.72), u * 0.22, u * 0.22);
        // The text box runs from 0.5 to 0.94, so its middle is 0.72, the centre of the disc. The
        // font size must be whole: for u = 36, 9.36 becomes 9.
        drawText(p, QRectF(at(b, 0.5, 0.5), at(b, 0.94, 0.94)), QStringLiteral("W"), qRound(u * 0.26),
            Qt::white, true);
    } else if (code == QLatin1String("CBL")) {
        // Colour balance: three sliders in red, green and blue.
        const QColor colours[] = { QColor(230, 60, 60), QColor(60, 200, 60), QColor(70, 110, 250) };
        // Knob positions are fractions of the box, like the track, so they must stay between 0.1
        // and 0.9 to sit on it. The three tracks lie at 0.24, 0.5 and 0.76.
        const qreal knobs[] = { 0.7, 0.35, 0.55 };
        for (int i = 0; i < 3; ++i) {
            const qreal y = 0.24 + i * 0.26;
            p.setPen(roundPen(QColor(255, 255, 255, 120), u * 0.05));
            p.drawLine(at(b, 0.1, y), at(b, 0.9, y));
            p.setPen(QPen(Palette::light, 1.5));
            p.setBrush(colours[i]);
            p.drawEllipse(at(b, knobs[i], y), u * 0.1, u * 0.1);
        }
    }
}

// A cursor of 32 x 32 with its hot spot in the middle: a small cross-hair
// there and the tool's mark above right of it. Parts in pure blue take the
// user's colour.
QImage cursorPicture(const std::function<void(QPainter&, const QColor&)>& mark, bool tinted)
{
    QImage image = newImage(32, 32);
    QPainter p(&image);
    preparePainter(p);
    // The wide white pass must come first: the thin black one then leaves a white edge along both
    // sides, which keeps the cross visible on dark and light ground. Flat caps end the lines
    // exactly at their coordinates, so the middle from 14 to 18 stays open.
    for (const auto& [colour, width] :
        { std::pair<QColor, qreal>(Qt::white, 3.0), std::pair<QColor, qreal>(Qt::black, 1.0) }) {
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(16, 10), QPointF(16, 14));
        p.drawLine(QPointF(16, 18), QPointF(16, 22));
        p.drawLine(QPointF(10, 16), QPointF(14, 16));
        p.drawLine(QPointF(18, 16), QPointF(22, 16));
    }
    // Moves the origin so that marks can use coordinates of their own, starting at 0. From x = 18
    // there are 14 pixels to the right edge, and a mark 16 high ends level with the hot spot. The
    // shift is not undone, so the cross-hair has to be drawn before it.
    p.translate(18, 0);
    mark(p, tinted ? Palette::tint : QColor(0xB0, 0xB0, 0xB0));
    return image;
}

} // namespace

// Draws in a fixed space of 64 x 64 units and lets the painter scale it, so line widths grow with
// the shapes. Tile and symbol box share the centre (32, 32).
QImage nodeIcon(const QString& code, int size)
{
    QImage image = newImage(size, size);
    QPainter p(&image);
    preparePainter(p);
    // The divisor must be a floating-point number: with whole numbers, a size of 32 would give a
    // scale of 0.
    p.scale(size / 64.0, size / 64.0);
    iconTile(p, QRectF(2.5, 2.5, 59, 59));
    drawNodeSymbol(p, code, QRectF(14, 14, 36, 36));
    return image;
}

// Codes listed here need a matching branch in drawNodeSymbol, since a code without one is still
// saved, as an empty tile. The code also forms the file name, such as Icon_BIN.png.
void makeNodeIcons(const Output& out)
{
    for (const char* code : { "BIN", "BLR", "BRT", "CRP", "FRM", "HST", "INV", "MRR", "RGB", "RSZ", "RTT",
             "WGN", "GRS", "WMR", "CBL" })
        out.savePng(nodeIcon(QLatin1String(code), 64),
            kFolder + QStringLiteral("Icon_") + QLatin1String(code) + ".png");

    // An inactive node's thumbnail, at twice the size of a tab: dark, hatched,
    // with a switched-off mark.
    QImage image(186, 140, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size and format starts with undefined pixels, so it has to be filled
    // before anything translucent is painted on it.
    image.fill(QColor(0x26, 0x29, 0x2D));
    QPainter p(&image);
    preparePainter(p);
    p.setPen(QPen(QColor(255, 255, 255, 16), 6));
    // Each line climbs 140 pixels while moving 140 to the right, so the starts must begin at -140
    // to cover the upper left part as well. A step of 18 along x puts the stripes about 12.7
    // apart, roughly twice their width of 6.
    for (int x = -140; x < 186; x += 18)
        p.drawLine(QPointF(x, 140), QPointF(x + 140, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawEllipse(QPointF(93, 70), 40, 40);
    Glyphs::power(p, QRectF(63, 40, 60, 60), QColor(0x9A, 0xA0, 0xA8));
    // Closing the painter first ensures that drawing is finished and the image is no longer in use
    // as a paint device when it is saved.
    p.end();
    out.savePng(image, kFolder + QStringLiteral("DisabledNode.png"));
}

void makeStartPicture(const Output& out)
{
    // The options panel before the first node: photo, "+", a row of nodes,
    // result, and one line of text. The arrow animation stands at the lower
    // left corner, above the "+" button of the flow panel.
    const int w = 720, h = 200;
    QImage image = newImage(w, h);
    QPainter p(&image);
    preparePainter(p);
    drawText(p, QRectF(0, 8, w, 34), QStringLiteral("Press  +  below to add the first operation"), 24,
        Palette::light, true);
    drawText(p, QRectF(0, 42, w, 24),
        QStringLiteral("Each operation is applied to every photo, in the order of the flow"), 15,
        QColor(0xB8, 0xC0, 0xC8));

    // Top edge of the row. Cards are 80 high, so arrows run at y + 40, and the icons of 64 start
    // at y + 8 to share that middle line. Both lambdas below read this value.
    const qreal y = 92;
    // Draws the same scene twice with different colours. The processed card reflects the icons
    // between the two: grey as in GRS and a W in the corner as in WMR.
    auto photoCard = [&](qreal x, bool processed) {
        p.setPen(QPen(Palette::light, 2));
        QLinearGradient sky(0, y, 0, y + 80);
        sky.setColorAt(0, processed ? QColor(0x70, 0x70, 0x70) : QColor(0x5A, 0xB4, 0xE6));
        sky.setColorAt(1, processed ? QColor(0x30, 0x30, 0x30) : QColor(0x1E, 0x5A, 0x8C));
        p.setBrush(sky);
        p.drawRoundedRect(QRectF(x, y, 110, 80), 5, 5);
        QPainterPath hill;
        // The hill keeps 4 pixels away from the card's sides and bottom, clear of the outline and
        // its rounded corners.
        hill.moveTo(x + 4, y + 76);
        hill.lineTo(x + 40, y + 36);
        hill.lineTo(x + 62, y + 58);
        hill.lineTo(x + 76, y + 46);
        hill.lineTo(x + 106, y + 76);
        hill.closeSubpath();
        p.fillPath(hill, processed ? QColor(0xB0, 0xB0, 0xB0) : QColor(0x3C, 0x9A, 0x46));
        p.setPen(Qt::NoPen);
        p.setBrush(processed ? QColor(0xE0, 0xE0, 0xE0) : Palette::gold);
        p.drawEllipse(QPointF(x + 82, y + 22), 9, 9);
        if (processed) {
            // The box ends at x + 106 and y + 76, so the right- and bottom-aligned letter keeps
            // the same 4 pixel margin. It has to follow the hill, which would otherwise cover it.
            drawText(p, QRectF(x, y + 52, 106, 24), QStringLiteral("W"), 16, QColor(255, 255, 255, 200), true,
                Qt::AlignRight | Qt::AlignBottom);
        }
    };
    auto arrow = [&](qreal x0, qreal x1) {
        p.setPen(roundPen(Palette::accent, 4));
        // The shaft stops 6 pixels before the tip, where the head is still 8 high, so the end of
        // the 4 pixel line is hidden inside it.
        p.drawLine(QPointF(x0, y + 40), QPointF(x1 - 6, y + 40));
        QPainterPath head;
        head.moveTo(x1, y + 40);
        head.lineTo(x1 - 12, y + 32);
        head.lineTo(x1 - 12, y + 48);
        head.closeSubpath();
        p.fillPath(head, Palette::accent);
    };
    // The row adds up from left to right: card 130 to 240, arrow 250 to 290, icons 296 to 500,
    // arrow 508 to 548, card 556 to 666. Changing a width or the number of icons means moving
    // everything after it.
    photoCard(130, false);
    arrow(250, 290);
    const char* codes[] = { "RSZ", "GRS", "WMR" };
    for (int i = 0; i < 3; ++i) {
        const QImage icon = nodeIcon(QLatin1String(codes[i]), 64);
        // Icons are 64 wide and 70 apart, which leaves 6 pixels between them.
        p.drawImage(QPointF(296 + i * 70, y + 8), icon);
    }
    arrow(508, 548);
    photoCard(556, true);
    p.end();
    out.savePng(image, kFolder + QStringLiteral("initlabel_en.png"));
}

void makeFlowMenuIcons(const Output& out)
{
    using namespace Glyphs;
    // The glyphs are called alike, with painter, box and colour, so another icon needs only a row
    // here.
    const std::pair<const char*, Glyph> icons[] = {
        { "new.png", newPage },
        { "save.png", floppy },
        { "delete.png", trash },
        { "GotoIcon.png", folderArrow },
    };
    for (const auto& [name, glyph] : icons) {
        QImage image = newImage(32, 32);
        QPainter p(&image);
        preparePainter(p);
        // The std::string makes this a comparison of text; two plain character pointers would be
        // compared by address.
        glyph(p, QRectF(2, 2, 28, 28),
            name == std::string("delete.png") ? QColor(0xF0, 0x70, 0x60) : Palette::light);
        p.end();
        out.savePng(image, kFolder + QLatin1String(name));
    }
}

void makeNoteEditorPictures(const Output& out)
{
    using Mark = std::function<void(QPainter&, const QColor&)>;
    // The marks below draw in the space that cursorPicture has shifted, about 14 wide and 16 high;
    // anything further right would be cut off by the image edge.
    const Mark pen = [](QPainter& p, const QColor& c) {
        QPainterPath body;
        body.moveTo(1, 13);
        body.lineTo(10, 4);
        body.lineTo(12, 6);
        body.lineTo(3, 15);
        body.lineTo(0, 16);
        body.closeSubpath();
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(c);
        p.drawPath(body);
    };
    // Listed as not tinted, so it receives the fixed grey, which lighter(130) raises from 176 to
    // about 229. The red end is painted over the left 5 pixels of the body.
    const Mark eraser = [](QPainter& p, const QColor& c) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(c.lighter(130));
        p.drawRoundedRect(QRectF(1, 4, 12, 8), 2, 2);
        p.setBrush(QColor(0xE0, 0x70, 0x70));
        p.drawRoundedRect(QRectF(1, 4, 5, 8), 2, 2);
    };
    const Mark highlighter = [](QPainter& p, const QColor& c) {
        QColor translucent = c;
        translucent.setAlpha(255);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(translucent);
        p.drawRect(QRectF(2, 2, 7, 10));
        p.drawPolygon(QPolygonF({ QPointF(3, 12), QPointF(8, 12), QPointF(6, 16), QPointF(5, 16) }));
    };
    // Builds a mark from a bare shape by adding pen and brush. The returned lambda must capture by
    // value, because shape and filled are parameters that no longer exist when cursorPicture calls
    // it.
    auto outlined = [](const std::function<void(QPainter&)>& shape, bool filled) {
        return [=](QPainter& p, const QColor& c) {
            p.setPen(QPen(c, 2));
            QColor fill = c;
            p.setBrush(filled ? QBrush(fill) : QBrush(Qt::NoBrush));
            shape(p);
        };
    };
    const Mark rect = outlined([](QPainter& p) { p.drawRect(QRectF(2, 3, 11, 9)); }, false);
    const Mark filledRect = outlined([](QPainter& p) { p.drawRect(QRectF(2, 3, 11, 9)); }, true);
    const Mark oval = outlined([](QPainter& p) { p.drawEllipse(QRectF(1, 3, 12, 9)); }, false);
    const Mark line = [](QPainter& p, const QColor& c) {
        p.setPen(roundPen(c, 2));
        p.drawLine(QPointF(2, 13), QPointF(12, 3));
    };
    const Mark arrow = [](QPainter& p, const QColor& c) {
        p.setPen(roundPen(c, 2));
        p.drawLine(QPointF(2, 13), QPointF(11, 4));
        p.drawPolyline(QPolygonF({ QPointF(5, 3), QPointF(12, 3), QPointF(12, 10) }));
    };
    // Ignores the colour it is given, so the tinted flag in the table has no effect on it. The
    // gradient's radius of 7 passes the sides of the box, 6 from the centre, but not the corners,
    // which stay clear.
    const Mark blur = [](QPainter& p, const QColor&) {
        QRadialGradient soft(QPointF(7, 8), 7);
        soft.setColorAt(0, QColor(40, 40, 40));
        soft.setColorAt(1, QColor(40, 40, 40, 0));
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(soft);
        p.drawRect(QRectF(1, 2, 12, 12));
    };
    const Mark text = [](QPainter& p, const QColor& c) {
        QFont font(QStringLiteral("DejaVu Serif"));
        // A size in pixels keeps the letter independent of the image's resolution. Qt substitutes
        // another font if this one is not installed, so the result can differ between machines.
        font.setPixelSize(15);
        font.setBold(true);
        p.setFont(font);
        p.setPen(c);
        p.drawText(QRectF(0, 0, 14, 16), Qt::AlignCenter, QStringLiteral("T"));
    };
    // File name, mark and whether it is drawn in the tint that stands for the user's colour.
    const std::tuple<const char*, Mark, bool> cursors[] = {
        { "Pen_cur.png", pen, true },
        { "Eraser_cur.png", eraser, false },
        { "Highlighter_cur.png", highlighter, true },
        { "Rect_cur.png", rect, true },
        { "FilledRect_cur.png", filledRect, true },
        { "Blur_cur.png", blur, false },
        { "Oval_cur.png", oval, true },
        { "Line_cur.png", line, true },
        { "Arrow_cur.png", arrow, true },
        { "Text_cur.png", text, true },
    };
    for (const auto& [name, mark, tinted] : cursors)
        out.savePng(cursorPicture(mark, tinted), kFolder + QLatin1String(name));

    // Line widths of the thickness menu and the dash switch.
    for (int width : { 1, 2, 3, 4, 5, 10, 15 }) {
        QImage image = newImage(32, 32);
        QPainter p(&image);
        // Centred on y = 16: a width of 5 spans 13.5 to 18.5. The painter keeps Qt's defaults
        // here, without antialiasing, so the bars have hard edges.
        p.fillRect(QRectF(2, 16 - width / 2.0, 28, width), Palette::light);
        p.end();
        out.savePng(image, kFolder + QString::number(width) + QStringLiteral("px.png"));
    }
    {
        QImage image = newImage(32, 32);
        QPainter p(&image);
        // Dashes of 5 with gaps of 3 start at 2, 10, 18 and 26; the last ends at 31, still inside
        // the image.
        for (int x = 2; x < 30; x += 8)
            p.fillRect(QRectF(x, 14, 5, 3), Palette::light);
        p.end();
        out.savePng(image, kFolder + QStringLiteral("dash.png"));
    }
    // Glass over the drag preview: a soft sheen from the top left and a rim.
    {
        QImage image = newImage(128, 128);
        QPainter p(&image);
        preparePainter(p);
        QLinearGradient sheen(0, 0, 128, 128);
        sheen.setColorAt(0, QColor(255, 255, 255, 90));
        sheen.setColorAt(0.45, QColor(255, 255, 255, 20));
        // The halfway point of this diagonal gradient is the line from the top right to the bottom
        // left corner, so the lower right half remains fully transparent.
        sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
        p.fillRect(image.rect(), sheen);
        p.setPen(QPen(QColor(255, 255, 255, 120), 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide covers one pixel on either side of its line, so an inset of 1 puts the rim
        // exactly against the image edge without cutting it.
        p.drawRect(QRectF(1, 1, 126, 126));
        p.end();
        out.savePng(image, kFolder + QStringLiteral("steklo.png"));
    }
}

void makeFramePictures(const Output& out)
{
    using namespace Glyphs;
    // Application logo of the reminder dialogs: the accent tile with a lens.
    {
        QImage image = newImage(90, 90);
        QPainter p(&image);
        preparePainter(p);
        QLinearGradient fill(0, 8, 0, 82);
        fill.setColorAt(0, Palette::accentLight);
        fill.setColorAt(1, Palette::accentDark);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(8, 8, 74, 74), 16, 16);
        lens(p, QRectF(15, 15, 60, 60), Palette::light);
        p.end();
        out.savePng(image, QStringLiteral("resources/dialogs/app.png"));
    }
    // Update notices, 530 x 162: the logo, a rule, and the news as a mark:
    // an arrow for a newer version, a check mark for the latest one, and the
    // information sign where no check could be made.
    enum class Notice { Available, Latest, Unchecked };
    // The values are listed by hand, so a new Notice produces a picture only once it is added here
    // and to the switch below.
    for (Notice notice : { Notice::Available, Notice::Latest, Notice::Unchecked }) {
        // Only a newer version gets the green. The other two notices share the grey tones and
        // differ just in their mark.
        const bool available = notice == Notice::Available;
        QImage image(530, 162, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        preparePainter(p);
        QLinearGradient band(0, 0, 530, 162);
        band.setColorAt(0, QColor(0x3A, 0x40, 0x47));
        band.setColorAt(1, QColor(0x16, 0x19, 0x1C));
        p.fillRect(image.rect(), band);
        QLinearGradient tile(0, 26, 0, 136);
        tile.setColorAt(0, Palette::accentLight);
        tile.setColorAt(1, Palette::accentDark);
        p.setPen(Qt::NoPen);
        p.setBrush(tile);
        p.drawRoundedRect(QRectF(40, 26, 110, 110), 22, 22);
        lens(p, QRectF(50, 36, 90, 90), Palette::light);
        drawText(p, QRectF(180, 40, 200, 40), QStringLiteral("Glintwave"), 30, Palette::light, true,
            Qt::AlignLeft | Qt::AlignVCenter);
        p.fillRect(QRectF(182, 86, 170, 3), available ? Palette::green : Palette::dim);
        const QColor markColour = available ? Palette::green : QColor(0x7A, 0x84, 0x8E);
        p.setPen(QPen(markColour, 4));
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawEllipse(QPointF(440, 81), 50, 50);
        // The box has its centre at (440, 81), the same as the circle and half the image height.
        const QRectF mark(400, 41, 80, 80);
        QString file;
        // Each case sets both the mark and the target file. There is no default, so a further
        // Notice needs its own case to get a path.
        switch (notice) {
        case Notice::Available:
            downloadArrow(p, mark, markColour);
            file = QStringLiteral("resources/update/update_available.png");
            break;
        case Notice::Latest:
            checkMark(p, mark, markColour);
            file = QStringLiteral("resources/update/update_not_available.png");
            break;
        case Notice::Unchecked:
            informationMark(p, mark, markColour);
            file = QStringLiteral("resources/update/update_information.png");
            break;
        }
        p.end();
        out.savePng(image, file);
    }
}
