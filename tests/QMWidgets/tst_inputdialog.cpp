/*
 * Drives the modal text and integer prompts of InputDialog the way a user would, then checks the
 * dialog built directly. For the prompts a ModalResponder is set up first, because getText and
 * getInt block until the dialog closes; its callback inspects or edits the dialog and then closes
 * it. What the callback saw is kept in locals of the test and compared once the call has returned.
 * The remaining tests need no modal loop: they construct the dialog to check its pages and layout,
 * or call the static desktopFraction with plain numbers.
 */
#include "ModalResponder.h"
#include "TestSupport.h"
#include "dialogs/InputDialog.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

using QMWidgets::InputDialog;

namespace {

InputDialog* asInputDialog(QWidget* w)
{
    // The cast gives null for a window of another type, so the log names the cause before the null
    // goes back to the callback.
    auto* dialog = qobject_cast<InputDialog*>(w);
    if (!dialog)
        qWarning("the modal window is not an input dialog");
    return dialog;
}

} // namespace

class TestInputDialog : public QObject {
    Q_OBJECT
private slots:
    void getTextAccepted();
    void getTextWithEnter();
    // Qt Test pairs a slot with the one of the same name plus _data and runs it once for each row
    // added there.
    void getTextCancelled_data();
    void getTextCancelled();
    void getTextWithoutOkFlag();
    void getIntStartsAtValue_data();
    void getIntStartsAtValue();
    void getIntCancelled();
    void modes_data();
    void modes();
    void dialogLayout();
    void desktopFraction_data();
    void desktopFraction();
};

void TestInputDialog::getTextAccepted()
{
    QWidget parent;
    QString title;
    QString label;
    QString initial;
    // The echo mode starts as Normal and the focus flag as false, so neither check below can pass
    // on its starting value.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    bool editHasFocus = false;
    // The callback records and leaves the comparing to the test body: a failing QVERIFY returns
    // from the enclosing function, here the lambda, and would skip the click on Ok that lets
    // getText return.
    GwTest::ModalResponder responder([&](QWidget* w) {
        InputDialog* dialog = asInputDialog(w);
        title = dialog->windowTitle();
        label = dialog->findChild<QLabel*>()->text();
        initial = dialog->lineEdit()->text();
        echo = dialog->lineEdit()->echoMode();
        editHasFocus = dialog->focusWidget() == dialog->lineEdit();
        dialog->lineEdit()->setText(QStringLiteral("Sepia corners"));
        GwTest::ModalResponder::clickButtonWithText(QStringLiteral("Ok"))(w);
    });
    bool ok = false;
    const QString text = InputDialog::getText(&parent, QStringLiteral("Save Flow"), QStringLiteral("Name:"),
        QLineEdit::Password, QStringLiteral("untitled"), &ok);
    QVERIFY(responder.answered());
    QCOMPARE(title, QStringLiteral("Save Flow"));
    QCOMPARE(label, QStringLiteral("Name:"));
    QCOMPARE(initial, QStringLiteral("untitled"));
    QCOMPARE(echo, QLineEdit::Password);
    QVERIFY(editHasFocus);
    QVERIFY(ok);
    QCOMPARE(text, QStringLiteral("Sepia corners"));
}

void TestInputDialog::getTextWithEnter()
{
    GwTest::ModalResponder responder([](QWidget* w) {
        InputDialog* dialog = asInputDialog(w);
        // End drops a selection and puts the cursor behind "start", so the typed text is appended
        // and does not replace it.
        QTest::keyClick(dialog->lineEdit(), Qt::Key_End);
        QTest::keyClicks(dialog->lineEdit(), QStringLiteral(" typed"));
        QTest::keyClick(dialog->lineEdit(), Qt::Key_Return);
        // If Return did not close the dialog, it is closed here so that getText cannot block for
        // good. The code -1 is neither Accepted (1) nor Rejected (0).
        if (dialog->isVisible())
            dialog->done(-1);
    });
    bool ok = false;
    const QString text = InputDialog::getText(
        nullptr, QString(), QString(), QLineEdit::Normal, QStringLiteral("start"), &ok);
    QVERIFY(responder.answered());
    QVERIFY(ok);
    QCOMPARE(text, QStringLiteral("start typed"));
}

