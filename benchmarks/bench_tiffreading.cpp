// TIFF reading (decodeTiff, behind readPhoto) measured on a corpus of its
// own, one part a run:
//
//   ./bench_tiffreading corpus [--cuts N] [--flips N]
//   ./bench_tiffreading stop [--side N] [--only TEXT]
//   ./bench_tiffreading time [--width W --height H]
//   ./bench_tiffreading memory [--width W --height H]
//
// corpus: a photo, a flat picture and a scanned page written in every
// coding by ImageMagick (convert), libtiff's tiffcp and Qt's writer. Each
// whole file is read (a refusal is a false one), then damaged: cut at N
// places (default 24), cut there and filled up with zeros to its length,
// N single bytes changed (default 48). For each coding it prints the
// damaged copies refused, read with the whole file's pixels, and read with
// other pixels, split into those libtiff reports (an error or warning while
// it reads every strip or tile of them by itself) and those nobody can
// tell; and beside them, the copies Qt's plug-in reads with other pixels.
//
// stop: a side × side RGB picture (default 16000: 256 MP) in one LZW strip,
// in strips of 5000 rows, in 512² tiles, in one JPEG strip, in one tile
// (LZW, uncompressed, JPEG), in planes (one strip, LZW or uncompressed;
// 4096² tiles) and as subsampled YCbCr in one strip; the time from a Stop
// asked halfway through its decode to the read's end. --only runs the
// layouts whose name holds TEXT.
//
// time: a photo (default 6000 × 4000) in each coding; readPhoto against
// Qt's plug-in, libtiff's tiff2rgba (to uncompressed RGBA) and tiffcp (to
// uncompressed), median of five; the tools' times include writing their
// output to /dev/shm or the temporary folder.
//
// memory: for each coding of the same photo, a child process reads it once
// and prints its peak resident memory over what it held before against
// photoReadCost's charge.

#include "../tests/support/BenchPhotos.h"

#include "photos/PhotoReading.h"
#include "photos/TiffDecoding.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include <malloc.h>
#include <tiffio.h>

