/*
 * Drives a whole ImageNoteEditor through buttons, menus, mouse gestures and modal dialogs, and
 * checks the outcome in its work area, drag preview, signals and files. init() gives each test,
 * and each data row, a fresh editor showing a 200 x 120 picture, and cleanup() deletes it. Where
 * an action opens a dialog, a ModalResponder is set up beforehand, since the action doesn't return
 * until the dialog is answered. Much turns on the unsaved state, which is set from the start,
 * cleared by a save and set again by drawing.
 */
#include "ModalResponder.h"
#include "TestSupport.h"
#include "ToolsTestSupport.h"
#include "dialogs/MMessageBox.h"
#include "frame/App.h"
#include "tools/ImageNoteEditor.h"
#include "tools/ImageNoteWorkArea.h"
#include "tools/NoteEditDragPreview.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

using QMWidgets::ImageNoteEditor;
using QMWidgets::ImageNoteWorkArea;
using namespace ToolsTest;

// addColumn and QFETCH carry the mode inside a QVariant, which needs the enum known to the
// meta-type system.
Q_DECLARE_METATYPE(ImageNoteWorkArea::Mode)

namespace {

// Runs the action inside the application's own event loop and tells whether
// it asked the application to quit. (The application's loop, not a local one:
// only its start clears the quit request, which would otherwise end every
// modal dialog of the later tests at once.)
bool quitsDuring(const std::function<void()>& action)
{
    // The zero timer holds the action back until exec() is running, since a quit request made
    // before the loop starts would have no effect.
    QTimer::singleShot(0, qApp, action);
    QTimer fallback;
    fallback.setSingleShot(true);
    // If the action asks for no quit, this ends the loop after 3 seconds with code 7. A plain quit
    // ends it with 0, so the return code tells the two apart.
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    fallback.start(3000);
    return QCoreApplication::exec() == 0;
}

// Gives the first entry whose text matches exactly, or nullptr if there is none. The button must
// already have a menu.
QAction* actionWithText(QPushButton* button, const QString& text)
{
    for (QAction* action : button->menu()->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class TestImageNoteEditor : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowSizeForPicture_data();
    void windowSizeForPicture();
    void newPictureReachesWorkAreaAndPreview();
    void toolButtons_data();
    void toolButtons();
    void toolMenuReachesTheHiddenOval();
    void thicknessAndDash();
    void previewFollowsChanges();
    void quitAsksAboutUnsavedChanges();
    void newScreenShotAsksAboutUnsavedChanges_data();
    void newScreenShotAsksAboutUnsavedChanges();
    void closeAsksToSave();
    void editorGoesWhileItsDialogIsOpen_data();
    void editorGoesWhileItsDialogIsOpen();
    void dragFileSkipsCandidatesThatCannotBeWritten();

private:
    QPushButton* button(const char* name) const
    {
        return m_editor->findChild<QPushButton*>(QLatin1String(name));
    }
    // Draws with whatever mode is current, passing (30, 30) on the way to (50, 50). The gesture
    // goes through the native window, so the editor must be shown first.
    void makeUnsavedChange() { drag(m_editor->workArea(), QPoint(10, 10), QPoint(50, 50), 2); }

    // Owned by the fixture. A test may delete the editor itself, provided it sets this to nullptr.
    ImageNoteEditor* m_editor = nullptr;
};

void TestImageNoteEditor::init()
{
    m_editor = new ImageNoteEditor;
    m_editor->slotSetPixmap(photo(200, 120));
    m_editor->show();
    // The mouse helpers send their events to the window's QWindow, so the tests must not start
    // before it exists and is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(m_editor));
    settle();
}

void TestImageNoteEditor::cleanup()
{
    // Deleting a null pointer does nothing, which covers the tests that have already removed the
    // editor.
    delete m_editor;
    m_editor = nullptr;
}

void TestImageNoteEditor::windowSizeForPicture_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("desktop");
    QTest::addColumn<QSize>("window");
    // The window is the picture plus 100 in width and 90 in height, here 900 x 590, as long as
    // both fit into 1280 x 720.
    QTest::newRow("fits") << QSize(800, 500) << QSize(1920, 1080) << QSize(900, 590);
    // One side over the limit is enough to get the full limit size: 1100 fits into 1280, but 700 +
    // 90 = 790 is more than 720.
    QTest::newRow("too tall though narrow enough")
        << QSize(1000, 700) << QSize(1920, 1080) << QSize(1280, 720);
    QTest::newRow("too wide") << QSize(1200, 100) << QSize(1920, 1080) << QSize(1280, 720);
    // 1180 + 100 = 1280 and 630 + 90 = 720, so the sum and the limit agree and both branches must
    // give the same size.
    QTest::newRow("exactly at the limit") << QSize(1180, 630) << QSize(1920, 1080) << QSize(1280, 720);
}

void TestImageNoteEditor::windowSizeForPicture()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, desktop);
    QFETCH(QSize, window);
    QCOMPARE(ImageNoteEditor::windowSizeFor(picture, desktop), window);
}