void TestInputDialog::getTextCancelled_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Escape") << true;
}

void TestInputDialog::getTextCancelled()
{
    QFETCH(bool, escape);
    GwTest::ModalResponder responder([escape](QWidget* w) {
        asInputDialog(w)->lineEdit()->setText(QStringLiteral("half typed"));
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            GwTest::ModalResponder::clickButtonWithText(QStringLiteral("Cancel"))(w);
    });
    // Starts as true, so the check for false proves that getText wrote the flag on cancel.
    bool ok = true;
    const QString text
        = InputDialog::getText(nullptr, QString(), QString(), QLineEdit::Normal, QStringLiteral("name"), &ok);
    QVERIFY(responder.answered());
    QVERIFY(!ok);
    // Cancelling does not discard the edit: the result is the field's last text, not the initial
    // "name" and not an empty string. Callers have to look at ok to tell a cancel from an accept.
    QCOMPARE(text, QStringLiteral("half typed"));
}

void TestInputDialog::getTextWithoutOkFlag()
{
    // Leaves out the ok pointer, so the call must cope without a flag to write to; Escape then
    // returns the untouched initial text.
    GwTest::ModalResponder responder(GwTest::ModalResponder::pressEscape());
    QCOMPARE(InputDialog::getText(nullptr, QString(), QString(), QLineEdit::Normal, QStringLiteral("kept")),
        QStringLiteral("kept"));
    QVERIFY(responder.answered());
}

void TestInputDialog::getIntStartsAtValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("shown");
    QTest::newRow("150 in 0..1000") << 150 << 0 << 1000 << 150;
    // A fresh QSpinBox stops at 99, so 5000 survives only if the range is applied before the
    // value.
    QTest::newRow("above the default spin range") << 5000 << 0 << 10000 << 5000;
    // Start values outside the range are clamped to the nearer end: -5 becomes 0, and 2000 in the
    // next row becomes 1000.
    QTest::newRow("below the range") << -5 << 0 << 1000 << 0;
    QTest::newRow("above the range") << 2000 << 0 << 1000 << 1000;
}

void TestInputDialog::getIntStartsAtValue()
{
    QFETCH(int, value);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(int, shown);
    // No row expects -1, so a callback that never ran cannot match by chance.
    int seen = -1;
    bool spinVisible = false;
    GwTest::ModalResponder responder([&](QWidget* w) {
        InputDialog* dialog = asInputDialog(w);
        seen = dialog->spinBox()->value();
        // Has to be read while the dialog is open, since isVisible is false for children of a
        // closed window.
        spinVisible = dialog->spinBox()->isVisible() && !dialog->lineEdit()->isVisible();
        GwTest::ModalResponder::clickButtonWithText(QStringLiteral("Ok"))(w);
    });
    bool ok = false;
    QCOMPARE(InputDialog::getInt(nullptr, QString(), QString(), value, minimum, maximum, &ok), shown);
    QVERIFY(responder.answered());
    QVERIFY(ok);
    QCOMPARE(seen, shown);
    QVERIFY(spinVisible);
}