namespace {

// Four independent measurements share one set of writers here: main picks a part by its first
// argument, and the part makes its own pictures in a temporary folder, measures, prints a table
// and returns the exit status. Corpus, time and memory get their files from codings(), which runs
// outside tools, while stop writes its large pictures directly through libtiff. All parts print
// through this one stream. In the memory part the program also starts itself again, and there the
// stream carries the child's three figures back to the parent, so nothing else may be printed in
// that mode.
QTextStream out(stdout);

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True when the program started, ended normally and returned 0. The wait has no time limit, since
// a conversion of a large picture may take longer than QProcess's default of 30 seconds. A program
// that is not installed makes the wait fail and so gives false.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// One written file and the label of its coding. The label is also the key of the table in
// corpus(), so files of different pictures in the same coding are counted in one row.
struct Coded {
    QString coding;
    QString path;
};

// The picture at `png` (and `page`, a bilevel scan) in every coding, named
// by who wrote it and how.
QVector<Coded> codings(const QString& folder, const QString& name, const QString& png,
    const QString& alphaPng, const QString& page)
{
    QVector<Coded> files;
    // Puts the input before the options and the output after them, runs the tool, and lists the
    // file only if that succeeded. A tool that is missing or fails costs its own codings and a
    // printed line, and the others go on. The label becomes part of the file name: "magick grey 8"
    // of "photo" is written to photo.magick_grey_8.tif.
    const auto add
        = [&](const QString& coding, const QString& program, QStringList arguments, const QString& from) {
              const QString path
                  = QStringLiteral("%1/%2.%3.tif").arg(folder, name, QString(coding).replace(' ', '_'));
              arguments.prepend(from);
              arguments.append(path);
              if (run(program, arguments))
                  files.append({ coding, path });
              else
                  out << "could not write " << coding << "\n";
          };
    const QString convert = QStringLiteral("convert");
    add("magick none", convert, { "-compress", "None" }, png);
    add("magick LZW", convert, { "-compress", "LZW" }, png);
    add("magick deflate", convert, { "-compress", "Zip" }, png);
    add("magick PackBits", convert, { "-compress", "RLE" }, png);
    add("magick JPEG", convert, { "-compress", "JPEG", "-quality", "90" }, png);
    add("magick palette", convert, { "-colors", "200", "-type", "Palette", "-compress", "LZW" }, png);
    add("magick grey 8", convert, { "-colorspace", "Gray", "-depth", "8", "-compress", "LZW" }, png);
    add("magick grey 16", convert, { "-colorspace", "Gray", "-depth", "16", "-compress", "Zip" }, png);
    add("magick RGB 16", convert, { "-depth", "16", "-compress", "LZW" }, png);
    add("magick RGBA 8", convert, { "-compress", "LZW" }, alphaPng);
    add("magick RGBA 16", convert, { "-depth", "16", "-compress", "Zip" }, alphaPng);
    add("magick tiled", convert, { "-define", "tiff:tile-geometry=64x64", "-compress", "LZW" }, png);
    add("magick G4", convert, { "-monochrome", "-compress", "Group4" }, page);
    add("magick G3", convert, { "-monochrome", "-compress", "Fax" }, page);
    // The tiffcp codings start from these two uncompressed files, which are not listed themselves.
    // The page is written with one bit a pixel, because the fax codings G3 and G4 take bilevel
    // pictures only.
    const QString plain = QStringLiteral("%1/%2.plain.tif").arg(folder, name);
    run(convert, { png, "-compress", "None", plain });
    const QString plainPage = QStringLiteral("%1/%2.plainpage.tif").arg(folder, name);
    run(convert, { page, "-monochrome", "-depth", "1", "-compress", "None", plainPage });
    const QString tiffcp = QStringLiteral("tiffcp");
    // More rows a strip than the picture has puts the whole picture into one strip.
    add("tiffcp LZW one strip", tiffcp, { "-c", "lzw", "-r", "100000" }, plain);
    add("tiffcp deflate predictor", tiffcp, { "-c", "zip:2" }, plain);
    add("tiffcp PackBits", tiffcp, { "-c", "packbits" }, plain);
    // A JPEG strip that does not reach the end of the picture must hold whole blocks. With colour
    // halved in height that is 2 × 8 = 16 rows.
    add("tiffcp JPEG YCbCr", tiffcp, { "-c", "jpeg:90", "-r", "16" }, plain);
    add("tiffcp JPEG RGB", tiffcp, { "-c", "jpeg:r:90", "-r", "16" }, plain);
    add("tiffcp tiled LZW", tiffcp, { "-c", "lzw", "-t", "-w", "128", "-l", "128" }, plain);
    add("tiffcp planes", tiffcp, { "-p", "separate", "-c", "lzw" }, plain);
    add("tiffcp planes one strip", tiffcp, { "-p", "separate", "-c", "lzw", "-r", "100000" }, plain);
    // TIFF wants tile sides that are multiples of 16, as 6000 and 4000 are. The tile is exactly
    // the default picture of time and memory; a smaller picture fills part of it and the rest is
    // padding.
    add("tiffcp one tile LZW", tiffcp, { "-c", "lzw", "-t", "-w", "6000", "-l", "4000" }, plain);
    add("tiffcp G3", tiffcp, { "-c", "g3" }, plainPage);
    add("tiffcp G4", tiffcp, { "-c", "g4" }, plainPage);
    for (const char* compression : { "none", "lzw" }) {
        const QString path = QStringLiteral("%1/%2.qt_%3.tif").arg(folder, name, compression);
        QImageWriter writer(path, "tiff");
        // In Qt's TIFF writer 1 stands for LZW and 0 for no compression.
        writer.setCompression(QByteArray(compression) == "lzw" ? 1 : 0);
        if (writer.write(QImage(png)))
            files.append({ QStringLiteral("Qt %1").arg(compression), path });
        const QString alpha = QStringLiteral("%1/%2.qt_alpha_%3.tif").arg(folder, name, compression);
        QImageWriter alphaWriter(alpha, "tiff");
        alphaWriter.setCompression(QByteArray(compression) == "lzw" ? 1 : 0);
        if (alphaWriter.write(QImage(alphaPng)))
            files.append({ QStringLiteral("Qt ARGB %1").arg(compression), alpha });
    }
    return files;
}

// Whether libtiff, reading every strip or tile of `data` by itself, says
// anything: an error or a warning of any kind.
struct LibtiffSays {
    // Raised by the handlers and once more for each piece that cannot be read. One fault may
    // therefore count twice, which does no harm as the result asks only whether the number is
    // above zero.
    int messages = 0;
};

// Serves as both the error and the warning handler. Returning 1 tells libtiff that the message is
// dealt with, so it does not go on to the global handlers, which would print it in the middle of
// the table.
int countMessage(TIFF*, void* user, const char*, const char*, va_list)
{
    ++static_cast<LibtiffSays*>(user)->messages;
    return 1;
}

// What the callbacks below use as their file: bytes owned by the caller, which must outlive the
// TIFF handle, and a reading position.
struct Memory {
    const QByteArray* data;
    // Stays between 0 and the size of the data, because the read and the seek callback both limit
    // it.
    qint64 at = 0;
};

// Opens the bytes through callbacks, with no file on disk, and decodes each strip or tile into one
// buffer that is overwritten again and again. The pixels are not looked at, only whether libtiff
// complained.
bool libtiffReports(const QByteArray& data)
{
    LibtiffSays says;
    Memory memory { &data };
    // The handlers belong to this one handle, and being given at the opening they also hear what
    // libtiff says while it reads the directory. Handlers set globally would be shared with any
    // other use of libtiff in the process.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, countMessage, &says);
    TIFFOpenOptionsSetWarningHandlerExtR(options, countMessage, &says);
    // The "m" turns memory mapping off, so that libtiff fetches its data through the read
    // callback. The mapping callback accordingly returns 0.
    TIFF* tiff = TIFFClientOpenExt(
        "reference", "rm", &memory,
        [](thandle_t h, void* buffer, tmsize_t size) -> tmsize_t {
            auto& m = *static_cast<Memory*>(h);
            // Gives what is left when more is asked for: with 10 bytes left and 16 wanted it
            // copies 10 and returns 10, and libtiff sees a short read.
            const qint64 count = qBound<qint64>(0, m.data->size() - m.at, size);
            std::memcpy(buffer, m.data->constData() + m.at, size_t(count));
            m.at += count;
            return tmsize_t(count);
        },
        [](thandle_t, void*, tmsize_t) -> tmsize_t { return 0; },
        [](thandle_t h, toff_t offset, int whence) -> toff_t {
            auto& m = *static_cast<Memory*>(h);
            const quint64 base = whence == SEEK_CUR ? quint64(m.at)
                : whence == SEEK_END                ? quint64(m.data->size())
                                                    : 0;
            // The stored position is held to the end of the data, but the place asked for is
            // returned. In 100 bytes, a seek to 150 stores 100 and returns 150; the seek succeeds
            // and the next read gets 0 bytes, as with a real file.
            m.at = qint64(qMin<quint64>(base + offset, quint64(m.data->size())));
            return base + offset;
        },
        [](thandle_t) { return 0; },
        [](thandle_t h) -> toff_t { return toff_t(static_cast<Memory*>(h)->data->size()); },
        [](thandle_t, void**, toff_t*) { return 0; }, [](thandle_t, void*, toff_t) {}, options);
    TIFFOpenOptionsFree(options);
    // A copy that libtiff cannot even open counts as reported.
    if (!tiff)
        return true;
    const bool tiled = TIFFIsTiled(tiff);
    const tmsize_t size = tiled ? TIFFTileSize(tiff) : TIFFStripSize(tiff);
    // A damaged directory can give a piece size of 0, so the buffer gets at least one byte and
    // data() has something to point to.
    std::vector<char> buffer(size_t(qMax<tmsize_t>(size, 1)));
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    // Goes on after a failed piece, so that every strip or tile is tried.
    for (uint32_t piece = 0; piece < pieces; ++piece)
        if ((tiled ? TIFFReadEncodedTile(tiff, piece, buffer.data(), size)
                   : TIFFReadEncodedStrip(tiff, piece, buffer.data(), size))
            < 0)
            ++says.messages;
    TIFFClose(tiff);
    return says.messages > 0;
}

// The three ways a copy is damaged.
enum Kind { Cut, ZeroFilled, Changed, kinds };

// The counts of one coding, or of all of them. Each damaged copy falls into exactly one of
// refusedCut, refusedDamaged, readSame, readOtherReported and the three readOtherUntold, so these
// add up to damaged. The figure for Qt's plug-in is counted beside them and does not enter that
// sum.
struct Figures {
    int files = 0;
    int wholeRefused = 0;
    int damaged = 0;
    int refusedCut = 0;
    int refusedDamaged = 0;
    int readSame = 0;
    int readOtherReported = 0;
    // Indexed by Kind, whose last entry, kinds, is the length.
    int readOtherUntold[kinds] = {};
    int pluginReadOther = 0;
    QStringList refusedNames;

