/*
 * Checks that convertedInRows gives what QImage::convertToFormat gives for the whole picture, in
 * pixels and in metadata, and that it can be stopped between rows. Pictures come from a seeded
 * generator, so the same format and size give the same picture on each run. One test converts two
 * copies, one through Qt and one through MGraphX, and also compares which buffers were reused. The
 * other counts how often the stop question is asked, with rows on the calling thread and on the
 * pool.
 */
#include "ParallelRows.h"
#include "PixelWords.h"
#include "TestSupport.h"

#include <QColorSpace>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <atomic>
#include <cstring>

namespace {

// A picture of `format` whose every byte of pixels is drawn at random
// (premultiplied ones made from straight ones, as a decoder makes them, and
// colour tables with see-through colours), and metadata of every kind a
// conversion carries.
QImage randomPicture(QImage::Format format, int width, int height)
{
    // The seed depends on the arguments alone, so a failing row can be repeated, and both
    // conversions in the stop test get the same picture.
    QRandomGenerator random(quint32(format) * 7919u + quint32(width));
    const auto fillRandomly = [&random](QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.bytesPerLine(); ++x)
                image.scanLine(y)[x] = uchar(random.generate());
    };
    QImage image;
    const QPixelFormat pixel = QImage::toPixelFormat(format);
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB
        || format == QImage::Format_Indexed8) {
        image = QImage(width, height, format);
        // The table has a colour for every value an index can take, so random bytes cannot point
        // past its end.
        const int colours = format == QImage::Format_Indexed8 ? 256 : 2;
        QVector<QRgb> table;
        for (int i = 0; i < colours; ++i)
            table << random.generate();
        image.setColorTable(table);
        fillRandomly(image);
    } else if (pixel.premultiplied() == QPixelFormat::Premultiplied) {
        // Random bytes could give a colour larger than its alpha, which no premultiplied pixel may
        // have. 64-bit formats start from RGBA64 so that their channels use the full 16 bits.
        QImage straight(
            width, height, pixel.bitsPerPixel() == 64 ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
        fillRandomly(straight);
        image = straight.convertToFormat(format);
    } else {
        image = QImage(width, height, format);
        fillRandomly(image);
    }
    // Set after the pixels are made, so that the metadata is the same whichever branch ran and did
    // not pass through a conversion first.
    image.setText(QStringLiteral("Comment"), QStringLiteral("kept"));
    image.setText(QStringLiteral("Author"), QStringLiteral("someone"));
    image.setDotsPerMeterX(3779);
    image.setDotsPerMeterY(2834);
    image.setOffset(QPoint(5, -7));
    image.setDevicePixelRatio(2.0);
    image.setColorSpace(QColorSpace::DisplayP3);
    return image;
}

// Where two pictures of the same format and size differ, if anywhere.
QString difference(const QImage& actual, const QImage& expected)
{
    if (actual.format() != expected.format() || actual.size() != expected.size())
        return QStringLiteral("format or size differ");
    // Counts only the bytes that hold pixels, as padding may differ. A row of 517 RGB888 pixels
    // has 1551 such bytes, while QImage aligns it to 1552.
    const int rowBytes = (actual.width() * actual.depth() + 7) / 8;
    for (int y = 0; y < actual.height(); ++y)
        if (std::memcmp(actual.constScanLine(y), expected.constScanLine(y), size_t(rowBytes)) != 0)
            return QStringLiteral("row %1 differs").arg(y);
    if (actual.textKeys() != expected.textKeys() || actual.text() != expected.text())
        return QStringLiteral("texts differ");
    if (actual.dotsPerMeterX() != expected.dotsPerMeterX()
        || actual.dotsPerMeterY() != expected.dotsPerMeterY() || actual.offset() != expected.offset()
        || actual.devicePixelRatio() != expected.devicePixelRatio()
        || actual.colorSpace() != expected.colorSpace())
        return QStringLiteral("metadata differ");
    return QString();
}

} // namespace

class TestPixelWords : public QObject {
    Q_OBJECT

private slots:
    void convertedInRowsIsQtsConversion_data();
    void convertedInRowsIsQtsConversion();
    void convertedInRowsStops_data();
    void convertedInRowsStops();
};

