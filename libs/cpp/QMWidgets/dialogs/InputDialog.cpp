/*
 * Holds a spin box and a line edit in one stack and lets the mode decide which of them is visible.
 * The static getText and getInt build a guarded dialog, fill in the editor, run it modally and
 * read the editor back afterwards. Acceptance is reported separately through ok, because the
 * returned value alone does not tell whether the user confirmed.
 */
#include "dialogs/InputDialog.h"

#include "frame/App.h"
#include "frame/GuardedDialog.h"
#include "frame/WidgetStyle.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include <cmath>
#include <limits>

namespace QMWidgets {

InputDialog::InputDialog(const QString& labelText, QWidget* parent, int mode)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("InputDialog"));

    m_stack = new QStackedWidget(this);
    m_spinBox = new QSpinBox(m_stack);
    m_lineEdit = new QLineEdit(m_stack);
    m_lineEdit->setFixedHeight(32);
    m_stack->addWidget(m_spinBox);
    m_stack->addWidget(m_lineEdit);
    // Comes after both editors are in the stack, since setMode uses them. With an unknown mode the
    // spin box stays visible, being the first page added.
    setMode(mode);

    m_okButton = new QPushButton(tr("Ok"), this);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    setPushButtonStyle(m_okButton);
    setPushButtonStyle(m_cancelButton);
    connect(m_okButton, &QPushButton::clicked, this, &InputDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &InputDialog::reject);

    // The casts give both branches the same pointer type, which the conditional operator requires.
    QBoxLayout* buttonBox = App::isSmallScreen() ? static_cast<QBoxLayout*>(new QVBoxLayout)
                                                 : static_cast<QBoxLayout*>(new QHBoxLayout);
    buttonBox->addStretch(1);
    buttonBox->addWidget(m_okButton);
    buttonBox->addWidget(m_cancelButton);

    auto* content = new QVBoxLayout;
    content->addWidget(new QLabel(labelText, this));
    content->addWidget(m_stack);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(7);
    layout->addLayout(content);
    layout->addLayout(buttonBox);
}

void InputDialog::setMode(int mode)
{
    m_mode = mode;
    if (mode == IntegerInput) {
        m_stack->setCurrentWidget(m_spinBox);
        m_spinBox->setFocus(Qt::OtherFocusReason);
    } else if (mode == TextInput) {
        m_stack->setCurrentWidget(m_lineEdit);
        m_lineEdit->setFocus(Qt::OtherFocusReason);
    }
}

int InputDialog::mode() const
{
    return m_mode;
}

QSpinBox* InputDialog::spinBox() const
{
    return m_spinBox;
}

QLineEdit* InputDialog::lineEdit() const
{
    return m_lineEdit;
}

QString InputDialog::getText(QWidget* parent, const QString& title, const QString& label,
    QLineEdit::EchoMode echoMode, const QString& text, bool* ok)
{
    GuardedDialog<InputDialog> dialog(label, parent, TextInput);
    dialog->setWindowTitle(title);
    dialog->lineEdit()->setEchoMode(echoMode);
    dialog->lineEdit()->setText(text);
    dialog->lineEdit()->setFocus(Qt::OtherFocusReason);
    const int result = dialog.exec();
    if (ok)
        *ok = result == QDialog::Accepted;
    // After a cancel this is still the edited text: starting from "a", typing "b" and cancelling
    // returns "b" with ok set to false. The initial text is returned only if the dialog no longer
    // exists after exec.
    return dialog.isAlive() ? dialog->lineEdit()->text() : text;
}

int InputDialog::getInt(QWidget* parent, const QString& title, const QString& label, int value, int minimum,
    int maximum, bool* ok)
{
    GuardedDialog<InputDialog> dialog(label, parent, IntegerInput);
    dialog->setWindowTitle(title);
    // Range first, so any value inside it shows as given.
    dialog->spinBox()->setRange(minimum, maximum);
    // The spin box clamps to the range: 20 with a range of 0 to 10 shows, and on an untouched
    // dialog returns, 10. If the dialog is gone after exec, the unclamped argument is returned
    // instead.
    dialog->spinBox()->setValue(value);
    const int result = dialog.exec();
    if (ok)
        *ok = result == QDialog::Accepted;
    return dialog.isAlive() ? dialog->spinBox()->value() : value;
}

int InputDialog::desktopFraction(float divisor)
{
    return desktopFraction(App::desktopShortSide(), divisor);
}

int InputDialog::desktopFraction(int shortSide, float divisor)
{
    // Computed in double, which represents every int exactly. A short side of 1080 with divisor
    // 2.5 gives 432; 1000 with divisor 3 gives 333.
    const double quotient = double(shortSide) / double(divisor);
    // A zero divisor would make the conversion to int undefined.
    if (!std::isfinite(quotient) || quotient >= double(std::numeric_limits<int>::max()) + 1.0
        || quotient <= double(std::numeric_limits<int>::min()) - 1.0)
        return 0;
    // The limits above lie one beyond the int range because the fraction is dropped here:
    // 2147483647.5 still converts to 2147483647.
    return static_cast<int>(quotient);
}

void InputDialog::accept()
{
    // Forwards unchanged; the override makes the slot protected, so it cannot be called directly
    // through an InputDialog pointer from outside.
    QDialog::accept();
}

void InputDialog::reject()
{
    QDialog::reject();
}

} // namespace QMWidgets
