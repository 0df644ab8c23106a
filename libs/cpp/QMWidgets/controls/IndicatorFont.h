#pragma once

#include <QFont>

namespace QMWidgets {

// The font of the progress indicators: the family the frame has always named
// "System", which on this platform is the desktop's general font.
QFont indicatorFont(int pointSize);

} // namespace QMWidgets
