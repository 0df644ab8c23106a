/*
 * Gathers properties into a card, finds them by name and parameters, and turns the card into vCard
 * text. Both lookups by name go through indexOf, so they agree on what matches. On writing,
 * saveToFile takes its text from toByteArray, which asks each property for its own line. Adding
 * and writing do not validate, so a caller that needs a valid card has to call isValid first.
 */
#include "vcard/vCard.h"

#include "BoundedFile.h"

#include <QSaveFile>

vCard::vCard(const QList<vCardProperty>& properties)
    : m_properties(properties)
{
}

vCard::~vCard() = default;

void vCard::addProperty(const vCardProperty& property)
{
    m_properties.append(property);
}

void vCard::addProperties(const QList<vCardProperty>& properties)
{
    m_properties += properties;
}

bool vCard::isValid() const
{
    // The loop alone would pass an empty card.
    if (m_properties.isEmpty())
        return false;
    for (const vCardProperty& property : m_properties) {
        if (!property.isValid())
            return false;
    }
    return true;
}

bool vCard::contains(const vCardProperty& property) const
{
    return m_properties.contains(property);
}

// Both modes give the lowest matching index, or -1. With an empty params list the relaxed mode
// accepts the first property of that name, while strict mode accepts only one that has no
// parameters itself.
int vCard::indexOf(const QString& name, const QList<vCardParam>& params, bool strict) const
{
    for (int i = 0; i < m_properties.size(); ++i) {
        const vCardProperty& candidate = m_properties.at(i);
        if (candidate.name() != name)
            continue;
        const QList<vCardParam> own = candidate.params();
        if (strict) {
            if (own == params)
                return i;
            continue;
        }
        bool allFound = true;
        for (const vCardParam& param : params) {
            if (!own.contains(param)) {
                allFound = false;
                break;
            }
        }
        if (allFound)
            return i;
    }
    return -1;
}

vCardProperty vCard::property(const QString& name, const QList<vCardParam>& params, bool strict) const
{
    const int index = indexOf(name, params, strict);
    return index < 0 ? vCardProperty() : m_properties.at(index);
}

bool vCard::contains(const QString& name, const QList<vCardParam>& params, bool strict) const
{
    return indexOf(name, params, strict) >= 0;
}

QByteArray vCard::toByteArray(int version) const
{
    if (version != Version21 && version != Version30)
        return QByteArray();
    QStringList lines;
    lines.append(QStringLiteral("BEGIN:VCARD"));
    const vCardProperty versionLine(
        QStringLiteral("VERSION"), version == Version21 ? QStringLiteral("2.1") : QStringLiteral("3.0"));
    // The version code passed here does not affect the text, as this property has no parameters.
    lines.append(QString::fromUtf8(versionLine.toByteArray(Version21)));
    // Each line is cut at its first zero character, so a value that holds one loses the rest in
    // the written text.
    for (const vCardProperty& property : m_properties)
        lines.append(vCardText::fromUtf8UpToZero(property.toByteArray(version)));
    lines.append(QStringLiteral("END:VCARD"));
    return lines.join(QLatin1Char('\n')).toUtf8();
}

bool vCard::saveToFile(const QString& fileName) const
{
    // Written whole or not at all: a full disk or a failed write must not be
    // reported as success, nor leave half a card in place of the old file.
    // QSaveFile would put a regular file in place of a device or FIFO.
    if (!mayReplaceWithFile(fileName))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = toByteArray(Version21);
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
