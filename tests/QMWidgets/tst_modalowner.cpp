// A modal dialog whose parent is deleted while it is open (a timer, a
// closing window) goes with the parent, once: the call that opened it
// answers as if it had been cancelled.
#include "ModalResponder.h"
#include "TestSupport.h"
#include "dialogs/InputDialog.h"
#include "dialogs/MMessageBox.h"
#include "frame/App.h"
#include "frame/GuardedDialog.h"
#include "frame/Os.h"
#include "settings/SettingsDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>

using namespace QMWidgets;

namespace {

// One row of the table: a label for the test output and the call to try.
struct OwnedModal {
    const char* name;
    // Opens the modal dialog with the owner as its parent and checks what
    // the call answers once the owner is gone.
    std::function<void(QWidget* owner)> open;
};

// Each call blocks in its own event loop until the owner is deleted, then must return what a
// cancelled dialog would. The path message returns nothing, so for it only coming back counts. A
// failed QCOMPARE leaves just the lambda, but the test is still recorded as failed.
const OwnedModal ownedModals[] = {
    { "question box",
        [](QWidget* owner) {
            QCOMPARE(
                MMessageBox::question(owner, "Question", "Go on?", QMessageBox::Yes | QMessageBox::No), 0);
        } },
    { "path message",
        [](QWidget* owner) { Os::showPathMessage(owner, "Where", "It is here:", "/tmp/x.png"); } },
    { "open file dialog", [](QWidget* owner) { QCOMPARE(Os::getOpenFileName(owner, "Open"), QString()); } },
    { "save file dialog", [](QWidget* owner) { QCOMPARE(Os::getSaveFileName(owner, "Save"), QString()); } },
    { "open files dialog",
        [](QWidget* owner) { QCOMPARE(Os::getOpenFileNames(owner, "Open"), QStringList()); } },
    { "folder dialog",
        [](QWidget* owner) { QCOMPARE(Os::getExistingDirectory(owner, "Folder"), QString()); } },
    { "text input",
        [](QWidget* owner) {
            // Starts as true, so the check below passes only if the call clears it. The value
            // returned is the one passed in, "given".
            bool ok = true;
            QCOMPARE(InputDialog::getText(owner, "Name", "Name:", QLineEdit::Normal, "given", &ok),
                QString("given"));
            QVERIFY(!ok);
        } },
    { "number input",
        [](QWidget* owner) {
            bool ok = true;
            QCOMPARE(InputDialog::getInt(owner, "Count", "Count:", 7, 0, 10, &ok), 7);
            QVERIFY(!ok);
        } },
    { "guarded dialog",
        [](QWidget* owner) {
            GuardedDialog<QDialog> dialog(owner);
            QCOMPARE(dialog.exec(), int(QDialog::Rejected));
            // The owner has deleted the dialog as its child by now, and the guard must know this
            // instead of deleting it again.
            QVERIFY(!dialog.isAlive());
        } },
};

} // namespace

class TestModalOwner : public QObject {
    Q_OBJECT
private slots:
    void ownerGoesWhileOpen_data();
    void ownerGoesWhileOpen();
    void settingsDialogGoesWhileItsFileDialogIsOpen_data();
    void settingsDialogGoesWhileItsFileDialogIsOpen();
    void settingsDialogGoesWhileItsWarningIsOpen();
    void guardedDialogIsDeletedAtTheEnd();
};

void TestModalOwner::ownerGoesWhileOpen_data()
{
    // The table holds an index because OwnedModal is not a type that QVariant knows.
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(ownedModals)); ++i)
        QTest::newRow(ownedModals[i].name) << i;
}

void TestModalOwner::ownerGoesWhileOpen()
{
    QFETCH(int, index);
    // On the heap, since the responder deletes it while the dialog is open. After open() returns,
    // the pointer dangles and only the QPointer may be asked.
    auto* owner = new QWidget;
    owner->show();
    QPointer<QWidget> watch(owner);
    GwTest::ModalResponder deleteOwner([owner](QWidget*) { delete owner; });
    ownedModals[index].open(owner);
    QVERIFY(deleteOwner.answered());
    QVERIFY(watch.isNull());
}

