/*
 * Supplies the default style sheet, an empty string without any rules.
 */
#include "controls/CommonStyle.h"

namespace QMWidgets {

CommonStyle::CommonStyle(QObject* parent)
    : QObject(parent)
{
}

QString CommonStyle::styleSheet() const
{
    return QString();
}

} // namespace QMWidgets
