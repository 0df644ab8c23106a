#pragma once

#include <QFrame>
#include <QPixmap>

class QAction;
class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace QMWidgets {

class ImageNoteWorkArea;
class NoteEditDragPreview;

// A window for annotating a picture, typically a fresh screenshot: the work
// area in a scroll area, a tool column (drag preview, the tools, "new screen
// shot") and a top row (colour, thickness, undo and redo, save, application
// menu, quit). The host gives it the picture and answers doNewScreenShot().
class ImageNoteEditor : public QFrame {
    Q_OBJECT
public:
    explicit ImageNoteEditor(QWidget* parent = nullptr);

    ImageNoteWorkArea* workArea() const { return m_workArea; }
    NoteEditDragPreview* dragPreview() const { return m_dragPreview; }

    // The window size for a picture of the given size on a desktop of the
    // given size: the picture plus room for the tools, within two thirds of
    // the desktop.
    static QSize windowSizeFor(const QSize& picture, const QSize& desktop);

public slots:
    void slotSetPixmap(const QPixmap& pixmap);

signals:
    void changed();
    void shown();
    void doNewScreenShot();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void slotChanged();
    void slotSetPenTool();
    void slotSetEraserTool();
    void slotSetHighlighterTool();
    void slotSetRectangleTool();
    void slotSetFilledRectangleTool();
    void slotSetBlurRectangleTool();
    void slotSetOvalTool();
    void slotSetFilledOvalTool();
    void slotSetLineTool();
    void slotSetArrowTool();
    void slotSetTextTool();
    void slotSetThikness(QAction* action);
    void slotSetDashLine(bool dash);
    void slotSetDrawTool(QAction* action);
    void slotSetFont();
    void slotAbout();
    void slotNewScreenShot();
    void slotQuitClicked();

private:
    void buildToolColumn();
    QHBoxLayout* buildTopRow();
    QWidget* buildColorBox();
    void buildThicknessMenu(QPushButton* thicknessButton);
    void buildDrawToolMenu();

    ImageNoteWorkArea* m_workArea = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QFrame* m_toolFrame = nullptr;
    NoteEditDragPreview* m_dragPreview = nullptr;
};

} // namespace QMWidgets
