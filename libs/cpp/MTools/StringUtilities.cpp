/*
 * Helpers that cut, copy and measure strings and build an e-mail pattern, with no state kept
 * between calls.
 */
#include "StringUtilities.h"

#include <QTextBoundaryFinder>

namespace MTools {

QString fileNameWithoutSuffix(const QFileInfo& info)
{
    const QString name = info.fileName();
    // The last dot counts even at position 0: a.tar.gz gives a.tar, .profile gives an empty name.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        return name.left(dot);
    return info.baseName();
}

QString copyString(const QString& text)
{
    return text;
}

int fittingGraphemes(const QString& text, qint64 limit, const std::function<qint64(QStringView)>& sizeOf)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int end = 0;
    qint64 size = 0;
    // At the end toNextBoundary returns -1, which ends the loop. With sizes 3, 3, 3 and limit 7
    // the third character is refused and end stays after the second.
    for (int next = graphemes.toNextBoundary(); next > end; next = graphemes.toNextBoundary()) {
        size += sizeOf(QStringView(text).mid(end, next - end));
        if (size > limit)
            break;
        end = next;
    }
    return end;
}

QRegExp emailRegExp()
{
    return QRegExp(QStringLiteral("([a-zA-Z0-9_\\-\\.]+)@([a-zA-Z0-9_.-])+\\.([a-zA-Z]{2,4}|[0-9]{1,3})"),
        Qt::CaseSensitive, QRegExp::RegExp);
}

} // namespace MTools
