#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QWidget;

namespace GwTest {

// Answers the next modal dialog: a timer polls for the active modal widget
// (or, with acceptAnyWindow, any new top-level dialog) and, once one shows,
// runs the action on it. Create it before calling exec() on the dialog. It
// looks for at least `timeoutMs` (counted in its polls, so longer on a busy
// machine); the default leaves a busy machine all the time it may need to
// bring up a dialog that comes after work on other threads or processes.
class ModalResponder : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(QWidget*)>;
    using Filter = std::function<bool(QWidget*)>;

    explicit ModalResponder(Action action, int timeoutMs = 60000, QObject* parent = nullptr);

    // Answers only a modal widget the filter accepts; any other (a progress
    // window the awaited box comes after) is left alone while the responder
    // keeps waiting.
    void setFilter(Filter accepts) { m_filter = std::move(accepts); }
    template <class Widget> static Filter ofType()
    {
        return [](QWidget* w) { return qobject_cast<Widget*>(w) != nullptr; };
    }

    bool answered() const { return m_answered; }
    // The dialog that was answered (may be deleted by now).
    QPointer<QWidget> dialog() const { return m_dialog; }
    // Text of the dialog's QLabel children and window title, read before answering.
    QString seenText() const { return m_seenText; }
    QString seenTitle() const { return m_seenTitle; }

    // Common actions.
    static Action clickButton(QMessageBox::StandardButton button);
    static Action clickButtonWithText(const QString& text);
    static Action clickObject(const QString& objectName);
    static Action pressEscape();
    static Action closeWindow();
    static Action accept();

private:
    void poll();

    Action m_action;
    Filter m_filter;
    QTimer m_timer;
    int m_remainingMs;
    bool m_answered = false;
    QPointer<QWidget> m_dialog;
    QString m_seenText;
    QString m_seenTitle;
};

} // namespace GwTest
