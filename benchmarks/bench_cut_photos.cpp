// What the photo reader makes of files cut short, filled up with zeros or
// with a byte changed, run by hand:
//
//   ./bench_cut_photos runlength BITS FILE
//                      writes a 64 x 64 BMP of BITS (4 or 8) a pixel coded in
//                      runs, as encoders write it: each row a mix of runs and
//                      pixels stored as they are, an end-of-line code after
//                      each, the end-of-bitmap code after the last
//   ./bench_cut_photos variants FILE...
//                      reads every cut of each file (its first N bytes, for
//                      every N) and every cut filled up with zeros to the
//                      file's length, as the export reads a photo: how many
//                      are refused, how many read, and how many of those
//                      differ from the whole file's picture
//   ./bench_cut_photos defined FILE...
//                      reads hostile variants of each file (cut, filled up
//                      with zeros, a byte changed, at spread-out places) the
//                      way the export, the preview and the thumbnail read a
//                      photo; run under valgrind, it counts the pictures
//                      holding a byte the file never set (memcheck's own
//                      report tells where it came from with
//                      --track-origins=yes):
//
//       valgrind --track-origins=yes ./bench_cut_photos defined photo.png
//
// The files come from general tools, for example ImageMagick:
//   convert -size 64x64 plasma:fractal -colors 200 -compress RLE BMP3:runs8.bmp
//   convert -size 64x64 plasma:fractal -colors 64 photo.gif

#include "photos/PhotoReading.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define GLINTWAVE_MEMCHECK 1
#endif

