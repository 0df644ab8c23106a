#pragma once

#include "vcard/vCardProperty.h"

// A contact card: properties in insertion order (the same property may occur
// more than once). The writer produces vCard 2.1 or 3.0 text; the reader takes
// either, one or many cards per stream.
class vCard {
public:
    vCard() = default;
    explicit vCard(const QList<vCardProperty>& properties);
    vCard(const vCard&) = default;
    vCard& operator=(const vCard&) = default;
    virtual ~vCard();

    QList<vCardProperty> properties() const { return m_properties; }
    int count() const { return m_properties.size(); }

    void addProperty(const vCardProperty& property);
    void addProperties(const QList<vCardProperty>& properties);

    // At least one property, and every property valid.
    bool isValid() const;

    // A property with the same name and values (parameters are not compared).
    bool contains(const vCardProperty& property) const;

    // The first property named `name` (case-sensitive). In strict mode its
    // parameter list must equal `params` (same order); otherwise every
    // parameter of `params` must be among its parameters. A default, invalid
    // property when nothing matches.
    vCardProperty property(const QString& name, const QList<vCardParam>& params = QList<vCardParam>(),
        bool strict = false) const;
    bool contains(const QString& name, const QList<vCardParam>& params = QList<vCardParam>(),
        bool strict = false) const;

    // The card as vCard text, lines separated by a line feed; empty for an
    // invalid version.
    QByteArray toByteArray(int version) const;

    // Writes the card as version 2.1 text. False when the file could not be
    // written completely; an existing file is then left as it was.
    bool saveToFile(const QString& fileName) const;

    // Cards in the order their END:VCARD lines come; a card whose end never
    // comes is dropped. Nothing is reported: what cannot be used is skipped.
    static QList<vCard> fromByteArray(const QByteArray& data);
    // Empty when the file cannot be opened or is no regular file. The file
    // is read line by line, never held whole; past 1 GiB it is not read.
    static QList<vCard> fromFile(const QString& fileName);

private:
    int indexOf(const QString& name, const QList<vCardParam>& params, bool strict) const;

    QList<vCardProperty> m_properties;
};
