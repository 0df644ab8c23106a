#include "vcard/vCardReader.h"

#include "BoundedFile.h"

#include <QFile>
#include <QLocale>

#include <algorithm>

vCardReader::vCardReader(qint64 maxLineLength, qint64 maxHeldBytes)
    : m_maxLineLength(maxLineLength)
    , m_maxHeldBytes(maxHeldBytes)
{
}

qint64 vCardReader::heldBytes(const vCardProperty& property)
{
    // Measured on Qt 5.15 (64-bit, glibc): a card of 10,000 properties "A:"
    // holds about 135 bytes a property, a card of three short ones about
    // 630 bytes. Each object, list and text block is charged more than it
    // takes, so that the charge stays above what is held.
    const auto text = [](const QString& s) { return 48 + 2 * qint64(s.size()); };
    qint64 bytes = 96 + text(property.name());
    const QStringList values = property.values();
    for (const QString& value : values)
        bytes += 16 + text(value);
    const QList<vCardParam> params = property.params();
    for (const vCardParam& param : params)
        bytes += 48 + text(param.value());
    return bytes;
}

void vCardReader::charge(qint64 bytes)
{
    m_heldBytes += bytes;
    if (m_heldBytes <= m_maxHeldBytes)
        return;
    // Nothing more is kept, and what was is let go at once.
    m_overBudget = true;
    m_inCard = false;
    m_card = vCard();
    m_cards.clear();
}

void vCardReader::addLine(const QByteArray& rawLine)
{
    if (m_overBudget)
        return;
    // An over-long line counts as an empty one: it still ends a PHOTO block.
    const QByteArray line = rawLine.size() > m_maxLineLength ? QByteArray() : rawLine;
    if (!m_inPhoto) {
        if (line.startsWith("PHOTO")) {
            m_inPhoto = true;
            m_photoLines = line.simplified();
            m_photoValueSize = m_photoLines.size();
            return;
        }
        passLine(line);
        return;
    }
    if (line.startsWith(' ')) {
        const QByteArray part = line.simplified();
        if (!part.isEmpty()) {
            m_photoLines += '\n';
            m_photoLines += part;
            m_photoValueSize += part.size();
        }
        return;
    }
    closePhotoBlock();
    // The line that ended the block never opens a new one.
    passLine(line);
}

void vCardReader::closePhotoBlock()
{
    m_inPhoto = false;
    QByteArray value;
    value.swap(m_photoLines);
    if (m_photoValueSize > m_maxLineLength)
        return;
    // Merged in place: a photo of hundreds of megabytes is not copied.
    char* begin = value.data();
    value.truncate(int(std::remove(begin, begin + value.size(), '\n') - begin));
    // A line that begins with "PHOTO" has no group prefix to drop.
    readCardLine(std::move(value));
}

QList<vCard> vCardReader::finish()
{
    if (m_inPhoto) {
        // Left unmerged: the PHOTO line and its continuations are read as
        // lines of their own. A continuation begins with a blank, so it has
        // no group prefix either.
        m_inPhoto = false;
        QByteArray lines;
        lines.swap(m_photoLines);
        int start = 0;
        for (;;) {
            const int lineFeed = lines.indexOf('\n', start);
            readCardLine(lines.mid(start, lineFeed < 0 ? -1 : lineFeed - start));
            if (lineFeed < 0)
                break;
            start = lineFeed + 1;
        }
    }
    m_inCard = false;
    m_card = vCard();
    m_heldBytes = 0;
    m_overBudget = false;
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
    readCardLine(std::move(line));
}

void vCardReader::readCardLine(QByteArray line)
{
    line = std::move(line).simplified();
    if (m_overBudget)
        return;
    if (line == "BEGIN:VCARD" && !m_inCard) {
        m_inCard = true;
        m_card = vCard();
        charge(cardHeldBytes);
        return;
    }
    if (line == "END:VCARD") {
        if (m_inCard)
            m_cards.append(m_card);
        m_inCard = false;
        return;
    }
    if (!m_inCard || m_card.count() >= maximumPropertiesPerCard)
        return;
    QString text = vCardText::fromUtf8UpToZero(line);
    // The bytes go before the text is cut up, so a long value is held twice
    // at most while it is converted.
    line = QByteArray();
    QList<vCardProperty> properties;
    readProperty(std::move(text), properties);
    for (const vCardProperty& property : qAsConst(properties))
        charge(heldBytes(property));
    if (!m_overBudget)
        m_card.addProperties(properties);
}

void vCardReader::readProperty(QString line, QList<vCardProperty>& into)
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
    // A long value (a photo) is cut out of the line where it stands, so it
    // is never held twice; a short one is copied into a block of its own
    // size, as the line's block would waste room on every property.
    constexpr int copiedValueLength = 4096;
    QString value;
    if (line.size() - colon > copiedValueLength) {
        line.remove(0, colon + 1);
        line.squeeze();
        value.swap(line);
    } else {
        value = line.mid(colon + 1);
    }
    into.append(vCardProperty(name, value, params));
}

QList<vCard> vCardReader::readFile(const QString& fileName, qint64 maxLineLength, qint64 maxHeldBytes)
{
    QFile file;
    if (openRegularFile(fileName, maximumFileBytes, QIODevice::Text, file) != FileReadStatus::Ok)
        return QList<vCard>();

    vCardReader reader(maxLineLength, maxHeldBytes);
    constexpr qint64 pieceSize = 1 << 20;
    QByteArray pending;
    bool skipping = false; // inside a line that grew too long
    qint64 total = 0;
    for (;;) {
        const QByteArray piece = file.read(pieceSize);
        if (piece.isEmpty())
            break;
        // A file that grows past the limit while it is read is refused too.
        total += piece.size();
        if (total > maximumFileBytes || reader.m_overBudget)
            return QList<vCard>();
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
