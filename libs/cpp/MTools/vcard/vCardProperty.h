#pragma once

#include "vcard/vCardParam.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

// One content line of a vCard: a name ("TEL", "N", "PHOTO", any case), the
// values (written joined by ";") and the parameters in the order given.
//
// Values are written verbatim: ";", ",", ":", backslashes and line breaks are
// not escaped, lines are not folded and no transfer encoding is applied,
// whatever an ENCODING parameter announces. A value taken from outside (typed
// or fetched) must therefore be checked by the caller: a line break in it would
// start a new property, or a new card, in the written text.
class vCardProperty {
public:
    vCardProperty() = default;
    // The value is split at every ";" (empty parts kept: "a;;b" gives three
    // values, "" one empty value).
    vCardProperty(
        const QString& name, const QString& value, const QList<vCardParam>& params = QList<vCardParam>());
    vCardProperty(const QString& name, const QStringList& values,
        const QList<vCardParam>& params = QList<vCardParam>());
    // The parameters are read from their text, as in a content line.
    vCardProperty(const QString& name, const QString& value, const QString& params);
    vCardProperty(const QString& name, const QStringList& values, const QString& params);

    QString name() const { return m_name; }
    QStringList values() const { return m_values; }
    QString value() const;
    QList<vCardParam> params() const { return m_params; }

    // A name, at least one value (an empty string counts) and valid parameters.
    bool isValid() const;

    // Name and values only; the parameters are not compared.
    bool operator==(const vCardProperty& other) const;
    bool operator!=(const vCardProperty& other) const { return !(*this == other); }

    // One content line without a line end; empty for an invalid version.
    QByteArray toByteArray(int version) const;

    // One property per usable line of vCard text (lines without ":", BEGIN,
    // END and VERSION lines are skipped). Nothing is unfolded or decoded.
    static QList<vCardProperty> fromByteArray(const QByteArray& text);

    static vCardProperty createBirthday(
        const QDate& date, const QList<vCardParam>& params = QList<vCardParam>());
    // The time is written as held with a "Z" after it; it is not converted.
    static vCardProperty createBirthday(
        const QDateTime& dateTime, const QList<vCardParam>& params = QList<vCardParam>());
    static vCardProperty createOrganization(const QString& organization, const QStringList& units,
        const QList<vCardParam>& params = QList<vCardParam>());
    static vCardProperty createName(const QString& givenName, const QString& familyName,
        const QString& additionalNames, const QString& honorificPrefixes, const QString& honorificSuffixes,
        const QList<vCardParam>& params = QList<vCardParam>());
    static vCardProperty createAddress(const QString& street, const QString& locality, const QString& region,
        const QString& postalCode, const QString& country, const QString& postOfficeBox,
        const QString& extendedAddress, const QList<vCardParam>& params = QList<vCardParam>());
    // Six significant digits each ("48.8584", "1e-07").
    static vCardProperty createGeographicPosition(
        double latitude, double longitude, const QList<vCardParam>& params = QList<vCardParam>());

private:
    QString m_name;
    QStringList m_values;
    QList<vCardParam> m_params;
};
