// Peak memory of CsvModel::load against the file's size, one case per run so
// that each can be read with `/usr/bin/time -v` as well:
//
//   ./bench_csv_memory fields [MB]   rows of ten one-letter quoted fields
//   ./bench_csv_memory empty [MB]    empty lines (each a row without fields)
//   ./bench_csv_memory words [MB]    rows of five quoted words of 8 letters
//
// MB megabytes (64 by default) are written to a temporary folder, then
// loaded. A table that would hold more than the model's budget is refused.

#include "../tests/support/BenchMemory.h"

#include "CsvModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const qint64 megabytes = argc > 2 ? QByteArray(argv[2]).toLongLong() : 64;
    QByteArray row;
    if (which == QLatin1String("fields"))
        row = "\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\"\n";
    else if (which == QLatin1String("empty"))
        row = "\n";
    else if (which == QLatin1String("words"))
        row = "\"abcdefgh\",\"ijklmnop\",\"qrstuvwx\",\"yzabcdef\",\"ghijklmn\"\n";
    else {
        out << "usage: bench_csv_memory fields|empty|words [MB]\n";
        return 2;
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("large.csv"));
    QFile file(path);
    bool written
        = file.open(QIODevice::WriteOnly) && file.write("\"one\",\"two\",\"three\",\"four\",\"five\"\n") > 0;
    const QByteArray piece = row.repeated(qMax(1, (1 << 20) / row.size()));
    for (qint64 size = 0; written && size < megabytes << 20; size += piece.size())
        written = file.write(piece) == piece.size();
    written = written && file.flush();
    file.close();
    if (!written) {
        out << "could not write " << path << "\n";
        return 1;
    }
    const qint64 fileBytes = QFile(path).size();
    const qint64 before = BenchMemory::peakKilobytes();

    QElapsedTimer timer;
    timer.start();
    MTools::CsvModel model;
    const bool loaded = model.load(path);
    const qint64 elapsed = timer.elapsed();
    const qint64 peak = BenchMemory::peakKilobytes();

    out << which << ": file " << fileBytes / 1024 << " KB, " << (loaded ? "loaded " : "refused, ")
        << model.rowCount() << " rows in " << elapsed << " ms\n";
    out << "peak " << peak / 1024 << " MB (before reading " << before / 1024 << " MB), "
        << QString::number(double(peak - before) * 1024 / double(fileBytes), 'f', 2)
        << " x the file's size above the start\n";
    return 0;
}
