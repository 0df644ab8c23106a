#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QString>

class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace QMWidgets {

// The library's modal single-value input: a number (mode 0) or a line of
// text (mode 1).
class InputDialog : public QDialog {
    Q_OBJECT

public:
    enum Mode { IntegerInput = 0, TextInput = 1 };

    InputDialog(const QString& labelText, QWidget* parent = nullptr, int mode = TextInput);

    // 0 shows the spin box, 1 the line edit, each with the focus; any other
    // value is only stored.
    void setMode(int mode);
    int mode() const;

    QSpinBox* spinBox() const;
    QLineEdit* lineEdit() const;

    // The entered text, whether or not the dialog was accepted; *ok tells.
    static QString getText(QWidget* parent, const QString& title, const QString& label,
        QLineEdit::EchoMode echoMode = QLineEdit::Normal, const QString& text = QString(),
        bool* ok = nullptr);
    // The spin box value, whether or not the dialog was accepted; *ok tells.
    static int getInt(QWidget* parent, const QString& title, const QString& label, int value = 0,
        int minimum = -2147483647, int maximum = 2147483647, bool* ok = nullptr);
    // The shorter side of the desktop divided by the divisor, truncated toward
    // zero; 0 when the quotient is not a finite int.
    static int desktopFraction(float divisor);
    static int desktopFraction(int shortSide, float divisor);

protected slots:
    void accept() override;
    void reject() override;

private:
    QSpinBox* m_spinBox;
    QLineEdit* m_lineEdit;
    QPushButton* m_okButton;
    QPushButton* m_cancelButton;
    QStackedWidget* m_stack;
    int m_mode = TextInput;
};

} // namespace QMWidgets
