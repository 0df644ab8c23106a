#pragma once

#include <QStringList>
#include <QSyntaxHighlighter>

namespace QMWidgets {

// Colours style sheets (and the C++-like snippets people paste into them):
// comments, strings, preprocessor lines, digits and a fixed list of words.
// Block state: -1 ordinary text, 0 inside a block comment, 1 inside a string.
class CssSyntaxHighlighter : public QSyntaxHighlighter {
public:
    explicit CssSyntaxHighlighter(QTextDocument* parent);

    // The first word of the list that the text spells at position, or an
    // empty string. Words are matched without looking at word boundaries.
    QString wordAt(int position, const QString& text) const;

protected:
    void highlightBlock(const QString& text) override;

private:
    QStringList m_words;
};

} // namespace QMWidgets
