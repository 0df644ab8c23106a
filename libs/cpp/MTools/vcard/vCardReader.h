#pragma once

#include "vcard/vCard.h"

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

    // A larger file is not read: an open PHOTO block keeps its lines until
    // it ends, and this bounds them well below the 2 GiB a byte array holds.
    static constexpr qint64 maximumFileBytes = qint64(1) << 30;

    // Properties of one card past this many are dropped: a contact card
    // holds tens, and each property costs far more memory than its line.
    static constexpr int maximumPropertiesPerCard = 10000;

    // What the cards of one read may hold, charged as they are kept (see
    // heldBytes): a property costs several times its line, and the number of
    // cards is not bounded otherwise, so a file of short lines could fill
    // any memory. A read past it gives no cards at all.
    static constexpr qint64 maximumHeldBytes = qint64(512) * 1024 * 1024;

    // What a property and a card hold, at least: the objects, the lists that
    // hold them and each text's block, two bytes a character.
    static qint64 heldBytes(const vCardProperty& property);
    static constexpr qint64 cardHeldBytes = 128;

    explicit vCardReader(qint64 maxLineLength = defaultMaxLineLength, qint64 maxHeldBytes = maximumHeldBytes);

    // One line of the text, without its line feed.
    void addLine(const QByteArray& rawLine);
    // Ends the input (an open PHOTO block stays unmerged, an open card is
    // dropped) and returns the cards read; none when they went over
    // maximumHeldBytes.
    QList<vCard> finish();

    // Reads the file in pieces; an over-long line is skipped up to its line
    // feed. Empty when the file cannot be opened, is no regular file (a
    // symlink to one is fine) or is larger than maximumFileBytes.
    static QList<vCard> readFile(const QString& fileName, qint64 maxLineLength = defaultMaxLineLength,
        qint64 maxHeldBytes = maximumHeldBytes);

    // The property reader for one line of text.
    static void readProperty(QString line, QList<vCardProperty>& into);

private:
    void passLine(QByteArray line);
    void readCardLine(QByteArray line);
    void closePhotoBlock();
    void charge(qint64 bytes);

    qint64 m_maxLineLength;
    qint64 m_maxHeldBytes;

    // An open PHOTO block is held as its simplified lines, each non-empty
    // continuation after a line feed (which no simplified line contains):
    // dropping the line feeds gives the merged value, splitting at them gives
    // the lines back for a block the input leaves open. Lines that simplify
    // to nothing add nothing either way, so none of them is kept.
    bool m_inPhoto = false;
    QByteArray m_photoLines;
    qint64 m_photoValueSize = 0;

    bool m_inCard = false;
    vCard m_card;
    QList<vCard> m_cards;
    // Charged for the cards read and the open one.
    qint64 m_heldBytes = 0;
    bool m_overBudget = false;
};