namespace {

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes(4, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray littleEndian16(quint16 value)
{
    QByteArray bytes(2, 0);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// One row of colour indexes coded in runs of `bits` a pixel: a run of two
// or more pixels of one index (for 4 bits, of one pair of indexes) as a
// count and the value, pixels that change as they are, in runs of at least
// three, padded to whole words.
QByteArray runLengthRow(const uchar* row, int width, int bits)
{
    const auto packed
        = [bits](int first, int second) { return char(bits == 8 ? first : (first << 4) | second); };
    QByteArray codes;
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 255 && row[x + run] == row[x])
            ++run;
        if (run >= 2 || width - x < 3) {
            codes += char(run);
            codes += packed(row[x], row[x]);
            x += run;
            continue;
        }
        int stored = 3;
        while (x + stored < width && stored < 255
            && !(x + stored + 1 < width && row[x + stored] == row[x + stored + 1]))
            ++stored;
        QByteArray pixels;
        for (int i = 0; i < stored; i += bits == 8 ? 1 : 2)
            pixels += packed(row[x + i], i + 1 < stored ? row[x + i + 1] : 0);
        if (pixels.size() % 2)
            pixels += char(0);
        codes += char(0);
        codes += char(stored);
        codes += pixels;
        x += stored;
    }
    return codes;
}

QByteArray runLengthBmp(int bits)
{
    const int side = 64;
    const int colours = 1 << bits;
    // Blocks of flat colour, as drawings have, and a band of noise, as
    // photos have, so that both kinds of coding come.
    QRandomGenerator random(7);
    QByteArray data;
    for (int y = side - 1; y >= 0; --y) {
        QVector<uchar> row(side);
        for (int x = 0; x < side; ++x)
            row[x] = uchar(y / 16 == 2 ? random.bounded(colours) : ((x / 6) ^ (y / 5)) % colours);
        data += runLengthRow(row.constData(), side, bits);
        data += QByteArray("\x00\x00", 2);
    }
    data += QByteArray("\x00\x01", 2);
    const quint32 pixelsAt = 14 + 40 + quint32(colours) * 4;
    QByteArray bytes("BM");
    bytes += littleEndian32(pixelsAt + quint32(data.size())) + littleEndian32(0) + littleEndian32(pixelsAt);
    bytes += littleEndian32(40) + littleEndian32(side) + littleEndian32(side) + littleEndian16(1)
        + littleEndian16(quint16(bits)) + littleEndian32(bits == 8 ? 1 : 2)
        + littleEndian32(quint32(data.size())) + littleEndian32(2835) + littleEndian32(2835)
        + littleEndian32(quint32(colours)) + littleEndian32(0);
    for (int index = 0; index < colours; ++index)
        bytes += littleEndian32(quint32(index * 0x2f1b37 + 0x203040) & 0xffffffu);
    return bytes + data;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Count {
    int variants = 0;
    int refused = 0;
    int read = 0;
    int differing = 0; // read, but not the whole file's picture
    QVector<int> differingLengths; // the lengths cut to, for a closer look
};

QString counted(const Count& count)
{
    QStringList lengths;
    for (const int length : count.differingLengths.mid(0, 8))
        lengths << QString::number(length);
    return QStringLiteral("%1 variants, %2 refused, %3 read, %4 of them differing%5")
        .arg(count.variants)
        .arg(count.refused)
        .arg(count.read)
        .arg(count.differing)
        .arg(lengths.isEmpty()
                ? QString()
                : QStringLiteral(" (cut at ") + lengths.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

// The number of rows of `image` holding a byte that memcheck has seen
// nothing write; 0 when not run under valgrind.
int undefinedRows(const QImage& image)
{
    int rows = 0;
#ifdef GLINTWAVE_MEMCHECK
    const qsizetype rowBytes = qsizetype(image.width()) * image.depth() / 8;
    for (int y = 0; y < image.height(); ++y)
        if (VALGRIND_CHECK_MEM_IS_DEFINED(image.constScanLine(y), rowBytes) != 0)
            ++rows;
#else
    Q_UNUSED(image)
#endif
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QStringList arguments = application.arguments().mid(1);
    const QString which = arguments.value(0);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("variant"));

    if (which == QLatin1String("runlength") && arguments.size() == 3) {
        const int bits = arguments.at(1).toInt();
        if (bits != 4 && bits != 8)
            return 2;
        const QByteArray bytes = runLengthBmp(bits);
        if (!writeFile(arguments.at(2), bytes))
            return 1;
        out << arguments.at(2) << ": " << bytes.size() << " bytes\n";
        return 0;
    }
    if (which == QLatin1String("variants") && arguments.size() > 1) {
        for (const QString& name : arguments.mid(1)) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray whole = file.readAll();
            if (!writeFile(path, whole))
                return 1;
            const QImage picture = readPhoto(path);
            if (picture.isNull()) {
                out << name << ": the whole file is refused\n";
                continue;
            }
            Count cut;
            Count filled;
            for (int length = 0; length < whole.size(); ++length) {
                for (Count* count : { &cut, &filled }) {
                    const QByteArray bytes = count == &cut
                        ? whole.left(length)
                        : whole.left(length) + QByteArray(whole.size() - length, 0);
                    if (!writeFile(path, bytes))
                        return 1;
                    const QImage image = readPhoto(path);
                    ++count->variants;
                    if (image.isNull()) {
                        ++count->refused;
                    } else {
                        ++count->read;
                        if (image != picture) {
                            ++count->differing;
                            count->differingLengths << length;
                        }
                    }
                }
            }
            out << name << ", " << whole.size() << " bytes\n  cut: " << counted(cut)
                << "\n  zero-filled: " << counted(filled) << "\n";
        }
        return 0;
    }
    if (which == QLatin1String("defined") && arguments.size() > 1) {
        constexpr int places = 48;
        for (const QString& name : arguments.mid(1)) {
            QFile file(name);
            if (!file.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray whole = file.readAll();
            QVector<QByteArray> variants { whole };
            for (int place = 1; place <= places; ++place) {
                const int at = int(qint64(whole.size()) * place / (places + 1));
                variants << whole.left(at) << whole.left(at) + QByteArray(whole.size() - at, 0);
                QByteArray flipped = whole;
                flipped[at] = char(~flipped.at(at));
                variants << flipped;
            }
            // Counted for each way: the export's whole photo, the preview's
            // and the thumbnail's reduced one.
            const QStringList ways { QStringLiteral("export"), QStringLiteral("preview"),
                QStringLiteral("thumbnail") };
            QVector<int> read(ways.size(), 0);
            QVector<int> undefined(ways.size(), 0);
            for (const QByteArray& bytes : variants) {
                if (!writeFile(path, bytes))
                    return 1;
                const QImage images[]
                    = { readPhoto(path), readPhotoForPreview(path, 24), readPhotoReduced(path, 30) };
                for (int way = 0; way < ways.size(); ++way) {
                    read[way] += images[way].isNull() ? 0 : 1;
                    undefined[way] += undefinedRows(images[way]) > 0 ? 1 : 0;
                }
            }
            out << name << ": " << variants.size() << " variants";
            for (int way = 0; way < ways.size(); ++way)
                out << "; " << ways.at(way) << " " << read.at(way) << " read, " << undefined.at(way)
                    << " with bytes the file never set";
            out << "\n";
        }
#ifndef GLINTWAVE_MEMCHECK
        out << "(built without valgrind's headers: nothing was checked)\n";
#endif
        return 0;
    }
    out << "usage: bench_cut_photos runlength 4|8 FILE | variants FILE... | defined FILE...\n";
    return 2;
}
