#pragma once

#include <QBoxLayout>
#include <QWidget>

class QAbstractButton;

namespace QMWidgets {

// A row or column of checkable buttons of which only the last clicked stays
// checked. The box emits nothing itself: users listen to their buttons.
class RadioBox : public QWidget {
    Q_OBJECT
public:
    RadioBox(QBoxLayout::Direction direction, QWidget* parent = nullptr);

    void addButton(QAbstractButton* button);

private slots:
    void slotButtonClicked();

private:
    QBoxLayout* m_layout;
};

} // namespace QMWidgets
