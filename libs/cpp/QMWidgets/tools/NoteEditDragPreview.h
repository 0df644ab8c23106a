#pragma once

#include <QPixmap>
#include <QPoint>
#include <QWidget>

namespace QMWidgets {

// The thumbnail of the annotated picture at the top of the note editor's
// tool column; dragging it hands the picture to other programs as a PNG file.
class NoteEditDragPreview : public QWidget {
    Q_OBJECT
public:
    explicit NoteEditDragPreview(QWidget* parent);

    QPixmap pixmap() const { return m_pixmap; }
    // The file the next drag would carry (written on the way), or an empty
    // string when none of the candidates can be written.
    QString writeDragFile() const;

public slots:
    void slotSetPixmap(const QPixmap& pixmap);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void startDrag();

    QPixmap m_pixmap;
    QPoint m_dragStart;
};

} // namespace QMWidgets