void TestImageNoteEditor::newPictureReachesWorkAreaAndPreview()
{
    // Scale factor 1: the picture keeps its size.
    QCOMPARE(m_editor->workArea()->size(), QSize(200, 120));
    QCOMPARE(m_editor->dragPreview()->pixmap().size(), QSize(200, 120));
    // The window asks for the picture plus the tools' room, within what its
    // layout needs at least.
    QCOMPARE(m_editor->size(), QSize(300, 210).expandedTo(m_editor->minimumSizeHint()));
    // Setting the picture leaves no history, so there is nothing to undo or redo until the drag
    // below adds a step.
    QVERIFY(!button("ImageNoteEditorUndo")->isEnabled());
    QVERIFY(!button("ImageNoteEditorRedo")->isEnabled());
    makeUnsavedChange();
    QVERIFY(button("ImageNoteEditorUndo")->isEnabled());
}

void TestImageNoteEditor::toolButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<ImageNoteWorkArea::Mode>("mode");
    QTest::newRow("pen") << "ImageNoteEditorPen"
                         << "Pen" << ImageNoteWorkArea::Pen;
    QTest::newRow("eraser") << "ImageNoteEditorEraser"
                            << "Eraser" << ImageNoteWorkArea::Eraser;
    QTest::newRow("highlighter") << "ImageNoteEditorHighlighter"
                                 << "Highlighter" << ImageNoteWorkArea::Highlighter;
    QTest::newRow("rectangle") << "ImageNoteEditorRectangle"
                               << "Rectangle" << ImageNoteWorkArea::Rectangle;
    QTest::newRow("filled rectangle") << "ImageNoteEditorFilledRectangle"
                                      << "Filled Rectangle" << ImageNoteWorkArea::FilledRectangle;
    QTest::newRow("oval") << "ImageNoteEditorOval"
                          << "Oval" << ImageNoteWorkArea::Oval;
    QTest::newRow("blur") << "ImageNoteEditorBlur"
                          << "Blur" << ImageNoteWorkArea::BlurRectangle;
    QTest::newRow("line") << "ImageNoteEditorLine"
                          << "Line" << ImageNoteWorkArea::Line;
    QTest::newRow("arrow") << "ImageNoteEditorArrow"
                           << "Arrow" << ImageNoteWorkArea::Arrow;
    QTest::newRow("text") << "ImageNoteEditorText"
                          << "Text" << ImageNoteWorkArea::Text;
}

