#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <functional>

// Colours shared by every picture: the dark theme of the style sheet with one
// blue accent, as in the other generators' pictures.
namespace Palette {
const QColor accent(0x00, 0xA0, 0xE0);
const QColor accentLight(0x4C, 0xC4, 0xF2);
const QColor accentDark(0x00, 0x6E, 0xA6);
const QColor light(0xE8, 0xEC, 0xF0);
const QColor dim(0x50, 0x5A, 0x64);
const QColor panelTop(0x4A, 0x50, 0x58);
const QColor panelBottom(0x2A, 0x2E, 0x33);
const QColor gold(0xF0, 0xC0, 0x30);
const QColor green(0x2E, 0xB8, 0x4A);
const QColor red(0xD8, 0x32, 0x28);
// The colour the note editor replaces with the user's colour in its cursors.
const QColor tint(0, 0, 255);
} // namespace Palette

// Where the pictures go, below the repository's root.
struct Output {
    QDir root;
    QString path(const QString& relative) const;
    void savePng(const QImage& image, const QString& relative) const;
    void saveJpeg(const QImage& image, const QString& relative, int quality) const;
};

// A transparent picture of the given size.
QImage newImage(int width, int height);

// A painter with antialiasing on; pictures are drawn in pixel coordinates.
void preparePainter(QPainter& painter);

// A round-capped pen.
QPen roundPen(const QColor& colour, qreal width);

// Centred text in DejaVu Sans of the given pixel size.
void drawText(QPainter& painter, const QRectF& box, const QString& text, int pixelSize, const QColor& colour,
    bool bold = false, int flags = Qt::AlignCenter);

// A glyph drawn into a square or rectangular box in one colour.
using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;
