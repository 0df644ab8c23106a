/*
 * Builds the annotation window around a work area and translates clicks and menu choices into
 * calls on it; the drawing is left to the work area. A picture comes in through slotSetPixmap(),
 * which scales it, sizes the window and hands it to the work area and the drag preview. Edits come
 * back as the work area's changed signal, which is passed on and refreshes the preview. Starting a
 * new shot, quitting and closing first ask about unsaved changes. The constructor must create the
 * work area, tool frame and preview before the build methods run, because those use them.
 */
#include "tools/ImageNoteEditor.h"

#include "dialogs/MMessageBox.h"
#include "frame/Os.h"
#include "promotion/AppButton.h"
#include "promotion/MoreAppsButton.h"
#include "tools/ImageNoteWorkArea.h"
#include "tools/NoteEditDragPreview.h"
#include "widgets/ColorWidget.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace QMWidgets {

namespace {

using Mode = ImageNoteWorkArea::Mode;

QPushButton* flatButton(const QString& objectName, const QString& toolTip, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(objectName);
    if (!toolTip.isEmpty())
        button->setToolTip(toolTip);
    button->setFlat(true);
    return button;
}

// The row has no parent yet; the caller must hand it to a widget or another layout, which then
// owns it.
QHBoxLayout* tightRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

// Returns the answer as an int to compare with the QMessageBox button values; each caller decides
// which answers let it go on.
int unsavedQuestion(QWidget* parent, const QString& text, int buttons)
{
    return MMessageBox::information(parent, QString(), text, buttons);
}

} // namespace

ImageNoteEditor::ImageNoteEditor(QWidget* parent)
    : QFrame(parent)
{
    m_workArea = new ImageNoteWorkArea(this);
    m_scrollArea = new QScrollArea(this);
    // setWidget() makes the work area a child of the scroll area's viewport, so the scroll area
    // owns it from here on and m_workArea is just a pointer to it.
    m_scrollArea->setWidget(m_workArea);
    m_toolFrame = new QFrame(this);
    m_dragPreview = new NoteEditDragPreview(m_toolFrame);
    m_dragPreview->setToolTip(tr("Drag&Drop this into Skype, Mail, GoogleDrive-Folder etc."));

    buildToolColumn();
    QHBoxLayout* topRow = buildTopRow();
    buildDrawToolMenu();

    auto* rightPart = new QVBoxLayout;
    rightPart->addLayout(topRow);
    rightPart->addWidget(m_scrollArea);
    QHBoxLayout* window = tightRow();
    setLayout(window);
    window->addWidget(m_toolFrame);
    window->addLayout(rightPart);

    // Slots run in the order of their connections, so listeners of the editor's own changed signal
    // are called before slotChanged() has refreshed the drag preview.
    connect(m_workArea, &ImageNoteWorkArea::changed, this, &ImageNoteEditor::changed);
    connect(m_workArea, &ImageNoteWorkArea::changed, this, &ImageNoteEditor::slotChanged);
}