void TestImageNoteEditor::toolButtons()
{
    QFETCH(QString, name);
    QFETCH(QString, tip);
    QFETCH(ImageNoteWorkArea::Mode, mode);
    auto* tool = m_editor->findChild<QPushButton*>(name);
    QVERIFY(tool);
    QCOMPARE(tool->toolTip(), tip);
    QVERIFY(tool->isCheckable());
    QCOMPARE(tool->size(), QSize(32, 32));
    // None of the rows expects TextAccepted, so the click itself has to change the mode, even for
    // the tool that is current in a new editor.
    m_editor->workArea()->slotSetMode(ImageNoteWorkArea::TextAccepted);
    tool->click();
    QCOMPARE(m_editor->workArea()->mode(), mode);
    QVERIFY(tool->isChecked());
}

void TestImageNoteEditor::toolMenuReachesTheHiddenOval()
{
    auto* ovalButton = button("ImageNoteEditorFilledOval");
    QVERIFY(ovalButton);
    // The editor is on screen, but this button isn't, so the test has to reach the filled oval
    // through a menu.
    QVERIFY(ovalButton->isHidden());
    QPushButton* hiddenMenuButton = nullptr;
    // This button is found by its caption instead of an object name, and it is the way to the full
    // tool menu.
    for (QPushButton* candidate : m_editor->findChildren<QPushButton*>())
        if (candidate->text() == QStringLiteral("DRA"))
            hiddenMenuButton = candidate;
    QVERIFY(hiddenMenuButton && hiddenMenuButton->menu());
    QStringList texts;
    for (QAction* action : hiddenMenuButton->menu()->actions())
        texts << action->text() + QLatin1Char('=') + action->data().toString();
    // Pins both the order of the entries and the number each one carries. The two differ: Line
    // stands fourth but carries 8.
    QCOMPARE(texts,
        QStringList({ "Pen=0", "Eraser=1", "Highlighter=2", "Line=8", "Rectangle=3", "Filled Rectangle=4",
            "Blur=5", "Oval=6", "Filled Oval=7", "Text=10", "Arrow=9" }));
    actionWithText(hiddenMenuButton, QStringLiteral("Filled Oval"))->trigger();
    QCOMPARE(m_editor->workArea()->mode(), ImageNoteWorkArea::FilledOval);
}

void TestImageNoteEditor::thicknessAndDash()
{
    QPushButton* thickness = button("ImageNoteEditorThikness");
    QVERIFY(thickness && thickness->menu());
    QCOMPARE(actionWithText(thickness, QStringLiteral("1px"))->isChecked(), true);
    actionWithText(thickness, QStringLiteral("10px"))->trigger();
    QCOMPARE(m_editor->workArea()->thickness(), 10);
    QAction* dash = actionWithText(thickness, QStringLiteral("Dash"));
    QVERIFY(!dash->isChecked());
    // Dash is a switch of its own beside the widths. Turning it on must keep 10, choosing 3px must
    // keep the dash, and turning it off must keep 3.
    dash->trigger();
    QVERIFY(m_editor->workArea()->dashLine());
    QCOMPARE(m_editor->workArea()->thickness(), 10);
    actionWithText(thickness, QStringLiteral("3px"))->trigger();
    QVERIFY(m_editor->workArea()->dashLine());
    dash->trigger();
    QVERIFY(!m_editor->workArea()->dashLine());
    QCOMPARE(m_editor->workArea()->thickness(), 3);
}

void TestImageNoteEditor::previewFollowsChanges()
{
    QSignalSpy changed(m_editor, &ImageNoteEditor::changed);
    m_editor->workArea()->slotSetMode(ImageNoteWorkArea::FilledRectangle);
    // The drag lets pending paints run before it returns, so the drawn rectangle has reached the
    // work area by the time the pictures are compared.
    makeUnsavedChange();
    QVERIFY(changed.count() > 0);
    // QPixmap has no comparison of its own, so both sides are turned into images and compared by
    // their pixels.
    QCOMPARE(m_editor->dragPreview()->pixmap().toImage(), m_editor->workArea()->composedPixmap().toImage());
}

