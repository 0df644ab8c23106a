/*
 * Tests a small style sheet editor: its syntax colouring, its window and menus, applying the sheet
 * to the whole application, and loading and saving files. Colouring is turned into one letter per
 * character, so that expected results can be written as strings. Load and save open modal dialogs
 * that block the caller, so a responder has to be in place before the slot is called and answers
 * from inside the dialog's event loop. The application's style sheet is shared by all tests, and
 * cleanup() empties it after each one.
 */
#include "ModalResponder.h"
#include "TestSupport.h"

#include "cssedit/CssDoc.h"
#include "cssedit/CssEditor.h"
#include "cssedit/CssSyntaxHighlighter.h"
#include "dialogs/MMessageBox.h"
#include "frame/App.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolBar>

#include <memory>

using GwTest::ModalResponder;
using QMWidgets::CssDoc;
using QMWidgets::CssEditor;
using QMWidgets::CssSyntaxHighlighter;

namespace {

// One letter per character: W white, C cyan, G dark grey, g green, '.' no
// colour of its own (the text area's yellow).
QChar colourLetter(const QColor& colour)
{
    if (colour == QColor(Qt::white))
        return QLatin1Char('W');
    if (colour == QColor(Qt::cyan))
        return QLatin1Char('C');
    if (colour == QColor(Qt::darkGray))
        return QLatin1Char('G');
    if (colour == QColor(Qt::green))
        return QLatin1Char('g');
    // A colour outside the known four gets a letter that no expected string uses, so it shows up
    // as a mismatch.
    return QLatin1Char('?');
}

QStringList colourLines(const QString& text)
{
    QTextDocument document;
    document.setPlainText(text);
    CssSyntaxHighlighter highlighter(&document);
    // The highlighter would otherwise do its first pass later, from the event loop. Calling it
    // here puts the formats in place before they are read.
    highlighter.rehighlight();
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A block's length includes its line separator, hence one less. Characters that no format
        // covers keep the dot.
        QString letters(block.length() - 1, QLatin1Char('.'));
        const auto ranges = block.layout()->formats();
        for (const QTextLayout::FormatRange& range : ranges) {
            for (int i = range.start; i < range.start + range.length && i < letters.size(); ++i)
                letters[i] = colourLetter(range.format.foreground().color());
        }
        lines << letters;
    }
    return lines;
}

// Answers the file dialog that Os opens with the given path (empty: cancel).
ModalResponder::Action chooseFile(const QString& path)
{
    // The path is captured by value because the returned action runs after chooseFile() has
    // returned.
    return [path](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog || path.isEmpty()) {
            static_cast<QDialog*>(w)->reject();
            return;
        }
        // This is the name of the line edit in Qt's own file dialog, so the lookup fails if a
        // native dialog is in use. The QVERIFY that follows leaves only this lambda, not the test.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(path);
        // accept() is protected in QFileDialog but public in QDialog, so it is called through the
        // base class.
        static_cast<QDialog*>(dialog)->accept();
        // Never leave a test hanging on a dialog that refused the name.
        if (dialog->isVisible())
            dialog->reject();
    };
}

// A file that cannot be opened gives the same empty string as an empty file, so it is only telling
// when compared with text.
QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Unlike the test slots, cleanup() is called by Qt Test itself, after each test function and after
// each data row.
class TestCssEditor : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void colouring_data();
    void colouring();
    void firstMatchingWordWins_data();
    void firstMatchingWordWins();

    void editorWindowLayout();
    void applyAndReset();
    void applyKeepsEditorAppearance();
    void toolTipsNameEveryNamedWidget();

    void saveWithoutNameAsksForOne();
    void cancelledSaveWritesNothing();
    void loadShowsFileAndTitle();
    void saveThatCannotBeWrittenSaysSo();
    void failedSaveAsKeepsFileName();
    void saveReplacesOnlyRegularFiles();
};

