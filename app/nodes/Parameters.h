#pragma once

#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QVector>

#include <utility>

// How deep elements may nest in a parameters text. Parameters are a part of
// a flow document and allowed the same depth; a text nested thousands deep
// never reaches the DOM parser, which recurses once per level.
constexpr int maximumParametersDepth = 16;

// A node's settings as they travel in flow documents and to the export: the
// element "Parameters" whose children each hold one value as text.
//
// Reading follows one set of rules for every node kind, on the page and in
// the batch functions alike: children are visited in document order, only
// elements count, tags are compared exactly, unknown tags are ignored, and a
// key that occurs twice is applied twice (so the later one wins). A value
// that does not convert leaves the current one.
class Parameters {
public:
    struct Entry {
        QString key;
        QString text;
    };

    Parameters() = default;
    explicit Parameters(QVector<Entry> entries)
        : m_entries(std::move(entries))
    {
    }

    // The element children of `element`, in document order.
    static Parameters read(const QDomNode& element);
    // The children of the root element of `parametersXml`, whatever the
    // root's name; text that is no XML document, or that the XML guard
    // refuses, gives no entries, so every key keeps its default.
    static Parameters fromXml(const QString& parametersXml);
    // The same, telling text that is no XML document apart: it returns
    // false and leaves `parameters` empty. Empty text is no keys at all.
    static bool parse(const QString& parametersXml, Parameters& parameters);
    // The entries that the document's text (BaseNode::parametersText) read
    // back by fromXml would give, without writing and parsing that text: the
    // texts are shared, not copied (a logo's data URI runs to millions of
    // characters). As through the parser, a value of white space alone
    // reads as empty. For documents that the program builds itself, which
    // no guard needs to check.
    static Parameters fromDocument(const QDomDocument& document);

    // By value on a temporary, so `for (auto& e : Parameters::read(n).entries())`
    // does not walk a destroyed list.
    const QVector<Entry>& entries() const& { return m_entries; }
    QVector<Entry> entries() && { return std::move(m_entries); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // Batch-style reading: every occurrence of `key` is applied to `value`
    // in document order. Each returns whether at least one occurrence was
    // applied.
    bool readInt(const QString& key, int& value) const;
    // The same, with the result clamped to minimum..maximum: numbers from a
    // flow document never reach an operation outside the range its page
    // offers.
    bool readInt(const QString& key, int& value, int minimum, int maximum) const;
    bool readBool(const QString& key, bool& value) const;
    bool readColor(const QString& key, QColor& value) const;
    bool readText(const QString& key, QString& value) const;

    // The conversions behind the rules, for pages that visit the entries
    // themselves.
    static bool toBool(const QString& text); // "yes" in any letter case
    static bool toInt(const QString& text, int& value); // base 10; false leaves value
    static QColor toColor(const QString& text); // invalid when no colour

    // Writing: the value encodings of the element.
    static QString boolText(bool value); // "yes" / "no"
    static QString intText(int value);
    static QString colorText(const QColor& color); // "#rrggbb"; invalid gives "#000000"
    // Characters XML cannot carry (most control characters, U+FFFE, U+FFFF,
    // lone surrogates) are left out, so that what is written reads back.
    static void append(
        QDomElement& parameters, QDomDocument document, const QString& key, const QString& text);
    static QString xmlSafe(const QString& text);

private:
    QVector<Entry> m_entries;
};
