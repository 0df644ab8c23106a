#pragma once

#include <QObject>

class QComboBox;

namespace QMWidgets {

// Paints a combo box by itself from the box's palette: a frame, the current
// text centred and a small arrow corner. Other watched widgets paint as usual.
class ComboBoxFilter : public QObject {
    Q_OBJECT
public:
    explicit ComboBoxFilter(QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The arrow corner for a box of the given size, before the (-7, -7) shift.
    static QPolygonF arrowCorner(const QSize& size);

private:
    QComboBox* m_comboBox = nullptr;
};

} // namespace QMWidgets
