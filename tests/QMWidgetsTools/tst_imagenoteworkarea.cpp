/*
 * Drives ImageNoteWorkArea with simulated mouse gestures and checks what ends up on its overlay,
 * in the composed picture, in the signals and on disk. The notes live on a transparent overlay
 * above the picture, so tests read alpha there to see what a tool drew, and compare the composed
 * picture with the photo to see what shows through. Each test starts on a fresh 240 x 160 area in
 * its initial mode and colour, so it sets whatever else it depends on before the gesture. Signal
 * spies are created after the setup steps whose signals must not be counted. The last test works
 * on the text box widget alone.
 */
#include "ColorOperations.h"
#include "FilterOperations.h"
#include "ModalResponder.h"
#include "TestSupport.h"
#include "ToolsTestSupport.h"
#include "frame/App.h"
#include "tools/ImageNoteWorkArea.h"
#include "tools/NoteEditWidget.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

using QMWidgets::ImageNoteWorkArea;
using namespace ToolsTest;

// Lets Mode be the type of a test data column: QtTest stores and fetches column values by meta
// type.
Q_DECLARE_METATYPE(ImageNoteWorkArea::Mode)

namespace {

// One fixed format for every reading: overlayEmpty can walk the rows as QRgb, and two overlays can
// be compared with ==, which also takes the image format into account.
QImage overlayOf(ImageNoteWorkArea& area)
{
    return area.overlay().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Converts the whole overlay on each call. That is fine for a few points, but loops over all
// pixels should take overlayOf once and read from that.
int alphaAt(ImageNoteWorkArea& area, const QPoint& at)
{
    return qAlpha(overlayOf(area).pixel(at));
}

// Expects a 32-bit ARGB image such as overlayOf returns, because the rows are read as QRgb. Stops
// at the first pixel with any alpha; colour under zero alpha is ignored.
bool overlayEmpty(const QImage& overlay)
{
    for (int y = 0; y < overlay.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(overlay.constScanLine(y));
        for (int x = 0; x < overlay.width(); ++x)
            if (qAlpha(row[x]) != 0)
                return false;
    }
    return true;
}

// The overlay a single shape would give, drawn by hand with the pen the
// tool's rules name.
QImage expectedShape(const QSize& size, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(size);
    // A new QPixmap has undefined content, so it must be cleared to transparent before painting.
    pixmap.fill(QColor(0, 0, 0, 0));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // The painter must let go of the pixmap before its content is read back.
    painter.end();
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// QtTest finds the tests as private slots and pairs each one with the slot of the same name ending
// in _data, which fills its table of rows.
class TestImageNoteWorkArea : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and, for tests with a table, before every row, so no row sees the
    // overlay or history of another.
    void init();
    void cleanup();

    void newPictureResetsHistory();
    void gestureOfEachToolCommitsOneStep_data();
    void gestureOfEachToolCommitsOneStep();
    void shapesAreDrawnBetweenTheCorners();
    void ovalTurnsSolidWhenNarrow_data();
    void ovalTurnsSolidWhenNarrow();
    void eraserClearsTheOverlayOnly();
    void thicknessIsBounded_data();
    void thicknessIsBounded();
    void blurBoxCoversEarlierNotes();
    void arrowHeadPointsBackAlongTheShaft_data();
    void arrowHeadPointsBackAlongTheShaft();
    void arrowClickDrawsNoHead();
    void rightButtonDoesNothing();
    void undoAndRedo();
    void historyIsBounded();
    void textBoxPlacement_data();
    void textBoxPlacement();
    void acceptedTextIsDrawnInTheBox();
    void cancelledTextLeavesAnEmptyStep();
    void saveWritesTheComposedPicture();
    void saveLeavesTheOpenTextBoxOut();
    void failedSaveKeepsTheChangesUnsaved();
    void saveReplacesOnlyRegularFiles();
    void cursorFollowsToolAndColour();
    void noteTextEditorSizes();

private:
    // Has no parent, so the test owns it. It is null once deleted, which allows a test to delete
    // the area itself before cleanup runs.
    ImageNoteWorkArea* m_area = nullptr;
    // The picture as handed to the area, kept as the reference for what must stay unpainted.
    QPixmap m_photo;
};

void TestImageNoteWorkArea::init()
{
    m_photo = photo(240, 160);
    m_area = new ImageNoteWorkArea(nullptr);
    m_area->slotSetPixmap(m_photo);
    m_area->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_area));
    settle();
}

void TestImageNoteWorkArea::cleanup()
{
    // Does nothing if the test has already deleted the area and set the pointer to null.
    delete m_area;
    m_area = nullptr;
}

