/*
 * Holds one vCard line as a name, a list of values and parameters, and writes it as text.
 * Constructors that take a string cut it into values or parameters, and writing joins them again.
 * The create functions put their arguments in the order the written line needs and leave the rest
 * to a constructor, so no check of the content happens on the way.
 */
#include "vcard/vCardProperty.h"

#include <QLocale>

vCardProperty::vCardProperty(const QString& name, const QString& value, const QList<vCardParam>& params)
    : m_name(name)
    , m_values(value.split(QLatin1Char(';'), Qt::KeepEmptyParts))
    , m_params(params)
{
}

vCardProperty::vCardProperty(const QString& name, const QStringList& values, const QList<vCardParam>& params)
    : m_name(name)
    , m_values(values)
    , m_params(params)
{
}

vCardProperty::vCardProperty(const QString& name, const QString& value, const QString& params)
    : vCardProperty(name, value, vCardParam::fromByteArray(params.toUtf8()))
{
}

vCardProperty::vCardProperty(const QString& name, const QStringList& values, const QString& params)
    : vCardProperty(name, values, vCardParam::fromByteArray(params.toUtf8()))
{
}

QString vCardProperty::value() const
{
    // Reverses the split made by the constructor that takes a single string. A list entry that
    // itself holds ";" loses its bounds here: the one value "a;b" and the pair "a", "b" give the
    // same text, though operator== finds them different.
    return m_values.join(QLatin1Char(';'));
}

bool vCardProperty::isValid() const
{
    if (m_name.isEmpty() || m_values.isEmpty())
        return false;
    for (const vCardParam& param : m_params) {
        if (!param.isValid())
            return false;
    }
    return true;
}

bool vCardProperty::operator==(const vCardProperty& other) const
{
    return m_name == other.m_name && m_values == other.m_values;
}

QByteArray vCardProperty::toByteArray(int version) const
{
    if (version != Version21 && version != Version30)
        return QByteArray();
    // Name and parameters are upper-cased, the value is not: "tel" with type "home" and value "x1"
    // gives "TEL;HOME:x1" in 2.1 and "TEL;TYPE=HOME:x1" in 3.0.
    QByteArray line = vCardText::upperAscii(m_name.toUtf8());
    const QByteArray params = vCardParam::toByteArray(m_params, version);
    if (!params.isEmpty())
        line += ';' + params;
    line += ':';
    line += value().toUtf8();
    return line;
}

vCardProperty vCardProperty::createBirthday(const QDate& date, const QList<vCardParam>& params)
{
    return vCardProperty(
        QStringLiteral("BDAY"), QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd")), params);
}

vCardProperty vCardProperty::createBirthday(const QDateTime& dateTime, const QList<vCardParam>& params)
{
    // "T" and "Z" are literal letters; going through the date and the time
    // separately keeps any format letter of a later Qt from claiming them.
    // An invalid date-time gives empty text, as Qt's own formatting does,
    // not the two letters alone.
    const QLocale c = QLocale::c();
    QString text;
    if (dateTime.isValid())
        text = c.toString(dateTime.date(), QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
            + c.toString(dateTime.time(), QStringLiteral("hh:mm:ss")) + QLatin1Char('Z');
    // Empty text still makes one empty value, so without parameters an invalid date-time is
    // written as "BDAY:" and isValid accepts it.
    return vCardProperty(QStringLiteral("BDAY"), text, params);
}

vCardProperty vCardProperty::createOrganization(
    const QString& organization, const QStringList& units, const QList<vCardParam>& params)
{
    return vCardProperty(QStringLiteral("ORG"), QStringList(organization) + units, params);
}

vCardProperty vCardProperty::createName(const QString& givenName, const QString& familyName,
    const QString& additionalNames, const QString& honorificPrefixes, const QString& honorificSuffixes,
    const QList<vCardParam>& params)
{
    // The family name goes first, unlike in the argument list. Empty parts keep their place:
    // "Given" and "Family" alone give "N:Family;Given;;;".
    return vCardProperty(QStringLiteral("N"),
        QStringList { familyName, givenName, additionalNames, honorificPrefixes, honorificSuffixes }, params);
}

vCardProperty vCardProperty::createAddress(const QString& street, const QString& locality,
    const QString& region, const QString& postalCode, const QString& country, const QString& postOfficeBox,
    const QString& extendedAddress, const QList<vCardParam>& params)
{
    // The position tells the fields apart, so all seven are written: street "S" and locality "T"
    // alone give "ADR:;;S;T;;;".
    return vCardProperty(QStringLiteral("ADR"),
        QStringList { postOfficeBox, extendedAddress, street, locality, region, postalCode, country },
        params);
}

vCardProperty vCardProperty::createGeographicPosition(
    double latitude, double longitude, const QList<vCardParam>& params)
{
    // A plain %1 writes a decimal point whatever the default locale: 48.85837 and 2.29448 give
    // "GEO:48.8584;2.29448".
    return vCardProperty(QStringLiteral("GEO"),
        QStringList { QStringLiteral("%1").arg(latitude), QStringLiteral("%1").arg(longitude) }, params);
}
