#pragma once

#include <QString>

namespace MTools {

// Shrinks JavaScript by removing comments and needless blanks and line feeds with
// the JSMin algorithm (the version that remembers the two characters before the
// current pair, so that a - -b and a + ++b keep their blank), extended to backquote
// strings. The text is read as Latin-1: characters above U+00FF become "?", in
// string literals too. A text starting with U+00EF loses it and the two characters
// after it (a UTF-8 byte-order mark read as Latin-1).
//
// An unterminated comment, string or regular expression ends the work at the end
// of the text: the result is what was written up to there.
QString minifyJs(const QString& source);

} // namespace MTools
