// How often the JPEG verdict (decodeJpeg) is wrong, on whole files and on
// damaged copies of them:
//
//   ./bench_jpegverdict [FOLDER...] [--flips N]
//
// reads every *.jpg of each FOLDER (make_jpeg_corpus.sh writes one from
// cjpeg, jpegtran, ImageMagick and vips, naming each file PICTURE.CODING.jpg)
// and adds files of its own: Qt's writer and libjpeg's arithmetic coding,
// of photos, flat pictures and photos whose last rows are one colour. Each
// whole file is then damaged as files are damaged:
// - cut at nine places in its coded data;
// - cut there with its end marker put back;
// - cut there and filled up with zeros to its length;
// - N single bytes of its coded data changed (default 24 a file).
// It prints for each coding the whole files refused (false refusals), the
// damaged copies read as whole (false accepts), for flipped bytes told
// apart by whether the pixels read differ from the whole file's, and the
// most coded data libjpeg finds left over on whole files after a scan's
// last row and before a restart marker: the padding the verdict allows.

#include "../tests/support/BenchPhotos.h"
#include "../tests/support/LibjpegCoding.h"

#include "photos/JpegDecoding.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMap>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextStream>

#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
// After jpeglib.h, as in the decoder.
#include <jerror.h>
}

namespace {

struct Figures {
    int files = 0;
    int wholeRefused = 0;
    int cuts = 0;
    int cutsRead = 0;
    int cutsWithEnd = 0;
    int cutsWithEndRead = 0;
    int cutsWithEndReadDiffering = 0;
    int zeroFilled = 0;
    int zeroFilledRead = 0;
    int flips = 0;
    int flipsRefused = 0;
    int flipsReadDiffering = 0;
    int flipsWarned = 0; // libjpeg warned of coded data left over
    int flipsWarnedRead = 0;
    int flipsReadSame = 0;
    int leftoverAtEnd = 0; // the most bytes libjpeg skipped after a scan's last row
    int leftoverAtRestart = 0; // ... before a restart marker
    QStringList refusedNames;
};

// Coded data libjpeg skips before markers once the first scan has begun,
// read by a decode to the end marker.
struct LeftoverErrors {
    jpeg_error_mgr manager;
    std::jmp_buf exit;
    int atEnd;
    int atRestart;
};

void leftoverMessage(j_common_ptr info, int level)
{
    auto& errors = *reinterpret_cast<LeftoverErrors*>(info->err);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (level >= 0 || info->err->msg_code != JWRN_EXTRANEOUS_DATA || decompress->input_scan_number == 0)
        return;
    const int bytes = info->err->msg_parm.i[0];
    const int marker = info->err->msg_parm.i[1];
    int& most = marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7 ? errors.atRestart : errors.atEnd;
    most = qMax(most, bytes);
}

[[noreturn]] void leftoverExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<LeftoverErrors*>(info->err)->exit, 1);
}

void leftover(const QByteArray& data, int* atEnd, int* atRestart)
{
    jpeg_decompress_struct info {};
    LeftoverErrors errors {};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.emit_message = leftoverMessage;
    errors.manager.error_exit = leftoverExit;
    if (!setjmp(errors.exit)) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()), data.size());
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        // From the decoder's own pool: a longjmp skips no destructor.
        JSAMPARRAY row = info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
            info.output_width * JDIMENSION(info.output_components), 1);
        while (info.output_scanline < info.output_height)
            jpeg_read_scanlines(&info, row, 1);
        jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    *atEnd = errors.atEnd;
    *atRestart = errors.atRestart;
}

// Where the coded data of the first scan starts.
int codedDataStart(const QByteArray& data)
{
    const int scan = data.indexOf(QByteArray("\xff\xda", 2));
    if (scan < 0 || scan + 4 > data.size())
        return -1;
    return scan + 2 + (quint8(data.at(scan + 2)) << 8 | quint8(data.at(scan + 3)));
}