    // Sums the numbers for the total row. The refused names are left out, as corpus() prints them
    // under their own coding.
    void add(const Figures& other)
    {
        files += other.files;
        wholeRefused += other.wholeRefused;
        damaged += other.damaged;
        refusedCut += other.refusedCut;
        refusedDamaged += other.refusedDamaged;
        readSame += other.readSame;
        readOtherReported += other.readOtherReported;
        for (int kind = 0; kind < kinds; ++kind)
            readOtherUntold[kind] += other.readOtherUntold[kind];
        pluginReadOther += other.pluginReadOther;
    }
};

// Strict on purpose of comparison: the same picture in another pixel format or with another colour
// table is different. Two null images are the same.
bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format() || a.colorTable() != b.colorTable())
        return false;
    // The bytes of a row that hold pixels, rounded up: 1201 pixels of 1 bit give (1201 + 7) / 8 =
    // 151. The padding up to the end of the scan line is left out, since its content is not part
    // of the picture.
    const size_t bytes = size_t(a.width() * a.depth() + 7) / 8;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), bytes) != 0)
            return false;
    return true;
}

// Sorts one damaged copy into the figures. The order of the tests matters: libtiff is asked only
// about copies that were accepted with other pixels, so a warning about a copy that still reads
// right changes nothing.
void judge(
    Figures& figures, Kind kind, const QByteArray& variant, const QImage& whole, const QImage& pluginWhole)
{
    ++figures.damaged;
    const TiffDecoding decoding = decodeTiff(variant);
    if (decoding.verdict == TiffVerdict::CutShort)
        ++figures.refusedCut;
    else if (decoding.verdict != TiffVerdict::Whole)
        ++figures.refusedDamaged;
    else if (samePixels(decoding.image, whole))
        ++figures.readSame;
    else if (libtiffReports(variant))
        ++figures.readOtherReported;
    else
        ++figures.readOtherUntold[kind];
    // The plug-in is held against its own reading of the whole file, as the two decoders may
    // choose different pixel formats for the same picture. A copy it refuses gives a null image
    // and is not counted.
    const QImage plugin = BenchPhotos::pluginDecoded(variant);
    if (!plugin.isNull() && !samePixels(plugin, pluginWhole))
        ++figures.pluginReadOther;
}

