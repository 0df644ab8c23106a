#pragma once

#include <QMap>
#include <QPixmap>
#include <QWidget>

class QAbstractButton;
class QPushButton;
class QVBoxLayout;

namespace QMWidgets {

// The frameless window that lists the other choices of an UltraRadioBox; it
// hides when the user activates another window.
class UltraRadioBoxPopup : public QWidget {
    Q_OBJECT
public:
    UltraRadioBoxPopup(QWidget* parent, Qt::WindowFlags flags);

    bool isMouseOver() const { return m_mouseOver; }

protected:
    bool event(QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_mouseOver = false;
};

// A compact picture of the current choice with a drop-down mark; a press opens
// a pop-up that lists the other choices, each as the caller's button beside a
// text button. Give the buttons their size before adding them: the box takes
// the size of the button last added.
class UltraRadioBox : public QWidget {
    Q_OBJECT
public:
    explicit UltraRadioBox(QWidget* parent = nullptr);

    void addButton(QAbstractButton* button, const QString& text);
    void selectButton(QAbstractButton* button);
    void setButtonVisible(QAbstractButton* button, bool visible);
    QAbstractButton* currentButton() const { return m_current; }
    void setPopupOpacity(const float& opacity);
    void hidePopup();

    UltraRadioBoxPopup* popup() const { return m_popup; }

signals:
    void buttonClicked();
    void actionPerformed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void slotButtonClicked();
    void slotFocusChanged(QWidget* pwgtOld, QWidget* pwgtNow);

private:
    QVBoxLayout* m_popupLayout;
    UltraRadioBoxPopup* m_popup;
    QPixmap m_picture;
    QMap<QAbstractButton*, QPushButton*> m_choices;
    QAbstractButton* m_current = nullptr;
    QPixmap m_normalPicture;
    QPixmap m_hoverPicture;
};

} // namespace QMWidgets
