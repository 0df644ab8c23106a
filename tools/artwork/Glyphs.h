/*
 * Declares the symbol drawing functions, which paint straight into the painter they are given.
 * Their signatures are identical, so callers can treat them as interchangeable values:
 * HelpSlides.cpp chooses between two chevrons in a conditional expression and keeps four menu
 * symbols in a table of label and function pairs. A symbol with a different parameter list would
 * no longer fit such places.
 */
#pragma once

#include "Canvas.h"

// Symbols drawn into a box in one colour. Coordinates are fractions of the
// box, so one symbol serves a 24-pixel button and a 64-pixel icon alike.
namespace Glyphs {

void cross(QPainter& p, const QRectF& b, const QColor& c);
void grid(QPainter& p, const QRectF& b, const QColor& c);
void eye(QPainter& p, const QRectF& b, const QColor& c);
void magnifier(QPainter& p, const QRectF& b, const QColor& c);
void zoomIn(QPainter& p, const QRectF& b, const QColor& c);
void zoomOut(QPainter& p, const QRectF& b, const QColor& c);
void fitToScreen(QPainter& p, const QRectF& b, const QColor& c);
void gear(QPainter& p, const QRectF& b, const QColor& c);
void exportSettings(QPainter& p, const QRectF& b, const QColor& c);
void shrink(QPainter& p, const QRectF& b, const QColor& c);
void folder(QPainter& p, const QRectF& b, const QColor& c);
void letterBold(QPainter& p, const QRectF& b, const QColor& c);
void letterItalic(QPainter& p, const QRectF& b, const QColor& c);
void letterUnderlined(QPainter& p, const QRectF& b, const QColor& c);
void rotateLeft(QPainter& p, const QRectF& b, const QColor& c);
void rotateRight(QPainter& p, const QRectF& b, const QColor& c);
void flipLeftToRight(QPainter& p, const QRectF& b, const QColor& c);
void flipTopToBottom(QPainter& p, const QRectF& b, const QColor& c);
// The help slides call this or its right-hand twin through one conditional expression, in the 40
// by 40 box left inside a 56 by 66 button, so both must keep the same signature.
void chevronLeft(QPainter& p, const QRectF& b, const QColor& c);
void chevronRight(QPainter& p, const QRectF& b, const QColor& c);
// The combo fields of the help slides pass a box 12 wide and 8 high, so the shape has to work in a
// box that is not square.
void triangleDown(QPainter& p, const QRectF& b, const QColor& c);
void play(QPainter& p, const QRectF& b, const QColor& c);
void question(QPainter& p, const QRectF& b, const QColor& c);
void menuLines(QPainter& p, const QRectF& b, const QColor& c);
void shareNodes(QPainter& p, const QRectF& b, const QColor& c);
void personPlus(QPainter& p, const QRectF& b, const QColor& c);
void tiles(QPainter& p, const QRectF& b, const QColor& c);
void star(QPainter& p, const QRectF& b, const QColor& c);
void lens(QPainter& p, const QRectF& b, const QColor& c);
void newPage(QPainter& p, const QRectF& b, const QColor& c);
void floppy(QPainter& p, const QRectF& b, const QColor& c);
void trash(QPainter& p, const QRectF& b, const QColor& c);
void folderArrow(QPainter& p, const QRectF& b, const QColor& c);
void checkMark(QPainter& p, const QRectF& b, const QColor& c);
void downloadArrow(QPainter& p, const QRectF& b, const QColor& c);
// The information sign: a dot over an upright stroke.
void informationMark(QPainter& p, const QRectF& b, const QColor& c);
void photo(QPainter& p, const QRectF& b, const QColor& c);
void power(QPainter& p, const QRectF& b, const QColor& c);
void envelope(QPainter& p, const QRectF& b, const QColor& c);

} // namespace Glyphs
