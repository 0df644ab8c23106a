// The CSV line splitter, checked against the plain reading of its rule (the
// texts between successive pairs of double quotes), and the table model
// loading the bytes as a file.

#include "FuzzSupport.h"

#include "CsvModel.h"

namespace {

QStringList literalFields(const QString& line)
{
    // Between quotes 1 and 2, 3 and 4, ...: the odd parts, but an
    // unterminated last one.
    const QStringList parts = line.split(QLatin1Char('"'));
    QStringList fields;
    for (int i = 1; i + 1 < parts.size(); i += 2)
        fields << parts.at(i);
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = GwFuzz::bytesOf(data, size);
    const QString line = QString::fromUtf8(bytes);
    if (MTools::splitCsvLine(line) != literalFields(line))
        __builtin_trap();

    MTools::CsvModel model;
    if (model.load(GwFuzz::writeInputFile(QStringLiteral("table.csv"), bytes))) {
        for (int row = 0; row < model.rowCount(); ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                model.data(model.index(row, column));
    }
    return 0;
}
