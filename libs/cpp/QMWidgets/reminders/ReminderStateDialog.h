#pragma once

#include <QDialog>

namespace QMWidgets {

// A dialog that carries the answer of a reminder question. The answer
// starts as "none" and is set by the button the user presses.
class ReminderStateDialog : public QDialog {
    Q_OBJECT
public:
    enum Answer { Rate = 0, Mail = 1, Later = 2, NeverAskAgain = 3, NoAnswer = 4 };

    explicit ReminderStateDialog(QWidget* parent = nullptr);

    int state() const { return m_state; }

protected:
    int m_state = NoAnswer;
};

} // namespace QMWidgets
