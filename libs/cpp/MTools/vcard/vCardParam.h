#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Version codes of the vCard writers, passed as plain int. Any other code is
// invalid and makes every writer return an empty array.
enum vCardVersion {
    Version21 = 0,
    Version30 = 1,
};

// One parameter of a vCard property: a group (how the parameter is keyed when
// written) and a value.
class vCardParam {
public:
    enum Group {
        Type = 0, // "TYPE=" in 3.0; a bare value in 2.1
        Encoding = 1, // "ENCODING="
        Charset = 2, // "CHARSET="
        Undefined = 3, // a bare value in both versions
    };

    vCardParam() = default;
    vCardParam(const QString& value, int group);

    int group() const { return m_group; }
    QString value() const { return m_value; }

    // The group is not checked: only an empty value makes a parameter invalid.
    bool isValid() const;

    bool operator==(const vCardParam& other) const;
    bool operator!=(const vCardParam& other) const { return !(*this == other); }

    // The parameter's own text, upper-cased ("HOME", "TYPE=HOME",
    // "ENCODING=BASE64"); empty for an invalid version.
    QByteArray toByteArray(int version) const;

    // The parameter part of a content line (what stands between the name's
    // ";" and the ":"). 2.1 writes every parameter on its own; 3.0 gathers the
    // types into one "TYPE=a,b" item and orders the rest: other values,
    // charsets, encodings.
    static QByteArray toByteArray(const QList<vCardParam>& params, int version);

    // Reads the parameter items of a content line (the text after the name,
    // items separated by ";"). Keys are recognised in any case; everything that
    // is not TYPE, ENCODING or CHARSET becomes an Undefined parameter.
    static QList<vCardParam> fromByteArray(const QByteArray& text);

private:
    int m_group = Undefined;
    QString m_value;
};

namespace vCardText {

// Upper-cases the ASCII letters only. The text is UTF-8, and a Latin-1 case
// rule applied byte by byte would turn the lead bytes of multi-byte
// characters ("€", any CJK character) into other bytes and break the text.
QByteArray upperAscii(QByteArray text);

// UTF-8 text up to the first zero byte (a null array gives empty text).
QString fromUtf8UpToZero(const QByteArray& bytes);

} // namespace vCardText