// Damages every readable file of both pictures and returns 1 if any undamaged file was refused.
// How the damaged copies fared is printed but does not change the exit status.
int corpus(const QStringList& arguments)
{
    const int cuts
        = arguments.contains("--cuts") ? arguments.at(arguments.indexOf("--cuts") + 1).toInt() : 24;
    const int flips
        = arguments.contains("--flips") ? arguments.at(arguments.indexOf("--flips") + 1).toInt() : 48;
    QTemporaryDir folder;
    // A QMap, so the rows come out in the order of the coding names. Photo and flat picture share
    // a row, which therefore stands for up to two files.
    QMap<QString, Figures> table;
    // A fixed seed, so that a second run over the same files changes the same bytes in the same
    // way.
    QRandomGenerator random(45);
    struct Source {
        QString name;
        QImage picture;
    };
    QImage flat(500, 320, QImage::Format_RGB32);
    flat.fill(QColor(40, 120, 200));
    QPainter(&flat).fillRect(100, 60, 200, 120, QColor(230, 230, 20));
    for (const Source& source :
        { Source { "photo", BenchPhotos::makePhoto(640, 427, 30, 120) }, Source { "flat", flat } }) {
        const QString png = folder.filePath(source.name + ".png");
        source.picture.save(png);
        QImage withAlpha = source.picture.convertToFormat(QImage::Format_ARGB32);
        // Transparency runs diagonally through all 256 values, so an error in the alpha channel
        // shows: at x 200, y 100 it is 300 % 256 = 44. The colour bits stay as they were.
        for (int y = 0; y < withAlpha.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(withAlpha.scanLine(y));
            for (int x = 0; x < withAlpha.width(); ++x)
                row[x] = (row[x] & 0xffffff) | (quint32((x + y) % 256) << 24);
        }
        const QString alphaPng = folder.filePath(source.name + "-alpha.png");
        withAlpha.save(alphaPng);
        QImage page(1200, 800, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.setPen(QPen(Qt::black, 3));
            for (int i = 0; i < 60; ++i)
                painter.drawLine(40 + (i * 37) % 1100, 30 + i * 12, 200 + (i * 53) % 900, 30 + i * 12);
        }
        const QString pagePng = folder.filePath(source.name + "-page.png");
        page.save(pagePng);
        for (const Coded& coded : codings(folder.path(), source.name, png, alphaPng, pagePng)) {
            Figures& figures = table[coded.coding];
            ++figures.files;
            const QByteArray data = fileBytes(coded.path);
            PhotoProblem problem = PhotoProblem::None;
            // A refused whole file has no pixels to compare with, so it is noted and none of its
            // damaged copies is judged.
            if (readPhoto(coded.path, &problem).isNull()) {
                ++figures.wholeRefused;
                figures.refusedNames << QFileInfo(coded.path).fileName();
                continue;
            }
            // Taken from decodeTiff and not from readPhoto, because judge() also decodes with
            // decodeTiff. Both sides of the comparison then come out of the same steps.
            const QImage whole = decodeTiff(data).image;
            const QImage pluginWhole = BenchPhotos::pluginDecoded(data);
            for (int i = 1; i <= cuts; ++i) {
                // Spreads the cuts evenly and keeps the 8 bytes of the classic TIFF header. For
                // 1009 bytes and 24 cuts the first is at 8 + 1000 × 1 / 25 = 48 and the last at
                // 968, so no copy is the whole file. The product is formed in 64 bits, as size
                // times cuts could pass the range of int.
                const int at = int(8 + qint64(data.size() - 9) * i / (cuts + 1));
                judge(figures, Cut, data.left(at), whole, pluginWhole);
                // Filled up to the old length, the copy keeps every offset inside the file, so its
                // size alone does not show that something is gone.
                judge(
                    figures, ZeroFilled, data.left(at) + QByteArray(data.size() - at, 0), whole, pluginWhole);
            }
            for (int i = 0; i < flips; ++i) {
                QByteArray changed = data;
                const int at = 8 + int(random.bounded(data.size() - 8));
                // The mask lies between 1 and 255 and is never 0, so the byte really changes. The
                // position starts at 8, which spares the header.
                changed[at] = char(changed.at(at) ^ char(1 + random.bounded(255)));
                judge(figures, Changed, changed, whole, pluginWhole);
            }
        }
    }
    out << "coding                    files whole    damaged  refused      same   other pixels:    nobody "
           "can tell:        "
           "| Qt plug-in:\n"
           "                                refused  copies   cut/damaged  pixels libtiff reports "
           "cut/zero-filled/changed "
           "| other pixels\n";
    Figures total;
    // A field width holds for everything written after it until it is set again. It is therefore
    // put back to 0 before each separator, or the slash itself would be padded.
    const auto print = [](const QString& name, const Figures& f) {
        out << qSetFieldWidth(25) << Qt::left << name << qSetFieldWidth(0) << " " << qSetFieldWidth(5)
            << Qt::right << f.files << qSetFieldWidth(8) << f.wholeRefused << qSetFieldWidth(9) << f.damaged
            << qSetFieldWidth(8) << f.refusedCut << qSetFieldWidth(0) << "/" << qSetFieldWidth(5)
            << f.refusedDamaged << qSetFieldWidth(7) << f.readSame << qSetFieldWidth(16)
            << f.readOtherReported << qSetFieldWidth(11) << f.readOtherUntold[Cut] << qSetFieldWidth(0) << "/"
            << qSetFieldWidth(4) << f.readOtherUntold[ZeroFilled] << qSetFieldWidth(0) << "/"
            << qSetFieldWidth(4) << f.readOtherUntold[Changed] << qSetFieldWidth(0) << "   | "
            << f.pluginReadOther << "\n";
    };
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        print(it.key(), it.value());
        total.add(it.value());
        for (const QString& name : it.value().refusedNames)
            out << "  whole file refused: " << name << "\n";
    }
    print(QStringLiteral("total"), total);
    return total.wholeRefused == 0 ? 0 : 1;
}

