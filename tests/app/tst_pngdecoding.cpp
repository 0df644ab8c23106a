/*
 * Checks the PNG decoder and the photo reader built around it against Qt's own PNG plug-in, which
 * supplies the expected pictures. Test pictures are coded in memory with chosen libpng options or
 * by Qt's writer, and damaged rows are made by editing those bytes. The bytes go straight to
 * `decodePng`, then through a file in a temporary folder to `readPhoto`, so that both the verdict
 * and the problem shown to a caller are held to the table. Further tests cover cancelling, what
 * reaches standard error, and files over the size cap.
 */
#include "BenchPhotos.h"
#include "LibpngCoding.h"
#include "PhotoFixtures.h"
#include "TestSupport.h"

#include "photos/PhotoReading.h"
#include "photos/PngDecoding.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// Both enums travel through test tables as QVariant, which needs them declared as metatypes before
// `addColumn` and `QFETCH` use them.
Q_DECLARE_METATYPE(PngVerdict)
Q_DECLARE_METATYPE(PhotoProblem)

namespace {

using BenchPhotos::pluginDecoded;
using LibpngCoding::chunkAt;

LibpngCoding::Options coding(int colourType, int bitDepth)
{
    LibpngCoding::Options options;
    options.colourType = colourType;
    options.bitDepth = bitDepth;
    return options;
}

QByteArray png(const LibpngCoding::Options& options)
{
    return LibpngCoding::coded(options);
}

// `bytes` with the byte `offset` into the data of the first chunk of
// `type` changed, its checksum left as it was.
QByteArray withChunkByteChanged(QByteArray bytes, const char* type, int offset = 0)
{
    // `chunkAt` gives the place of the chunk's length field; four bytes of length and four of type
    // come before the data, hence the 8.
    const int at = chunkAt(bytes, type) + 8 + offset;
    // Flipping one bit makes the byte differ whatever it held, so the stored checksum cannot match
    // any more.
    bytes[at] = char(bytes.at(at) ^ 0x01);
    return bytes;
}

// Cuts at the length field of IEND, so the result stops right after the chunk before it.
QByteArray withoutTheEndChunk(const QByteArray& bytes)
{
    return bytes.left(chunkAt(bytes, "IEND"));
}

// What the standard error received while `work` ran.
template <typename Work> QByteArray standardErrorOf(Work work)
{
    // Text still buffered from earlier would otherwise be written into the capture and be blamed
    // on `work`.
    std::fflush(stderr);
    QTemporaryFile capture;
    // A text that is not empty makes the callers' comparison with an empty array fail, so a
    // capture that could not start does not pass as silence.
    if (!capture.open())
        return "no capture";
    // Keeps the real standard error reachable; `dup2` on the next line closes the old descriptor.
    const int saved = dup(STDERR_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    work();
    // Must come before the descriptor is put back, or buffered output of `work` would miss the
    // capture.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // The duplicated descriptor shares its file offset with the capture, so writing has moved it
    // to the end.
    capture.seek(0);
    return capture.readAll();
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot's `_data` partner first to fill its
// rows. `file` stands in the plain private section so that it is not taken for a test.
class TestPngDecoding : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object and is removed with it. Rows of one test write to the same
    // file name, one after the other.
    QTemporaryDir folder;
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        PhotoFixtures::writeFile(path, bytes);
        return path;
    }

private slots:
    // Decoded with libpng here, every coding gives the plug-in's pixels,
    // format, colour table, texts, colour space, resolution and offset.
    void pngIsWhatThePluginDecodes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // PNG allows grey at all five depths, palettes up to 8 bits, and colour or alpha types at
        // 8 and 16 only; the three loops follow those limits.
        for (const int depth : { 1, 2, 4, 8, 16 }) {
            QTest::addRow("grey, %d bits", depth) << png(coding(PNG_COLOR_TYPE_GRAY, depth));
            LibpngCoding::Options transparent = coding(PNG_COLOR_TYPE_GRAY, depth);
            transparent.transparency = true;
            QTest::addRow("grey, %d bits, tRNS", depth) << png(transparent);
            LibpngCoding::Options interlaced = coding(PNG_COLOR_TYPE_GRAY, depth);
            interlaced.interlaced = true;
            QTest::addRow("grey, %d bits, interlaced", depth) << png(interlaced);
        }
        for (const int depth : { 1, 2, 4, 8 }) {
            QTest::addRow("palette, %d bits", depth) << png(coding(PNG_COLOR_TYPE_PALETTE, depth));
            LibpngCoding::Options transparent = coding(PNG_COLOR_TYPE_PALETTE, depth);
            transparent.transparency = true;
            // A 1-bit palette has at most two entries, and tRNS may not list more entries than the
            // palette has, so three would be invalid there.
            transparent.transparentEntries = depth == 1 ? 1 : 3;
            QTest::addRow("palette, %d bits, tRNS", depth) << png(transparent);
            // Changes the options of the row before, so this row has transparency and interlacing
            // together.
            transparent.interlaced = true;
            QTest::addRow("palette, %d bits, tRNS, interlaced", depth) << png(transparent);
        }
        for (const int depth : { 8, 16 }) {
            // Row names show libpng's number for the type: 4 is grey with alpha, 2 is RGB, 6 is
            // RGB with alpha.
            for (const int type :
                { PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA }) {
                QTest::addRow("type %d, %d bits", type, depth) << png(coding(type, depth));
                LibpngCoding::Options interlaced = coding(type, depth);
                interlaced.interlaced = true;
                QTest::addRow("type %d, %d bits, interlaced", type, depth) << png(interlaced);
            }
        }
        // Just the 8-bit case stands here. With 16 bits the plug-in's pixels cannot serve as the
        // expected ones, so `sixteenBitColourKeyIsTransparent` builds its own.
        LibpngCoding::Options transparent = coding(PNG_COLOR_TYPE_RGB, 8);
        transparent.transparency = true;
        QTest::newRow("RGB, 8 bits, tRNS") << png(transparent);
        LibpngCoding::Options gamma = coding(PNG_COLOR_TYPE_RGB, 8);
        // A PNG states the exponent the samples were coded with, the reciprocal of the 1.8 in the
        // row's name: about 0.556.
        gamma.gamma = 1 / 1.8;
        QTest::newRow("gamma 1.8") << png(gamma);
        gamma.colourType = PNG_COLOR_TYPE_PALETTE;
        QTest::newRow("palette, gamma 1.8") << png(gamma);
        LibpngCoding::Options texts = coding(PNG_COLOR_TYPE_RGB_ALPHA, 8);
        texts.texts = { { "Description", "a hill at dawn" }, { "Author", "someone" } };
        // "Description" comes a second time after the picture, so the row also pins how a repeated
        // key is treated: as the plug-in treats it.
        texts.textsAfter = { { "Comment", "written after the picture" }, { "Description", "said again" } };
        QTest::newRow("texts before and after the picture") << png(texts);
        LibpngCoding::Options wide = coding(PNG_COLOR_TYPE_RGB, 8);
        wide.width = 3001;
        wide.height = 2;
        QTest::newRow("wide, two rows") << png(wide);
        QImage written = PhotoFixtures::transparentPhoto(97, 53);
        written.setText(QStringLiteral("Description"), QStringLiteral("from Qt's writer"));
        written.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        // Across and down differ, about 300 and 150 dots per inch, as do the two offsets below, so
        // swapped axes would show.
        written.setDotsPerMeterX(11811);
        written.setDotsPerMeterY(5905);
        written.setOffset(QPoint(7, 3));
        QTest::newRow("Qt's writer: profile, text, resolution, offset")
            << PhotoFixtures::encoded(written, "PNG");
        QTest::newRow("Qt's writer, 1 bit")
            << PhotoFixtures::encoded(written.convertToFormat(QImage::Format_Mono), "PNG");
    }
    void pngIsWhatThePluginDecodes()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        const QImage expected = pluginDecoded(bytes);
        // Two null images compare equal, so without this a picture neither side can decode might
        // pass.
        QVERIFY(!expected.isNull());
        const PngDecoding decoded = decodePng(bytes);
        QCOMPARE(decoded.verdict, PngVerdict::Whole);
        const QImage& image = decoded.image;
        QCOMPARE(image.format(), expected.format());
        QCOMPARE(image.colorTable(), expected.colorTable());
        QCOMPARE(image, expected);
        // Comparing two QImages does not cover texts, resolution or offset, so these are compared
        // one by one.
        QCOMPARE(image.textKeys(), expected.textKeys());
        for (const QString& key : expected.textKeys())
            QCOMPARE(image.text(key), expected.text(key));
        QCOMPARE(image.colorSpace(), expected.colorSpace());
        QCOMPARE(image.dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(image.dotsPerMeterY(), expected.dotsPerMeterY());
        QCOMPARE(image.offset(), expected.offset());

        // The header tells the format before a pixel is decoded, and every
        // path of the photo reader gives the same picture.
        QBuffer device(&bytes);
        // The buffer reads `bytes` in place instead of copying it, so the array must stay as it is
        // while the device is in use.
        device.open(QIODevice::ReadOnly);
        const PngHeader header = readPngHeader(device);
        QVERIFY(header.valid);
        QCOMPARE(header.size, expected.size());
        QCOMPARE(header.pixelFormat, expected.format());
        const QString path = file(QStringLiteral("whole.png"), bytes);
        QCOMPARE(photoReadCost(path).pixelFormat, expected.format());
        // Starts with a value other than the expected one, so None at the end can only come from
        // `readPhoto`.
        PhotoProblem problem = PhotoProblem::Unreadable;
        QCOMPARE(readPhoto(path, &problem), expected);
        QCOMPARE(problem, PhotoProblem::None);
    }