void ImageNoteEditor::buildToolColumn()
{
    // The tools, in the order of the column and of the button group.
    struct Tool {
        const char* objectName;
        QString toolTip;
        void (ImageNoteEditor::*slot)();
    };
    // Each row becomes one checkable button. A new tool needs a row here, a slot without arguments
    // and, to appear in the tool menu too, an entry in buildDrawToolMenu(). The object name of the
    // filled oval is looked up again below and the result used without a null check, so the two
    // strings must stay equal.
    const Tool tools[] = {
        { "ImageNoteEditorPen", tr("Pen"), &ImageNoteEditor::slotSetPenTool },
        { "ImageNoteEditorEraser", tr("Eraser"), &ImageNoteEditor::slotSetEraserTool },
        { "ImageNoteEditorHighlighter", tr("Highlighter"), &ImageNoteEditor::slotSetHighlighterTool },
        { "ImageNoteEditorRectangle", tr("Rectangle"), &ImageNoteEditor::slotSetRectangleTool },
        { "ImageNoteEditorFilledRectangle", tr("Filled Rectangle"),
            &ImageNoteEditor::slotSetFilledRectangleTool },
        { "ImageNoteEditorOval", tr("Oval"), &ImageNoteEditor::slotSetOvalTool },
        { "ImageNoteEditorBlur", tr("Blur"), &ImageNoteEditor::slotSetBlurRectangleTool },
        { "ImageNoteEditorFilledOval", tr("Filled Oval"), &ImageNoteEditor::slotSetFilledOvalTool },
        { "ImageNoteEditorLine", tr("Line"), &ImageNoteEditor::slotSetLineTool },
        { "ImageNoteEditorArrow", tr("Arrow"), &ImageNoteEditor::slotSetArrowTool },
        { "ImageNoteEditorText", tr("Text"), &ImageNoteEditor::slotSetTextTool },
    };
    auto* toolGroup = new QButtonGroup(this);
    toolGroup->setExclusive(true);
    auto* toolColumn = new QVBoxLayout(m_toolFrame);
    toolColumn->setSpacing(0);
    toolColumn->addWidget(m_dragPreview);
    toolColumn->addStretch(1);
    for (const Tool& tool : tools) {
        QPushButton* button = flatButton(QLatin1String(tool.objectName), tool.toolTip, m_toolFrame);
        button->setCheckable(true);
        button->setFixedSize(32, 32);
        toolGroup->addButton(button);
        toolColumn->addWidget(button);
        connect(button, &QPushButton::clicked, this, tool.slot);
    }
    // Marks the pen, the first row of the table, as chosen. setChecked() does not emit clicked, so
    // no tool slot runs and the work area keeps the mode it started with.
    toolGroup->buttons().first()->setChecked(true);
    // The filled oval stays reachable through the tool menu only.
    m_toolFrame->findChild<QPushButton*>(QStringLiteral("ImageNoteEditorFilledOval"))->hide();
    toolColumn->addStretch(1);
    auto* newShotButton = new QPushButton(QStringLiteral("New\nScreen\nShot"), m_toolFrame);
    newShotButton->setObjectName(QStringLiteral("NewScreenShowButton"));
    newShotButton->setFixedSize(64, 64);
    toolColumn->addWidget(newShotButton);
    connect(newShotButton, &QPushButton::clicked, this, &ImageNoteEditor::slotNewScreenShot);
}

QWidget* ImageNoteEditor::buildColorBox()
{
    auto* colorDecor = new QWidget(this);
    colorDecor->setObjectName(QStringLiteral("ImageNoteEditorColorDecor"));
    auto* colorRow = new QHBoxLayout(colorDecor);
    // With margins of 5 on each side, the 22 pixel colour field makes a box of 5 + 22 + 5 = 32
    // pixels, the side of a tool button.
    colorRow->setContentsMargins(5, 5, 5, 5);
    auto* colorWidget = new ColorWidget(colorDecor);
    colorWidget->setFixedSize(22, 22);
    // The colour is set before the connection is made, so this first yellow is not sent to the
    // work area; only later changes are.
    colorWidget->setColor(Qt::yellow);
    colorRow->addWidget(colorWidget);
    connect(colorWidget, &ColorWidget::colorChanged, m_workArea, &ImageNoteWorkArea::slotSetColor);
    return colorDecor;
}

