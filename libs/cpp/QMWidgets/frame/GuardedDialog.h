#pragma once

#include <QDialog>
#include <QPointer>
#include <utility>

namespace QMWidgets {

// A modal dialog with a parent, run from a function. Its parent deletes it
// when the parent goes, and a parent can go while exec() runs (a timer, a
// closing window): a dialog on the stack would then be deleted twice. This
// one lives on the heap, is deleted at the end of the scope only if it is
// still there, and exec() answers QDialog::Rejected when it went during
// the run; read the dialog only after an accepted exec(), or after
// checking isAlive().
template <typename Dialog> class GuardedDialog {
public:
    template <typename... Arguments>
    explicit GuardedDialog(Arguments&&... arguments)
        : m_dialog(new Dialog(std::forward<Arguments>(arguments)...))
    {
    }
    ~GuardedDialog() { delete m_dialog.data(); }
    GuardedDialog(const GuardedDialog&) = delete;
    GuardedDialog& operator=(const GuardedDialog&) = delete;

    int exec()
    {
        const int result = m_dialog->exec();
        return m_dialog ? result : int(QDialog::Rejected);
    }
    bool isAlive() const { return !m_dialog.isNull(); }
    Dialog* operator->() const { return m_dialog.data(); }
    Dialog* get() const { return m_dialog.data(); }

private:
    QPointer<Dialog> m_dialog;
};

} // namespace QMWidgets
