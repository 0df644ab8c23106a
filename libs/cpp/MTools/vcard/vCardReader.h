#pragma once

#include "vCard.h"

// The card reader behind vCard::fromByteArray and vCard::fromFile, fed one
// line at a time so that a file is never held whole in memory. Three passes
// run on each line as it comes: the PHOTO unfolding (a PHOTO line takes the
// blank-led lines after it), the removal of "itemN." group prefixes, and the
// card assembly between BEGIN:VCARD and END:VCARD.
class vCardReader {
public:
    // A line (or an unfolded PHOTO value) longer than this is dropped (read as
    // an empty line): no contact card needs it, and holding it could exhaust
    // memory.
    static constexpr qint64 defaultMaxLineLength = qint64(256) * 1024 * 1024;

    explicit vCardReader(qint64 maxLineLength = defaultMaxLineLength);

    // One line of the text, without its line feed.
    void addLine(const QByteArray& rawLine);
    // Ends the input (an open PHOTO block stays unmerged, an open card is
    // dropped) and returns the cards read.
    QList<vCard> finish();

    // Reads the file in pieces; an over-long line is skipped up to its line
    // feed. Empty when the file cannot be opened.
    static QList<vCard> readFile(const QString& fileName, qint64 maxLineLength = defaultMaxLineLength);

    // The property reader for one line of text.
    static void readProperty(const QString& line, QList<vCardProperty>& into);

private:
    void passLine(QByteArray line);
    void closePhotoBlock();

    qint64 m_maxLineLength;

    bool m_inPhoto = false;
    QByteArray m_photoLine;
    QByteArray m_photoBuffer;
    QList<QByteArray> m_photoContinuations;
    bool m_photoTooLong = false;

    bool m_inCard = false;
    vCard m_card;
    QList<vCard> m_cards;
};
