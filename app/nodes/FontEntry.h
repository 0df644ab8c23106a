#pragma once

#include <QString>

class QFontComboBox;

// Makes the entry a saved family names the current one. The list also offers
// the system's aliases ("Serif", "Sans Serif", "Monospace"), which the combo
// box itself would replace by the family they resolve to: a choice that does
// not come back as the same entry after saving and loading.
void selectFontEntry(QFontComboBox* box, const QString& family);
