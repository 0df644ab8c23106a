#pragma once

#include <QPushButton>

namespace QMWidgets {

// A push button that writes "Menu" in white over its lower half.
class MenuButton : public QPushButton {
    Q_OBJECT
public:
    explicit MenuButton(const QString& text, QWidget* parent = nullptr);
    explicit MenuButton(QWidget* parent = nullptr);

    // Where the word goes for a button of the given size.
    static QRect wordRect(const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace QMWidgets
