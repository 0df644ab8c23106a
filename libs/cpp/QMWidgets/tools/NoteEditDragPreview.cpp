/*
 * Shows a stretched thumbnail of a picture and lets the user drag it out as a file. A left press
 * stores the start point; a move far enough from it writes the pixmap to the downloads folder and
 * starts a copy drag with that file's URL. If no file can be opened for writing, no drag starts.
 */
#include "tools/NoteEditDragPreview.h"

#include "frame/App.h"

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace QMWidgets {

namespace {
// The drag file's name without a number, then numbered 1 to 31.
constexpr int kDragFileCandidates = 32;
} // namespace

NoteEditDragPreview::NoteEditDragPreview(QWidget* parent)
    : QWidget(parent)
{
    setMinimumSize(60, 50);
}

void NoteEditDragPreview::slotSetPixmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    update();
}

void NoteEditDragPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_pixmap.isNull())
        painter.drawPixmap(0, 0, m_pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    const QRect caption(0, 0, width(), 15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 127));
    painter.drawRect(caption);
    painter.setPen(Qt::white);
    painter.drawText(caption, Qt::AlignCenter, tr("Drag"));
    painter.drawPixmap(rect(), QPixmap(QStringLiteral(":/steklo.png")));
}

void NoteEditDragPreview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragStart = event->pos();
    QWidget::mousePressEvent(event);
}

void NoteEditDragPreview::mouseMoveEvent(QMouseEvent* event)
{
    // Small tremors of a click do not count: at a drag distance of 10, a move of 6 by 4 starts
    // nothing, 6 by 5 does.
    if ((event->buttons() & Qt::LeftButton)
        && (event->pos() - m_dragStart).manhattanLength() > QApplication::startDragDistance())
        startDrag();
    QWidget::mouseMoveEvent(event);
}

QString NoteEditDragPreview::writeDragFile() const
{
    const QString stem = App::downloadsDirectory(true) + QStringLiteral("VelmoraDrag");
    for (int i = 0; i < kDragFileCandidates; ++i) {
        const QString name = stem + (i == 0 ? QString() : QString::number(i)) + QStringLiteral(".png");
        QFile file(name);
        // A file that opens is overwritten, so numbers appear only when an earlier name refuses to
        // open.
        if (!file.open(QIODevice::WriteOnly))
            continue;
        m_pixmap.save(&file, "PNG");
        // Closed here so that the buffered data is written out before another program gets the
        // name.
        file.close();
        return name;
    }
    return QString();
}

void NoteEditDragPreview::startDrag()
{
    const QString fileName = writeDragFile();
    if (fileName.isEmpty())
        return;
    auto* mime = new QMimeData;
    mime->setUrls({ QUrl::fromLocalFile(fileName) });
    auto* drag = new QDrag(this);
    // The drag takes ownership of the mime data.
    drag->setMimeData(mime);
    if (!m_pixmap.isNull())
        drag->setPixmap(m_pixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    drag->exec(Qt::CopyAction);
}

} // namespace QMWidgets
