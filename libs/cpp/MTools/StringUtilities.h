#pragma once

#include <QFileInfo>
#include <QRegExp>
#include <QString>

namespace MTools {

// The file name (last path component) up to its last "."; a name without a
// dot is returned whole. Dots in folder names never count.
QString fileNameWithoutSuffix(const QFileInfo& info);

// A copy that shares the text's data until either side changes.
QString copyString(const QString& text);

// E-mail address pattern; callers test a whole entry with exactMatch.
QRegExp emailRegExp();

} // namespace MTools
