/*
 * Lets the user annotate a picture with strokes, shapes, blurred boxes and text, with undo, redo
 * and saving as PNG. The mouse handlers only record points and two flags and ask for a paint;
 * paintEvent does the drawing through a helper chosen by mode. Pressed and dirty means a preview
 * on the screen, released and dirty a commit into the overlay. Text takes a longer way: the
 * release opens the box, and its accept button later commits the text. slotSetPixmap must come
 * first, since a paint without a picture drops the gesture.
 */
#include "tools/ImageNoteWorkArea.h"

#include "BoundedFile.h"
#include "ColorOperations.h"
#include "FilterOperations.h"
#include "frame/App.h"
#include "frame/Os.h"
#include "tools/NoteEditWidget.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QTextEdit>
#include <QTimer>
#include <QtMath>

namespace QMWidgets {

namespace {

// The history keeps whole overlay copies; past this many bytes the oldest
// steps are forgotten, so a long session on a large screenshot cannot eat
// the machine's memory (32 steps of a 1920 x 1080 overlay).
constexpr qint64 kHistoryBudgetBytes = 256LL * 1024 * 1024;

// Counts four bytes per pixel: 1920 x 1080 gives 8,294,400 bytes. The width is widened to 64 bits
// first, so the product cannot overflow an int.
qint64 pixmapBytes(const QPixmap& pixmap)
{
    return qint64(pixmap.width()) * pixmap.height() * 4;
}

// Drops steps from the front, the oldest end. One step stays even if it alone is over the budget,
// so the one just appended survives. Undo and redo are trimmed separately, each with its own
// budget.
void trimHistory(QVector<QPixmap>& history)
{
    qint64 total = 0;
    for (const QPixmap& step : history)
        total += pixmapBytes(step);
    while (history.size() > 1 && total > kHistoryBudgetBytes) {
        total -= pixmapBytes(history.first());
        history.removeFirst();
    }
}

// The table below is indexed by the mode's number, so its rows must keep the order and the length
// of the enum.
struct CursorPicture {
    const char* path;
    bool tinted;
};

// Per mode; a null path means the arrow cursor.
const CursorPicture kCursorPictures[] = {
    { ":/Pen_cur.png", true },
    { ":/Eraser_cur.png", false },
    { ":/Highlighter_cur.png", true },
    { ":/Rect_cur.png", true },
    { ":/FilledRect_cur.png", true },
    { ":/Blur_cur.png", false },
    { ":/Oval_cur.png", true },
    { nullptr, false },
    { ":/Line_cur.png", true },
    { ":/Arrow_cur.png", true },
    { ":/Text_cur.png", true },
    { nullptr, false },
    { nullptr, false },
};

// Relies on the order of the enum: the drawing tools run from Pen to Arrow and the three text
// modes follow, so a new tool has to go between those ends.
bool isDrawingTool(ImageNoteWorkArea::Mode mode)
{
    return mode >= ImageNoteWorkArea::Pen && mode <= ImageNoteWorkArea::Arrow;
}

} // namespace

ImageNoteWorkArea::ImageNoteWorkArea(QWidget* parent)
    : QWidget(parent)
{
    m_textBox = new NoteEditWidget(this);
    m_textBox->setAutoFillBackground(true);
    m_textBox->hideEditor();
    connect(m_textBox, &NoteEditWidget::cancelClicked, this, &ImageNoteWorkArea::slotEditCanceled);
    connect(m_textBox, &NoteEditWidget::okClicked, this, &ImageNoteWorkArea::slotEditAccepted);
    updateTextStyle();
}

void ImageNoteWorkArea::slotSetPixmap(const QPixmap& pixmap)
{
    m_unsaved = true;
    m_base = pixmap;
    m_composed = pixmap;
    // One widget pixel is one picture pixel, so mouse positions serve as picture coordinates
    // without scaling.
    setFixedSize(pixmap.size());
    m_overlay = QPixmap(pixmap.size());
    // A new QPixmap has undefined contents; it has to start fully transparent to let the picture
    // show through.
    m_overlay.fill(QColor(0, 0, 0, 0));
    m_undo.clear();
    m_redo.clear();
    m_segments.clear();
    emit redoAvailable(false);
    emit undoAvailable(false);
    update();
}

void ImageNoteWorkArea::slotSetMode(Mode mode)
{
    m_mode = mode;
}

void ImageNoteWorkArea::slotSetColor(const QColor& color)
{
    m_color = color;
    updateTextStyle();
}

void ImageNoteWorkArea::slotSetFont(const QFont& font)
{
    m_font = font;
    updateTextStyle();
}

void ImageNoteWorkArea::slotSetThikness(int thickness)
{
    m_thickness = qBound(minimumThickness, thickness, maximumThickness);
}

void ImageNoteWorkArea::slotSetDashLine(bool dash)
{
    m_dash = dash;
}

void ImageNoteWorkArea::updateTextStyle()
{
    m_textBox->textEdit()->setStyleSheet(
        QStringLiteral("QTextEdit{color: %1; background: rgba(10, 10, 10, 5);}").arg(m_color.name()));
}

// ---- Pointer input -----------------------------------------------------------

void ImageNoteWorkArea::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        m_start = m_previous = m_current = event->localPos().toPoint();
        m_pressed = true;
        m_dirty = true;
        update();
    }
    QWidget::mousePressEvent(event);
}