// A side × side RGB picture written by libtiff row by row, smooth as a
// sky, in the given layout.
// How a large picture is stored.
struct LargeLayout {
    const char* name;
    uint16_t compression;
    // Used when tile is 0; the tiled layouts pass 0 here. A value equal to the side makes one
    // strip.
    uint32_t rowsPerStrip;
    // Side of the square tiles, a multiple of 16; 0 means strips.
    uint32_t tile;
    bool planes = false;
    bool subsampled = false; // YCbCr in blocks of 2 × 2, stored as it is
};

// Returns whether all the picture data was written. The tags that shape the data are set before
// the first piece is written, because libtiff derives the sizes of strips and tiles from them.
bool writeLarge(const QString& path, int side, const LargeLayout& layout)
{
    const uint16_t compression = layout.compression;
    const uint32_t rowsPerStrip = layout.rowsPerStrip;
    const uint32_t tile = layout.tile;
    // "w8" writes BigTIFF, whose offsets have 64 bits. Classic TIFF ends at 4 GB, which a side of
    // 40000 would pass uncompressed: 40000 × 40000 × 3 is 4.8 GB.
    TIFF* tiff = TIFFOpen(path.toLocal8Bit().constData(), "w8");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(side));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(side));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, layout.planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    if (layout.subsampled) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        // Blocks of four light samples and two of colour.
        std::vector<uchar> strip(size_t(TIFFStripSize(tiff)));
        // Six bytes describe a block of 2 × 2 pixels: four of light between 0 and 250, then two of
        // colour between 128 and 191. Byte 6009 is the fourth of block 1001, so it is light and
        // gets 1001 % 251 = 248.
        for (size_t i = 0; i < strip.size(); ++i)
            strip[i] = i % 6 < 4 ? uchar(i / 6 % 251) : uchar(128 + i / 6 / size_t(side) % 64);
        bool ok = true;
        for (uint32_t s = 0; s < TIFFNumberOfStrips(tiff) && ok; ++s)
            ok = TIFFWriteEncodedStrip(tiff, s, strip.data(), tmsize_t(strip.size())) >= 0;
        TIFFClose(tiff);
        return ok;
    }
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        // Lets the rows be handed over as RGB while libtiff converts them to the YCbCr named
        // above. The tag belongs to the JPEG codec, so it can be set only once the compression has
        // been chosen.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    } else {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    // Colours depend on the place in the whole picture, not in the tile, so tiles join up and each
    // layout of RGB rows holds the same picture. With side 16000, x = 8000 gives red 8000 × 255 /
    // 16000 = 127.
    const auto fill = [side](uchar* row, int left, int width, int y) {
        for (int x = 0; x < width; ++x) {
            row[x * 3] = uchar((left + x) * 255 / side);
            row[x * 3 + 1] = uchar(y * 255 / side);
            row[x * 3 + 2] = uchar(((left + x) ^ y) & 0x3f);
        }
    };
    bool ok = true;
    if (tile) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, tile);
        const size_t tileSamples = size_t(tile) * tile * 3;
        std::vector<uchar> buffer(tileSamples);
        std::vector<uchar> plane(layout.planes ? tileSamples / 3 : 0);
        for (uint32_t top = 0; top < uint32_t(side) && ok; top += tile)
            for (uint32_t left = 0; left < uint32_t(side) && ok; left += tile) {
                // Clears what the last tile left behind, as tiles at the right and lower edge are
                // only partly filled. With side 16000 and tiles of 512 the last one starts at
                // 15872 and has 128 columns or rows of picture; the rest stays zero.
                std::fill(buffer.begin(), buffer.end(), 0);
                for (uint32_t y = 0; y < tile && top + y < uint32_t(side); ++y)
                    fill(buffer.data() + size_t(y) * tile * 3, int(left), int(qMin(tile, uint32_t(side) - left)),
                        int(top + y));
                if (!layout.planes) {
                    ok = TIFFWriteTile(tiff, buffer.data(), left, top, 0, 0) >= 0;
                    continue;
                }
                // Separate planes take one tile for each colour, so every third byte is picked out
                // of the interleaved buffer.
                for (uint16_t sample = 0; sample < 3 && ok; ++sample) {
                    for (size_t i = 0; i < plane.size(); ++i)
                        plane[i] = buffer[i * 3 + sample];
                    ok = TIFFWriteTile(tiff, plane.data(), left, top, 0, sample) >= 0;
                }
            }
    } else if (layout.planes) {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        std::vector<uchar> row(size_t(side) * 3);
        std::vector<uchar> plane(static_cast<size_t>(side));
        // Plane after plane, each from top to bottom: a compressed strip can only be written in
        // order, and with separate planes each colour has strips of its own. Going row by row
        // through the three colours would keep leaving strips that are not finished.
        for (uint16_t sample = 0; sample < 3 && ok; ++sample)
            for (int y = 0; y < side && ok; ++y) {
                fill(row.data(), 0, side, y);
                for (int x = 0; x < side; ++x)
                    plane[size_t(x)] = row[size_t(x) * 3 + sample];
                ok = TIFFWriteScanline(tiff, plane.data(), uint32_t(y), sample) >= 0;
            }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        std::vector<uchar> row(size_t(side) * 3);
        for (int y = 0; y < side && ok; ++y) {
            fill(row.data(), 0, side, y);
            ok = TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0) >= 0;
        }
    }
    // Writes out the last strip and the directory, without which the file could not be read.
    TIFFClose(tiff);
    return ok;
}

