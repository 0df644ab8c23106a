#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>

class QPainter;

namespace MGraphX {

// Draws `text` in white on a rounded badge whose top-left corner is at
// `position`: a soft black shadow, then a radial gradient from white to
// `colour` (with a white outline when `outline`), at the given opacity. The
// painter's state is restored afterwards; a null painter draws nothing.
void drawBadgeText(QPainter* painter, const QPoint& position, const QString& text, const QFont& font,
    const QColor& colour, bool outline, float opacity);

} // namespace MGraphX
