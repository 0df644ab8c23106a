/*
 * Tests the Xani animation class: its frame list, its playback, the container file it writes and
 * reads, and the XaniWidget that shows it. Playback is mostly stepped by hand through nextFrame()
 * or by emitting the timer's signal, so few checks have to wait. The container tests rebuild the
 * expected bytes from encoded() and field() and compare them with what save() wrote. The file
 * tests share one temporary directory and keep apart by using different file names.
 */
#include "TestSupport.h"
#include "Xani.h"
#include "XaniWidget.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

using MGraphX::Xani;
using MGraphX::XaniFrame;
using MGraphX::XaniWidget;

namespace {

QImage solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Duration, background, start and size keep their defaults unless the caller sets them afterwards.
XaniFrame frameOf(const QImage& image, const QString& name, const QString& format = QStringLiteral("PNG"))
{
    XaniFrame frame;
    frame.setImage(image);
    frame.setName(name);
    frame.setFormat(format);
    return frame;
}

// Encodes with Qt's own writer, so that the result can be compared byte for byte with the frame
// data in a container. A format Qt cannot write leaves the array empty.
QByteArray encoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// A number in the container is lower-case hexadecimal, padded on the right with spaces to 16
// characters: 121 becomes "79" and 14 spaces.
QByteArray field(qint64 value)
{
    return QByteArray::number(value, 16).leftJustified(16, ' ');
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failing QVERIFY returns from this helper only; the calling test goes on, though it is already
// marked as failed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Finds the playback timer as a child object of the Xani, so the tests can inspect and fire it
// without an accessor. It gives null if there is no such child.
QTimer* timerOf(Xani& xani)
{
    return xani.findChild<QTimer*>();
}

} // namespace

class TestXani : public QObject {
    Q_OBJECT

private slots:
    void frameDefaultsAndBaseName();
    void framesOutOfRange();
    void copiesTakeFramesNotPlayback();
    void playbackWrapsAndStops();
    void emptyContainerBytes();
    void twoFrameContainer();
    void nullFrameTakesNoBytes();
    void indexTextIsEscapedLatin1();
    void writtenContainerLoadsBack();
    void loadRejectsCraftedHeaders_data();
    void loadRejectsCraftedHeaders();
    void saveFailsWithoutHalfFiles();
    void saveReplacesOnlyRegularFiles();
    void widgetPaintsAfterFirstTick();

private:
    // Shared by the tests of the class and deleted with it, so what one test leaves behind is
    // visible to the next.
    QTemporaryDir m_dir;
};

void TestXani::frameDefaultsAndBaseName()
{
    const XaniFrame frame;
    QVERIFY(frame.image().isNull());
    QVERIFY(frame.name().isEmpty());
    QCOMPARE(frame.format(), QStringLiteral("PNG"));
    QCOMPARE(frame.duration(), -1);
    QCOMPARE(frame.background(), false);
    QCOMPARE(frame.start(), qint64(-1));
    QCOMPARE(frame.size(), qint64(-1));
    // The base name ends at the first dot, not the last: "walk.01.png" gives "walk", ".png" gives
    // an empty string, and a name without a dot stays whole.
    for (const auto& c : { qMakePair(QStringLiteral("walk.01.png"), QStringLiteral("walk")),
             qMakePair(QStringLiteral(".png"), QString()),
             qMakePair(QStringLiteral("still"), QStringLiteral("still")) })
        QCOMPARE(frameOf(QImage(), c.first).baseName(), c.second);
}

void TestXani::framesOutOfRange()
{
    Xani xani;
    // addFrame() returns the new number of frames, not the index of the added one.
    QCOMPARE(xani.addFrame(frameOf(solid(2, 2, 0xffff0000u), "a")), 1);
    QCOMPARE(xani.addFrame(frameOf(solid(2, 2, 0xff00ff00u), "b")), 2);
    // With two frames the valid indexes are 0 and 1. Outside them frame() gives a record with
    // default values and setFrame() does nothing; index 2 in particular must not append.
    for (int index : { -1, 2 }) {
        QCOMPARE(xani.frame(index).format(), QStringLiteral("PNG"));
        QCOMPARE(xani.frame(index).start(), qint64(-1));
        QVERIFY(xani.frame(index).name().isEmpty());
        xani.setFrame(index, frameOf(QImage(), "ignored"));
    }
    QCOMPARE(xani.frameCount(), 2);
    xani.setFrame(1, frameOf(QImage(), "c"));
    QCOMPARE(xani.frame(1).name(), QStringLiteral("c"));
}

void TestXani::copiesTakeFramesNotPlayback()
{
    // Declared before xani so that it is destroyed after it. In the other order the owner would
    // try to delete a child that lives on the stack.
    QObject owner;
    Xani xani(&owner);
    xani.setLoop(3);
    xani.setFrameDuration(40);
    xani.addFrame(frameOf(solid(2, 2, 0xffff0000u), "a"));
    xani.addFrame(frameOf(solid(2, 2, 0xff0000ffu), "b"));
    // The first step shows frame 0, since nothing has been shown before it.
    xani.nextFrame();
    QCOMPARE(xani.pixel(0, 0), 0xffff0000u);

    // A copy takes the frames, loop and duration, but neither the parent nor the picture on show,
    // so it is null until its first step.
    Xani copy(xani);
    QVERIFY(copy.parent() == nullptr);
    QCOMPARE(copy.loop(), 3);
    QCOMPARE(copy.frameDuration(), 40);
    QCOMPARE(copy.frameCount(), 2);
    QVERIFY(copy.isNull());
    copy.nextFrame(); // starts at frame 0, not where the original is
    QCOMPARE(copy.pixel(0, 0), 0xffff0000u);

    Xani assigned;
    assigned.setCurrentIndex(0); // nothing to show yet
    // Started before the assignment, so the check below can tell that assigning leaves a running
    // timer running.
    assigned.start();
    assigned = xani;
    QCOMPARE(assigned.loop(), 3);
    QCOMPARE(assigned.frameCount(), 2);
    QVERIFY(assigned.isNull());
    QVERIFY(timerOf(assigned)->isActive());
    // The copy's own timer steps the copy.
    QSignalSpy changed(&copy, &Xani::frameChanged);
    // Fires the tick at once instead of waiting for it. The {} stands in for the private argument
    // that keeps timeout() from being emitted by ordinary code. The copy already showed frame 0,
    // so this tick brings the blue frame 1.
    emit timerOf(copy)->timeout({});
    QCOMPARE(changed.count(), 1);
    QCOMPARE(copy.pixel(0, 0), 0xff0000ffu);
}

void TestXani::playbackWrapsAndStops()
{
    Xani xani;
    const QRgb colours[3] = { 0xffff0000u, 0xff00ff00u, 0xff0000ffu };
    for (QRgb colour : colours)
        xani.addFrame(frameOf(solid(3, 2, colour), "f"));
    QSignalSpy changed(&xani, &Xani::frameChanged);
    xani.start();
    QCOMPARE(timerOf(xani)->interval(), 1000);
    QVERIFY(timerOf(xani)->isActive());
    // Four steps over three frames: the last has tick 3, and 3 % 3 = 0 is the first colour again.
    // The timer is running but cannot fire in between, because control does not return to the
    // event loop.
    for (int tick = 0; tick < 4; ++tick) {
        xani.nextFrame();
        QCOMPARE(xani.pixel(1, 1), colours[tick % 3]);
    }
    QCOMPARE(changed.count(), 4);

    // An index past the end clears the picture and still emits frameChanged.
    xani.setCurrentIndex(5);
    QVERIFY(xani.isNull());
    QCOMPARE(changed.count(), 5);
    xani.setCurrentIndex(2);
    QCOMPARE(xani.pixel(0, 0), colours[2]);

    xani.clear();
    QCOMPARE(xani.pixel(0, 0), colours[2]); // the picture stays
    // A step with no frames left stops the timer. The total of 6 leaves room for one signal since
    // the fifth, so clear() and this step cannot both add to the one from setCurrentIndex(2).
    xani.nextFrame();
    QVERIFY(!timerOf(xani)->isActive());
    QCOMPARE(changed.count(), 6);
}

void TestXani::emptyContainerBytes()
{
    Xani xani;
    const QString path = m_dir.filePath(QStringLiteral("empty.xani"));
    QVERIFY(xani.save(path, -1));
    // The first number is the size of the whole file: 40 bytes up to the frame data, 0 bytes of
    // frames, 20 for the XMLD tag and its length, and 61 (hex 3d) of index make 121, hex 79.
    const QByteArray expected = QByteArray("XANI") + "79              " + "BIND" + "0               " + "XMLD"
        + "3d              " + "<Xani loop = \"1\" frameduration=\"1000\" framecount=\"0\">\n</Xani>";
    QCOMPARE(expected.size(), 121);
    QCOMPARE(readAll(path), expected);
}

void TestXani::twoFrameContainer()
{
    Xani xani;
    const QImage first = solid(7, 5, 0xff336699u);
    QImage second(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            second.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 255));
    XaniFrame a = frameOf(first, "walk.01.png");
    a.setDuration(120);
    XaniFrame b = frameOf(second, "walk.02.jpg", "JPEG");
    b.setBackground(true);
    // Values that do not match the file on purpose: save() must write the real position and size
    // into the index, yet leave these in the frame record.
    b.setStart(999);
    b.setSize(5);
    xani.addFrame(a);
    xani.addFrame(b);
    const QString path = m_dir.filePath(QStringLiteral("two.xani"));
    QVERIFY(xani.save(path, 80));