void TestImageNoteWorkArea::newPictureResetsHistory()
{
    drag(m_area, QPoint(10, 10), QPoint(60, 60));
    // Created after the gesture, so only the signals sent by slotSetPixmap are counted.
    QSignalSpy undo(m_area, &ImageNoteWorkArea::undoAvailable);
    QSignalSpy redo(m_area, &ImageNoteWorkArea::redoAvailable);
    QSignalSpy order(m_area, &ImageNoteWorkArea::redoAvailable);
    m_area->slotSetPixmap(photo(100, 80));
    settle();
    // The widget takes the size of its picture, so mouse positions in these tests are picture
    // pixels.
    QCOMPARE(m_area->size(), QSize(100, 80));
    QCOMPARE(undo.count(), 1);
    QCOMPARE(undo.first().first().toBool(), false);
    QCOMPARE(redo.count(), 1);
    QCOMPARE(redo.first().first().toBool(), false);
    QVERIFY(overlayEmpty(overlayOf(*m_area)));
    // A picture that was just set counts as unsaved even with no note on it.
    QVERIFY(m_area->hasUnsavedChanges());

    // Nothing to undo until the next gesture.
    m_area->slotUndo();
    QVERIFY(overlayEmpty(overlayOf(*m_area)));
}

// Eraser and Text are not in the table: erasing an empty overlay leaves it empty, which the test's
// check would reject, and Text opens a box instead of drawing.
void TestImageNoteWorkArea::gestureOfEachToolCommitsOneStep_data()
{
    QTest::addColumn<ImageNoteWorkArea::Mode>("mode");
    QTest::newRow("pen") << ImageNoteWorkArea::Pen;
    QTest::newRow("highlighter") << ImageNoteWorkArea::Highlighter;
    QTest::newRow("rectangle") << ImageNoteWorkArea::Rectangle;
    QTest::newRow("filled rectangle") << ImageNoteWorkArea::FilledRectangle;
    QTest::newRow("blur") << ImageNoteWorkArea::BlurRectangle;
    QTest::newRow("oval") << ImageNoteWorkArea::Oval;
    QTest::newRow("filled oval") << ImageNoteWorkArea::FilledOval;
    QTest::newRow("line") << ImageNoteWorkArea::Line;
    QTest::newRow("arrow") << ImageNoteWorkArea::Arrow;
}

void TestImageNoteWorkArea::gestureOfEachToolCommitsOneStep()
{
    QFETCH(ImageNoteWorkArea::Mode, mode);
    m_area->slotSetMode(mode);
    QSignalSpy undo(m_area, &ImageNoteWorkArea::undoAvailable);
    QSignalSpy changed(m_area, &ImageNoteWorkArea::changed);
    const QImage base = m_photo.toImage();

    drag(m_area, QPoint(30, 30), QPoint(150, 110));
    QCOMPARE(undo.count(), 1);
    QCOMPARE(undo.first().first().toBool(), true);
    // press, four moves and the release each paint once
    QCOMPARE(changed.count(), 6);
    QVERIFY(!overlayEmpty(overlayOf(*m_area)));
    // The gesture may only paint on the overlay, never on the picture it was given.
    QCOMPARE(m_photo.toImage(), base);

    // A single undo must remove the whole gesture, not just its last move.
    m_area->slotUndo();
    QVERIFY(overlayEmpty(overlayOf(*m_area)));
}

void TestImageNoteWorkArea::shapesAreDrawnBetweenTheCorners()
{
    m_area->slotSetThikness(3);
    m_area->slotSetMode(ImageNoteWorkArea::Rectangle);
    // Dragged up and to the left: the same corners.
    drag(m_area, QPoint(150, 110), QPoint(30, 30));
    // The 3 px pen reaches 1.5 px to each side of the edge at x = 30, from 28.5 to 31.5, so pixel
    // 30 is fully covered even with antialiasing. The point (90, 70) is the middle of the box and
    // must stay clear.
    QCOMPARE(alphaAt(*m_area, QPoint(30, 70)), 255);
    QCOMPARE(alphaAt(*m_area, QPoint(150, 70)), 255);
    QCOMPARE(alphaAt(*m_area, QPoint(90, 70)), 0);

    m_area->slotSetMode(ImageNoteWorkArea::FilledRectangle);
    m_area->slotSetColor(QColor(255, 0, 0));
    drag(m_area, QPoint(180, 10), QPoint(230, 50));
    // The middle of the box: (180 + 230) / 2 = 205 and (10 + 50) / 2 = 30. Filled shapes have
    // alpha 200 rather than 255, so the picture stays visible under them.
    const QRgb inside = overlayOf(*m_area).pixel(205, 30);
    QCOMPARE(qAlpha(inside), 200);
    QCOMPARE(qRed(inside), 255);
    QCOMPARE(qGreen(inside), 0);

    m_area->slotSetMode(ImageNoteWorkArea::FilledOval);
    drag(m_area, QPoint(10, 120), QPoint(70, 156));
    QCOMPARE(alphaAt(*m_area, QPoint(40, 138)), 200); // centre filled
    // Inside the bounding box but not the oval: with centre (40, 138) and half axes of about 30
    // and 18, (28/30)² + (16/18)² is about 1.66, more than 1.
    QCOMPARE(alphaAt(*m_area, QPoint(12, 122)), 0); // outside the ellipse
}

