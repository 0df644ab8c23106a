// Peak memory of the card reader on large cards, one case per run so that
// each can be read with `/usr/bin/time -v` as well:
//
//   ./bench_vcard_memory blanks       one PHOTO followed by 20 million lines
//                                     of a lone blank (40 MB)
//   ./bench_vcard_memory photo        one PHOTO of 200 MB in Base64 lines
//   ./bench_vcard_memory properties   2 million short properties (26 MB)
//   ./bench_vcard_memory cards [MB]    cards of three short properties, as
//                                     many as fill MB megabytes (16)
//   ./bench_vcard_memory lines [MB]    cards of 10,000 properties of one
//                                     character each ("A:"), MB megabytes
//
// A read that would hold more than the reader's budget gives no cards.
//
// The file is written in pieces to a temporary folder, then read back with
// vCard::fromFile. The target: a peak of at most three times the file's size
// plus the program's own start-up.

#include "../tests/support/BenchMemory.h"

#include "vcard/vCard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

// Writes `count` lines made by `line` between a card's first and last lines.
bool writeCard(const QString& path, const QByteArray& head, qint64 count,
    const std::function<void(qint64, QByteArray&)>& line)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece = "BEGIN:VCARD\nVERSION:3.0\nFN:Large\n" + head;
    for (qint64 i = 0; i < count; ++i) {
        line(i, piece);
        if (piece.size() >= (1 << 20)) {
            if (file.write(piece) != piece.size())
                return false;
            piece.clear();
        }
    }
    piece += "END:VCARD\n";
    return file.write(piece) == piece.size() && file.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.vcf"));

    bool written = false;
    if (which == QLatin1String("blanks")) {
        written = writeCard(path, "PHOTO;ENCODING=BASE64;TYPE=JPEG:\n", 20000000,
            [](qint64, QByteArray& piece) { piece += " \n"; });
    } else if (which == QLatin1String("photo")) {
        // 76 characters a line, as mail and card programs fold Base64.
        const QByteArray base64 = QByteArray(" ") + QByteArray("QUJDRA").repeated(13).left(76) + '\n';
        written = writeCard(path, "PHOTO;ENCODING=BASE64;TYPE=JPEG:\n", 200 * 1024 * 1024 / base64.size(),
            [&base64](qint64, QByteArray& piece) { piece += base64; });
    } else if (which == QLatin1String("properties")) {
        written = writeCard(path, QByteArray(), 2000000, [](qint64 i, QByteArray& piece) {
            piece += "NOTE:";
            piece += QByteArray::number(1000000 + i % 9000000);
            piece += '\n';
        });
    } else if (which == QLatin1String("cards") || which == QLatin1String("lines")) {
        const qint64 megabytes = argc > 2 ? QByteArray(argv[2]).toLongLong() : 16;
        const QByteArray card = which == QLatin1String("cards")
            ? QByteArray("BEGIN:VCARD\nN:a\nTEL:1\nNOTE:x\nEND:VCARD\n")
            : "BEGIN:VCARD\n" + QByteArray("A:\n").repeated(10000) + "END:VCARD\n";
        QFile file(path);
        written = file.open(QIODevice::WriteOnly);
        const QByteArray piece = card.repeated(qMax(1, (1 << 20) / card.size()));
        for (qint64 size = 0; written && size < megabytes << 20; size += piece.size())
            written = file.write(piece) == piece.size();
        written = written && file.flush();
    } else {
        out << "usage: bench_vcard_memory blanks|photo|properties|cards [MB]|lines [MB]\n";
        return 2;
    }
    if (!written) {
        out << "could not write " << path << "\n";
        return 1;
    }
    const qint64 fileBytes = QFile(path).size();
    const qint64 before = BenchMemory::peakKilobytes();

    QElapsedTimer timer;
    timer.start();
    const QList<vCard> cards = vCard::fromFile(path);
    const qint64 elapsed = timer.elapsed();
    const qint64 peak = BenchMemory::peakKilobytes();

    out << which << ": file " << fileBytes / 1024 << " KB, " << cards.size() << " card(s)";
    if (!cards.isEmpty())
        out << " of " << cards.first().count() << " properties";
    out << ", read in " << elapsed << " ms\n";
    out << "peak " << peak / 1024 << " MB (before reading " << before / 1024 << " MB), "
        << QString::number(double(peak - before) * 1024 / double(fileBytes), 'f', 2)
        << " x the file's size above the start\n";
    return 0;
}
