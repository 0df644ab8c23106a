#include "vCardReader.h"

#include <QFile>
#include <QLocale>

vCardReader::vCardReader(qint64 maxLineLength)
    : m_maxLineLength(maxLineLength)
{
}

void vCardReader::addLine(const QByteArray& rawLine)
{
    // An over-long line counts as an empty one: it still ends a PHOTO block.
    const QByteArray line = rawLine.size() > m_maxLineLength ? QByteArray() : rawLine;
    if (!m_inPhoto) {
        if (line.startsWith("PHOTO")) {
            m_inPhoto = true;
            m_photoLine = line;
            m_photoBuffer.clear();
            m_photoContinuations.clear();
            m_photoTooLong = false;
            return;
        }
        passLine(line);
        return;
    }
    if (line.startsWith(' ')) {
        // Kept raw as well, since a block that never ends is left unmerged.
        m_photoContinuations.append(line);
        const QByteArray part = line.simplified();
        if (m_photoBuffer.size() + qint64(part.size()) > m_maxLineLength)
            m_photoTooLong = true;
        else if (!m_photoTooLong)
            m_photoBuffer += part;
        return;
    }
    closePhotoBlock();
    // The line that ended the block never opens a new one.
    passLine(line);
}

void vCardReader::closePhotoBlock()
{
    m_inPhoto = false;
    if (!m_photoTooLong) {
        const QByteArray first = m_photoLine.simplified();
        if (first.size() + qint64(m_photoBuffer.size()) <= m_maxLineLength)
            passLine(first + m_photoBuffer);
    }
    m_photoLine.clear();
    m_photoBuffer.clear();
    m_photoContinuations.clear();
}

QList<vCard> vCardReader::finish()
{
    if (m_inPhoto) {
        m_inPhoto = false;
        passLine(m_photoLine);
        const QList<QByteArray> rest = m_photoContinuations;
        m_photoLine.clear();
        m_photoBuffer.clear();
        m_photoContinuations.clear();
        for (const QByteArray& line : rest)
            passLine(line);
    }
    m_inCard = false;
    m_card = vCard();
    QList<vCard> cards;
    cards.swap(m_cards);
    return cards;
}

void vCardReader::passLine(QByteArray line)
{
    // Group prefixes "item1." / "ITEM1." (these spellings only) are dropped
    // when a number stands between "item" and the first ".".
    if (line.startsWith("item") || line.startsWith("ITEM")) {
        const int dot = line.indexOf('.');
        if (dot >= 0) {
            bool ok = false;
            QLocale::c().toInt(QString::fromUtf8(line.mid(4, dot - 4)), &ok);
            if (ok)
                line = line.mid(dot + 1);
        }
    }

    line = line.simplified();
    if (line == "BEGIN:VCARD" && !m_inCard) {
        m_inCard = true;
        m_card = vCard();
        return;
    }
    if (line == "END:VCARD") {
        if (m_inCard)
            m_cards.append(m_card);
        m_inCard = false;
        return;
    }
    if (!m_inCard)
        return;
    QList<vCardProperty> properties;
    readProperty(vCardText::fromUtf8UpToZero(line), properties);
    m_card.addProperties(properties);
}

void vCardReader::readProperty(const QString& line, QList<vCardProperty>& into)
{
    if (line == QLatin1String("BEGIN:VCARD") || line == QLatin1String("END:VCARD"))
        return;
    const int colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    QStringList head = line.left(colon).split(QLatin1Char(';'), Qt::KeepEmptyParts);
    const QString name = head.takeFirst();
    if (name == QLatin1String("VERSION"))
        return;
    const QList<vCardParam> params = vCardParam::fromByteArray(head.join(QLatin1Char(';')).toUtf8());
    into.append(vCardProperty(name, line.mid(colon + 1), params));
}

QList<vCard> vCardReader::readFile(const QString& fileName, qint64 maxLineLength)
{
    if (fileName.isEmpty())
        return QList<vCard>();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QList<vCard>();

    vCardReader reader(maxLineLength);
    constexpr qint64 pieceSize = 1 << 20;
    QByteArray pending;
    bool skipping = false; // inside a line that grew too long
    for (;;) {
        const QByteArray piece = file.read(pieceSize);
        if (piece.isEmpty())
            break;
        int start = 0;
        for (;;) {
            const int lineFeed = piece.indexOf('\n', start);
            if (lineFeed < 0)
                break;
            if (!skipping)
                pending.append(piece.constData() + start, lineFeed - start);
            reader.addLine(pending);
            pending.clear();
            skipping = false;
            start = lineFeed + 1;
        }
        if (!skipping) {
            if (pending.size() + qint64(piece.size() - start) > maxLineLength) {
                skipping = true;
                pending.clear();
            } else {
                pending.append(piece.constData() + start, piece.size() - start);
            }
        }
    }
    // The text after the last line feed is a line too, even when empty.
    reader.addLine(pending);
    file.close();
    return reader.finish();
}

QList<vCard> vCard::fromByteArray(const QByteArray& data)
{
    vCardReader reader;
    int start = 0;
    for (;;) {
        const int lineFeed = data.indexOf('\n', start);
        if (lineFeed < 0)
            break;
        reader.addLine(data.mid(start, lineFeed - start));
        start = lineFeed + 1;
    }
    reader.addLine(data.mid(start));
    return reader.finish();
}

QList<vCard> vCard::fromFile(const QString& fileName)
{
    return vCardReader::readFile(fileName);
}

QList<vCardProperty> vCardProperty::fromByteArray(const QByteArray& text)
{
    QList<vCardProperty> properties;
    const QStringList lines = vCardText::fromUtf8UpToZero(text).split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    for (const QString& line : lines)
        vCardReader::readProperty(line, properties);
    return properties;
}