void TestImageNoteWorkArea::ovalTurnsSolidWhenNarrow_data()
{
    // The gesture starts at (10, 10), so x = 14 and x = 15 lie on either side of the limit while
    // the height stays at 30. The widths in the row names are the distance between the corners, 14
    // - 10 = 4; a QRect built from both corners counts one more.
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("dashed");
    QTest::newRow("4 px wide: solid") << QPoint(14, 40) << false;
    QTest::newRow("5 px wide: dashed") << QPoint(15, 40) << true;
    QTest::newRow("wide and tall: dashed") << QPoint(90, 90) << true;
}

void TestImageNoteWorkArea::ovalTurnsSolidWhenNarrow()
{
    QFETCH(QPoint, to);
    QFETCH(bool, dashed);
    m_area->slotSetDashLine(true);
    m_area->slotSetThikness(2);
    m_area->slotSetMode(ImageNoteWorkArea::Oval);
    drag(m_area, QPoint(10, 10), to, 1);

    const QRect box(QPoint(10, 10), to);
    const QImage expected = expectedShape(m_area->size(), [&](QPainter& p) {
        // No colour was set, so yellow is the colour a new area starts with. Cap and join matter
        // as well, since the images are compared pixel by pixel and the square cap lengthens every
        // dash.
        p.setPen(
            QPen(QBrush(Qt::yellow), 2, dashed ? Qt::DashLine : Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawEllipse(box);
    });
    QCOMPARE(overlayOf(*m_area), expected);
}

void TestImageNoteWorkArea::eraserClearsTheOverlayOnly()
{
    m_area->slotSetThikness(10);
    m_area->slotSetMode(ImageNoteWorkArea::Highlighter);
    m_area->slotSetMode(ImageNoteWorkArea::FilledRectangle);
    drag(m_area, QPoint(1, 1), QPoint(239, 159));
    // Makes sure there is something to erase; otherwise the zero alphas below would prove nothing.
    QCOMPARE(alphaAt(*m_area, QPoint(120, 80)), 200);

    // The eraser is ten times as wide as the thickness: 15 gives 150 px. Around y = 80 that
    // reaches from 5 to 155, so the points at y = 10 and y = 150 are inside it.
    m_area->slotSetThikness(15);
    m_area->slotSetMode(ImageNoteWorkArea::Eraser);
    drag(m_area, QPoint(1, 80), QPoint(239, 80), 8);
    // A 150 px wide round stroke: cleared 70 px above and below its line.
    QCOMPARE(alphaAt(*m_area, QPoint(120, 80)), 0);
    QCOMPARE(alphaAt(*m_area, QPoint(120, 10)), 0);
    QCOMPARE(alphaAt(*m_area, QPoint(120, 150)), 0);
    // Erasing must bring back the original picture, not paint something over it.
    QCOMPARE(m_area->composedPixmap().toImage().pixel(120, 80), m_photo.toImage().pixel(120, 80));
}

void TestImageNoteWorkArea::thicknessIsBounded_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("kept");
    QTest::newRow("widest of the menu") << 15 << 15;
    QTest::newRow("zero") << 0 << 1;
    QTest::newRow("negative") << -4 << 1;
    // Fits in an int by itself, but the eraser's factor of ten would make it 3,000,000,000, above
    // the int limit of 2,147,483,647. The bound therefore has to apply before the multiplication.
    QTest::newRow("3e8") << 300000000 << ImageNoteWorkArea::maximumThickness;
    QTest::newRow("largest int") << INT_MAX << ImageNoteWorkArea::maximumThickness;
}

void TestImageNoteWorkArea::thicknessIsBounded()
{
    QFETCH(int, given);
    QFETCH(int, kept);
    // Static because a message handler is a plain function pointer: the lambda can capture nothing
    // and reaches only variables with static storage. The list outlives a row, so it is cleared at
    // the start of each.
    static QStringList penWarnings;
    penWarnings.clear();
    static QtMessageHandler previous = nullptr;
    previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
              if (text.contains(QLatin1String("pen width"), Qt::CaseInsensitive))
                  penWarnings << text;
              // Passes every message on, so the test log still shows what it would without this
              // handler.
              previous(type, context, text);
          });
    m_area->slotSetThikness(given);
    QCOMPARE(m_area->thickness(), kept);
    // Every tool still draws: a pen that overflowed would draw nothing.
    m_area->slotSetMode(ImageNoteWorkArea::FilledRectangle);
    // Covers nearly the whole overlay, which gives the eraser something to remove and the
    // highlighter something to draw over. Each stroke must then change the overlay.
    drag(m_area, QPoint(1, 1), QPoint(239, 159));
    for (const auto mode : { ImageNoteWorkArea::Highlighter, ImageNoteWorkArea::Eraser }) {
        m_area->slotSetMode(mode);
        const QImage before = overlayOf(*m_area);
        drag(m_area, QPoint(100, 80), QPoint(140, 80), 2);
        QVERIFY(overlayOf(*m_area) != before);
    }
    qInstallMessageHandler(previous);
    QCOMPARE(penWarnings, QStringList());
}

