#pragma once

#include <QString>

class QFormLayout;
class QVBoxLayout;

namespace QMWidgets {
class ComboSlider;
}

// Building blocks shared by the node pages, so that every page offers its
// numbers the same way.
namespace NodeControls {

// A slider with a spin box for a node page: no leading caption, at least
// 290 pixels wide, the range set before the value.
QMWidgets::ComboSlider* slider(int minimum, int maximum, int value, int tickInterval, int singleStep = 1,
    const QString& unit = QString());

// A form layout (label column, control column) between two stretches of
// factor 1 in the page layout.
QFormLayout* addForm(QVBoxLayout* pageLayout);

// The page of a kind without options: one rich-text label.
void addNoOptionsLabel(QVBoxLayout* pageLayout);

} // namespace NodeControls
