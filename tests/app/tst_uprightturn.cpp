/*
 * Checks turnedUpright, which mirrors, flips or rotates a photo, against the toolkit's own
 * mirrored and transformed calls. The noise helper builds a source whose pixels and metadata give
 * a misplacement away, qtTurn computes the expected picture from it, and the test slots compare
 * the two. Other slots count how often the turn asks its cancel callback, then repeat the turn
 * with a stop at each of those questions. The last slot does so through readPhoto on JPEG files in
 * a temporary directory, and takes the count for an upright photo from that for a turned one.
 */
#include "PhotoFixtures.h"
#include "PhotoStops.h"

#include "photos/PhotoReading.h"
#include "photos/UprightTurn.h"

#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>
#include <QTransform>
#include <QtTest>

// addColumn and QFETCH carry values in a QVariant, which needs both of these types declared as
// metatypes.
Q_DECLARE_METATYPE(QImage::Format)
Q_DECLARE_METATYPE(QImageIOHandler::Transformations)

namespace {

// The image reader's own turn, as it turns a photo by its orientation.
QImage qtTurn(QImage image, QImageIOHandler::Transformations turn)
{
    // This turn has the mirror, flip and quarter-turn bits all set, so it is picked out by
    // equality before the single bits are tested.
    if (turn == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = image.mirrored(
        turn & QImageIOHandler::TransformationMirror, turn & QImageIOHandler::TransformationFlip);
    // The quarter turn must follow the mirroring. In a W x H image, pixel (0, 0) mirrored is at
    // (W-1, 0) and then turned at (H-1, W-1); turned first and mirrored after, it would end at (0,
    // 0).
    if (turn & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

// Every byte of every pixel different from its neighbours', so that a
// pixel taken from the wrong place shows.
QImage noise(const QSize& size, QImage::Format format)
{
    QImage image(size, format);
    // Indexed pixels have no colour without a table, and the noise below can produce any byte
    // value, so Indexed8 gets all 256 entries.
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB)
        image.setColorTable({ qRgb(10, 20, 30), qRgb(200, 100, 50) });
    else if (format == QImage::Format_Indexed8)
        for (int i = 0; i < 256; ++i)
            image.setColor(i, qRgb(i, 255 - i, i / 2));
    // A running hash with a fixed start: two calls with the same size and format give the same
    // picture, which the check for an untouched source relies on.
    quint32 h = 2166136261u;
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        // Runs over bytesPerLine, not the width, so the padding after a row's last pixel holds
        // noise as well.
        for (int i = 0; i < image.bytesPerLine(); ++i) {
            h = (h ^ quint32(i + y)) * 16777619u;
            row[i] = uchar(h >> 11);
        }
    }
    image.setText(QStringLiteral("Comment"), QStringLiteral("kept"));
    // The two resolutions differ so that exchanging them would show.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(1417);
    image.setColorSpace(QColorSpace::AdobeRgb);
    return image;
}

const QImageIOHandler::Transformations everyTurn[] = { QImageIOHandler::TransformationMirror,
    QImageIOHandler::TransformationFlip, QImageIOHandler::TransformationRotate180,
    QImageIOHandler::TransformationRotate90, QImageIOHandler::TransformationMirrorAndRotate90,
    QImageIOHandler::TransformationFlipAndRotate90, QImageIOHandler::TransformationRotate270 };

} // namespace

class TestUprightTurn : public QObject {
    Q_OBJECT

private slots:
    void turnIsTheImageReadersOne_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<QImageIOHandler::Transformations>("turn");
        QTest::addColumn<QSize>("size");
        const std::pair<const char*, QImage::Format> formats[]
            = { { "1-bit", QImage::Format_Mono }, { "1-bit LSB", QImage::Format_MonoLSB },
                  { "indexed", QImage::Format_Indexed8 }, { "grey", QImage::Format_Grayscale8 },
                  { "16-bit grey", QImage::Format_Grayscale16 }, { "RGB16", QImage::Format_RGB16 },
                  { "RGB888", QImage::Format_RGB888 }, { "RGB32", QImage::Format_RGB32 },
                  { "ARGB32", QImage::Format_ARGB32 }, { "RGBA64", QImage::Format_RGBA64 } };
        for (const auto& format : formats)
            for (const auto turn : everyTurn)
                // More than one band either way, odd both ways.
                QTest::addRow("%s, turn %d", format.first, int(turn))
                    << format.second << turn << QSize(131, 71);
        QTest::newRow("one pixel, a quarter")
            << QImage::Format_RGB32
            << QImageIOHandler::Transformations(QImageIOHandler::TransformationRotate90) << QSize(1, 1);
        QTest::newRow("one row, flipped and mirrored")
            << QImage::Format_Mono
            << QImageIOHandler::Transformations(QImageIOHandler::TransformationRotate180) << QSize(77, 1);
    }
    void turnIsTheImageReadersOne()
    {
        QFETCH(QImage::Format, format);
        QFETCH(QImageIOHandler::Transformations, turn);
        QFETCH(QSize, size);
        // Width 131 is 16 bytes and 3 bits at one bit a pixel, so a mirrored row cannot be made by
        // reversing whole bytes.
        const QImage source = noise(size, format);
        const QImage expected = qtTurn(source, turn);
        const QImage turned = turnedUpright(source, turn, DecodeCancelled());
        QCOMPARE(turned.format(), expected.format());
        QCOMPARE(turned.size(), expected.size());
        // Image equality covers size, format and pixels but not the metadata, hence the separate
        // checks that follow.
        QVERIFY(turned == expected);
        QCOMPARE(turned.colorTable(), expected.colorTable());
        QCOMPARE(turned.text(QStringLiteral("Comment")), QStringLiteral("kept"));
        QCOMPARE(turned.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(turned.dotsPerMeterY(), expected.dotsPerMeterY());
        // A quarter turn through Qt loses the colour space; the colours
        // are the same turned.
        QCOMPARE(turned.colorSpace(), source.colorSpace());
        // The picture handed in, shared with the caller, is left as it was.
        QVERIFY(source == noise(size, format));
    }

    // Bytes past a row's last pixel come from the turn too, not from what
    // the allocator held.
    void rowEndsAreSet()
    {
        for (const QImage::Format format : { QImage::Format_RGB888, QImage::Format_Grayscale8 }) {
            const QImage turned = turnedUpright(
                noise(QSize(3, 5), format), QImageIOHandler::TransformationRotate90, DecodeCancelled());
            // The 3 x 5 source turns into 5 x 3. RGB888 then uses 15 of 16 bytes a row and 8-bit
            // grey 5 of 8, so both formats have padding to check.
            const int used = turned.width() * turned.depth() / 8;
            for (int y = 0; y < turned.height(); ++y)
                for (int i = used; i < turned.bytesPerLine(); ++i)
                    QCOMPARE(int(turned.constScanLine(y)[i]), 0);
        }
    }

    // A Stop given at any question ends the turn there with no picture.
    void stopsAtEveryQuestion_data()
    {
        QTest::addColumn<QImageIOHandler::Transformations>("turn");
        // Expected questions for a 300 x 200 source. A quarter turn gives 300 rows, which is 5
        // bands of 64; mirroring keeps 200 rows, which is 4.
        QTest::addColumn<int>("bands");
        QTest::newRow("quarter") << QImageIOHandler::Transformations(QImageIOHandler::TransformationRotate90)
                                 << 5;
        QTest::newRow("flipped") << QImageIOHandler::Transformations(QImageIOHandler::TransformationFlip)
                                 << 2;
        QTest::newRow("mirrored") << QImageIOHandler::Transformations(QImageIOHandler::TransformationMirror)
                                  << 4;
    }
    void stopsAtEveryQuestion()
    {
        QFETCH(QImageIOHandler::Transformations, turn);
        QFETCH(int, bands);
        const QImage source = noise(QSize(300, 200), QImage::Format_ARGB32);
        int asked = 0;
        QVERIFY(!turnedUpright(source, turn, [&asked] {
            ++asked;
            return false;
        }).isNull());
        QCOMPARE(asked, bands);
        // The callback keeps answering yes from question stopAt on, so a turn that asked again
        // after its stop would show as a higher count.
        for (int stopAt = 1; stopAt <= asked; ++stopAt) {
            int askedNow = 0;
            QVERIFY(
                turnedUpright(source, turn, [&askedNow, stopAt] { return ++askedNow >= stopAt; }).isNull());
            QCOMPARE(askedNow, stopAt);
        }
    }

    // A photo's read asks about a Stop while it is turned upright too, and
    // ends as stopped at each of those questions.
    void turnedPhotoStopsWhileTurned()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QImage picture = noise(QSize(320, 200), QImage::Format_RGB32);
        // Index 0 counts the questions for orientation 1, index 1 those for orientation 6; their
        // difference leaves out what reading the file asks by itself.
        int asks[2] = { 0, 0 };
        for (const quint16 orientation : { 1, 6 }) {
            const QString path = dir.filePath(QStringLiteral("turned-%1.jpg").arg(orientation));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(PhotoFixtures::jpegWithOrientation(picture, orientation));
            file.close();
            int& asked = asks[orientation == 6];
            // Starts as a failure so that None below must have been set by readPhoto.
            PhotoProblem problem = PhotoProblem::Unreadable;
            QVERIFY(!readPhoto(path, &problem, [&asked] {
                ++asked;
                return false;
            }).isNull());
            QCOMPARE(problem, PhotoProblem::None);
            const QString failure = PhotoStops::failureToStopAtEveryQuestion(path, 1);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
        }
        // One question a band of 64 rows of the turned picture, 320 rows.
        QCOMPARE(asks[1] - asks[0], 5);
    }
};

QTEST_GUILESS_MAIN(TestUprightTurn)
#include "tst_uprightturn.moc"