    // The plug-in reads the three samples of 16-bit colour with a tRNS
    // colour into rows of four, leaving the end of each row as the memory
    // held it. Here that colour is transparent and the rest opaque.
    void sixteenBitColourKeyIsTransparent()
    {
        LibpngCoding::Options options = coding(PNG_COLOR_TYPE_RGB, 16);
        options.smooth = true;
        options.transparency = true;
        const QByteArray keyed = png(options);
        // The same picture without its tRNS colour is one the plug-in reads properly. It gives the
        // samples, and the loop below adds the transparency by hand.
        options.transparency = false;
        QImage expected = pluginDecoded(png(options)).convertToFormat(QImage::Format_RGBA64);
        int keyedPixels = 0;
        for (int y = 0; y < expected.height(); ++y) {
            auto* row = reinterpret_cast<QRgba64*>(expected.scanLine(y));
            for (int x = 0; x < expected.width(); ++x)
                if (row[x].red() == 1 && row[x].green() == 1 && row[x].blue() == 1) {
                    // Only the alpha changes: a keyed pixel keeps its samples of 1, 1, 1, and the
                    // decoder has to keep them too.
                    row[x].setAlpha(0);
                    ++keyedPixels;
                }
        }
        // With no pixel of the key colour, the comparison below would say nothing about
        // transparency.
        QVERIFY(keyedPixels > 0);
        const PngDecoding decoded = decodePng(keyed);
        QCOMPARE(decoded.verdict, PngVerdict::Whole);
        QCOMPARE(decoded.image.format(), QImage::Format_RGBA64);
        QCOMPARE(decoded.image, expected);
        // Holds the plug-in to its differing result, the reason for this separate test; if Qt
        // comes to agree, this line fails.
        QVERIFY(pluginDecoded(keyed) != expected);
    }

