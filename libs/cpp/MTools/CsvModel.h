#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVector>

namespace MTools {

// The quoted fields of one line: the texts between successive pairs of double
// quotes. Anything outside quotes is dropped, and an unterminated last field too.
QStringList splitCsvLine(const QString& line);

// An editable table over the rows of a simple CSV file whose first line holds the
// column titles. Every field is written in double quotes and nothing is escaped,
// so a field holding a double quote or a line break does not read back as written.
// Rows may hold fewer or more fields than the header; missing fields read as empty.
class CsvModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CsvModel(QObject* parent = nullptr);
    ~CsvModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A table file larger than this is not read: every row is held in memory,
    // at most about four bytes for each byte of the file (two a character,
    // four for each field and row, which take at least two and one).
    static constexpr qint64 maximumFileBytes = qint64(256) * 1024 * 1024;

    // False, with the model unchanged, when the file cannot be opened, is no
    // regular file (a symlink to one is fine) or is larger than
    // maximumFileBytes.
    bool load(const QString& filePath);
    // False when the file cannot be written whole, or when something other
    // than a regular file stands at the path.
    bool save(const QString& filePath);

private:
    bool isCell(const QModelIndex& index) const;
    // Rows held, the header included; row 0 is the header, model row r is
    // row r + 1.
    int storedRows() const { return m_rowStarts.isEmpty() ? 0 : m_rowStarts.size() - 1; }
    int fieldCount(int row) const { return m_rowStarts.at(row + 1) - m_rowStarts.at(row); }
    QStringRef field(int row, int column) const;

    // The table in three arrays rather than a string and a list per field,
    // which cost some 40 bytes each, many times a short field's share of the
    // file: every field's text back to back; where each field starts, then
    // the text's end; where each row's fields start, then the number of
    // fields. No rows at all leave every array empty. An edit moves what
    // follows it, a pass over the table.
    QString m_text;
    QVector<int> m_fieldStarts;
    QVector<int> m_rowStarts;
};

} // namespace MTools