void TestImageNoteEditor::quitAsksAboutUnsavedChanges()
{
    // A picture just set already counts as unsaved, which is why no drawing is needed before the
    // question appears.
    QVERIFY(m_editor->workArea()->hasUnsavedChanges());
    {
        GwTest::ModalResponder no(GwTest::ModalResponder::clickButton(QMessageBox::No));
        // The slot is called by its name at run time, so renaming it would still compile and only
        // fail here.
        QVERIFY(!quitsDuring([this] { QMetaObject::invokeMethod(m_editor, "slotQuitClicked"); }));
        QVERIFY(no.answered());
        QVERIFY(no.seenText().contains(QStringLiteral("Quit anyway?")));
    }
    {
        GwTest::ModalResponder yes(GwTest::ModalResponder::clickButton(QMessageBox::Yes));
        QVERIFY(quitsDuring([this] { QMetaObject::invokeMethod(m_editor, "slotQuitClicked"); }));
    }
    // Right after a save: no question.
    const QString path = GwTest::sandboxHome() + QStringLiteral("/quit.png");
    {
        GwTest::ModalResponder save([&](QWidget* w) { answerFileDialog(w, path); });
        // The click returns only after the file dialog has been answered, so the unsaved state can
        // be checked right away.
        button("ImageNoteEditorSave")->click();
    }
    QVERIFY(!m_editor->workArea()->hasUnsavedChanges());
    // No responder is set up for this one: the quit has to go through without a dialog to answer.
    QVERIFY(quitsDuring([this] { button("ImageNoteEditorQuit")->click(); }));
}

void TestImageNoteEditor::newScreenShotAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<int>("answer"); // 0: the box is closed without an answer
    QTest::addColumn<bool>("asksForShot");
    QTest::newRow("no") << int(QMessageBox::No) << false;
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    // Closing the box counts as consent; of these three answers, No alone holds the new shot back.
    QTest::newRow("closed") << 0 << true;
}

void TestImageNoteEditor::newScreenShotAsksAboutUnsavedChanges()
{
    QFETCH(int, answer);
    QFETCH(bool, asksForShot);
    QSignalSpy newShot(m_editor, &ImageNoteEditor::doNewScreenShot);
    GwTest::ModalResponder respond(answer
            ? GwTest::ModalResponder::clickButton(QMessageBox::StandardButton(answer))
            : GwTest::ModalResponder::closeWindow());
    auto* newShotButton = m_editor->findChild<QPushButton*>(QStringLiteral("NewScreenShowButton"));
    QVERIFY(newShotButton);
    QCOMPARE(newShotButton->text(), QStringLiteral("New\nScreen\nShot"));
    newShotButton->click();
    QVERIFY(respond.answered());
    QCOMPARE(newShot.count(), asksForShot ? 1 : 0);
    // The editor hides when it asks for a new shot and stays visible when the user declines.
    QCOMPARE(m_editor->isVisible(), !asksForShot);
}

void TestImageNoteEditor::closeAsksToSave()
{
    // Yes: the save dialog opens and the window stays, even after a save.
    bool dialogSeen = false;
    GwTest::ModalResponder yes(GwTest::ModalResponder::clickButton(QMessageBox::Yes));
    GwTest::ModalResponder save(
        [&](QWidget* w) {
            dialogSeen = true;
            answerFileDialog(w, GwTest::sandboxHome() + QStringLiteral("/closing.png"));
        },
        8000);
    // Two dialogs come one after the other within a single close(). The filter keeps this
    // responder for the file dialog, so it doesn't take the question that comes first.
    save.setFilter(GwTest::ModalResponder::ofType<QFileDialog>());
    // close() gives false when the window refuses to close. Here that holds although the save went
    // through, so a second close() is needed.
    QVERIFY(!m_editor->close());
    QVERIFY(dialogSeen);
    QVERIFY(m_editor->isVisible());
    QVERIFY(!m_editor->workArea()->hasUnsavedChanges());
    // Saved: the window closes without a question.
    QVERIFY(m_editor->close());

    // Closing only hid the editor, so the same object can be shown again. It has to be visible for
    // the drag that makes it unsaved once more.
    m_editor->show();
    makeUnsavedChange();
    GwTest::ModalResponder cancel(GwTest::ModalResponder::clickButton(QMessageBox::Cancel));
    QVERIFY(!m_editor->close());
    QVERIFY(m_editor->isVisible());
    // No closes the window and drops the change, whereas Cancel above keeps the window open.
    GwTest::ModalResponder no(GwTest::ModalResponder::clickButton(QMessageBox::No));
    QVERIFY(m_editor->close());
}

