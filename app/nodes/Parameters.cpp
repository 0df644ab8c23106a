#include "nodes/Parameters.h"

#include "XmlGuard.h"

#include <QtGlobal>

#include <algorithm>

namespace {

// Checked before any DOM is built: see isBoundedXml.
bool parseBounded(const QString& text, QDomDocument& document)
{
    return isBoundedXml(text, maximumParametersDepth) && document.setContent(text);
}

} // namespace

Parameters Parameters::read(const QDomNode& element)
{
    Parameters parameters;
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (!child.isElement())
            continue;
        const QDomElement entry = child.toElement();
        // An element holding one text, as every value does, shares it:
        // QDomElement::text() would copy it, and a logo's data URI runs to
        // millions of characters.
        const QDomNode only = entry.firstChild();
        const bool single
            = !only.isNull() && only.nextSibling().isNull() && (only.isText() || only.isCDATASection());
        parameters.m_entries.append({ entry.tagName(), single ? only.nodeValue() : entry.text() });
    }
    return parameters;
}

Parameters Parameters::fromXml(const QString& parametersXml)
{
    QDomDocument document;
    if (!parseBounded(parametersXml, document))
        return Parameters();
    return read(document.documentElement());
}

bool Parameters::parse(const QString& parametersXml, Parameters& parameters)
{
    parameters = Parameters();
    if (parametersXml.trimmed().isEmpty())
        return true;
    QDomDocument document;
    if (!parseBounded(parametersXml, document))
        return false;
    parameters = read(document.documentElement());
    return true;
}

Parameters Parameters::fromDocument(const QDomDocument& document)
{
    Parameters parameters = read(document.documentElement());
    for (Entry& entry : parameters.m_entries) {
        // The parser reports no text node of white space alone. One look
        // at the characters tells, and nearly every value stays shared.
        const bool blank = std::all_of(entry.text.cbegin(), entry.text.cend(), [](QChar c) {
            return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
                || c == QLatin1Char('\r');
        });
        if (blank)
            entry.text.clear();
    }
    return parameters;
}

bool Parameters::readInt(const QString& key, int& value) const
{
    bool applied = false;
    for (const Entry& entry : m_entries) {
        if (entry.key == key && toInt(entry.text, value))
            applied = true;
    }
    return applied;
}

bool Parameters::readInt(const QString& key, int& value, int minimum, int maximum) const
{
    // Only a value read from the text is clamped; the caller's default stays
    // as the kind defines it.
    const bool applied = readInt(key, value);
    if (applied)
        value = qBound(minimum, value, maximum);
    return applied;
}

bool Parameters::readBool(const QString& key, bool& value) const
{
    bool applied = false;
    for (const Entry& entry : m_entries) {
        if (entry.key == key) {
            value = toBool(entry.text);
            applied = true;
        }
    }
    return applied;
}

bool Parameters::readColor(const QString& key, QColor& value) const
{
    bool applied = false;
    for (const Entry& entry : m_entries) {
        if (entry.key == key) {
            value = toColor(entry.text);
            applied = true;
        }
    }
    return applied;
}

bool Parameters::readText(const QString& key, QString& value) const
{
    bool applied = false;
    for (const Entry& entry : m_entries) {
        if (entry.key == key) {
            value = entry.text;
            applied = true;
        }
    }
    return applied;
}

bool Parameters::toBool(const QString& text)
{
    return text.toLower() == QLatin1String("yes");
}

bool Parameters::toInt(const QString& text, int& value)
{
    bool ok = false;
    const int converted = text.toInt(&ok, 10);
    if (ok)
        value = converted;
    return ok;
}

QColor Parameters::toColor(const QString& text)
{
    QColor color;
    color.setNamedColor(text);
    return color;
}

QString Parameters::boolText(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

QString Parameters::intText(int value)
{
    return QString::number(value);
}

QString Parameters::colorText(const QColor& color)
{
    // An invalid colour names itself "#000000", which is what a document
    // that carried an unknown colour name gets back.
    return color.name(QColor::HexRgb);
}

void Parameters::append(
    QDomElement& parameters, QDomDocument document, const QString& key, const QString& text)
{
    QDomElement element = document.createElement(key);
    element.appendChild(document.createTextNode(xmlSafe(text)));
    parameters.appendChild(element);
}

QString Parameters::xmlSafe(const QString& text)
{
    const auto allowed = [](uint code) {
        return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
            || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    };
    // Nearly every text is safe as it stands; it is then handed on shared,
    // not copied (a logo's data URI runs to millions of characters).
    int first = 0;
    while (first < text.size()) {
        const QChar c = text.at(first);
        if (c.isHighSurrogate() && first + 1 < text.size() && text.at(first + 1).isLowSurrogate())
            first += 2;
        else if (!c.isSurrogate() && allowed(c.unicode()))
            ++first;
        else
            break;
    }
    if (first == text.size())
        return text;
    QString safe = text.left(first);
    safe.reserve(text.size());
    for (int i = first; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            safe.append(c);
            safe.append(text.at(++i));
        } else if (!c.isSurrogate() && allowed(c.unicode())) {
            safe.append(c);
        }
    }
    return safe;
}