void ImageNoteWorkArea::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton) {
        m_previous = m_current;
        m_current = event->localPos().toPoint();
        m_pressed = true;
        m_dirty = true;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ImageNoteWorkArea::mouseReleaseEvent(QMouseEvent* event)
{
    // At a release buttons() no longer holds the released button, so button() is asked here. Dirty
    // without pressed is what tells the next paint to commit.
    if (event->button() == Qt::LeftButton) {
        m_previous = m_current;
        m_current = event->localPos().toPoint();
        m_pressed = false;
        m_dirty = true;
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

// ---- Cursor ------------------------------------------------------------------

void ImageNoteWorkArea::enterEvent(QEvent* event)
{
    const CursorPicture& picture = kCursorPictures[m_mode];
    if (!picture.path) {
        qDebug() << "Default";
        m_toolCursor.set(QCursor(Qt::ArrowCursor));
    } else {
        QImage image(QString::fromLatin1(picture.path));
        if (picture.tinted)
            image = MGraphX::replaceHue(image, QColor(0, 0, 255, 255), m_color);
        // The hot spot defaults to the middle of the picture.
        m_toolCursor.set(QCursor(QPixmap::fromImage(image)));
    }
    QWidget::enterEvent(event);
}

void ImageNoteWorkArea::leaveEvent(QEvent* event)
{
    m_toolCursor.set(QCursor(Qt::ArrowCursor));
    QWidget::leaveEvent(event);
}

// ---- Painting ----------------------------------------------------------------

QPen ImageNoteWorkArea::toolPen(bool dashAllowed, Qt::PenCapStyle cap) const
{
    const Qt::PenStyle style = dashAllowed && m_dash ? Qt::DashLine : Qt::SolidLine;
    return QPen(QBrush(m_color), m_thickness, style, cap, Qt::BevelJoin);
}

// Orders the corners, so a drag from (50, 40) to (10, 90) spans (10, 40) to (50, 90). QRect counts
// both corners: this one is 41 wide, and a plain click yields 1 x 1, not an empty box.
QRect ImageNoteWorkArea::gestureRect() const
{
    return QRect(QPoint(qMin(m_start.x(), m_current.x()), qMin(m_start.y(), m_current.y())),
        QPoint(qMax(m_start.x(), m_current.x()), qMax(m_start.y(), m_current.y())));
}

void ImageNoteWorkArea::paintEvent(QPaintEvent*)
{
    if (m_base.isNull()) {
        m_dirty = false;
        return;
    }
    // The state before the gesture about to be committed is what undo brings back.
    if (m_dirty && !m_pressed && !m_textBox->isVisible()) {
        // The append shares the pixels; opening a painter on m_overlay below detaches it, so the
        // stored step stays unchanged. For text the step is taken when the release opens the box,
        // and moving an open box adds none.
        m_undo.append(m_overlay);
        trimHistory(m_undo);
        emit undoAvailable(true);
    }

    QPainter overlayPainter(&m_overlay);
    QPainter screenPainter(this);
    overlayPainter.setRenderHint(QPainter::Antialiasing);
    screenPainter.setRenderHint(QPainter::Antialiasing);
    screenPainter.drawPixmap(0, 0, m_base);

    // slotSetMode leaves an open text box alone, so it is closed here, once a drawing tool paints.
    if (isDrawingTool(m_mode))
        m_textBox->hideEditor();

    switch (m_mode) {
    case Pen:
    case Eraser:
    case Highlighter:
        paintFreehand(overlayPainter, screenPainter);
        break;
    case Rectangle:
    case FilledRectangle:
    case Oval:
    case FilledOval:
    case Line:
    case Arrow:
        paintShape(overlayPainter, screenPainter);
        break;
    case BlurRectangle:
        paintBlur(overlayPainter, screenPainter);
        break;
    case Text:
    case TextCanceled:
    case TextAccepted:
        paintText(overlayPainter, screenPainter);
        break;
    }

    // Both painters end before the signal, because a slot may read the overlay, for example
    // through composedPixmap().
    overlayPainter.end();
    screenPainter.end();
    // An accept comes from a button, not from the mouse here, so it does not set m_dirty and the
    // mode is tested as well.
    if (m_dirty || m_mode == TextAccepted) {
        emit changed();
        m_unsaved = true;
    }
    m_dirty = false;
}

void ImageNoteWorkArea::paintFreehand(QPainter& overlayPainter, QPainter& screenPainter)
{
    QPen pen;
    qreal opacity = 1.0;
    if (m_mode == Pen) {
        pen = toolPen(true, Qt::RoundCap);
    } else if (m_mode == Highlighter) {
        pen = toolPen(false, Qt::SquareCap);
        pen.setWidth(m_thickness * 8);
        // Two overlapping segments cover 1 - 0.9 x 0.9 = 19 percent, three about 27.
        opacity = 0.1;
    } else {
        // A transparent pen changes nothing in the default mode; with CompositionMode_Source, set
        // below, it replaces the overlay's pixels with transparent ones. A thickness of 3 erases
        // 30 pixels wide.
        pen = QPen(QBrush(QColor(0, 0, 0, 0)), m_thickness * 10, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    }

    auto drawSegments = [this, &pen, opacity](QPainter& painter) {
        painter.setPen(pen);
        painter.setOpacity(opacity);
        if (m_mode == Eraser)
            painter.setCompositionMode(QPainter::CompositionMode_Source);
        // One segment at a time, so a highlighter's overlaps darken.
        for (const QLine& segment : qAsConst(m_segments))
            painter.drawLine(segment);
    };

    if (m_pressed) {
        // A paint with no new mouse input must not add the last segment again, which would darken
        // a highlighter stroke.
        if (!m_dirty) {
            screenPainter.drawPixmap(0, 0, m_overlay);
            return;
        }
        m_segments.append(QLine(m_previous, m_current));
        if (m_mode == Eraser) {
            // Erased parts show the picture under the overlay.
            QPixmap erased = m_overlay;
            // Working on a copy leaves m_overlay whole until the commit. Source mode straight on
            // the screen painter would wipe out the picture too.
            QPainter painter(&erased);
            painter.setRenderHint(QPainter::Antialiasing);
            drawSegments(painter);
            painter.end();
            screenPainter.drawPixmap(0, 0, erased);
        } else {
            // The overlay goes first: drawSegments leaves its opacity set on the painter, and a
            // highlighter's 0.1 would fade the overlay too.
            screenPainter.drawPixmap(0, 0, m_overlay);
            drawSegments(screenPainter);
        }
        return;
    }
    if (m_dirty) {
        drawSegments(overlayPainter);
        m_segments.clear();
    }
    screenPainter.drawPixmap(0, 0, m_overlay);
}

void ImageNoteWorkArea::drawShape(QPainter& painter)
{
    switch (m_mode) {
    case Rectangle:
    case FilledRectangle:
        painter.drawRect(gestureRect());
        break;
    case Oval:
    case FilledOval:
        painter.drawEllipse(gestureRect());
        break;
    case Line:
        painter.drawLine(m_start, m_current);
        break;
    case Arrow:
        drawArrow(&painter);
        break;
    default:
        break;
    }
}

void ImageNoteWorkArea::paintShape(QPainter& overlayPainter, QPainter& screenPainter)
{
    bool dashAllowed = true;
    if (m_mode == Oval || m_mode == FilledOval) {
        // Dashes on a very narrow oval would break it into specks.
        dashAllowed = qAbs(m_start.x() - m_current.x()) >= 5 && qAbs(m_start.y() - m_current.y()) >= 5;
    }
    const QPen pen = toolPen(dashAllowed, Qt::SquareCap);
    QBrush brush(Qt::NoBrush);
    if (m_mode == FilledRectangle || m_mode == FilledOval) {
        QColor fill = m_color;
        fill.setAlpha(200);
        brush = QBrush(fill, Qt::SolidPattern);
    }
    for (QPainter* painter : { &overlayPainter, &screenPainter }) {
        painter->setPen(pen);
        painter->setBrush(brush);
    }

    if (m_pressed) {
        screenPainter.drawPixmap(0, 0, m_overlay);
        if (m_dirty)
            drawShape(screenPainter);
        return;
    }
    if (m_dirty)
        drawShape(overlayPainter);
    screenPainter.drawPixmap(0, 0, m_overlay);
}

void ImageNoteWorkArea::paintBlur(QPainter& overlayPainter, QPainter& screenPainter)
{
    // Clipped to the picture, since a drag can run past the widget's edge. If nothing is left, no
    // blur is made.
    const QRect box = gestureRect().intersected(m_base.rect());
    // Blurs m_base, not the composed picture, so annotations are not smeared in and blurring the
    // same box twice does not blur it further.
    auto blurredBox = [this, &box]() {
        const QImage blurred = MGraphX::blur(m_base.toImage(), box, 10, false);
        return blurred.copy(box);
    };

    if (m_pressed) {
        screenPainter.drawPixmap(0, 0, m_overlay);
        if (m_dirty && !box.isEmpty())
            screenPainter.drawImage(box.topLeft(), blurredBox());
        return;
    }
    // The blurred picture covers whatever was drawn inside the box before.
    if (m_dirty && !box.isEmpty())
        overlayPainter.drawImage(box.topLeft(), blurredBox());
    screenPainter.drawPixmap(0, 0, m_overlay);
}

void ImageNoteWorkArea::paintText(QPainter& overlayPainter, QPainter& screenPainter)
{
    // The box's corners were stored in m_start and m_current when it opened; the text goes between
    // them in one font and colour, wrapped at words.
    if (m_mode == TextAccepted) {
        QTextEdit* edit = m_textBox->textEdit();
        overlayPainter.setFont(edit->currentFont());
        overlayPainter.setPen(toolPen(true, Qt::SquareCap));
        overlayPainter.drawText(QRect(QPoint(m_start.x() + 3, m_start.y() + 3), m_current), Qt::TextWordWrap,
            edit->toPlainText());
        // Emptied for the next note, and so that another paint before the mode returns to Text has
        // nothing to draw a second time.
        edit->clear();
    }
    // Only now: nothing repaints after an accept, so the screen must show
    // the text the overlay has just taken.
    screenPainter.drawPixmap(0, 0, m_overlay);
    // Accepts, cancels and paints without a new gesture end here, so the box is opened or moved
    // only by the mouse.
    if (m_mode != Text || !m_dirty)
        return;
    if (m_pressed) {
        screenPainter.setPen(QPen());
        screenPainter.setBrush(Qt::NoBrush);
        screenPainter.drawRect(QRect(m_start, m_current));
        return;
    }
    m_textBox->showEditor();
    // The distance is the sum of both sides: 60 by 40 gives 100 and the usual box of 220 x 90, 60
    // by 41 gives 101 and the dragged rectangle.
    QRect box;
    // A click or a short drag opens a box of the usual size.
    if (qAbs(m_start.x() - m_current.x()) + qAbs(m_start.y() - m_current.y()) <= 100)
        box = QRect(m_start, m_start + QPoint(219, 89));
    else
        box = gestureRect();
    m_start = box.topLeft();
    m_current = box.bottomRight();
    m_textBox->setGeometry(box);
    screenPainter.setPen(QPen(QBrush(Qt::white), 2, Qt::DashLine));
    screenPainter.setBrush(Qt::NoBrush);
    screenPainter.drawRect(box);
}

// Draws the shaft, then moves the origin to the tip and turns it so that the head's two lines run
// back towards the start. The head is solid even on a dashed shaft.
void ImageNoteWorkArea::drawArrow(QPainter* painter)
{
    painter->drawLine(m_start, m_current);
    const double dx = m_start.x() - m_current.x();
    const double dy = m_start.y() - m_current.y();
    const double length = std::sqrt(dx * dx + dy * dy);
    // A click gives no direction to point the head in.
    if (length == 0)
        return;
    painter->save();
    QPen pen = painter->pen();
    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    painter->translate(m_current);
    // Pointing down or level, the head is that of a downward arrow turned by an arcsine: from (0,
    // 0) to (100, 0), dx / length is -1, the turn is -90 degrees and the head opens to the left.
    // Pointing up, it is that of a leftward arrow turned by an arccosine. Each function is
    // unambiguous only in its own half.
    if (dy <= 0) {
        painter->rotate(std::asin(dx / length) * 180 / 3.14159);
        painter->drawLine(QPoint(0, 0), QPoint(-12, -30));
        painter->drawLine(QPoint(0, 0), QPoint(12, -30));
    } else {
        painter->rotate(std::acos(dx / length) * 180 / 3.14159);
        painter->drawLine(QPoint(0, 0), QPoint(30, 12));
        painter->drawLine(QPoint(0, 0), QPoint(30, -12));
    }
    painter->restore();
}

// ---- Text box ------------------------------------------------------------------

void ImageNoteWorkArea::slotEditCanceled()
{
    if (!qobject_cast<QWidget*>(sender()))
        return;
    m_textBox->hideEditor();
    m_textBox->textEdit()->clear();
    m_mode = TextCanceled;
    repaint();
    QTimer::singleShot(100, this, &ImageNoteWorkArea::slotSwitchToEdit);
}

void ImageNoteWorkArea::slotEditAccepted()
{
    if (!qobject_cast<QWidget*>(sender()))
        return;
    m_textBox->hideEditor();
    m_mode = TextAccepted;
    // Must be immediate: this paint writes the text into the overlay, and it has to run before the
    // timer sets the mode back to Text.
    repaint();
    QTimer::singleShot(100, this, &ImageNoteWorkArea::slotSwitchToEdit);
}

void ImageNoteWorkArea::slotSwitchToEdit()
{
    m_mode = Text;
}

// ---- History -------------------------------------------------------------------

void ImageNoteWorkArea::slotUndo()
{
    if (!m_undo.isEmpty()) {
        m_redo.append(m_overlay);
        trimHistory(m_redo);
        m_overlay = m_undo.takeLast();
        repaint();
        // With no gesture pending, the paint neither records a step nor emits changed(), so the
        // signal is sent here.
        emit changed();
    }
    emit undoAvailable(!m_undo.isEmpty());
    emit redoAvailable(!m_redo.isEmpty());
}

void ImageNoteWorkArea::slotRedo()
{
    if (!m_redo.isEmpty()) {
        m_undo.append(m_overlay);
        trimHistory(m_undo);
        m_overlay = m_redo.takeLast();
        repaint();
        emit changed();
    }
    emit redoAvailable(!m_redo.isEmpty());
    emit undoAvailable(!m_undo.isEmpty());
}

// ---- Saving --------------------------------------------------------------------

void ImageNoteWorkArea::slotSave()
{
    App* app = App::instance();
    const QString folder = app ? app->lastSaveFolder() : QString();
    const QString suggested = folder + QStringLiteral("/EditedScreenShot_")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"))
        + QStringLiteral(".png");
    const QString fileName
        = Os::getSaveFileName(this, tr("Save Picture"), suggested, QStringLiteral("*.png"));
    if (fileName.isEmpty())
        return;
    saveTo(fileName);
    if (app)
        app->setLastSaveFolder(fileName);
}

// True only after the commit. QSaveFile collects the data aside and replaces the target at
// commit(), so a failed encoding leaves an existing file as it was.
bool ImageNoteWorkArea::saveTo(const QString& fileName)
{
    // QSaveFile would put a regular file in place of a folder, device or FIFO.
    if (!mayReplaceWithFile(fileName))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The text box is left out: an open box is not part of the picture.
    QPixmap picture(size());
    // render() sends paintEvent's drawing into the pixmap. As that paint may set m_unsaved, the
    // flag is cleared only afterwards.
    render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    // Only a file written whole counts as saved.
    if (!picture.save(&file, "PNG") || !file.commit())
        return false;
    m_unsaved = false;
    return true;
}

QPixmap ImageNoteWorkArea::composedPixmap()
{
    if (m_composed.isNull())
        return m_composed;
    QPainter painter(&m_composed);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, m_base);
    painter.drawPixmap(0, 0, m_overlay);
    painter.end();
    return m_composed;
}

} // namespace QMWidgets