int stop(const QStringList& arguments)
{
    const int side
        = arguments.contains("--side") ? arguments.at(arguments.indexOf("--side") + 1).toInt() : 16000;
    const QString only
        = arguments.contains("--only") ? arguments.at(arguments.indexOf("--only") + 1) : QString();
    QTemporaryDir folder;
    // Rounds the side up to the next multiple of 16, as tiles need: 16000 stays, 1001 becomes
    // 1008.
    const uint32_t wholeTile = (uint32_t(side) + 15) / 16 * 16;
    out << side << " x " << side << " RGB (" << qint64(side) * side / 1000000 << " MP)\n";
    out << "layout                 file MB  whole read ms  Stop to end ms (at half the read)" << Qt::endl;
    for (const LargeLayout& layout : { LargeLayout { "LZW, one strip", COMPRESSION_LZW, uint32_t(side), 0 },
             LargeLayout { "LZW, 5000-row strips", COMPRESSION_LZW, 5000, 0 },
             LargeLayout { "LZW, 512 tiles", COMPRESSION_LZW, 0, 512 },
             LargeLayout { "deflate, one strip", COMPRESSION_ADOBE_DEFLATE, uint32_t(side), 0 },
             LargeLayout { "JPEG, one strip", COMPRESSION_JPEG, uint32_t(side), 0 },
             LargeLayout { "LZW, one tile", COMPRESSION_LZW, 0, wholeTile },
             LargeLayout { "none, one tile", COMPRESSION_NONE, 0, wholeTile },
             LargeLayout { "JPEG, one tile", COMPRESSION_JPEG, 0, wholeTile },
             LargeLayout { "LZW, planes, one strip", COMPRESSION_LZW, uint32_t(side), 0, true },
             LargeLayout { "none, planes, one strip", COMPRESSION_NONE, uint32_t(side), 0, true },
             LargeLayout { "LZW, planes, 4096 tiles", COMPRESSION_LZW, 0, 4096, true },
             LargeLayout { "YCbCr 2x2, LZW, one strip", COMPRESSION_LZW, uint32_t(side), 0, false, true } }) {
        if (only.size() && !QString(layout.name).contains(only))
            continue;
        const QString path = folder.filePath("large.tif");
        if (!writeLarge(path, side, layout)) {
            out << layout.name << ": could not write\n";
            continue;
        }
        // The quicker of two whole reads: the first one meets the file
        // and the allocator cold.
        QElapsedTimer clock;
        PhotoProblem problem = PhotoProblem::None;
        bool read = true;
        qint64 wholeMs = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 2; ++round) {
            clock.start();
            read = read && !readPhoto(path, &problem).isNull();
            wholeMs = qMin(wholeMs, clock.elapsed());
            // Hands freed heap back to the system, so that the next read starts without the memory
            // of the one before.
            malloc_trim(0);
        }
        malloc_trim(0);
        // The flag is set here and polled by the reading thread, hence atomic. endedAt can be a
        // plain number, because it is read only after join(), which makes the other thread's write
        // visible.
        std::atomic<bool> stopped { false };
        std::atomic<qint64> stoppedAt { 0 };
        qint64 endedAt = 0;
        clock.restart();
        std::thread reader([&] {
            readPhoto(path, &problem, [&stopped] { return stopped.load(); });
            endedAt = clock.nsecsElapsed();
        });
        // Waits half of the quicker whole read, 450 ms for one of 900 ms, so that the Stop comes
        // while the decode is under way.
        std::this_thread::sleep_for(std::chrono::milliseconds(wholeMs / 2));
        // The time is taken before the flag is set, so the figure covers the whole delay. If the
        // read is over before that, the difference is negative and the row is marked as not
        // cancelled.
        stoppedAt = clock.nsecsElapsed();
        stopped = true;
        reader.join();
        malloc_trim(0);
        out << qSetFieldWidth(22) << Qt::left << layout.name << qSetFieldWidth(0) << " " << qSetFieldWidth(8)
            << Qt::right << QFileInfo(path).size() / (1 << 20) << qSetFieldWidth(15) << (read ? wholeMs : -1)
            << qSetFieldWidth(16) << QString::number(double(endedAt - stoppedAt) / 1e6, 'f', 1)
            << qSetFieldWidth(0) << (problem == PhotoProblem::Cancelled ? "" : "  (not cancelled)")
            << Qt::endl;
        // Removed before the next layout is written, so the folder holds one large file at a time.
        QFile::remove(path);
    }
    return 0;
}