void TestInputDialog::getIntCancelled()
{
    GwTest::ModalResponder responder([](QWidget* w) {
        asInputDialog(w)->spinBox()->setValue(42);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    bool ok = true;
    // As with text, a cancelled prompt returns the edited 42 rather than the starting 150, and
    // only ok tells of the cancel.
    QCOMPARE(InputDialog::getInt(nullptr, QString(), QString(), 150, 0, 1000, &ok), 42);
    QVERIFY(!ok);
}

void TestInputDialog::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("page");
    QTest::newRow("integer") << 0 << 0;
    QTest::newRow("text") << 1 << 1;
    // Mode 7 has no page of its own: mode() still reports 7, while the stack stays on page 1, the
    // text field.
    QTest::newRow("unknown keeps the page") << 7 << 1;
}

void TestInputDialog::modes()
{
    QFETCH(int, mode);
    QFETCH(int, page);
    InputDialog dialog(QStringLiteral("Value"), nullptr, 1);
    dialog.setMode(mode);
    QCOMPARE(dialog.mode(), mode);
    auto* stack = dialog.findChild<QStackedWidget*>();
    QVERIFY(stack);
    QCOMPARE(stack->currentIndex(), page);
    // The page order is part of the contract, index 0 for the spin box and 1 for the line edit.
    // The casts give both sides the same pointer type for QCOMPARE.
    QCOMPARE(stack->widget(0), static_cast<QWidget*>(dialog.spinBox()));
    QCOMPARE(stack->widget(1), static_cast<QWidget*>(dialog.lineEdit()));
}

void TestInputDialog::dialogLayout()
{
    InputDialog dialog(QStringLiteral("Value"), nullptr, 0);
    QCOMPARE(dialog.objectName(), QStringLiteral("InputDialog"));
    // Equal minimum and maximum fix the height at 32.
    QCOMPARE(dialog.lineEdit()->minimumHeight(), 32);
    QCOMPARE(dialog.lineEdit()->maximumHeight(), 32);
    QCOMPARE(dialog.layout()->spacing(), 7);
    QCOMPARE(dialog.layout()->contentsMargins(), QMargins(10, 10, 10, 10));

    // Item 1 of the outer layout is the button row. Its leading spacer takes up the spare width
    // and pushes Ok and Cancel to the right.
    auto* row = qobject_cast<QBoxLayout*>(dialog.layout()->itemAt(1)->layout());
    QVERIFY(row);
    QCOMPARE(row->direction(), QBoxLayout::LeftToRight);
    QCOMPARE(row->count(), 3);
    QVERIFY(row->itemAt(0)->spacerItem());
    auto* ok = qobject_cast<QPushButton*>(row->itemAt(1)->widget());
    auto* cancel = qobject_cast<QPushButton*>(row->itemAt(2)->widget());
    QVERIFY(ok && cancel);
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    QCOMPARE(ok->objectName(), QStringLiteral("PushButton"));
    QCOMPARE(cancel->objectName(), QStringLiteral("PushButton"));
}

void TestInputDialog::desktopFraction_data()
{
    QTest::addColumn<int>("shortSide");
    QTest::addColumn<float>("divisor");
    QTest::addColumn<int>("expected");
    QTest::newRow("600 / 3") << 600 << 3.0f << 200;
    // 600 / 7 is about 85.7, and the fraction is cut off, not rounded to 86.
    QTest::newRow("600 / 7 truncates") << 600 << 7.0f << 85;
    QTest::newRow("600 / 2.5") << 600 << 2.5f << 240;
    // -85.7 becomes -85; rounding down would give -86.
    QTest::newRow("negative truncates toward zero") << 600 << -7.0f << -85;
    QTest::newRow("zero divisor") << 600 << 0.0f << 0;
    // 600 / 1e-9 is about 6e11, far above the int maximum of 2147483647. Converting such a float
    // to int is undefined in C++, so the expected result is 0, as for the zero divisor.
    QTest::newRow("tiny divisor beyond int") << 600 << 1e-9f << 0;
}

void TestInputDialog::desktopFraction()
{
    QFETCH(int, shortSide);
    QFETCH(float, divisor);
    QFETCH(int, expected);
    QCOMPARE(InputDialog::desktopFraction(shortSide, divisor), expected);
}

// The moc include has to follow, because the Q_OBJECT class is declared in this source file and
// its slot table must be compiled with it.
GW_TEST_MAIN(TestInputDialog)
#include "tst_inputdialog.moc"
