#pragma once

#include <QColor>
#include <QFont>
#include <QLine>
#include <QPixmap>
#include <QPoint>
#include <QVector>
#include <QWidget>

#include "tools/ToolCursor.h"

class QPainter;
class QPen;

namespace QMWidgets {

class NoteEditWidget;

// The drawing surface of the image note editor. The picture itself is never
// drawn on: annotations live in a transparent overlay above it, so the eraser
// removes annotations only. A gesture is previewed while the left button is
// down and committed into the overlay by the paint that follows its release;
// every commit can be undone.
class ImageNoteWorkArea : public QWidget {
    Q_OBJECT
public:
    enum Mode {
        Pen,
        Eraser,
        Highlighter,
        Rectangle,
        FilledRectangle,
        BlurRectangle,
        Oval,
        FilledOval,
        Line,
        Arrow,
        Text,
        TextCanceled,
        TextAccepted
    };
    Q_ENUM(Mode)

    // The eraser and the highlighter widen the thickness tenfold and
    // eightfold: bounded here, their pens stay well inside an int.
    static constexpr int minimumThickness = 1;
    static constexpr int maximumThickness = 100;

    explicit ImageNoteWorkArea(QWidget* parent);

    // The picture with the annotations over it.
    QPixmap composedPixmap();
    bool hasUnsavedChanges() const { return m_unsaved; }
    // Writes the picture as PNG to `fileName` (a new file or a regular one),
    // whole or not at all; slotSave() asks for the name first.
    bool saveTo(const QString& fileName);
    void updateTextStyle();

    Mode mode() const { return m_mode; }
    QColor color() const { return m_color; }
    int thickness() const { return m_thickness; }
    bool dashLine() const { return m_dash; }
    QFont font() const { return m_font; }
    QPixmap overlay() const { return m_overlay; }
    NoteEditWidget* textBox() const { return m_textBox; }

public slots:
    void slotSetPixmap(const QPixmap& pixmap);
    void slotSetMode(QMWidgets::ImageNoteWorkArea::Mode mode);
    void slotSetColor(const QColor& color);
    void slotSetFont(const QFont& font);
    void slotSetThikness(int thickness);
    void slotSetDashLine(bool dash);
    void slotSave();
    void slotUndo();
    void slotRedo();

signals:
    void changed();
    void undoAvailable(bool available);
    void redoAvailable(bool available);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    void drawArrow(QPainter* painter);

private slots:
    void slotEditCanceled();
    void slotEditAccepted();
    void slotSwitchToEdit();

private:
    QPen toolPen(bool dashAllowed, Qt::PenCapStyle cap) const;
    QRect gestureRect() const;
    void paintFreehand(QPainter& overlayPainter, QPainter& screenPainter);
    void paintShape(QPainter& overlayPainter, QPainter& screenPainter);
    void paintBlur(QPainter& overlayPainter, QPainter& screenPainter);
    void paintText(QPainter& overlayPainter, QPainter& screenPainter);
    void drawShape(QPainter& painter);

    QPixmap m_base;
    QPixmap m_overlay;
    QPixmap m_composed;
    QPoint m_start;
    QPoint m_previous;
    QPoint m_current;
    Mode m_mode = Pen;
    QColor m_color = Qt::yellow;
    QFont m_font;
    int m_thickness = 1;
    bool m_dash = false;
    bool m_pressed = false;
    bool m_dirty = false;
    NoteEditWidget* m_textBox = nullptr;
    QVector<QPixmap> m_undo;
    QVector<QPixmap> m_redo;
    QVector<QLine> m_segments;
    bool m_unsaved = true;
    ToolCursor m_toolCursor;
};

} // namespace QMWidgets