void TestCssEditor::cleanup()
{
    qApp->setStyleSheet(QString());
    // Windows a test created on the heap are removed here; those with a parent go when the parent
    // does. The deletions are only queued by deleteLater(), so the queue is flushed before the
    // next test starts.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!w->parentWidget())
            w->deleteLater();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestCssEditor::colouring_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // The equals sign and the semicolon count as words and turn white like "int", while the plain
    // name x keeps the default colour.
    QTest::newRow("words, digits and a line comment")
        << "int x = 10; // c" << QStringList { "WWW...W.CCW.GGGG" };
    QTest::newRow("foreach is one word") << "foreach" << QStringList { "WWWWWWW" };
    // "int" is found inside "print2" and "if" inside "diff"; no word boundary is needed.
    QTest::newRow("words match inside names") << "print2 diff" << QStringList { "..WWWC..WW." };
    // Neither the comment nor the string after the # gets its own colour.
    QTest::newRow("preprocessor line is green to its end") << "#x // \"s\"" << QStringList { "ggggggggg" };
    QTest::newRow("unclosed block comment runs into the next line")
        << "a /* b\nc */ d" << QStringList { "..GGGG", "GGGG.." };
    // The star that opens the comment also serves to close it, so the x after it is plain.
    QTest::newRow("slash star slash opens and closes at once") << "/*/ x" << QStringList { "GGG.." };
    // The string opened by the double quote ends at the apostrophe, which leaves b plain. The next
    // double quote opens another string, and that one runs over the line end up to the quote after
    // y.
    QTest::newRow("apostrophe ends a double-quoted string")
        << "\"a'b\" x\ny\" z" << QStringList { "CCC.CCC", "CC.." };
    QTest::newRow("escaped quote does not end a string") << "\"a\\\"b\" c" << QStringList { "CCCCCC.." };
    QTest::newRow("number outside ASCII is cyan") << QString::fromUtf8("x\u0663") << QStringList { ".C" };
    QTest::newRow("comment carried across three lines")
        << "/* a\nb\n*/ ;" << QStringList { "GGGG", "G", "GG.W" };
}

void TestCssEditor::colouring()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(colourLines(text), expected);
}

void TestCssEditor::firstMatchingWordWins_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("word");

    // Several entries can match at one position. The longer one has to be tried first, or "for"
    // would win here and "-" or ">" in the next two rows.
    QTest::newRow("foreach before for") << "foreach" << 0 << "foreach";
    QTest::newRow("arrow before minus") << "a->b" << 1 << "->";
    QTest::newRow("shift before greater") << ">>" << 0 << ">>";
    QTest::newRow("case-sensitive") << "Int" << 0 << "";
    // Position 3 is one past the last character, and the answer there is an empty word.
    QTest::newRow("nothing at the end") << "int" << 3 << "";
    QTest::newRow("SIGNAL") << "SIGNAL(" << 0 << "SIGNAL";
}

void TestCssEditor::firstMatchingWordWins()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, word);
    QTextDocument document;
    // wordAt() works on the text passed to it, so the document can stay empty.
    CssSyntaxHighlighter highlighter(&document);
    QCOMPARE(highlighter.wordAt(position, text), word);
}

void TestCssEditor::editorWindowLayout()
{
    CssEditor editor;
    // The cast gives both sides the same type, which QCOMPARE requires.
    QCOMPARE(editor.centralWidget(), static_cast<QWidget*>(editor.textArea()));
    QVERIFY(editor.textArea()->toPlainText().isEmpty());

    const auto menus = editor.menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus.at(0)->text(), QStringLiteral("&File"));
    QCOMPARE(menus.at(1)->text(), QStringLiteral("&Help"));

    // Separators are written as "-" and have an empty shortcut, so the two lists stay in step.
    // PortableText keeps the key names the same on each platform and in each language.
    QStringList fileEntries;
    QStringList fileShortcuts;
    for (QAction* action : menus.at(0)->menu()->actions()) {
        fileEntries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        fileShortcuts << action->shortcut().toString(QKeySequence::PortableText);
    }
    QCOMPARE(fileEntries, (QStringList { "&Open...", "&Save", "&SetInfo", "&Apply", "S&ave As...", "-" }));
    QCOMPARE(fileShortcuts, (QStringList { "Ctrl+O", "Ctrl+S", "Ctrl+I", "Ctrl+A", "", "" }));

    const auto helpEntries = menus.at(1)->menu()->actions();
    QCOMPARE(helpEntries.size(), 2);
    QCOMPARE(helpEntries.at(0)->text(), QStringLiteral("&About"));
    QCOMPARE(helpEntries.at(0)->shortcut(), QKeySequence(Qt::Key_F1));
    QCOMPARE(helpEntries.at(1)->text(), QStringLiteral("&Reset"));
    // A plain R with no modifier key.
    QCOMPARE(helpEntries.at(1)->shortcut(), QKeySequence(Qt::Key_R));

    auto* toolBar = editor.findChild<QToolBar*>();
    QVERIFY(toolBar);
    QCOMPARE(toolBar->windowTitle(), QStringLiteral("Operations"));
    QCOMPARE(editor.toolBarArea(toolBar), Qt::TopToolBarArea);
    QStringList tools;
    for (QAction* action : toolBar->actions())
        tools << action->text();
    QCOMPARE(tools, (QStringList { "&Open...", "&Save", "&Apply", "&Reset", "&SetInfo" }));

    QCOMPARE(editor.statusBar()->currentMessage(), QStringLiteral("Ready"));
}

