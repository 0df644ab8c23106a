#pragma once

#include <QFileInfo>
#include <QRegExp>
#include <QString>
#include <QStringView>

#include <functional>

namespace MTools {

// The file name (last path component) up to its last "."; a name without a
// dot is returned whole. Dots in folder names never count.
QString fileNameWithoutSuffix(const QFileInfo& info);

// A copy that shares the text's data until either side changes.
QString copyString(const QString& text);

// The length in UTF-16 units of the longest start of `text` that ends
// between two characters as a reader sees them (never inside a surrogate
// pair, nor between a letter and its marks or inside an emoji sequence) and
// whose characters, each measured by `sizeOf`, add up to at most `limit`.
// Stops at the first character that does not fit.
int fittingGraphemes(const QString& text, qint64 limit, const std::function<qint64(QStringView)>& sizeOf);

// E-mail address pattern; callers test a whole entry with exactMatch.
QRegExp emailRegExp();

} // namespace MTools
