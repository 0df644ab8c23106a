/*
 * Takes only the family from the desktop's font; the size comes from the caller.
 */
#include "controls/IndicatorFont.h"

#include <QFontDatabase>

namespace QMWidgets {

QFont indicatorFont(int pointSize)
{
    return QFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), pointSize, 50, false);
}

} // namespace QMWidgets