// Runs the work again and again and takes the middle time, so one slow round, such as the first
// with a cold file, does not decide the result. Five rounds give the third fastest; there must be
// at least one.
template <typename Work> double medianMs(int rounds, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Gives time and memory the same pictures in the same codings. The files lie in the caller's
// folder, which must live as long as they are used.
QVector<Coded> timedCodings(const QString& folder, const QStringList& arguments)
{
    const int width
        = arguments.contains("--width") ? arguments.at(arguments.indexOf("--width") + 1).toInt() : 6000;
    const int height
        = arguments.contains("--height") ? arguments.at(arguments.indexOf("--height") + 1).toInt() : 4000;
    const QImage photo = BenchPhotos::makePhoto(width, height, 300, 500);
    const QString png = folder + "/photo.png";
    photo.save(png);
    QImage withAlpha = photo.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(withAlpha.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = (row[x] & 0xffffff) | (quint32((x + y) % 256) << 24);
    }
    const QString alphaPng = folder + "/alpha.png";
    withAlpha.save(alphaPng);
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        painter.setPen(QPen(Qt::black, 5));
        // One slanting line of text-like black every 23 rows, from the left half into the right
        // half.
        for (int y = 20; y < height; y += 23)
            painter.drawLine((y * 37) % (width / 2), y, width - (y * 53) % (width / 2), y);
    }
    const QString pagePng = folder + "/page.png";
    page.save(pagePng);
    return codings(folder, "photo", png, alphaPng, pagePng);
}