    const QByteArray firstBytes = encoded(first, "PNG", 80);
    const QByteArray secondBytes = encoded(second, "JPEG", 80);
    const qint64 frames = firstBytes.size() + secondBytes.size();
    // The start values count from the beginning of the file. The frame data begins at 40, after
    // two tags of 4 bytes and two numbers of 16, and the second frame follows the first without a
    // gap.
    const QByteArray index = QByteArray("<Xani loop = \"1\" frameduration=\"1000\" framecount=\"2\">\n")
        + "<Image index=\"0\" name=\"walk.01.png\" format=\"PNG\" duration=\"120\" background=\"false\">\n"
        + "  <data start=\"40\" size=\"" + QByteArray::number(firstBytes.size()) + "\"/>\n</Image>\n"
        + "<Image index=\"1\" name=\"walk.02.jpg\" format=\"JPEG\" duration=\"-1\" background=\"true\">\n"
        + "  <data start=\"" + QByteArray::number(40 + firstBytes.size()) + "\" size=\""
        + QByteArray::number(secondBytes.size()) + "\"/>\n</Image>\n</Xani>";
    const QByteArray expected = "XANI" + field(40 + frames + 20 + index.size()) + "BIND" + field(frames)
        + firstBytes + secondBytes + "XMLD" + field(index.size()) + index;
    const QByteArray written = readAll(path);
    // Size first, then the part after the frames, then everything, so a failure points to the
    // section that differs.
    QCOMPARE(written.size(), expected.size());
    QCOMPARE(written.mid(40 + frames), expected.mid(40 + frames));
    QCOMPARE(written, expected);
    QCOMPARE(written.mid(40 + int(frames), 4), QByteArray("XMLD"));
    // The frame records keep their own fields.
    QCOMPARE(xani.frame(1).start(), qint64(999));
    QCOMPARE(xani.frame(1).size(), qint64(5));
}