void TestImageNoteWorkArea::blurBoxCoversEarlierNotes()
{
    m_area->slotSetMode(ImageNoteWorkArea::FilledRectangle);
    drag(m_area, QPoint(20, 20), QPoint(200, 140));
    m_area->slotSetMode(ImageNoteWorkArea::BlurRectangle);
    // Dragged up and to the left, and entirely inside the filled rectangle, so each point checked
    // in the box had a note under it.
    drag(m_area, QPoint(100, 120), QPoint(40, 50));

    const QRect box(QPoint(40, 50), QPoint(100, 120));
    // Computed from the photo alone. Equal pixels in the composed picture mean that the box holds
    // the blurred picture and hides the earlier note, instead of blurring the note along with it.
    const QImage blurred = MGraphX::blur(m_photo.toImage(), box, 10, false);
    const QImage composed = m_area->composedPixmap().toImage();
    // The two corners are included because the box covers both end points of the drag.
    for (const QPoint& at : { box.topLeft(), box.center(), box.bottomRight() })
        QCOMPARE(composed.pixel(at), blurred.pixel(at));
    // Outside the box the earlier note stays.
    QCOMPARE(alphaAt(*m_area, QPoint(150, 80)), 200);
}

void TestImageNoteWorkArea::arrowHeadPointsBackAlongTheShaft_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QPoint>("headEnd1");
    QTest::addColumn<QPoint>("headEnd2");
    // The head's strokes are 30 px long along the shaft and 12 px off it.
    QTest::newRow("to the right") << QPoint(20, 75) << QPoint(150, 75) << QPoint(120, 63) << QPoint(120, 87);
    QTest::newRow("to the left") << QPoint(200, 75) << QPoint(60, 75) << QPoint(90, 63) << QPoint(90, 87);
    // Shaft upwards with its tip at y = 20: the head ends lie 30 px back, at y = 50, and 12 px to
    // each side, at x = 75 - 12 = 63 and 75 + 12 = 87. The four directions together catch a wrong
    // sign in either axis.
    QTest::newRow("upwards") << QPoint(75, 140) << QPoint(75, 20) << QPoint(63, 50) << QPoint(87, 50);
    QTest::newRow("downwards") << QPoint(75, 10) << QPoint(75, 140) << QPoint(63, 110) << QPoint(87, 110);
}

void TestImageNoteWorkArea::arrowHeadPointsBackAlongTheShaft()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QPoint, headEnd1);
    QFETCH(QPoint, headEnd2);
    m_area->slotSetThikness(3);
    m_area->slotSetMode(ImageNoteWorkArea::Arrow);
    drag(m_area, from, to, 1);
    QCOMPARE(alphaAt(*m_area, to), 255);
    // Looser than at the tip, because a stroke's very end may cover its last pixel only partly.
    QVERIFY(alphaAt(*m_area, headEnd1) > 100);
    QVERIFY(alphaAt(*m_area, headEnd2) > 100);
}

void TestImageNoteWorkArea::arrowClickDrawsNoHead()
{
    // The thinnest pen keeps the dot of the shaft within the 3 px allowed around the click.
    m_area->slotSetThikness(1);
    m_area->slotSetMode(ImageNoteWorkArea::Arrow);
    // Press and release at one point give a shaft of zero length, which has no direction for a
    // head to follow.
    click(m_area, QPoint(100, 100));
    const QImage overlay = overlayOf(*m_area);
    // At most the dot of the shaft: nothing 3 px or more away from the click.
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x)
            if (qAbs(x - 100) >= 3 || qAbs(y - 100) >= 3)
                QCOMPARE(qAlpha(overlay.pixel(x, y)), 0);
}

