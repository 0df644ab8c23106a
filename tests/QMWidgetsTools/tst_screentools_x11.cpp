// needs: xvfb
// The tools on a real X server: a real screen grab through the cropper, and
// the note editor with a note of every kind (its picture is written to
// $GW_SCREENSHOT_DIR when that is set, for looking at by eye).
#include "TestSupport.h"
#include "ToolsTestSupport.h"
#include "frame/App.h"
#include "tools/ImageNoteEditor.h"
#include "tools/ImageNoteWorkArea.h"
#include "tools/NoteEditWidget.h"
#include "tools/ScreenCropper.h"
#include "tools/demo/DemoStyle.h"

#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

using namespace QMWidgets;
using namespace ToolsTest;

class TestScreenToolsX11 : public QObject {
    Q_OBJECT

private slots:
    void cropperGrabsTheRealScreen();
    void editorWithEveryKindOfNote();
    void acceptedTextShowsAtOnce();
};

namespace {

// What the X server shows of the widget now, without painting it anew.
QImage onScreen(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

void TestScreenToolsX11::cropperGrabsTheRealScreen()
{
    QWidget marker;
    marker.setWindowFlags(Qt::FramelessWindowHint);
    marker.setAutoFillBackground(true);
    QPalette palette = marker.palette();
    palette.setColor(QPalette::Window, QColor(200, 20, 40));
    marker.setPalette(palette);
    marker.setGeometry(300, 200, 80, 60);
    marker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&marker, 60000));
    // The cropper grabs what the X server shows, which may come a while
    // after the marker is exposed.
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(&marker).pixelColor(40, 30), QColor(200, 20, 40), 60000);

    ScreenCropper cropper;
    cropper.setShowMode(2); // a plain window: without a window manager full screen keeps its size
    QPixmap crop;
    connect(&cropper, qOverload<const QPixmap&>(&ScreenCropper::done), this,
        [&crop](const QPixmap& pixmap) { crop = pixmap; });
    cropper.grabScreen();
    QVERIFY(QTest::qWaitForWindowExposed(&cropper, 60000));
    // The selection's window coordinates apply to the unscaled grab.
    const QPoint inside = marker.mapToGlobal(QPoint(10, 10));
    cropper.resize(1000, 800);
    settle();
    drag(&cropper, inside, inside + QPoint(29, 19), 2);
    QCOMPARE(crop.size(), QSize(30, 20));
    const QImage image = crop.toImage();
    QCOMPARE(image.pixelColor(0, 0), QColor(200, 20, 40));
    QCOMPARE(image.pixelColor(29, 19), QColor(200, 20, 40));
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void TestScreenToolsX11::editorWithEveryKindOfNote()
{
    qApp->setStyleSheet(screenToolsDemoStyleSheet());
    ImageNoteEditor editor;
    editor.slotSetPixmap(photo(640, 420));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor, 60000));
    ImageNoteWorkArea* area = editor.workArea();
    area->slotSetThikness(3);

    struct Note {
        ImageNoteWorkArea::Mode mode;
        QColor color;
        QPoint from;
        QPoint to;
    };
    const Note notes[] = {
        { ImageNoteWorkArea::Pen, Qt::yellow, { 20, 20 }, { 120, 60 } },
        { ImageNoteWorkArea::Highlighter, Qt::green, { 20, 90 }, { 200, 90 } },
        { ImageNoteWorkArea::Rectangle, Qt::red, { 240, 20 }, { 340, 80 } },
        { ImageNoteWorkArea::FilledRectangle, Qt::blue, { 360, 20 }, { 440, 80 } },
        { ImageNoteWorkArea::Oval, Qt::magenta, { 460, 20 }, { 600, 100 } },
        { ImageNoteWorkArea::FilledOval, Qt::cyan, { 20, 130 }, { 120, 200 } },
        { ImageNoteWorkArea::Line, Qt::white, { 140, 130 }, { 300, 200 } },
        { ImageNoteWorkArea::Arrow, Qt::red, { 320, 200 }, { 460, 130 } },
        { ImageNoteWorkArea::BlurRectangle, Qt::black, { 480, 130 }, { 620, 230 } },
        { ImageNoteWorkArea::Eraser, Qt::black, { 20, 60 }, { 110, 20 } },
    };
    for (const Note& note : notes) {
        area->slotSetColor(note.color);
        area->slotSetMode(note.mode);
        const QImage before = area->overlay().toImage();
        drag(area, note.from, note.to, 6);
        QVERIFY2(area->overlay().toImage() != before, qPrintable(QString::number(int(note.mode))));
    }
    area->slotSetColor(QColor(255, 200, 0));
    area->slotSetMode(ImageNoteWorkArea::Text);
    drag(area, QPoint(40, 260), QPoint(400, 360), 3);
    QTest::keyClicks(area->textBox()->textEdit(), QStringLiteral("A text note, wrapped inside its box."));
    area->textBox()->findChild<QPushButton*>(QStringLiteral("NoteEditWidgetAccept"))->click();
    settle();
    QTest::qWait(150);

    // The screen as it stands: grab() would paint the editor anew.
    const QImage shot = onScreen(&editor);
    QVERIFY(!shot.isNull());
    const QByteArray folder = qgetenv("GW_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QVERIFY(shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/note-editor.png")));
}

void TestScreenToolsX11::acceptedTextShowsAtOnce()
{
    ImageNoteEditor editor;
    editor.slotSetPixmap(photo(400, 240));
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor, 60000));
    ImageNoteWorkArea* area = editor.workArea();
    area->slotSetColor(QColor(255, 200, 0));
    area->slotSetMode(ImageNoteWorkArea::Text);
    drag(area, QPoint(40, 40), QPoint(360, 200), 3);
    QVERIFY(area->textBox()->isVisible());
    QTest::keyClicks(area->textBox()->textEdit(), QStringLiteral("Hello note"));
    area->textBox()->findChild<QPushButton*>(QStringLiteral("NoteEditWidgetAccept"))->click();
    settle();

    // The screen shows the picture with the note, as a save would write it,
    // once the X server has caught up, however long a busy one takes.
    const QImage expected = area->composedPixmap().toImage().convertToFormat(QImage::Format_RGB32);
    QImage shown;
    int differing = -1;
    const auto showsTheNote = [&] {
        shown = onScreen(area);
        if (shown.size() != expected.size())
            return false;
        differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) != expected.pixel(x, y);
        return differing == 0;
    };
    (void)QTest::qWaitFor(showsTheNote, 60000);
    QCOMPARE(shown.size(), expected.size());
    QCOMPARE(differing, 0);
    // And that picture holds the text: it is not the bare photo.
    QVERIFY(expected != photo(400, 240).toImage().convertToFormat(QImage::Format_RGB32));
}

GW_TEST_MAIN_APP(TestScreenToolsX11, QMWidgets::App)
#include "tst_screentools_x11.moc"