// A null image and an unknown format both contribute no bytes. Their index entries have size 0 and
// the same start as the next real frame, which is why the same start text is looked for twice with
// 0 and once with the size of "b".
void TestXani::nullFrameTakesNoBytes()
{
    Xani xani;
    xani.addFrame(frameOf(solid(3, 3, 0xff000000u), "a"));
    xani.addFrame(frameOf(QImage(), "empty"));
    xani.addFrame(frameOf(solid(3, 3, 0xff000000u), "unknown format", "no such format"));
    xani.addFrame(frameOf(solid(3, 3, 0xffffffffu), "b"));
    const QString path = m_dir.filePath(QStringLiteral("null.xani"));
    QVERIFY(xani.save(path, -1));
    const QByteArray written = readAll(path);
    const int firstSize = encoded(solid(3, 3, 0xff000000u), "PNG", -1).size();
    const QByteArray start = "start=\"" + QByteArray::number(40 + firstSize) + "\" size=\"";
    QCOMPARE(written.count(start + "0\""), 2);
    QVERIFY(
        written.contains(start + QByteArray::number(encoded(solid(3, 3, 0xffffffffu), "PNG", -1).size())));
}

void TestXani::indexTextIsEscapedLatin1()
{
    Xani xani;
    xani.addFrame(frameOf(QImage(), QStringLiteral("a \"b\" <c> & d \u00e4 \u20ac")));
    const QString path = m_dir.filePath(QStringLiteral("names.xani"));
    QVERIFY(xani.save(path, -1));
    const QByteArray written = readAll(path);
    // In Latin-1 the a with dots is the single byte e4, while the euro sign has no code there and
    // becomes a question mark.
    QVERIFY(written.contains("name=\"a &quot;b&quot; &lt;c&gt; &amp; d \xe4 ?\""));
    const int xmld = written.indexOf("XMLD");
    // The length must count the bytes as written, after escaping. It covers what follows the tag
    // and the number, hence the 20 subtracted below.
    const qint64 length = written.mid(xmld + 4, 16).trimmed().toLongLong(nullptr, 16);
    QCOMPARE(length, qint64(written.size() - xmld - 20));
    QCOMPARE(written.mid(4, 16).trimmed().toLongLong(nullptr, 16), qint64(written.size()));
}