void TestCssEditor::applyAndReset()
{
    CssEditor editor;
    const QString sheet = QStringLiteral("QPushButton { color: red; }");
    editor.textArea()->setPlainText(sheet);
    editor.slotApply();
    QCOMPARE(qApp->styleSheet(), sheet);

    editor.slotReset();
    QVERIFY(qApp->styleSheet().isEmpty());

    // Reset leaves the text area alone, so applying again brings the sheet back. Only then does
    // applying an empty text show that a sheet in force is removed.
    editor.slotApply();
    editor.textArea()->clear();
    editor.slotApply();
    QVERIFY2(qApp->styleSheet().isEmpty(), "applying an empty text area removes the sheet");
}

void TestCssEditor::applyKeepsEditorAppearance()
{
    CssEditor editor;
    CssDoc* doc = editor.textArea();
    // family() returns the name that was asked for, so the font does not have to be installed.
    QCOMPARE(doc->document()->defaultFont().family(), QStringLiteral("Lucida Console"));
    QCOMPARE(doc->document()->defaultFont().pointSize(), 12);
    QCOMPARE(doc->styleSheet(), QStringLiteral("QTextEdit{background: #000060; color: yellow;}"));

    // The editor's own look is spoiled first, and the sheet to apply targets QTextEdit as well.
    // Apply has to put back both the widget's own sheet and the 12 point font.
    doc->setStyleSheet(QString());
    doc->document()->setDefaultFont(QFont(QStringLiteral("Serif"), 30));
    doc->setPlainText(QStringLiteral("QTextEdit { color: red; font-size: 30pt; }"));
    editor.slotApply();
    QCOMPARE(doc->styleSheet(), QStringLiteral("QTextEdit{background: #000060; color: yellow;}"));
    QCOMPARE(doc->document()->defaultFont().pointSize(), 12);
}

void TestCssEditor::toolTipsNameEveryNamedWidget()
{
    // This window and the editor below have no parent and are not deleted here; cleanup() takes
    // care of both.
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("Window"));
    auto* named = new QPushButton(window);
    named->setObjectName(QStringLiteral("name"));
    named->setToolTip(QStringLiteral("t"));
    auto* unnamed = new QPushButton(window);
    unnamed->setToolTip(QStringLiteral("u"));

    auto* editor = new CssEditor;
    CssDoc* doc = editor->textArea();
    // Named on purpose: the text area and its viewport would qualify by name, so their empty tool
    // tips show that they are left out.
    doc->setObjectName(QStringLiteral("Doc"));
    doc->viewport()->setObjectName(QStringLiteral("DocViewport"));

    editor->slotApplyToolTipsInfo();
    // The tip becomes class name, object name and old tip, one per line. The window had no tip, so
    // its text ends with the line break.
    QCOMPARE(window->toolTip(), QStringLiteral("QWidget\nWindow\n"));
    QCOMPARE(named->toolTip(), QStringLiteral("QPushButton\nname\nt"));
    QCOMPARE(unnamed->toolTip(), QStringLiteral("u"));
    QVERIFY(doc->toolTip().isEmpty());
    QVERIFY(doc->viewport()->toolTip().isEmpty());

    editor->slotApplyToolTipsInfo();
    // A prefix that is already there is not recognised: the second call puts another one in front
    // of it.
    QCOMPARE(named->toolTip(), QStringLiteral("QPushButton\nname\nQPushButton\nname\nt"));
}

void TestCssEditor::saveWithoutNameAsksForOne()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.qss"));
    CssEditor editor;
    editor.textArea()->setPlainText(QStringLiteral("QLabel { color: blue; }"));

    // The responder has to exist before slotSave(), which does not return until the dialog is
    // closed.
    ModalResponder responder(chooseFile(path));
    editor.textArea()->slotSave();
    QVERIFY(responder.answered());
    QCOMPARE(readFile(path), QStringLiteral("QLabel { color: blue; }"));
    QCOMPARE(editor.textArea()->fileName(), path);
    QCOMPARE(editor.windowTitle(), path);

    // Known name: saved again without asking.
    editor.textArea()->setPlainText(QStringLiteral("QLabel {}"));
    editor.textArea()->slotSave();
    QCOMPARE(readFile(path), QStringLiteral("QLabel {}"));
}

