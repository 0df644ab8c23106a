#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace QMWidgets {

// The library's modal message box. exec() returns the
// QMessageBox::StandardButton value of the pressed button, UserDefined for
// the user-defined button and 0 when the box is closed or Escape is pressed,
// or when its parent is destroyed while it is open.
class MMessageBox : public QDialog {
    Q_OBJECT

public:
    enum Kind { Information = 1, Warning = 2, Critical = 3, Question = 4 };
    // No standard button has this value.
    static constexpr int UserDefined = 0x10000000;

    // buttons holds QMessageBox::StandardButton bits: Ok, Cancel, Yes, No,
    // Abort, Retry, Ignore, YesToAll and NoToAll are honoured. An empty
    // userButtonText means no user-defined button.
    MMessageBox(int kind, const QString& title, const QString& text, int buttons, QWidget* parent = nullptr,
        const QString& userButtonText = QString());

    // Each shows a box of its kind, waits for it to close and returns its
    // result. The default button argument is accepted for compatibility and
    // has no effect.
    static int information(
        QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton = 0);
    static int warning(
        QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton = 0);
    static int critical(
        QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton = 0);
    static int question(
        QWidget* parent, const QString& title, const QString& text, int buttons, int defaultButton = 0);

    // Lets the user select and copy the text (a path, an address).
    void setTextSelectable();

private slots:
    void slotOk();
    void slotCancel();
    void slotYes();
    void slotNo();
    void slotAbort();
    void slotRetry();
    void slotIgnore();
    void slotYesAll();
    void slotNoAll();
    void slotUserDefined();

private:
    static int show(int kind, QWidget* parent, const QString& title, const QString& text, int buttons);

    QLabel* m_textLabel;
    QLabel* m_iconLabel;
};

} // namespace QMWidgets