void TestXani::writtenContainerLoadsBack()
{
    Xani xani;
    xani.addFrame(frameOf(solid(4, 4, 0xff102030u), "a"));
    xani.addFrame(frameOf(solid(5, 2, 0x80405060u), "b"));
    const QString path = m_dir.filePath(QStringLiteral("back.xani"));
    QVERIFY(xani.save(path, -1));
    // Loading into an object that already has frames keeps them, and the fresh object below still
    // has none after a successful load. The frame data is therefore checked by decoding the bytes
    // directly.
    QVERIFY(xani.load(path));
    QCOMPARE(xani.frameCount(), 2);
    QCOMPARE(xani.frame(0).name(), QStringLiteral("a"));
    QCOMPARE(xani.frame(1).image(), solid(5, 2, 0x80405060u));
    // The bytes the index points at decode to the frames.
    const QByteArray written = readAll(path);
    const int size = encoded(solid(4, 4, 0xff102030u), "PNG", -1).size();
    // The decoder chooses its own pixel format, so the image is converted to ARGB32 before it is
    // compared.
    QCOMPARE(QImage::fromData(written.mid(40, size), "PNG").convertToFormat(QImage::Format_ARGB32),
        solid(4, 4, 0xff102030u));
    Xani other;
    QVERIFY(other.load(path));
    QCOMPARE(other.frameCount(), 0);
}

void TestXani::loadRejectsCraftedHeaders_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    const QByteArray index = "<Xani loop = \"1\" frameduration=\"1000\" framecount=\"0\">\n</Xani>";
    // Both numbers are padded to 16 characters, so with the same body each container is 121 bytes
    // long and the fixed 79 stays right. What varies is what the two inner numbers claim.
    const auto container = [&](const QByteArray& frames, const QByteArray& length, const QByteArray& body) {
        return "XANI" + field(79) + "BIND" + frames.leftJustified(16, ' ') + "XMLD"
            + length.leftJustified(16, ' ') + body;
    };
    QTest::newRow("well formed") << container("0", "3d", index) << true;
    QTest::newRow("blank frame size reads as 0") << container("", "3d", index) << true;
    QTest::newRow("huge index length") << container("0", "7ffffff0", index) << false;
    // Hex 3e is 62, one byte more than the index has, so this is the closest value that must fail.
    QTest::newRow("index length past the end") << container("0", "3e", index) << false;
    QTest::newRow("negative index length") << container("0", "-10", index) << false;
    // The largest 64-bit signed number: adding even the 40 bytes in front of the frames to it
    // would overflow.
    QTest::newRow("huge frame size") << container("7fffffffffffffff", "3d", index) << false;
    QTest::newRow("frame size past the end") << container("1000", "3d", index) << false;
    // Minus hex 28 is -40, which would place the index at 40 - 40 = 0, the start of the file.
    QTest::newRow("negative frame size") << container("-28", "3d", index) << false;
    QTest::newRow("shorter than a header") << QByteArray("XANI79") << false;
    QTest::newRow("empty file") << QByteArray() << false;
}