// Creates the buttons of the top row, wires them and returns the layout without a parent; the
// constructor adds it to the right part, which takes it over. The work area must exist already, as
// several connections start or end there.
QHBoxLayout* ImageNoteEditor::buildTopRow()
{
    QWidget* colorDecor = buildColorBox();
    QPushButton* thicknessButton = flatButton(QStringLiteral("ImageNoteEditorThikness"), QString(), this);
    QPushButton* undoButton = flatButton(QStringLiteral("ImageNoteEditorUndo"), tr("Undo"), this);
    QPushButton* redoButton = flatButton(QStringLiteral("ImageNoteEditorRedo"), tr("Redo"), this);
    QPushButton* saveButton = flatButton(QStringLiteral("ImageNoteEditorSave"), tr("Save"), this);
    auto* moreAppsButton = new MoreAppsButton(this);
    moreAppsButton->setObjectName(QStringLiteral("ImageNoteEditorMoreApps"));
    moreAppsButton->setToolTip(tr("MoreApps"));
    moreAppsButton->setFlat(true);
    moreAppsButton->hide();
    auto* appButton = new AppButton(this);
    appButton->setObjectName(QStringLiteral("ImageNoteEditorApp"));
    appButton->setToolTip(tr("App"));
    appButton->setFlat(true);
    appButton->hideSupportPage();
    appButton->hideIntro();
    QPushButton* quitButton = flatButton(QStringLiteral("ImageNoteEditorQuit"), tr("Quit"), this);

    buildThicknessMenu(thicknessButton);

    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(12, 12, 12, 12);
    topRow->setSpacing(5);
    QHBoxLayout* styleGroup = tightRow();
    styleGroup->addWidget(colorDecor);
    styleGroup->addWidget(thicknessButton);
    QHBoxLayout* historyGroup = tightRow();
    historyGroup->addWidget(undoButton);
    historyGroup->addWidget(redoButton);
    QHBoxLayout* windowGroup = tightRow();
    // The elements of a braced list must share one type, hence the casts to the common base class.
    for (QPushButton* button : { saveButton, static_cast<QPushButton*>(moreAppsButton),
             static_cast<QPushButton*>(appButton), quitButton })
        windowGroup->addWidget(button);
    topRow->addLayout(styleGroup);
    topRow->addStretch(1);
    topRow->addLayout(historyGroup);
    topRow->addStretch(1);
    topRow->addLayout(windowGroup);

    connect(quitButton, &QPushButton::clicked, this, &ImageNoteEditor::slotQuitClicked);
    // Quitting from the application menu takes the same path as the quit button, so it asks about
    // unsaved changes too.
    connect(appButton, &AppButton::quitPressed, this, &ImageNoteEditor::slotQuitClicked);
    connect(saveButton, &QPushButton::clicked, m_workArea, &ImageNoteWorkArea::slotSave);
    connect(undoButton, &QPushButton::clicked, m_workArea, &ImageNoteWorkArea::slotUndo);
    connect(redoButton, &QPushButton::clicked, m_workArea, &ImageNoteWorkArea::slotRedo);
    // The work area alone decides when undo and redo are possible; the buttons just follow its
    // signals.
    connect(m_workArea, &ImageNoteWorkArea::undoAvailable, undoButton, &QPushButton::setEnabled);
    connect(m_workArea, &ImageNoteWorkArea::redoAvailable, redoButton, &QPushButton::setEnabled);
    return topRow;
}

void ImageNoteEditor::buildThicknessMenu(QPushButton* thicknessButton)
{
    auto* thicknessMenu = new QMenu(thicknessButton);
    auto* thicknessGroup = new QActionGroup(thicknessMenu);
    thicknessGroup->setExclusive(true);
    // The number is used three times: a width of 5 gives the label "5px", the icon ":/5px.png" and
    // the data 5 that slotSetThikness() reads back. A new width therefore needs an icon resource
    // of that name.
    for (int width : { 1, 2, 3, 4, 5, 10, 15 }) {
        const QString name = QString::number(width) + QStringLiteral("px");
        QAction* action
            = thicknessMenu->addAction(QIcon(QStringLiteral(":/") + name + QStringLiteral(".png")), name);
        action->setCheckable(true);
        action->setData(width);
        action->setChecked(width == 1);
        thicknessGroup->addAction(action);
    }
    thicknessMenu->addSeparator();
    // Dash stays outside the exclusive group, so it can be switched on and off without changing
    // the chosen width. Its triggered signal carries the new checked state to slotSetDashLine().
    QAction* dashAction = thicknessMenu->addAction(QIcon(QStringLiteral(":/dash.png")), tr("Dash"));
    dashAction->setCheckable(true);
    thicknessButton->setMenu(thicknessMenu);

    connect(thicknessGroup, &QActionGroup::triggered, this, &ImageNoteEditor::slotSetThikness);
    connect(dashAction, &QAction::triggered, this, &ImageNoteEditor::slotSetDashLine);
}

