#include "nodes/FontEntry.h"

#include <QFontComboBox>
#include <QSignalBlocker>

void selectFontEntry(QFontComboBox* box, const QString& family)
{
    int index = box->findText(family, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = box->findText(family, Qt::MatchFixedString);
    if (index < 0) {
        // Not installed here: the nearest family stands in, as a typed name would.
        box->setCurrentFont(QFont(family));
        return;
    }
    // The box can show an entry while its current font still names another
    // family (one that resolved to that entry); selecting the shown entry again
    // would then change nothing.
    if (index == box->currentIndex() && box->currentFont().family() != box->itemText(index)) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(-1);
    }
    box->setCurrentIndex(index);
}