void TestXani::loadRejectsCraftedHeaders()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    const QString path = m_dir.filePath(QStringLiteral("crafted.xani"));
    writeFile(path, bytes);
    Xani xani;
    QCOMPARE(xani.load(path), loads);
    QVERIFY(!xani.load(m_dir.filePath(QStringLiteral("missing.xani"))));
}

void TestXani::saveReplacesOnlyRegularFiles()
{
    Xani xani;
    xani.addFrame(frameOf(solid(8, 8, 0xff00ff00u), "a"));
    GwTest::verifyWriterKeepsSpecialFiles([&xani](const QString& path) { return xani.save(path, -1); });

    // Opening a FIFO for reading would wait for a writer that never comes.
    const QString fifo = m_dir.filePath(QStringLiteral("pipe.xani"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!Xani().load(fifo));
}

void TestXani::saveFailsWithoutHalfFiles()
{
    Xani xani;
    xani.addFrame(frameOf(solid(8, 8, 0xff00ff00u), "a"));
    QVERIFY(!xani.save(m_dir.filePath(QStringLiteral("no/such/folder/a.xani")), -1));
    QVERIFY(!QDir(m_dir.filePath(QStringLiteral("no"))).exists());
    // The name is taken by a directory, which must neither be replaced nor removed.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.xani"));
    QVERIFY(!xani.save(m_dir.filePath(QStringLiteral("folder.xani")), -1));
    QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("folder.xani"))).isDir());
    // An earlier file stays whole when a save over it fails.
    const QString kept = m_dir.filePath(QStringLiteral("kept.xani"));
    QVERIFY(xani.save(kept, -1));
    const QByteArray before = readAll(kept);
    // Without write permission on the directory no new file can be created in it, while the files
    // inside stay readable.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool canStillWrite = QFileInfo(m_dir.path()).isWritable(); // root ignores permissions
    if (!canStillWrite)
        QVERIFY(!xani.save(kept, -1));
    // Write permission has to return before later tests create files here and before the directory
    // can be removed.
    QFile::setPermissions(
        m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(readAll(kept), before);
}

void TestXani::widgetPaintsAfterFirstTick()
{
    Xani xani;
    xani.addFrame(frameOf(solid(2, 2, 0xffcc2211u), "a"));
    XaniWidget widget;
    widget.resize(60, 40);
    widget.setXani(xani);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    const auto centre = [&widget] { return widget.grab().toImage().pixel(30, 20); };
    // The frame's colour must not show before play(), or the wait below would prove nothing.
    QVERIFY(centre() != 0xffcc2211u);
    widget.play();
    // One tick a second later; the frame then fills the whole widget.
    QTRY_COMPARE_WITH_TIMEOUT(centre(), 0xffcc2211u, 60000);
    // A 2 x 2 frame reaches both corners of the 60 x 40 widget only if it is scaled up.
    const QImage shot = widget.grab().toImage();
    QCOMPARE(shot.pixel(0, 0), 0xffcc2211u);
    QCOMPARE(shot.pixel(59, 39), 0xffcc2211u);
    widget.stop();
}

// The widget test needs a QApplication to exist before its QWidget is created.
GW_TEST_MAIN(TestXani)
#include "tst_Xani.moc"