    // What libpng reports is the photo's verdict. The plug-in hid it: it
    // drops an ancillary chunk that fails its checksum and reads the
    // picture without it, and calls a file cut short unreadable.
    void damageIsWhatLibpngReports_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PngVerdict>("verdict");
        QTest::addColumn<PhotoProblem>("problem");
        // One photo carries every chunk the rows below damage: tRNS, gAMA, a text before the
        // picture and a compressed one after it.
        LibpngCoding::Options options = coding(PNG_COLOR_TYPE_PALETTE, 8);
        options.transparency = true;
        options.texts = { { "Description", "before" } };
        options.textsAfter = { { "Comment", "after" } };
        options.gamma = 0.45455;
        options.width = 300;
        options.height = 200;
        options.smooth = true;
        const QByteArray whole = png(options);
        const int data = chunkAt(whole, "IDAT");
        const int end = chunkAt(whole, "IEND");
        QTest::newRow("whole") << whole << PngVerdict::Whole << PhotoProblem::None;
        QTest::newRow("tRNS failing its checksum")
            << withChunkByteChanged(whole, "tRNS", 1) << PngVerdict::Damaged << PhotoProblem::Damaged;
        // gAMA holds the value times 100000 in four bytes. Changing the last turns 45455 into
        // 45454, still a plausible gamma, so the checksum alone gives the damage away.
        QTest::newRow("gAMA failing its checksum")
            << withChunkByteChanged(whole, "gAMA", 3) << PngVerdict::Damaged << PhotoProblem::Damaged;
        QTest::newRow("text failing its checksum")
            << withChunkByteChanged(whole, "tEXt", 2) << PngVerdict::Damaged << PhotoProblem::Damaged;
        QTest::newRow("text after the picture failing its checksum")
            << withChunkByteChanged(whole, "zTXt", 2) << PngVerdict::Damaged << PhotoProblem::Damaged;
        QTest::newRow("image data failing its checksum")
            << withChunkByteChanged(whole, "IDAT", 40) << PngVerdict::Damaged << PhotoProblem::Damaged;
        QByteArray inserted = whole;
        // Goes 30 bytes into the chunk's data while its length field stays. The last data byte is
        // then read as the first of the checksum, and what follows is one byte off.
        inserted.insert(data + 8 + 30, char(0x55));
        QTest::newRow("byte put into the image data")
            << inserted << PngVerdict::Damaged << PhotoProblem::Damaged;
        QByteArray removed = whole;
        // The opposite shift: the first checksum byte is now read as image data.
        removed.remove(data + 8 + 30, 1);
        QTest::newRow("byte taken out of the image data")
            << removed << PngVerdict::Damaged << PhotoProblem::Damaged;
        QTest::newRow("cut in half") << whole.left(whole.size() / 2) << PngVerdict::CutShort
                                     << PhotoProblem::Incomplete;
        // Keeps 42 bytes of image data. The length field still states the old size, so the end
        // chunk is swallowed as image data and the bytes run out.
        QTest::newRow("cut in its image data, end chunk put back")
            << whole.left(data + 50) + whole.mid(end) << PngVerdict::CutShort << PhotoProblem::Incomplete;
        // The subtraction keeps the full size for odd lengths too: 1001 bytes become 500 kept and
        // 501 zeros. The size alone therefore does not show the cut.
        QTest::newRow("cut in half, filled up with zeros")
            << whole.left(whole.size() / 2) + QByteArray(whole.size() - whole.size() / 2, 0)
            << PngVerdict::CutShort << PhotoProblem::Incomplete;
        // The 6 bytes cut are the text's checksum and its last two data bytes; 18 zeros replace
        // them and the 12 bytes of the end chunk.
        QTest::newRow("cut in its last text, filled up with zeros")
            << whole.left(end - 6) + QByteArray(18, 0) << PngVerdict::CutShort << PhotoProblem::Incomplete;
        // What follows the last row is never shown.
        QTest::newRow("without its end chunk")
            << withoutTheEndChunk(whole) << PngVerdict::Whole << PhotoProblem::None;
        QTest::newRow("without the end chunk's checksum")
            << whole.chopped(4) << PngVerdict::Whole << PhotoProblem::None;
        // Here verdict and problem part ways: the decoder says cut short, the reader says
        // unreadable, which is why the table has a column for each.
        QTest::newRow("nothing but the signature")
            << whole.left(8) << PngVerdict::CutShort << PhotoProblem::Unreadable;
    }
    void damageIsWhatLibpngReports()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(PngVerdict, verdict);
        QFETCH(PhotoProblem, problem);
        const PngDecoding decoded = decodePng(bytes);
        QCOMPARE(decoded.verdict, verdict);
        // A picture is handed out with the verdict Whole alone; rows decoded before the damage was
        // met are not returned.
        QCOMPARE(decoded.image.isNull(), verdict != PngVerdict::Whole);
        const QString path = file(QStringLiteral("damaged.png"), bytes);
        PhotoProblem read = PhotoProblem::Unreadable;
        const QImage image = readPhoto(path, &read);
        QCOMPARE(read, problem);
        QCOMPARE(image.isNull(), problem != PhotoProblem::None);
        if (!image.isNull())
            QCOMPARE(image, decoded.image);
        // Quiet, whatever libpng met.
        QCOMPARE(standardErrorOf([&] { readPhoto(path); }), QByteArray());
    }

    // A Stop is heard before each row and at every read of data libpng
    // makes, so within a long row too, and leaves nothing behind: the
    // decode ends at the first yes, and is quiet about it.
    void decodeEndsAtEveryAsk_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("asks"); // at the least
        LibpngCoding::Options rows = coding(PNG_COLOR_TYPE_RGB_ALPHA, 16);
        rows.width = 40;
        rows.height = 30;
        QTest::newRow("rows") << png(rows) << 30;
        rows.interlaced = true;
        // Interlaced PNGs take seven passes, and each pass goes through all 30 rows, so at least
        // 210 asks are due.
        QTest::newRow("interlaced") << png(rows) << 7 * 30;
        LibpngCoding::Options row = coding(PNG_COLOR_TYPE_RGB, 8);
        row.width = 40000;
        row.height = 1;
        // Uncompressed, the row stays at 40000 × 3 = 120000 bytes, which is 14 full reads of 8192
        // and a rest. Compressed, it could arrive in far fewer reads.
        row.compression = 0;
        // One row of 117 KB of stored data, read 8 KiB at a time.
        QTest::newRow("one long row") << png(row) << 14;
    }
    void decodeEndsAtEveryAsk()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, asks);
        int asked = 0;
        // This first run never stops; it counts the asks, and the loop below then stops a fresh
        // decode at each of them. That relies on the count being the same for the same bytes.
        const PngDecoding whole = decodePng(bytes, [&asked] {
            ++asked;
            return false;
        });
        QCOMPARE(whole.verdict, PngVerdict::Whole);
        QCOMPARE(whole.image, pluginDecoded(bytes));
        QVERIFY2(asked >= asks, qPrintable(QString::number(asked)));
        for (int stopAt = 1; stopAt <= asked; ++stopAt) {
            int askedNow = 0;
            const PngDecoding stopped
                = decodePng(bytes, [&askedNow, stopAt] { return ++askedNow >= stopAt; });
            QCOMPARE(stopped.verdict, PngVerdict::Cancelled);
            QVERIFY(stopped.image.isNull());
            // The callback goes on saying yes once `stopAt` is reached, so a decoder that asked
            // again after the first yes would show a higher count.
            QCOMPARE(askedNow, stopAt);
        }
        const QString path = file(QStringLiteral("stopped.png"), bytes);
        PhotoProblem problem = PhotoProblem::None;
        int askedNow = 0;
        // Stops the whole reader about halfway through the asks counted for the decoder, and
        // captures standard error around it.
        const QByteArray said = standardErrorOf(
            [&] { readPhoto(path, &problem, [&askedNow, asked] { return ++askedNow >= asked / 2; }); });
        QCOMPARE(problem, PhotoProblem::Cancelled);
        QCOMPARE(said, QByteArray());
    }

    // A file past the reader's cap cannot be held to read: it is refused
    // as too large to read, not as unreadable. (A sparse file: its size is
    // all that counts.)
    void fileOverTheCapIsTooLarge()
    {
        LibpngCoding::Options options = coding(PNG_COLOR_TYPE_RGB_ALPHA, 16);
        const QString path = file(QStringLiteral("large.png"), png(options));
        QFile large(path);
        // The file still starts with a valid PNG and is one byte over the cap, so its size is the
        // only ground for refusing it.
        QVERIFY(large.resize(maximumPhotoFileBytes + 1));
        PhotoProblem problem = PhotoProblem::None;
        QVERIFY(readPhoto(path, &problem).isNull());
        QCOMPARE(problem, PhotoProblem::FileTooLarge);
        QVERIFY(photoProblemText(problem).contains(QStringLiteral("too large")));
        QVERIFY(readPhotoReduced(path, 100, &problem).isNull());
        QCOMPARE(problem, PhotoProblem::FileTooLarge);
    }
};

// The class has Q_OBJECT in a source file, so the moc output included below has to come after its
// definition.
GW_TEST_MAIN(TestPngDecoding)
#include "tst_pngdecoding.moc"
