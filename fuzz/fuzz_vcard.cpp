// The vCard reader: the card reader over the bytes, checked against a
// literal reading of the format (every line split off first, then the
// PHOTO unfolding, the group prefixes and the cards, each pass over the
// whole list), the same lines fed to a reader with a short line limit, and
// the property reader.

#include "FuzzSupport.h"

#include "vcard/vCard.h"
#include "vcard/vCardReader.h"

#include <QLocale>

namespace {

QList<vCard> literalCards(const QByteArray& data)
{
    const QList<QByteArray> lines = data.split('\n');

    // PHOTO unfolding: a block left open at the end stays as it was.
    QList<QByteArray> unfolded;
    int i = 0;
    while (i < lines.size()) {
        if (!lines.at(i).startsWith("PHOTO")) {
            unfolded << lines.at(i++);
            continue;
        }
        int end = i + 1;
        QByteArray buffer;
        while (end < lines.size() && lines.at(end).startsWith(' '))
            buffer += lines.at(end++).simplified();
        if (end == lines.size()) {
            while (i < end)
                unfolded << lines.at(i++);
            continue;
        }
        unfolded << lines.at(i).simplified() + buffer << lines.at(end);
        i = end + 1;
    }

    for (QByteArray& line : unfolded) {
        if (!line.startsWith("item") && !line.startsWith("ITEM"))
            continue;
        const int dot = line.indexOf('.');
        if (dot < 0)
            continue;
        bool ok = false;
        QLocale(QLocale::C).toInt(QString::fromUtf8(line.mid(4, dot - 4)), &ok);
        if (ok)
            line = line.mid(dot + 1);
    }

    QList<vCard> cards;
    vCard card;
    bool inCard = false;
    for (const QByteArray& raw : qAsConst(unfolded)) {
        const QByteArray line = raw.simplified();
        if (line == "BEGIN:VCARD" && !inCard) {
            inCard = true;
            card = vCard();
        } else if (line == "END:VCARD") {
            if (inCard)
                cards << card;
            inCard = false;
        } else if (inCard) {
            card.addProperties(vCardProperty::fromByteArray(line));
        }
    }
    return cards;
}

QStringList describe(const QList<vCard>& cards)
{
    QStringList text;
    for (const vCard& card : cards) {
        text << QStringLiteral("card");
        for (const vCardProperty& property : card.properties()) {
            QString line = property.name() + QLatin1Char('|') + property.values().join(QLatin1Char('|'));
            for (const vCardParam& param : property.params())
                line += QStringLiteral("|%1=").arg(param.group()) + param.value();
            text << line;
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = GwFuzz::bytesOf(data, size);
    if (describe(vCard::fromByteArray(bytes)) != describe(literalCards(bytes)))
        __builtin_trap();

    vCardReader shortLines(24);
    for (const QByteArray& line : bytes.split('\n'))
        shortLines.addLine(line);
    for (const vCard& card : shortLines.finish()) {
        for (const vCardProperty& property : card.properties())
            if (property.name().size() + property.value().size() > 24)
                __builtin_trap();
    }

    vCardProperty::fromByteArray(bytes);
    return 0;
}