void TestImageNoteWorkArea::rightButtonDoesNothing()
{
    GwTest::ModalResponder save(
        [](QWidget* w) { answerFileDialog(w, GwTest::sandboxHome() + QStringLiteral("/right.png")); });
    // A new picture counts as unsaved, so it is saved first; only then can the test see whether a
    // right click sets the flag again. The responder has to exist before this call, as the dialog
    // is opened and answered within it.
    m_area->slotSave();
    QVERIFY(!m_area->hasUnsavedChanges());

    QSignalSpy undo(m_area, &ImageNoteWorkArea::undoAvailable);
    QSignalSpy changed(m_area, &ImageNoteWorkArea::changed);
    click(m_area, QPoint(50, 50), Qt::RightButton);
    QCOMPARE(undo.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!m_area->hasUnsavedChanges());
    QVERIFY(overlayEmpty(overlayOf(*m_area)));
}

void TestImageNoteWorkArea::undoAndRedo()
{
    m_area->slotSetThikness(5);
    m_area->slotSetMode(ImageNoteWorkArea::Line);
    // states[n] is the overlay with n lines, and states[0] is the empty one.
    QVector<QImage> states { overlayOf(*m_area) };
    for (int i = 0; i < 3; ++i) {
        // Lines at y = 20, 60 and 100, so every state differs from the others.
        drag(m_area, QPoint(10, 20 + 40 * i), QPoint(200, 20 + 40 * i), 2);
        states.append(overlayOf(*m_area));
    }
    m_area->slotUndo();
    QCOMPARE(overlayOf(*m_area), states[2]);
    m_area->slotUndo();
    QCOMPARE(overlayOf(*m_area), states[1]);

    // A new gesture keeps what can be redone.
    drag(m_area, QPoint(120, 0), QPoint(120, 159), 2);
    // At this point one line and the vertical stroke are shown, while the states with two and
    // three lines still wait to be redone.
    const QImage withNew = overlayOf(*m_area);
    QSignalSpy undo(m_area, &ImageNoteWorkArea::undoAvailable);
    QSignalSpy redo(m_area, &ImageNoteWorkArea::redoAvailable);
    m_area->slotRedo();
    // History steps are whole overlays, not single strokes: redo shows the two-line state without
    // the vertical stroke, and undo then brings the stroke back.
    QCOMPARE(overlayOf(*m_area), states[2]);
    // Still true, because the three-line state remains to be redone.
    QCOMPARE(redo.last().first().toBool(), true);
    QCOMPARE(undo.last().first().toBool(), true);
    m_area->slotUndo();
    QCOMPARE(overlayOf(*m_area), withNew);

    // Empty stacks change nothing but still answer.
    m_area->slotSetPixmap(m_photo);
    // slotSetPixmap has just sent both signals itself, so the counts start again here.
    undo.clear();
    redo.clear();
    QSignalSpy changed(m_area, &ImageNoteWorkArea::changed);
    m_area->slotRedo();
    m_area->slotUndo();
    // Each of the two calls reports both undo and redo availability, which makes two of each, but
    // neither sends changed.
    QCOMPARE(undo.count(), 2);
    QCOMPARE(redo.count(), 2);
    QCOMPARE(changed.count(), 0);
}

void TestImageNoteWorkArea::historyIsBounded()
{
    // 16 MB an overlay: the history keeps 16 of them.
    m_area->slotSetPixmap(photo(2048, 2048));
    settle();
    m_area->slotSetMode(ImageNoteWorkArea::Line);
    for (int i = 0; i < 20; ++i)
        drag(m_area, QPoint(10, 10 + i * 5), QPoint(100, 10 + i * 5), 1);
    int undone = 0;
    QSignalSpy changed(m_area, &ImageNoteWorkArea::changed);
    // More undo calls than kept steps. Undo sends changed only when there was a step to take back,
    // so the count is the number of steps kept: 16 calls succeed and the last 4 find nothing.
    for (int i = 0; i < 20; ++i)
        m_area->slotUndo();
    undone = changed.count();
    QCOMPARE(undone, 16);
}