void TestCssEditor::cancelledSaveWritesNothing()
{
    QTemporaryDir dir;
    CssEditor editor;
    editor.setWindowTitle(QStringLiteral("before"));
    editor.textArea()->setPlainText(QStringLiteral("x"));
    // An empty path makes the action reject the dialog. The name, the title and the folder must
    // then be as they were.
    ModalResponder responder(chooseFile(QString()));
    editor.textArea()->slotSave();
    QVERIFY(responder.answered());
    QVERIFY(editor.textArea()->fileName().isEmpty());
    QCOMPARE(editor.windowTitle(), QStringLiteral("before"));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

void TestCssEditor::loadShowsFileAndTitle()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.qss"));
    {
        // The inner block closes the file, so its content is on disk before the editor reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("QFrame { border: 1px; }\n/* note */");
    }
    CssEditor editor;
    ModalResponder responder(chooseFile(path));
    editor.textArea()->slotLoad();
    QVERIFY(responder.answered());
    QCOMPARE(editor.textArea()->toPlainText(), QStringLiteral("QFrame { border: 1px; }\n/* note */"));
    QCOMPARE(editor.textArea()->fileName(), path);
    QCOMPARE(editor.windowTitle(), path);
    QVERIFY2(qApp->styleSheet().isEmpty(), "loading does not apply");
}

void TestCssEditor::saveThatCannotBeWrittenSaysSo()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/sheet.qss");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    CssEditor editor;
    {
        // Loading gives the document its file name, so the later save does not ask for one. The
        // block ends this responder before the next one is created, so only one waits for the
        // warning.
        ModalResponder responder(chooseFile(path));
        editor.textArea()->slotLoad();
        QVERIFY(responder.answered());
    }
    // With the folder gone, the file cannot be created again and the write has to fail.
    QVERIFY(QDir(folder).removeRecursively());

    editor.textArea()->setPlainText(QStringLiteral("new"));
    ModalResponder warning(ModalResponder::closeWindow());
    editor.textArea()->slotSave();
    QVERIFY2(warning.answered(), "a save that fails is reported");
    QVERIFY(warning.seenText().contains(QStringLiteral("sheet.qss")));
    // A failed save keeps the name, the title and above all the text, so the user can try again.
    QCOMPARE(editor.textArea()->fileName(), path);
    QCOMPARE(editor.windowTitle(), path);
    QCOMPARE(editor.textArea()->toPlainText(), QStringLiteral("new"));
}

void TestCssEditor::failedSaveAsKeepsFileName()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.qss"));
    const QString folder = dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    const QString bad = folder + QStringLiteral("/bad.qss");
    CssEditor editor;
    editor.textArea()->setPlainText(QStringLiteral("a"));
    {
        // A first save that works gives the document a name to fall back on.
        ModalResponder responder(chooseFile(good));
        editor.textArea()->slotSaveAs();
        QVERIFY(responder.answered());
    }
    QCOMPARE(editor.textArea()->fileName(), good);

    bool warned = false;
    // The failure is reported by a second modal box. Its responder lives no
    // longer than `warned`: one left polling past the test would answer a
    // later test's dialog.
    std::unique_ptr<ModalResponder> next;
    // Both actions capture locals by reference. The responders are declared after those locals and
    // so are destroyed before them.
    ModalResponder responder([&](QWidget* w) {
        chooseFile(bad)(w);
        // The folder vanishes between the choice and the write.
        QDir(folder).removeRecursively();
        // Created while the file dialog is still being answered, so it is already waiting when
        // slotSaveAs() goes on, fails to write and opens the warning.
        next = std::make_unique<ModalResponder>([&](QWidget* box) {
            warned = qobject_cast<QMWidgets::MMessageBox*>(box) != nullptr;
            ModalResponder::closeWindow()(box);
        });
    });
    editor.textArea()->slotSaveAs();
    QVERIFY(responder.answered());
    QVERIFY(warned);
    // The new name is taken over only once the write has worked, so the document still belongs to
    // the first file.
    QCOMPARE(editor.textArea()->fileName(), good);
    QCOMPARE(editor.windowTitle(), good);
    QVERIFY(!QFile::exists(bad));
}

void TestCssEditor::saveReplacesOnlyRegularFiles()
{
    // The document is used without an editor window, and saveTo() takes the path directly, so no
    // file dialog appears.
    CssDoc doc;
    doc.setPlainText(QStringLiteral("QWidget { color: red; }"));
    GwTest::verifyWriterKeepsSpecialFiles([&doc](const QString& path) {
        // A refusal is reported as any failed save is.
        ModalResponder warning(ModalResponder::closeWindow(), 3000);
        // Only the program's own message box is answered; other windows are left alone.
        warning.setFilter(ModalResponder::ofType<QMWidgets::MMessageBox>());
        // The helper is told true for "written". A failed save with its warning gives false, a
        // proper refusal; a failed save without one gives true and is counted against the writer.
        const bool saved = doc.saveTo(path);
        // A failure without its warning counts as written, which fails.
        return saved || !warning.answered();
    });
}

GW_TEST_MAIN_APP(TestCssEditor, QMWidgets::App)
#include "tst_csseditor.moc"
