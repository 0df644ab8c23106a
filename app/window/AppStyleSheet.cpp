/*
 * Reads the bundled style sheet as UTF-8 once, keeping even an empty result of a failed open.
 */
#include "window/AppStyleSheet.h"

#include <QFile>

QString applicationStyleSheet()
{
    static const QString sheet = [] {
        QFile file(QStringLiteral(":/Glintwave.qss"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }();
    return sheet;
}