void TestImageNoteWorkArea::textBoxPlacement_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("box");
    // A click and a drag of 50 x 50 px both give the standard 220 x 90 box at the start point. The
    // box is not fitted to the picture: from x = 30 it reaches x = 249 in an area 240 px wide.
    QTest::newRow("click") << QPoint(30, 20) << QPoint(30, 20) << QRect(30, 20, 220, 90);
    QTest::newRow("short drag") << QPoint(30, 20) << QPoint(80, 70) << QRect(30, 20, 220, 90);
    QTest::newRow("long drag up and left")
        << QPoint(200, 150) << QPoint(40, 30) << QRect(QPoint(40, 30), QPoint(200, 150));
}

void TestImageNoteWorkArea::textBoxPlacement()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, box);
    m_area->slotSetMode(ImageNoteWorkArea::Text);
    QSignalSpy undo(m_area, &ImageNoteWorkArea::undoAvailable);
    drag(m_area, from, to, from == to ? 0 : 3);
    QVERIFY(m_area->textBox()->isVisible());
    QCOMPARE(m_area->textBox()->geometry(), box);
    // The step is recorded when the box opens, before any text is accepted.
    QCOMPARE(undo.count(), 1);

    // Dragging again while the box is open moves it and records no step.
    m_area->textBox()->textEdit()->setPlainText(QStringLiteral("kept"));
    drag(m_area, QPoint(5, 5), QPoint(5, 5), 0);
    QCOMPARE(m_area->textBox()->geometry().topLeft(), QPoint(5, 5));
    QCOMPARE(m_area->textBox()->textEdit()->toPlainText(), QStringLiteral("kept"));
    QCOMPARE(undo.count(), 1);

    // Another tool hides the box at the next paint; the text stays.
    m_area->slotSetMode(ImageNoteWorkArea::Pen);
    // Changing the mode alone does not hide the box; that happens in painting, so a repaint is
    // forced and processed before the check.
    m_area->update();
    settle();
    QVERIFY(!m_area->textBox()->isVisible());
    QCOMPARE(m_area->textBox()->textEdit()->toPlainText(), QStringLiteral("kept"));
}

void TestImageNoteWorkArea::acceptedTextIsDrawnInTheBox()
{
    m_area->slotSetColor(QColor(255, 0, 0));
    m_area->slotSetMode(ImageNoteWorkArea::Text);
    click(m_area, QPoint(10, 10));
    QTextEdit* edit = m_area->textBox()->textEdit();
    edit->setPlainText(QStringLiteral("MMMM MMMM MMMM MMMM MMMM MMMM MMMM MMMM MMMM MMMM"));
    // Created after the click that opened the box, so the one signal expected is the drawing of
    // the accepted text.
    QSignalSpy changed(m_area, &ImageNoteWorkArea::changed);
    m_area->textBox()->findChild<QPushButton*>(QStringLiteral("NoteEditWidgetAccept"))->click();
    settle();
    // A passing state: the mode returns to Text by itself a little later, which the end of this
    // test waits for.
    QCOMPARE(m_area->mode(), ImageNoteWorkArea::TextAccepted);
    QCOMPARE(changed.count(), 1);
    QVERIFY(edit->toPlainText().isEmpty());
    QVERIFY(!m_area->textBox()->isVisible());

    // Red text inside the box from (13, 13), wrapped at its right edge.
    const QImage overlay = overlayOf(*m_area);
    // Grows to the bounding box of all clearly visible pixels; uniting with the initial null
    // rectangle simply gives the first pixel. Fainter pixels at the edges of the letters are left
    // out.
    QRect drawn;
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x)
            if (qAlpha(overlay.pixel(x, y)) > 128) {
                QCOMPARE(qRed(overlay.pixel(x, y)), 255);
                drawn |= QRect(x, y, 1, 1);
            }
    QVERIFY(!drawn.isEmpty());
    QVERIFY(drawn.left() >= 13);
    QVERIFY(drawn.top() >= 13);
    // The box starts at x = 10 and is 220 px wide, so its last column is 10 + 220 - 1 = 229. The
    // text begins 3 px inside the box, at 13.
    QVERIFY(drawn.right() <= 229);
    QVERIFY(drawn.height() > QFontMetrics(edit->currentFont()).height()); // more than one line

    QTRY_COMPARE_WITH_TIMEOUT(m_area->mode(), ImageNoteWorkArea::Text, 2000);
}