void ImageNoteEditor::buildDrawToolMenu()
{
    // A second way to the tools, kept on a hidden button.
    auto* drawToolButton = new QPushButton(QStringLiteral("DRA"), this);
    drawToolButton->setFlat(true);
    drawToolButton->hide();
    auto* drawToolMenu = new QMenu(drawToolButton);
    auto* drawToolGroup = new QActionGroup(drawToolMenu);
    drawToolGroup->setExclusive(true);
    const std::pair<QString, Mode> menuTools[] = {
        { tr("Pen"), ImageNoteWorkArea::Pen },
        { tr("Eraser"), ImageNoteWorkArea::Eraser },
        { tr("Highlighter"), ImageNoteWorkArea::Highlighter },
        { tr("Line"), ImageNoteWorkArea::Line },
        { tr("Rectangle"), ImageNoteWorkArea::Rectangle },
        { tr("Filled Rectangle"), ImageNoteWorkArea::FilledRectangle },
        { tr("Blur"), ImageNoteWorkArea::BlurRectangle },
        { tr("Oval"), ImageNoteWorkArea::Oval },
        { tr("Filled Oval"), ImageNoteWorkArea::FilledOval },
        { tr("Text"), ImageNoteWorkArea::Text },
        { tr("Arrow"), ImageNoteWorkArea::Arrow },
    };
    for (const auto& [text, mode] : menuTools) {
        QAction* action = drawToolMenu->addAction(text);
        action->setCheckable(true);
        // The mode travels as an int in the action's data, and slotSetDrawTool() casts it back, so
        // menu order and translated texts have no influence on the mode chosen.
        action->setData(int(mode));
        action->setChecked(mode == ImageNoteWorkArea::Pen);
        drawToolGroup->addAction(action);
    }
    drawToolButton->setMenu(drawToolMenu);

    connect(drawToolGroup, &QActionGroup::triggered, this, &ImageNoteEditor::slotSetDrawTool);
}

QSize ImageNoteEditor::windowSizeFor(const QSize& picture, const QSize& desktop)
{
    const QSize limit(int(desktop.width() / 1.5), int(desktop.height() / 1.5));
    const QSize wanted(picture.width() + 100, picture.height() + 90);
    // If either side is too large, the whole limit is used, not just the side that overflows. A
    // desktop of 1920 by 1080 gives a limit of 1280 by 720: a picture of 800 by 600 wants 900 by
    // 690 and gets it, while one of 1000 by 700 wants 1100 by 790 and gets 1280 by 720.
    if (wanted.width() > limit.width() || wanted.height() > limit.height())
        return limit;
    return wanted;
}

