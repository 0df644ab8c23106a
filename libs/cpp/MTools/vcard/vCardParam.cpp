/*
 * Converts vCard parameters between objects and the text that stands between a property's name and
 * its colon. Writing renders each parameter on its own and then joins the results as the version
 * requires. Reading splits the text at semicolons and picks a group for each item by how it
 * begins. The text helpers at the top also serve the code for properties and cards.
 */
#include "vcard/vCardParam.h"

#include <QStringList>

#include <cstring>

namespace vCardText {

QByteArray upperAscii(QByteArray text)
{
    // The parameter is a copy and data() detaches it from a shared block, so the caller's array
    // keeps its case.
    char* data = text.data();
    for (int i = 0, n = text.size(); i < n; ++i) {
        if (data[i] >= 'a' && data[i] <= 'z')
            data[i] = char(data[i] - 'a' + 'A');
    }
    return text;
}

QString fromUtf8UpToZero(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return QString();
    const char* data = bytes.constData();
    const void* zero = std::memchr(data, 0, size_t(bytes.size()));
    const int length = zero ? int(static_cast<const char*>(zero) - data) : bytes.size();
    return QString::fromUtf8(data, length);
}

} // namespace vCardText

namespace {

// What stands after a key of k characters (the character after the key is
// dropped whatever it is). An item that is exactly the key keeps the whole
// item as its value.
QString afterKey(const QString& item, int keyLength)
{
    // For "TYPE=HOME" and a key of 4, 9 - 5 leaves the last 4 characters, "HOME". "TYPE=" leaves 0
    // and gives an empty value; "TYPE" gives -1 and is returned whole.
    const int rest = item.size() - (keyLength + 1);
    return rest < 0 ? item : item.right(rest);
}

} // namespace

vCardParam::vCardParam(const QString& value, int group)
    : m_group(group)
    , m_value(value)
{
}

bool vCardParam::isValid() const
{
    return !m_value.isEmpty();
}

bool vCardParam::operator==(const vCardParam& other) const
{
    // Case counts here although writing upper-cases: "home" and "HOME" differ as parameters but
    // give the same text.
    return m_group == other.m_group && m_value == other.m_value;
}

QByteArray vCardParam::toByteArray(int version) const
{
    if (version != Version21 && version != Version30)
        return QByteArray();
    QString key;
    switch (m_group) {
    case Type:
        if (version == Version30)
            key = QStringLiteral("TYPE");
        break;
    case Encoding:
        key = QStringLiteral("ENCODING");
        break;
    case Charset:
        key = QStringLiteral("CHARSET");
        break;
    default:
        break;
    }
    // The two-argument arg fills both places in one pass, so a "%1" inside the value is left as it
    // stands.
    const QString text = key.isEmpty() ? m_value : QStringLiteral("%1=%2").arg(key, m_value);
    return vCardText::upperAscii(text.toUtf8());
}

QByteArray vCardParam::toByteArray(const QList<vCardParam>& params, int version)
{
    if (version == Version21) {
        QList<QByteArray> items;
        for (const vCardParam& param : params)
            items.append(param.toByteArray(Version21));
        return vCardText::upperAscii(items.join(';'));
    }
    if (version != Version30)
        return QByteArray();

    QList<QByteArray> types, encodings, charsets, others;
    for (const vCardParam& param : params) {
        // The 2.1 form leaves a type bare, so that "TYPE=" can be put once before the joined list:
        // types "home" and "work" with encoding "base64" give "TYPE=HOME,WORK;ENCODING=BASE64".
        const QByteArray text = param.toByteArray(Version21);
        switch (param.group()) {
        case Type:
            types.append(text);
            break;
        case Encoding:
            encodings.append(text);
            break;
        case Charset:
            charsets.append(text);
            break;
        default:
            others.append(text);
            break;
        }
    }
    QList<QByteArray> items;
    if (!types.isEmpty())
        items.append("TYPE=" + types.join(','));
    items += others;
    items += charsets;
    items += encodings;
    return vCardText::upperAscii(items.join(';'));
}

QList<vCardParam> vCardParam::fromByteArray(const QByteArray& text)
{
    QList<vCardParam> params;
    const QStringList items
        = vCardText::fromUtf8UpToZero(text).simplified().split(QLatin1Char(';'), Qt::KeepEmptyParts);
    for (const QString& item : items) {
        if (item.isEmpty())
            continue;
        if (item.startsWith(QLatin1String("TYPE"), Qt::CaseInsensitive)) {
            const QStringList types = afterKey(item, 4).split(QLatin1Char(','), Qt::KeepEmptyParts);
            for (const QString& type : types)
                params.append(vCardParam(type, Type));
        } else if (item.startsWith(QLatin1String("ENCODING"), Qt::CaseInsensitive)) {
            params.append(vCardParam(afterKey(item, 8), Encoding));
        } else if (item.startsWith(QLatin1String("CHARSET"), Qt::CaseInsensitive)) {
            params.append(vCardParam(afterKey(item, 7), Charset));
        } else {
            // A bare "HOME", as 2.1 writes a type, comes back as Undefined and so does not equal
            // the Type parameter it was written from.
            params.append(vCardParam(item, Undefined));
        }
    }
    return params;
}