// Every format a decoder may hand over, to the export's working format and
// to two others, from pictures held once and held twice: the same pixels
// and metadata as Qt's own conversion of the whole picture, in the same
// buffer wherever Qt keeps it.
void TestPixelWords::convertedInRowsIsQtsConversion_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<int>("width");
    const int formats[] = { QImage::Format_Mono, QImage::Format_MonoLSB, QImage::Format_Indexed8,
        QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied,
        QImage::Format_RGB16, QImage::Format_ARGB8565_Premultiplied, QImage::Format_RGB666,
        QImage::Format_RGB555, QImage::Format_RGB888, QImage::Format_RGB444,
        QImage::Format_ARGB4444_Premultiplied, QImage::Format_RGBX8888, QImage::Format_RGBA8888,
        QImage::Format_RGBA8888_Premultiplied, QImage::Format_BGR30, QImage::Format_A2BGR30_Premultiplied,
        QImage::Format_RGB30, QImage::Format_A2RGB30_Premultiplied, QImage::Format_Alpha8,
        QImage::Format_Grayscale8, QImage::Format_RGBX64, QImage::Format_RGBA64,
        QImage::Format_RGBA64_Premultiplied, QImage::Format_Grayscale16, QImage::Format_BGR888 };
    // Each format comes twice, held once and shared, which makes 54 rows. ARGB32 itself is among
    // them, where there is nothing to convert.
    for (const int from : formats)
        for (const bool shared : { false, true })
            QTest::addRow("%d to ARGB32%s", from, shared ? ", shared" : "")
                << from << int(QImage::Format_ARGB32) << shared << 1031;
    for (const int from : { QImage::Format_ARGB32, QImage::Format_RGBA64, QImage::Format_Indexed8 })
        QTest::addRow("%d to premultiplied", from)
            << from << int(QImage::Format_ARGB32_Premultiplied) << false << 517;
    for (const int from :
        { QImage::Format_ARGB32, QImage::Format_RGBA64_Premultiplied, QImage::Format_Grayscale8 })
        QTest::addRow("%d to RGB888", from) << from << int(QImage::Format_RGB888) << false << 517;
    QTest::newRow("one pixel wide") << int(QImage::Format_RGBA8888) << int(QImage::Format_ARGB32) << false
                                    << 1;
}

void TestPixelWords::convertedInRowsIsQtsConversion()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, shared);
    QFETCH(int, width);
    const QImage original = randomPicture(QImage::Format(from), width, 203);
    // copy() makes a picture with a buffer of its own. Together with std::move this lets Qt
    // convert in place, which it cannot do while somebody else holds the data.
    QImage forQt = original.copy();
    // constBits does not detach, whereas bits could move the data and make the addresses useless
    // for comparison.
    const uchar* const qtBuffer = forQt.constBits();
    const QImage expected = std::move(forQt).convertToFormat(QImage::Format(to));
    const bool qtKeptItsBuffer = expected.constBits() == qtBuffer;

    QImage picture = original.copy();
    // Copying a QImage shares its buffer, so the holder makes a second owner, and writing in place
    // would change its picture too.
    const QImage holder = shared ? picture : QImage();
    const uchar* const buffer = picture.constBits();
    const QImage actual = MGraphX::convertedInRows(std::move(picture), QImage::Format(to));
    const QString diff = difference(actual, expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // With a second owner the test asks that the owner's picture stays as it was; only a sole
    // owner's buffer is expected to be reused, and only where Qt reused its own.
    if (shared)
        QVERIFY2(difference(holder, original).isEmpty(), "the other holder's picture changed");
    else if (qtKeptItsBuffer)
        QCOMPARE(actual.constBits(), buffer);
}

// A Stop between two rows ends the conversion with nothing: asked on every
// row, the conversion ends at the first yes, on one thread or several.
void TestPixelWords::convertedInRowsStops_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("oneThread");
    QTest::newRow("in place") << int(QImage::Format_RGB32) << true;
    QTest::newRow("into a new picture") << int(QImage::Format_Grayscale8) << true;
    QTest::newRow("indexed") << int(QImage::Format_Indexed8) << true;
    QTest::newRow("in place, on the row pool") << int(QImage::Format_RGBA8888) << false;
    QTest::newRow("into a new picture, on the row pool") << int(QImage::Format_RGBA64) << false;
}

void TestPixelWords::convertedInRowsStops()
{
    QFETCH(int, from);
    QFETCH(bool, oneThread);
    MGraphX::setRowsOnCallingThread(oneThread);
    // Puts the setting back even when a check below returns early, so that later rows are not left
    // on one thread.
    const auto rowsBack = qScopeGuard([] { MGraphX::setRowsOnCallingThread(false); });
    const int height = 600;
    std::atomic<int> asked { 0 };
    const QImage stopped = MGraphX::convertedInRows(randomPicture(QImage::Format(from), 700, height),
        QImage::Format_ARGB32, [&asked] { return ++asked >= 5; });
    QVERIFY(stopped.isNull());
    // On one thread nothing may be asked after the first yes, so the count is exactly 5. On the
    // pool other threads may ask once more before they notice, so the count only has to stay below
    // the 600 rows.
    if (oneThread)
        QCOMPARE(asked.load(), 5);
    else
        QVERIFY(asked.load() < height);

    asked = 0;
    // The count never falls below 0, so this never stops the conversion; it only shows that the
    // question comes exactly once for each of the 600 rows.
    const QImage whole = MGraphX::convertedInRows(randomPicture(QImage::Format(from), 700, height),
        QImage::Format_ARGB32, [&asked] { return ++asked < 0; });
    QCOMPARE(whole.format(), QImage::Format_ARGB32);
    QCOMPARE(asked.load(), height);
}

GW_TEST_MAIN_NOAPP(TestPixelWords)
#include "tst_PixelWords.moc"
