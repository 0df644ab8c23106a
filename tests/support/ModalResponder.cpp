/*
 * Lets a test get past a dialog whose exec() blocks it, by acting from inside that dialog's event
 * loop. The constructor starts a repeating timer; each tick runs poll(), which looks for a visible
 * modal widget that passes the filter, notes its title and label texts, then runs the action once.
 * The static functions build those actions as closures holding copies of their arguments, since
 * they run after the call that made them has returned.
 */
#include "ModalResponder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QWidget>

namespace GwTest {

// The default limit of 60000 ms makes 3000 polls at this interval.
static const int pollIntervalMs = 20;

ModalResponder::ModalResponder(Action action, int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_action(std::move(action))
    , m_remainingMs(timeoutMs)
{
    m_timer.setInterval(pollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ModalResponder::poll);
    m_timer.start();
}

void ModalResponder::poll()
{
    m_remainingMs -= pollIntervalMs;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || (m_filter && !m_filter(modal))) {
        // The limit counts only after a look that found nothing suitable, so a dialog that shows
        // by the last poll is still answered.
        if (m_remainingMs <= 0)
            m_timer.stop();
        return;
    }
    // Stopped before the action runs: a click may open a further dialog with its own event loop,
    // where another tick would answer again.
    m_timer.stop();
    m_answered = true;
    m_dialog = modal;
    m_seenTitle = modal->windowTitle();
    const auto labels = modal->findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* label : labels)
        if (!label->text().isEmpty())
            texts << label->text();
    m_seenText = texts.join(QLatin1Char('\n'));
    m_action(modal);
}

ModalResponder::Action ModalResponder::clickButton(QMessageBox::StandardButton button)
{
    return [button](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (QAbstractButton* b = box->button(button)) {
                b->click();
                return;
            }
        }
        // Boxes built by hand (the library's own message box among them) carry
        // plain buttons: match Qt's text for the button or the library's own.
        QMessageBox probe;
        probe.setStandardButtons(button);
        QStringList texts;
        // Qt's text may carry a mnemonic mark: "&Yes" is compared as "Yes".
        if (probe.button(button))
            texts << probe.button(button)->text().remove(QLatin1Char('&'));
        switch (button) {
        case QMessageBox::Ok:
            texts << QStringLiteral("Ok");
            break;
        case QMessageBox::YesToAll:
            texts << QStringLiteral("YesAll");
            break;
        case QMessageBox::NoToAll:
            texts << QStringLiteral("NoAll");
            break;
        default:
            break;
        }
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (texts.contains(b->text().remove(QLatin1Char('&')))) {
                b->click();
                // Only the first match is clicked; the click may destroy widgets that the list
                // still points to.
                return;
            }
    };
}

// Compares the whole text, mnemonic mark included: "Save" does not match a button labelled
// "&Save", unlike in clickButton().
ModalResponder::Action ModalResponder::clickButtonWithText(const QString& text)
{
    return [text](QWidget* w) {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->text() == text) {
                b->click();
                return;
            }
    };
}

ModalResponder::Action ModalResponder::clickObject(const QString& objectName)
{
    return [objectName](QWidget* w) {
        if (auto* b = w->findChild<QAbstractButton*>(objectName))
            b->click();
    };
}

ModalResponder::Action ModalResponder::pressEscape()
{
    return [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); };
}

ModalResponder::Action ModalResponder::closeWindow()
{
    return [](QWidget* w) { w->close(); };
}

ModalResponder::Action ModalResponder::accept()
{
    return [](QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w))
            d->accept();
        else
            w->close();
    };
}

} // namespace GwTest