void TestImageNoteWorkArea::cancelledTextLeavesAnEmptyStep()
{
    m_area->slotSetMode(ImageNoteWorkArea::Text);
    click(m_area, QPoint(10, 10));
    m_area->textBox()->textEdit()->setPlainText(QStringLiteral("dropped"));
    m_area->textBox()->findChild<QPushButton*>(QStringLiteral("NoteEditWidgetReject"))->click();
    settle();
    QVERIFY(m_area->textBox()->textEdit()->toPlainText().isEmpty());
    QVERIFY(overlayEmpty(overlayOf(*m_area)));
    QSignalSpy changed(m_area, &ImageNoteWorkArea::changed);
    m_area->slotUndo();
    // The step recorded when the box opened is still there: undo takes it back and reports a
    // change, although the overlay was empty before and after.
    QCOMPARE(changed.count(), 1);
    QVERIFY(overlayEmpty(overlayOf(*m_area)));
    // Cancelling also leaves Text mode for a moment, and the direct call below has to start from
    // Text for its check to mean anything.
    QTRY_COMPARE_WITH_TIMEOUT(m_area->mode(), ImageNoteWorkArea::Text, 2000);

    // Called directly rather than from the box, the slots do nothing.
    QMetaObject::invokeMethod(m_area, "slotEditAccepted");
    QCOMPARE(m_area->mode(), ImageNoteWorkArea::Text);
}