void TestModalOwner::settingsDialogGoesWhileItsFileDialogIsOpen_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("save") << "StorageBrowserSS";
    QTest::newRow("load") << "StorageBrowserLS";
}

void TestModalOwner::settingsDialogGoesWhileItsFileDialogIsOpen()
{
    QFETCH(QString, button);
    auto* settings = new SettingsDialog;
    settings->show();
    QPointer<SettingsDialog> watch(settings);
    GwTest::ModalResponder deleteSettings([settings](QWidget*) { delete settings; });
    // Without the filter the responder could take another window for the file dialog; it must wait
    // for the right type.
    deleteSettings.setFilter(GwTest::ModalResponder::ofType<QFileDialog>());
    // The click returns only after the settings dialog, and with it the clicked button, has been
    // deleted. Nothing after this line may use settings.
    settings->findChild<QPushButton*>(button)->click();
    QVERIFY(deleteSettings.answered());
    QVERIFY(watch.isNull());
}

void TestModalOwner::settingsDialogGoesWhileItsWarningIsOpen()
{
    const QString path = GwTest::sandboxHome() + "/broken.kvsettings";
    QFile broken(path);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The XML breaks off inside an attribute, so loading it must fail and bring up the warning.
    broken.write("<Settings><p value=");
    // Closing writes the buffered text to disk before the dialog reads the file.
    broken.close();
    auto* settings = new SettingsDialog;
    settings->show();
    QPointer<SettingsDialog> watch(settings);
    // Two responders work in turn, told apart by dialog type: this one picks the broken file, the
    // next deletes the settings dialog once the warning appears. The cast relies on the filter set
    // below.
    GwTest::ModalResponder pick([](QWidget* w) {
        auto* fileDialog = static_cast<QFileDialog*>(w);
        // The directory comes first, because the bare file name is looked up in it.
        fileDialog->setDirectory(GwTest::sandboxHome());
        fileDialog->findChild<QLineEdit*>("fileNameEdit")->setText("broken.kvsettings");
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual and
        // still reaches the file dialog's own version.
        static_cast<QDialog*>(fileDialog)->accept();
        // If the dialog refuses the name it stays open, and reject() ends its event loop so that
        // the test can fail instead of hanging.
        if (fileDialog->isVisible())
            fileDialog->reject();
    });
    pick.setFilter(GwTest::ModalResponder::ofType<QFileDialog>());
    GwTest::ModalResponder deleteSettings([settings](QWidget*) { delete settings; }, 10000);
    deleteSettings.setFilter(GwTest::ModalResponder::ofType<QMessageBox>());
    settings->findChild<QPushButton*>("StorageBrowserLS")->click();
    QVERIFY(pick.answered());
    QVERIFY(deleteSettings.answered());
    QVERIFY(watch.isNull());
}

void TestModalOwner::guardedDialogIsDeletedAtTheEnd()
{
    QWidget owner;
    // The opposite case: the owner outlives the dialog, so the guard itself has to delete it when
    // the block ends. A dialog left to its parent would still be found among the owner's children.
    QPointer<QDialog> seen;
    {
        GwTest::ModalResponder accept(GwTest::ModalResponder::accept());
        GuardedDialog<QDialog> dialog(&owner);
        seen = dialog.get();
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // Accepting only hides the dialog, so its contents can still be read after exec().
        QVERIFY(dialog.isAlive());
    }
    QVERIFY(seen.isNull());
    QVERIFY(owner.findChildren<QDialog*>().isEmpty());
}

GW_TEST_MAIN_APP(TestModalOwner, QMWidgets::App)
#include "tst_modalowner.moc"