int time(const QStringList& arguments)
{
    QTemporaryDir folder;
    const QString outputFolder = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : folder.path();
    // The process number keeps two runs at the same time from writing to one file. The file may
    // lie outside the temporary folder, so it is removed by hand after each coding.
    const QString output
        = outputFolder + QStringLiteral("/bench_tiffreading_%1.tif").arg(QCoreApplication::applicationPid());
    out << "coding                      readPhoto ms  Qt plug-in ms  tiff2rgba ms  tiffcp -c none ms\n";
    for (const Coded& coded : timedCodings(folder.path(), arguments)) {
        const double ours = medianMs(5, [&] { readPhoto(coded.path); });
        const double plugin = medianMs(5, [&] { BenchPhotos::decode(coded.path); });
        // Starting the tool is part of its time, whereas readPhoto and the plug-in run inside this
        // process.
        const double rgba = medianMs(5, [&] { run("tiff2rgba", { "-c", "none", coded.path, output }); });
        const double copy = medianMs(5, [&] { run("tiffcp", { "-c", "none", coded.path, output }); });
        QFile::remove(output);
        out << qSetFieldWidth(26) << Qt::left << coded.coding << qSetFieldWidth(14) << Qt::right
            << QString::number(ours, 'f', 0) << qSetFieldWidth(15) << QString::number(plugin, 'f', 0)
            << qSetFieldWidth(14) << QString::number(rgba, 'f', 0) << qSetFieldWidth(19)
            << QString::number(copy, 'f', 0) << qSetFieldWidth(0) << Qt::endl;
    }
    return 0;
}

// Finds the line that begins with the field and takes its number: "VmRSS:   5120 kB" gives 5120.
// The field is passed with its colon. Without the file or the line the result is -1.
qint64 statusKilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// In a child: the read of one file, its peak over what was held before.
int peakOfOne(const QString& path)
{
    // The order counts. The charge is worked out first, so that memory taken for it belongs to the
    // state before; then freed heap is returned and the resident size noted.
    const PhotoReadCost cost = photoReadCost(path);
    malloc_trim(0);
    const qint64 before = statusKilobytes("VmRSS:");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 sets the kernel's peak, VmHWM, back to the present resident size. Otherwise it
    // would still hold the highest value since the process started. If this fails, nothing is
    // printed and the parent reports the file as not read.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 2;
    clear.close();
    PhotoProblem problem = PhotoProblem::None;
    const QImage image = readPhoto(path, &problem);
    const qint64 peak = statusKilobytes("VmHWM:");
    // Bytes above the state before, bytes charged and the problem as a number, parted by spaces:
    // memory() splits the line at them and expects exactly three. The kernel counts in kilobytes,
    // hence the factor 1024.
    out << (peak - before) * 1024 << " " << cost.bytes << " " << int(problem) << "\n";
    return 0;
}

// Each file is read in a fresh process, so heap kept from one read cannot hide what the next one
// needs. The exit status is 1 when the largest ratio passes the target.
int memory(const QStringList& arguments)
{
    QTemporaryDir folder;
    out << "coding                      peak MB  charged MB  peak / charge\n";
    double worst = 0;
    for (const Coded& coded : timedCodings(folder.path(), arguments)) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { "--peak-of", coded.path });
        child.waitForFinished(-1);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        // A child that failed leaves no three figures, and one that could not read the photo gives
        // another problem number. Neither enters the largest ratio.
        if (figures.size() != 3 || figures.at(2).toInt() != int(PhotoProblem::None)) {
            out << coded.coding << ": not read\n";
            continue;
        }
        const double peak = figures.at(0).toDouble() / (1 << 20);
        const double charge = figures.at(1).toDouble() / (1 << 20);
        worst = qMax(worst, peak / charge);
        out << qSetFieldWidth(26) << Qt::left << coded.coding << qSetFieldWidth(9) << Qt::right
            << QString::number(peak, 'f', 1) << qSetFieldWidth(12) << QString::number(charge, 'f', 1)
            << qSetFieldWidth(15) << QString::number(peak / charge, 'f', 3) << qSetFieldWidth(0) << Qt::endl;
    }
    out << "largest peak / charge " << QString::number(worst, 'f', 3) << " (target at most 1.10)\n";
    return worst <= 1.1 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to happen before the application object, which picks its platform when it is made.
    // Without a display the benchmark then still runs, and a platform set from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    // The child started by memory() is answered first, ahead of the parts a user can ask for.
    if (arguments.size() == 2 && arguments.first() == "--peak-of")
        return peakOfOne(arguments.at(1));
    QTemporaryDir home;
    BenchPhotos::useTemporaryHome(home.path());
    // value() gives an empty string when there is no argument, which matches no part and leads to
    // the usage line and status 2.
    const QString part = arguments.value(0);
    if (part == "corpus")
        return corpus(arguments);
    if (part == "stop")
        return stop(arguments);
    if (part == "time")
        return time(arguments);
    if (part == "memory")
        return memory(arguments);
    out << "usage: bench_tiffreading corpus|stop|time|memory [options]\n";
    return 2;
}