void TestImageNoteWorkArea::saveWritesTheComposedPicture()
{
    m_area->slotSetMode(ImageNoteWorkArea::FilledRectangle);
    drag(m_area, QPoint(20, 20), QPoint(100, 100));
    QVERIFY(m_area->hasUnsavedChanges());
    const QString path = GwTest::sandboxHome() + QStringLiteral("/note.png");
    QString suggested;
    // A check that fails in here returns only from the lambda, not from the test. The name is
    // therefore copied out and tested after slotSave has returned.
    GwTest::ModalResponder save([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Save Picture"));
        // fileNameEdit is the object name of the input field in Qt's own, non-native file dialog.
        suggested = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
        answerFileDialog(w, path);
    });
    m_area->slotSave();
    QVERIFY(save.answered());
    QVERIFY(suggested.startsWith(QStringLiteral("EditedScreenShot_")));
    QVERIFY(suggested.endsWith(QStringLiteral(".png")));
    QVERIFY(!m_area->hasUnsavedChanges());
    const QImage written(path);
    // Both sides are brought to one format without alpha, so only the colours are compared and not
    // how the file stores them.
    QCOMPARE(written.convertToFormat(QImage::Format_RGB32),
        m_area->composedPixmap().toImage().convertToFormat(QImage::Format_RGB32));
    QCOMPARE(QMWidgets::App::instance()->lastSaveFolder(), GwTest::sandboxHome());

    // Cancelling the dialog changes nothing.
    drag(m_area, QPoint(120, 20), QPoint(200, 100));
    GwTest::ModalResponder cancel([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    m_area->slotSave();
    QVERIFY(m_area->hasUnsavedChanges());
}

void TestImageNoteWorkArea::saveLeavesTheOpenTextBoxOut()
{
    m_area->slotSetMode(ImageNoteWorkArea::Text);
    click(m_area, QPoint(10, 10));
    QVERIFY(m_area->textBox()->isVisible());
    m_area->textBox()->textEdit()->setPlainText(QStringLiteral("not yet accepted"));
    const QString path = GwTest::sandboxHome() + QStringLiteral("/open-box.png");
    GwTest::ModalResponder save([&](QWidget* w) { answerFileDialog(w, path); });
    m_area->slotSave();
    // The file must equal the bare photo: text becomes part of the picture only once it is
    // accepted, and the box itself is never saved.
    QCOMPARE(QImage(path).convertToFormat(QImage::Format_RGB32), m_photo.toImage());
}

void TestImageNoteWorkArea::failedSaveKeepsTheChangesUnsaved()
{
    drag(m_area, QPoint(20, 20), QPoint(100, 100));
    // Nobody, root included, can create files here.
    const QString path = QStringLiteral("/proc/glintwave-note.png");
    GwTest::ModalResponder save([&](QWidget* w) { answerFileDialog(w, path); });
    m_area->slotSave();
    QVERIFY(save.answered());
    QVERIFY(m_area->hasUnsavedChanges());
    QVERIFY(!QFile::exists(path));
    // The chosen folder is remembered even when writing to it failed.
    QCOMPARE(QMWidgets::App::instance()->lastSaveFolder(), QStringLiteral("/proc"));
}

void TestImageNoteWorkArea::saveReplacesOnlyRegularFiles()
{
    // Leaves the area with a note and unsaved, so a flag wrongly cleared by a failed write can be
    // seen.
    drag(m_area, QPoint(20, 20), QPoint(100, 100));
    GwTest::verifyWriterKeepsSpecialFiles([this](const QString& path) {
        // A failure that marks the picture saved counts as written, which fails.
        return m_area->saveTo(path) || !m_area->hasUnsavedChanges();
    });
}

void TestImageNoteWorkArea::cursorFollowsToolAndColour()
{
    // The override cursor belongs to the whole application, so one left over from elsewhere would
    // make the checks below meaningless.
    QVERIFY(!QGuiApplication::overrideCursor());
    m_area->slotSetColor(QColor(255, 0, 0));
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    // Sent directly, so the result does not depend on where the real pointer is.
    QCoreApplication::sendEvent(m_area, &enter);
    const QCursor* cursor = QGuiApplication::overrideCursor();
    QVERIFY(cursor);
    QCOMPARE(cursor->shape(), Qt::BitmapCursor);
    const QImage picture = cursor->pixmap().toImage();
    // The hot spot is the middle of the picture, not its top left corner.
    QCOMPARE(cursor->hotSpot(), QPoint(picture.width() / 2, picture.height() / 2));
    // Blue parts of the picture took the colour.
    const QImage source(QStringLiteral(":/Pen_cur.png"));
    // The expected cursor is built the same way, from the pen picture with its blue hue replaced
    // by red. No mode was set, so the pen is what a new area starts with.
    const QImage tinted = MGraphX::replaceHue(source, QColor(0, 0, 255), QColor(255, 0, 0));
    QCOMPARE(picture.convertToFormat(QImage::Format_ARGB32), tinted.convertToFormat(QImage::Format_ARGB32));

    QCoreApplication::sendEvent(m_area, &leave);
    // Leaving does not remove the override but turns it into an arrow, so the entry stays on the
    // stack until the area is destroyed.
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    m_area->slotSetMode(ImageNoteWorkArea::FilledOval);
    QCoreApplication::sendEvent(m_area, &enter);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    QCoreApplication::sendEvent(m_area, &leave);

    // One entry of ours on the stack, however often the pointer comes and
    // goes, and none once the area is gone.
    delete m_area;
    // Keeps cleanup from deleting the area a second time.
    m_area = nullptr;
    QVERIFY(!QGuiApplication::overrideCursor());
}

void TestImageNoteWorkArea::noteTextEditorSizes()
{
    QMWidgets::NoteEditWidget box(nullptr);
    const QList<std::pair<QString, QString>> buttons = {
        { "NoteEditWidgetAccept", "Accept" },
        { "NoteEditWidgetReject", "Cancel" },
        { "NoteEditWidgetInc", "Increase" },
        { "NoteEditWidgetDec", "Decrease" },
    };
    for (const auto& [name, tip] : buttons) {
        auto* button = box.findChild<QPushButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->toolTip(), tip);
        QVERIFY(button->isFlat());
    }
    QCOMPARE(box.objectName(), QStringLiteral("NoteEditWidget"));

    QTextEdit* edit = box.textEdit();
    QFont font = edit->currentFont();
    // A known starting size; the buttons change it in steps of 5, so the first increase gives 12 +
    // 5 = 17.
    font.setPointSize(12);
    edit->setCurrentFont(font);
    auto* increase = box.findChild<QPushButton*>(QStringLiteral("NoteEditWidgetInc"));
    auto* decrease = box.findChild<QPushButton*>(QStringLiteral("NoteEditWidgetDec"));
    // On an empty box: the size of what is typed next.
    increase->click();
    edit->insertPlainText(QStringLiteral("big"));
    QCOMPARE(edit->currentFont().pointSize(), 17);

    // Several sizes become one: the current size (of the text at the end)
    // less 5.
    QTextCursor cursor = edit->textCursor();
    QTextCharFormat small;
    small.setFontPointSize(10);
    // The editor's own cursor sits at the same place and moves along with the insertion, so the
    // editor's current size becomes 10 and the decrease gives 10 - 5 = 5 for the whole text.
    cursor.insertText(QStringLiteral(" small"), small);
    decrease->click();
    QTextCursor walk(edit->document());
    // "big small" has 9 characters, and charFormat describes the character before the cursor, so
    // positions 1 to 9 cover each of them once.
    for (int i = 1; i <= 9; ++i) {
        walk.setPosition(i);
        QCOMPARE(walk.charFormat().fontPointSize(), 5.0);
    }
    // Never down to zero.
    decrease->click();
    // Another step would give 5 - 5 = 0, so the size stays at 5.
    QCOMPARE(edit->currentFont().pointSize(), 5);
}

// The tests run under QMWidgets::App, whose instance holds the last save folder they check. The
// moc output is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
GW_TEST_MAIN_APP(TestImageNoteWorkArea, QMWidgets::App)
#include "tst_imagenoteworkarea.moc"