void measure(const QByteArray& whole, Figures& figures, int flips, const QString& name)
{
    ++figures.files;
    const JpegDecoding reference = decodeJpeg(whole);
    int atEnd = 0;
    int atRestart = 0;
    leftover(whole, &atEnd, &atRestart);
    figures.leftoverAtEnd = qMax(figures.leftoverAtEnd, atEnd);
    figures.leftoverAtRestart = qMax(figures.leftoverAtRestart, atRestart);
    if (reference.verdict != JpegVerdict::Whole) {
        ++figures.wholeRefused;
        figures.refusedNames << name;
        return;
    }
    const int start = codedDataStart(whole);
    const int end = whole.endsWith("\xff\xd9") ? whole.size() - 2 : whole.size();
    if (start < 0 || end - start < 20)
        return;
    for (int tenth = 1; tenth < 10; ++tenth) {
        int at = start + (end - start) * tenth / 10;
        // Not between a 0xFF and the byte that says what it is.
        if (quint8(whole.at(at - 1)) == 0xff)
            ++at;
        const QByteArray cut = whole.left(at);
        ++figures.cuts;
        figures.cutsRead += decodeJpeg(cut).verdict == JpegVerdict::Whole;
        ++figures.cutsWithEnd;
        const JpegDecoding withEnd = decodeJpeg(cut + QByteArray("\xff\xd9", 2));
        if (withEnd.verdict == JpegVerdict::Whole) {
            ++figures.cutsWithEndRead;
            figures.cutsWithEndReadDiffering += withEnd.image != reference.image;
        }
        ++figures.zeroFilled;
        figures.zeroFilledRead
            += decodeJpeg(cut + QByteArray(whole.size() - cut.size(), 0)).verdict == JpegVerdict::Whole;
    }
    QRandomGenerator random(quint32(qHash(name)));
    for (int flip = 0; flip < flips; ++flip) {
        QByteArray damaged = whole;
        const int at = start + int(random.bounded(end - start));
        damaged[at] = char(quint8(damaged.at(at)) ^ quint8(1 + random.bounded(255)));
        ++figures.flips;
        const JpegDecoding decoded = decodeJpeg(damaged);
        int damagedAtEnd = 0;
        int damagedAtRestart = 0;
        leftover(damaged, &damagedAtEnd, &damagedAtRestart);
        if (damagedAtEnd > 0 || damagedAtRestart > 0) {
            ++figures.flipsWarned;
            figures.flipsWarnedRead += decoded.verdict == JpegVerdict::Whole;
        }
        if (decoded.verdict != JpegVerdict::Whole)
            ++figures.flipsRefused;
        else if (decoded.image != reference.image)
            ++figures.flipsReadDiffering;
        else
            ++figures.flipsReadSame;
    }
}

QByteArray qtCoded(const QImage& image, bool progressive, bool optimized)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(88);
    writer.setProgressiveScanWrite(progressive);
    writer.setOptimizedWrite(optimized);
    writer.write(image);
    return bytes;
}