void TestImageNoteEditor::editorGoesWhileItsDialogIsOpen_data()
{
    QTest::addColumn<QString>("asking");
    QTest::newRow("close question") << "close";
    QTest::newRow("new screen shot question") << "new shot";
    QTest::newRow("quit question") << "quit";
    QTest::newRow("save dialog") << "save";
}

void TestImageNoteEditor::editorGoesWhileItsDialogIsOpen()
{
    QFETCH(QString, asking);
    makeUnsavedChange();
    // The responder sets m_editor to nullptr during the call, so the editor is reached through
    // this pointer, which turns null by itself when the editor is destroyed.
    QPointer<ImageNoteEditor> watch(m_editor);
    QSignalSpy newShot(m_editor, &ImageNoteEditor::doNewScreenShot);
    // Runs while the dialog's event loop is still active inside one of the editor's own functions.
    // Clearing the member keeps cleanup() from deleting the editor a second time.
    GwTest::ModalResponder deleteEditor([this](QWidget*) {
        delete m_editor;
        m_editor = nullptr;
    });
    // Each branch opens one dialog and returns after the editor is gone, so the code behind the
    // dialog must not touch the editor any more.
    if (asking == "close")
        watch->close();
    else if (asking == "new shot")
        watch->findChild<QPushButton*>(QStringLiteral("NewScreenShowButton"))->click();
    else if (asking == "quit")
        watch->findChild<QPushButton*>(QStringLiteral("ImageNoteEditorQuit"))->click();
    else
        watch->workArea()->slotSave();
    QVERIFY(deleteEditor.answered());
    QVERIFY(watch.isNull());
    // The deleted editor must not have gone on to ask for a shot once its question ended.
    QCOMPARE(newShot.count(), 0);
}

void TestImageNoteEditor::dragFileSkipsCandidatesThatCannotBeWritten()
{
    // File names are added directly to this path, so it is expected to end with a slash.
    const QString folder = QMWidgets::App::downloadsDirectory(true);
    // A folder in the way of the first name: the next number is written.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("VelmoraDrag.png")));
    const QString written = m_editor->dragPreview()->writeDragFile();
    QCOMPARE(written, folder + QStringLiteral("VelmoraDrag1.png"));
    // Reading the file back shows that the whole picture was written, not just a file with the
    // right name.
    QCOMPARE(QImage(written).size(), QSize(200, 120));

    // Blocks numbers 1 to 31, which with the unnumbered name makes 32 candidates taken by folders.
    for (int i = 1; i < 32; ++i) {
        // The file written above holds number 1, and a folder can't be made where a file exists.
        // For the other numbers there is nothing to remove, so the result is ignored.
        QFile::remove(folder + QStringLiteral("VelmoraDrag%1.png").arg(i));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("VelmoraDrag%1.png").arg(i)));
    }
    // With every one of these names taken, the search has to give up and return an empty path.
    QVERIFY(m_editor->dragPreview()->writeDragFile().isEmpty());
    // A drag with nowhere to write starts nothing (and does not hang).
    drag(m_editor->dragPreview(), QPoint(10, 20), QPoint(50, 40), 2);
}

GW_TEST_MAIN_APP(TestImageNoteEditor, QMWidgets::App)
#include "tst_imagenoteeditor.moc"