void ImageNoteEditor::slotSetPixmap(const QPixmap& pixmap)
{
    const qreal factor = Os::scaleFactor();
    // Divides both sides by the scale factor: at a factor of 2, a picture of 1600 by 1200 becomes
    // 800 by 600. The window size, the work area and the preview all use this scaled picture, not
    // the one passed in.
    const QPixmap scaled = pixmap.scaled(qRound(pixmap.width() / factor), qRound(pixmap.height() / factor),
        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QSize desktop;
    // The virtual geometry spans all screens of the virtual desktop, so two screens of 1920 by
    // 1080 side by side count as 3840 by 1080.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        desktop = screen->virtualGeometry().size();
    resize(windowSizeFor(scaled.size(), desktop));
    m_workArea->slotSetPixmap(scaled);
    m_dragPreview->slotSetPixmap(scaled);
}

// Replaces the preview's picture with the work area's current composition, so that what is dragged
// out follows the edits and not the picture first set.
void ImageNoteEditor::slotChanged()
{
    m_dragPreview->slotSetPixmap(m_workArea->composedPixmap());
}

// The tool slots take no arguments, so that the table in buildToolColumn() can hold them as one
// type of member pointer; the checked state that clicked carries is dropped.
void ImageNoteEditor::slotSetPenTool()
{
    m_workArea->slotSetMode(ImageNoteWorkArea::Pen);
}

void ImageNoteEditor::slotSetEraserTool()
{
    m_workArea->slotSetMode(ImageNoteWorkArea::Eraser);
}

void ImageNoteEditor::slotSetHighlighterTool()
{
    m_workArea->slotSetMode(ImageNoteWorkArea::Highlighter);
}

void ImageNoteEditor::slotSetRectangleTool()
{
    m_workArea->slotSetMode(ImageNoteWorkArea::Rectangle);
}

void ImageNoteEditor::slotSetFilledRectangleTool()
{
    m_workArea->slotSetMode(ImageNoteWorkArea::FilledRectangle);
}

void ImageNoteEditor::slotSetBlurRectangleTool()
{
    m_workArea->slotSetMode(ImageNoteWorkArea::BlurRectangle);
}

void ImageNoteEditor::slotSetOvalTool()
{
    m_workArea->slotSetMode(ImageNoteWorkArea::Oval);
}

void ImageNoteEditor::slotSetFilledOvalTool()
{
    m_workArea->slotSetMode(ImageNoteWorkArea::FilledOval);
}

void ImageNoteEditor::slotSetLineTool()
{
    m_workArea->slotSetMode(ImageNoteWorkArea::Line);
}

void ImageNoteEditor::slotSetArrowTool()
{
    m_workArea->slotSetMode(ImageNoteWorkArea::Arrow);
}

void ImageNoteEditor::slotSetTextTool()
{
    m_workArea->slotSetMode(ImageNoteWorkArea::Text);
}

void ImageNoteEditor::slotSetThikness(QAction* action)
{
    // The data is the line width that buildThicknessMenu() stored in the action.
    if (action)
        m_workArea->slotSetThikness(action->data().toInt());
}

void ImageNoteEditor::slotSetDashLine(bool dash)
{
    m_workArea->slotSetDashLine(dash);
}

void ImageNoteEditor::slotSetDrawTool(QAction* action)
{
    if (action)
        m_workArea->slotSetMode(static_cast<Mode>(action->data().toInt()));
}

void ImageNoteEditor::slotSetFont()
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok);
    if (ok)
        m_workArea->slotSetFont(font);
}

void ImageNoteEditor::slotAbout()
{
    QMessageBox::about(this, QStringLiteral("About"), QStringLiteral("Note Editor"));
}

void ImageNoteEditor::slotNewScreenShot()
{
    if (m_workArea->hasUnsavedChanges()) {
        // The editor may be deleted while the question is open.
        const QPointer<ImageNoteEditor> self(this);
        const int answer = unsavedQuestion(this,
            tr("The changes of the curent image are not saved.\nAfter creation of the new screen shot these "
               "changes will be lost.\nContinue?"),
            QMessageBox::Yes | QMessageBox::No);
        // The null check comes first: once the editor is gone, no member may be touched, not even
        // to hide the window. Otherwise only No stops the new shot.
        if (!self || answer == QMessageBox::No)
            return;
    }
    // Hidden before the signal goes out, since a host that captures the screen directly in its
    // slot could otherwise have the editor in the picture.
    hide();
    emit doNewScreenShot();
}

// Ends the whole application, not just this window. Without unsaved changes it does so at once;
// with them, any answer other than Yes keeps it running.
void ImageNoteEditor::slotQuitClicked()
{
    if (m_workArea->hasUnsavedChanges()) {
        const int answer
            = unsavedQuestion(this, tr("The changes of the curent image are not saved.\nQuit anyway?"),
                QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
    }
    QCoreApplication::quit();
}

void ImageNoteEditor::closeEvent(QCloseEvent* event)
{
    if (!m_workArea->hasUnsavedChanges()) {
        event->accept();
        return;
    }
    const int answer = unsavedQuestion(this, tr("Do you want to save the current changes to the file?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        m_workArea->slotSave();
    // Only No lets the window close. After Yes, which has called slotSave(), and after Cancel the
    // event is ignored and the window stays open.
    if (answer == QMessageBox::No)
        event->accept();
    else
        event->ignore();
}

void ImageNoteEditor::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Sent on every show event, not just the first, and after the base class has handled it.
    emit shown();
}

} // namespace QMWidgets