// Pictures of the kinds that trouble the verdict, made here.
QMap<QString, QImage> ownPictures()
{
    QMap<QString, QImage> pictures;
    pictures["photo"] = BenchPhotos::makePhoto(640, 480, 12, 120);
    for (const int band : { 16, 24, 32 }) {
        for (const QColor& colour : { QColor(Qt::white), QColor(Qt::black) }) {
            QImage banded = BenchPhotos::makePhoto(640, 480, 12, 120);
            QPainter(&banded).fillRect(0, 480 - band, 640, band, colour);
            pictures[QStringLiteral("photo-%1%2").arg(colour == Qt::white ? "white" : "black").arg(band)]
                = banded;
        }
    }
    QImage screen(800, 600, QImage::Format_RGB32);
    screen.fill(QColor(236, 236, 236));
    QPainter painter(&screen);
    painter.fillRect(20, 60, 360, 500, QColor(48, 112, 192));
    painter.fillRect(400, 80, 380, 2, Qt::black);
    painter.fillRect(400, 140, 300, 2, Qt::black);
    painter.end();
    pictures["screenshot"] = screen;
    return pictures;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    int flips = 24;
    QStringList folders;
    const QStringList arguments = app.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == "--flips" && i + 1 < arguments.size())
            flips = arguments.at(++i).toInt();
        else
            folders << arguments.at(i);
    }

    QMap<QString, Figures> byCoding;
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QString& entry : dir.entryList({ "*.jpg" }, QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(entry));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QStringList parts = entry.split('.');
            const QString coding = parts.size() >= 3 ? parts.at(parts.size() - 2) : QStringLiteral("other");
            measure(file.readAll(), byCoding[coding], flips, entry);
        }
    }
    const QMap<QString, QImage> pictures = ownPictures();
    for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it) {
        const QString& name = it.key();
        measure(qtCoded(it.value(), false, false), byCoding["qt-baseline"], flips, name + ".qt-baseline");
        measure(
            qtCoded(it.value(), true, false), byCoding["qt-progressive"], flips, name + ".qt-progressive");
        measure(qtCoded(it.value(), false, true), byCoding["qt-optimized"], flips, name + ".qt-optimized");
        LibjpegCoding::Options arithmetic;
        arithmetic.arithmetic = true;
        measure(LibjpegCoding::coded(it.value(), arithmetic), byCoding["libjpeg-arithmetic"], flips,
            name + ".libjpeg-arithmetic");
        arithmetic.progressive = true;
        measure(LibjpegCoding::coded(it.value(), arithmetic), byCoding["libjpeg-arithmetic-progressive"],
            flips, name + ".libjpeg-arithmetic-progressive");
    }

    QTextStream out(stdout);
    out << "| coding | files | whole refused | cuts read | cuts+EOI read (pixels differ) | zero-filled read "
           "| flips | refused | read, pixels differ | read, same | libjpeg warned of data left over: read "
           "| most left over on whole files, scan end / restart |\n";
    out << "|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
    const auto row = [&out](const QString& coding, const Figures& f) {
        out << "| " << coding << " | " << f.files << " | " << f.wholeRefused << " | " << f.cutsRead << "/"
            << f.cuts << " | " << f.cutsWithEndRead << "/" << f.cutsWithEnd << " ("
            << f.cutsWithEndReadDiffering << ") | " << f.zeroFilledRead << "/" << f.zeroFilled << " | "
            << f.flips << " | " << f.flipsRefused << " | " << f.flipsReadDiffering << " | " << f.flipsReadSame
            << " | " << f.flipsWarnedRead << "/" << f.flipsWarned << " | " << f.leftoverAtEnd << " / "
            << f.leftoverAtRestart << " |\n";
    };
    Figures total;
    for (auto it = byCoding.constBegin(); it != byCoding.constEnd(); ++it) {
        const Figures& f = it.value();
        row(it.key(), f);
        total.files += f.files;
        total.wholeRefused += f.wholeRefused;
        total.cuts += f.cuts;
        total.cutsRead += f.cutsRead;
        total.cutsWithEnd += f.cutsWithEnd;
        total.cutsWithEndRead += f.cutsWithEndRead;
        total.cutsWithEndReadDiffering += f.cutsWithEndReadDiffering;
        total.zeroFilled += f.zeroFilled;
        total.zeroFilledRead += f.zeroFilledRead;
        total.flips += f.flips;
        total.flipsRefused += f.flipsRefused;
        total.flipsReadDiffering += f.flipsReadDiffering;
        total.flipsReadSame += f.flipsReadSame;
        total.flipsWarned += f.flipsWarned;
        total.flipsWarnedRead += f.flipsWarnedRead;
        total.leftoverAtEnd = qMax(total.leftoverAtEnd, f.leftoverAtEnd);
        total.leftoverAtRestart = qMax(total.leftoverAtRestart, f.leftoverAtRestart);
        total.refusedNames += f.refusedNames;
    }
    row(QStringLiteral("all"), total);
    if (!total.refusedNames.isEmpty())
        out << "whole files refused: " << total.refusedNames.join(", ") << "\n";
    return 0;
}
