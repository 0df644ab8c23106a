/*
 * Colours one block at a time in a single scan from left to right. Inside a comment or string only
 * its end is looked for; in ordinary text the scan tries line comments, "#", digits, the openings
 * of comments and strings, and last the word list through wordAt. The state left at the end of a
 * block is the starting state of the next. When it changes, Qt highlights the following block
 * again, so a newly opened comment spreads downwards.
 */
#include "cssedit/CssSyntaxHighlighter.h"

namespace QMWidgets {

namespace {

// Ordinary has to be -1, because Qt reports that for the block before the first one and for blocks
// without a state.
enum BlockState { Ordinary = -1, InComment = 0, InString = 1 };

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

} // namespace

CssSyntaxHighlighter::CssSyntaxHighlighter(QTextDocument* parent)
    : QSyntaxHighlighter(parent)
{
    // Longer words stand before their prefixes where both exist ("foreach"
    // before "for", "->" before "-" and ">"): the first match wins.
    m_words = QStringList {
        QStringLiteral("foreach"),
        QStringLiteral("bool"),
        QStringLiteral("int"),
        QStringLiteral("void"),
        QStringLiteral("double"),
        QStringLiteral("float"),
        QStringLiteral("char"),
        QStringLiteral("delete"),
        QStringLiteral("class"),
        QStringLiteral("const"),
        QStringLiteral("virtual"),
        QStringLiteral("mutable"),
        QStringLiteral("this"),
        QStringLiteral("struct"),
        QStringLiteral("union"),
        QStringLiteral("throw"),
        QStringLiteral("for"),
        QStringLiteral("if"),
        QStringLiteral("else"),
        QStringLiteral("false"),
        QStringLiteral("namespace"),
        QStringLiteral("switch"),
        QStringLiteral("case"),
        QStringLiteral("public"),
        QStringLiteral("private"),
        QStringLiteral("protected"),
        QStringLiteral("new"),
        QStringLiteral("return"),
        QStringLiteral("using"),
        QStringLiteral("true"),
        QStringLiteral("->"),
        QStringLiteral(">>"),
        QStringLiteral("<<"),
        QStringLiteral(">"),
        QStringLiteral("<"),
        QStringLiteral("("),
        QStringLiteral(")"),
        QStringLiteral("{"),
        QStringLiteral("}"),
        QStringLiteral("["),
        QStringLiteral("]"),
        QStringLiteral("+"),
        QStringLiteral("-"),
        QStringLiteral("*"),
        QStringLiteral("/"),
        QStringLiteral("="),
        QStringLiteral("!"),
        QStringLiteral("."),
        QStringLiteral(","),
        QStringLiteral(";"),
        QStringLiteral(":"),
        QStringLiteral("&"),
        QStringLiteral("emit"),
        QStringLiteral("connect"),
        QStringLiteral("SIGNAL"),
        QStringLiteral("|"),
        QStringLiteral("SLOT"),
        QStringLiteral("slots"),
        QStringLiteral("signals"),
    };
}

QString CssSyntaxHighlighter::wordAt(int position, const QString& text) const
{
    for (const QString& word : m_words) {
        // Near the end of the text midRef returns fewer characters, so a word that doesn't fit
        // can't match. In "print" the scan finds nothing at "p" and "r", then "int" at position 2.
        if (text.midRef(position, word.length()) == word)
            return word;
    }
    return QString();
}

void CssSyntaxHighlighter::highlightBlock(const QString& text)
{
    int state = previousBlockState();
    // A comment or string carried over from the previous block is coloured from the beginning of
    // this one.
    int start = 0;
    const int n = text.length();

    int h = 0;
    while (h < n) {
        const QChar c = text.at(h);
        if (state == InComment) {
            if (text.midRef(h, 2) == QLatin1String("*/")) {
                setFormat(start, h - start + 2, QColor(Qt::darkGray));
                state = Ordinary;
                h += 2;
                // Both characters of the mark are already skipped, so the step at the end of the
                // loop must not run.
                continue;
            }
        } else if (state == InString) {
            // A quote behind a backslash doesn't end the string. At position 0 there is no
            // character before it, and the empty reference matches neither escape.
            const QStringRef before = h > 0 ? text.midRef(h - 1, 2) : QStringRef();
            if (isQuote(c) && before != QLatin1String("\\\"") && before != QLatin1String("\\'")) {
                setFormat(start, h - start + 1, QColor(Qt::cyan));
                state = Ordinary;
            }
        } else {
            // Tested before the word list, which contains "/" and would otherwise take the slashes
            // one by one.
            if (text.midRef(h, 2) == QLatin1String("//")) {
                setFormat(h, n - h, QColor(Qt::darkGray));
                // The early return bypasses the end of the method, so the state must be stored
                // here for the next block.
                setCurrentBlockState(state);
                return;
            }
            // The rest of the line takes one colour, and no comment or string can open in it.
            if (c == QLatin1Char('#')) {
                setFormat(h, n - h, QColor(Qt::green));
                setCurrentBlockState(state);
                return;
            }
            if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c.unicode() > 127 && c.isNumber())) {
                // Digits are coloured one at a time, so "12px" takes two passes and the letters
                // are then examined on their own.
                setFormat(h, 1, QColor(Qt::cyan));
            } else if (text.midRef(h, 2) == QLatin1String("/*")) {
                // The search for the end starts at the star, so "/*/" opens
                // and closes a comment at once.
                start = h;
                state = InComment;
            } else if (isQuote(c)) {
                start = h;
                state = InString;
            } else {
                const QString word = wordAt(h, text);
                if (!word.isEmpty()) {
                    setFormat(h, word.length(), QColor(Qt::white));
                    // The loop's own step adds the last 1: after "for" at position 4 the scan goes
                    // on at 7.
                    h += word.length() - 1;
                }
            }
        }
        ++h;
    }

    // Whatever is still open is coloured up to the end of the block. An empty block skips the loop
    // and passes its state on, so a comment continues across blank lines.
    if (state == InComment)
        setFormat(start, n - start, QColor(Qt::darkGray));
    else if (state == InString)
        setFormat(start, n - start, QColor(Qt::cyan));
    setCurrentBlockState(state);
}

} // namespace QMWidgets
