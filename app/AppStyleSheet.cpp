#include "AppStyleSheet.h"

QString applicationStyleSheet()
{
    // The program's look is written here; until then widgets keep the
    // platform style.
    return QString();
}
