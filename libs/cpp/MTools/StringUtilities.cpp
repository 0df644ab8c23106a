#include "StringUtilities.h"

namespace MTools {

QString fileNameWithoutSuffix(const QFileInfo& info)
{
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        return name.left(dot);
    return info.baseName();
}

QString copyString(const QString& text)
{
    return text;
}

QRegExp emailRegExp()
{
    return QRegExp(QStringLiteral("([a-zA-Z0-9_\\-\\.]+)@([a-zA-Z0-9_.-])+\\.([a-zA-Z]{2,4}|[0-9]{1,3})"),
        Qt::CaseSensitive, QRegExp::RegExp);
}

} // namespace MTools
