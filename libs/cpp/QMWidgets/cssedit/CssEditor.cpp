/*
 * Connects the menus and the tool bar to two targets. Loading and saving go straight to the
 * CssDoc, which reports the file name back through changeWindowTitle for the window's title.
 * Applying, resetting and writing tool tips are slots of this window and act on the whole running
 * application. Nothing typed takes effect until it is applied.
 */
#include "cssedit/CssEditor.h"

#include "cssedit/CssDoc.h"
#include "frame/App.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>

namespace QMWidgets {

CssEditor::CssEditor(QWidget* parent)
    : QMainWindow(parent)
{
    auto* fileMenu = new QMenu(QStringLiteral("&File"), this);
    auto* helpMenu = new QMenu(QStringLiteral("&Help"), this);
    m_doc = new CssDoc(this);

    // Turns the text of a shortcut into a key sequence, read in the platform's native notation.
    const auto shortcut = [](const char* text) {
        return QKeySequence::fromString(QLatin1String(text), QKeySequence::NativeText);
    };

    QAction* openAction = fileMenu->addAction(QStringLiteral("&Open..."));
    openAction->setShortcut(shortcut("CTRL+O"));
    connect(openAction, &QAction::triggered, m_doc, &CssDoc::slotLoad);

    QAction* saveAction = fileMenu->addAction(QStringLiteral("&Save"));
    saveAction->setShortcut(shortcut("CTRL+S"));
    connect(saveAction, &QAction::triggered, m_doc, &CssDoc::slotSave);

    QAction* infoAction = fileMenu->addAction(QStringLiteral("&SetInfo"));
    infoAction->setShortcut(shortcut("CTRL+I"));
    connect(infoAction, &QAction::triggered, this, &CssEditor::slotApplyToolTipsInfo);

    QAction* applyAction = fileMenu->addAction(QStringLiteral("&Apply"));
    applyAction->setShortcut(shortcut("CTRL+A"));
    connect(applyAction, &QAction::triggered, this, &CssEditor::slotApply);

    QAction* saveAsAction = fileMenu->addAction(QStringLiteral("S&ave As..."));
    connect(saveAsAction, &QAction::triggered, m_doc, &CssDoc::slotSaveAs);
    fileMenu->addSeparator();

    QAction* aboutAction = helpMenu->addAction(QStringLiteral("&About"));
    aboutAction->setShortcut(QKeySequence(Qt::Key_F1));
    connect(aboutAction, &QAction::triggered, this, &CssEditor::slotAbout);

    QAction* resetAction = helpMenu->addAction(QStringLiteral("&Reset"));
    resetAction->setShortcut(QKeySequence(Qt::Key_R));
    connect(resetAction, &QAction::triggered, this, &CssEditor::slotReset);

    menuBar()->addMenu(fileMenu);
    menuBar()->addMenu(helpMenu);

    auto* toolBar = new QToolBar(QStringLiteral("Operations"), this);
    addToolBar(Qt::TopToolBarArea, toolBar);
    // The tool bar shares the action objects of the menus, so a change to one, such as disabling
    // it, shows in both places.
    toolBar->addAction(openAction);
    toolBar->addAction(saveAction);
    toolBar->addAction(applyAction);
    toolBar->addAction(resetAction);
    toolBar->addAction(infoAction);

    // The main window takes ownership of the text area here.
    setCentralWidget(m_doc);
    connect(m_doc, &CssDoc::changeWindowTitle, this, &CssEditor::slotChangeWindowTitle);

    // The message disappears after 2000 milliseconds.
    statusBar()->showMessage(QStringLiteral("Ready"), 2000);
}

void CssEditor::slotApply()
{
    // The text is taken as it stands in the editor, saved or not.
    qApp->setStyleSheet(m_doc->toPlainText());
    // The sheet just applied reaches this window too, so the text area's own look is set again
    // afterwards.
    m_doc->initAppearance();
}

void CssEditor::slotAbout()
{
    QMessageBox::about(this, QStringLiteral("About"), QStringLiteral("CSS Style Editor"));
}

void CssEditor::slotReset()
{
    // Only the application's sheet is dropped; the text in the editor stays and can be applied
    // again.
    qApp->setStyleSheet(QString());
}

void CssEditor::slotChangeWindowTitle(const QString& str)
{
    setWindowTitle(str);
}

void CssEditor::addNameToToolTip(QWidget* widget)
{
    // Widgets without an object name keep their tool tip untouched.
    if (widget->objectName().isEmpty())
        return;
    // The old tip becomes the last part: a SearchFilter then shows "QMWidgets::SearchFilter",
    // "SearchFilter" and "Search Filter" on three lines. Each further run puts the first two lines
    // in front again.
    widget->setToolTip(QLatin1String(widget->metaObject()->className()) + QLatin1Char('\n')
        + widget->objectName() + QLatin1Char('\n') + widget->toolTip());
}

void CssEditor::slotApplyToolTipsInfo()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        addNameToToolTip(window);
        // The search goes through all levels below the window, not just its direct children.
        const QList<QWidget*> children = window->findChildren<QWidget*>();
        for (QWidget* child : children) {
            // The text area and whatever isDescendantOf places inside it are left out, so no tip
            // is written there.
            if (child == m_doc || App::isDescendantOf(child, m_doc))
                continue;
            addNameToToolTip(child);
        }
    }
}

} // namespace QMWidgets
