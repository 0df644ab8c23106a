#pragma once

#include "reminders/ReminderStateDialog.h"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace QMWidgets {

// The common body of the reminder questions: the logo beside (or, on a small
// screen, above) a message, an empty row for the subclass's own widgets, and
// the four answer buttons. Each subclass connects the buttons it uses.
class ReminderDialog : public ReminderStateDialog {
    Q_OBJECT
public:
    explicit ReminderDialog(QWidget* parent = nullptr);

protected slots:
    void slotMail();
    void slotRate();
    void slotMaybeLater();
    void slotNeverAskMeAgain();

protected:
    void focusInEvent(QFocusEvent* event) override;

    // The message's heading and body tags, one level smaller on a small screen.
    static QString headingOpenTag();
    static QString headingCloseTag();
    static QString bodyOpenTag();
    static QString bodyCloseTag();

    QLabel* m_textLabel;
    QPushButton* m_rateButton;
    QPushButton* m_mailButton;
    QPushButton* m_laterButton;
    QPushButton* m_dontAskButton;
    QHBoxLayout* m_contentLayout;
    QLabel* m_logoLabel;

private:
    void answer(int code);
};

} // namespace QMWidgets
