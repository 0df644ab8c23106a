#pragma once

#include <QPushButton>

namespace QMWidgets {

// A checkable push button that reports each toggle as switching on or off,
// also a toggle made by setChecked.
class CheckButton : public QPushButton {
    Q_OBJECT
public:
    explicit CheckButton(QWidget* parent = nullptr);

signals:
    void onClicked();
    void offClicked();

private slots:
    void slotClicked(bool checked);
};

} // namespace QMWidgets
