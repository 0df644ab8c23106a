#include "CsvModel.h"

#include "BoundedFile.h"

#include <QFile>
#include <QSaveFile>
#include <QSize>
#include <QTextStream>

#include <limits>

namespace MTools {

QStringList splitCsvLine(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            if (quoted) {
                fields.append(field);
                field.clear();
            }
            quoted = !quoted;
        } else if (quoted) {
            field.append(c);
        }
    }
    return fields;
}

namespace {

// splitCsvLine's fields, appended to a table's text and field starts.
void appendCsvFields(const QString& line, QString& text, QVector<int>& fieldStarts)
{
    bool quoted = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            if (!quoted)
                fieldStarts.append(text.size());
            quoted = !quoted;
        } else if (quoted) {
            text.append(c);
        }
    }
    // An unterminated last field is dropped.
    if (quoted)
        text.truncate(fieldStarts.takeLast());
}

} // namespace

CsvModel::CsvModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

CsvModel::~CsvModel() = default;

QStringRef CsvModel::field(int row, int column) const
{
    if (column >= fieldCount(row))
        return QStringRef();
    const int at = m_rowStarts.at(row) + column;
    const int start = m_fieldStarts.at(at);
    return m_text.midRef(start, m_fieldStarts.at(at + 1) - start);
}

int CsvModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || storedRows() == 0)
        return 0;
    return storedRows() - 1;
}

int CsvModel::columnCount(const QModelIndex&) const
{
    return storedRows() == 0 ? 0 : fieldCount(0);
}

bool CsvModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid();
}

bool CsvModel::isCell(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() >= 0 && index.row() + 1 < storedRows()
        && index.column() >= 0;
}

QVariant CsvModel::data(const QModelIndex& index, int role) const
{
    if (!isCell(index))
        return QVariant();
    const int row = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return field(row, index.column()).toString();
    case Qt::ToolTipRole: {
        // The tool tip is rich text: fields and titles from the file are escaped so
        // that a "<" or "&" in them shows as written.
        QString html = QStringLiteral("<table>");
        for (int i = 0; i < fieldCount(row); ++i) {
            const QString value = field(row, i).toString();
            if (value.isEmpty())
                continue;
            const QString title = headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            html += QStringLiteral("<tr><td><b>%1</b>: %2</td></tr>")
                        .arg(title.toHtmlEscaped(), value.toHtmlEscaped());
        }
        html += QStringLiteral("</table>");
        return html;
    }
    case Qt::SizeHintRole:
        return QSize(30, 12);
    default:
        return QVariant();
    }
}

bool CsvModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isCell(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    const QString text = value.toString();
    const int row = index.row() + 1;
    const int missing = index.column() + 1 - fieldCount(row);
    if (qint64(m_text.size()) + text.size() > std::numeric_limits<int>::max() / 2
        || qint64(m_fieldStarts.size()) + qMax(missing, 0) > std::numeric_limits<int>::max() / 8)
        return false;
    // A short row grows to the edited column; the fields between stay empty.
    if (missing > 0) {
        const int at = m_rowStarts.at(row + 1);
        m_fieldStarts.insert(at, missing, m_fieldStarts.at(at));
        for (int r = row + 1; r < m_rowStarts.size(); ++r)
            m_rowStarts[r] += missing;
    }
    const int at = m_rowStarts.at(row) + index.column();
    const int start = m_fieldStarts.at(at);
    const int length = m_fieldStarts.at(at + 1) - start;
    m_text.replace(start, length, text);
    const int moved = text.size() - length;
    for (int f = at + 1; f < m_fieldStarts.size(); ++f)
        m_fieldStarts[f] += moved;
    emit dataChanged(index, index);
    return true;
}

QVariant CsvModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (storedRows() == 0)
        return QVariant();
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Horizontal && section >= 0 && section < fieldCount(0))
            return field(0, section).toString();
        // Counted in 64 bits past the last int, so no section overflows.
        if (orientation == Qt::Vertical)
            return section < std::numeric_limits<int>::max() ? QVariant(section + 1)
                                                             : QVariant(qlonglong(section) + 1);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool CsvModel::insertRows(int row, int count, const QModelIndex& parent)
{
    // Rows go between the header and past the last row only; a model without a
    // header has no place for them.
    if (parent.isValid() || storedRows() == 0 || count <= 0 || row < 0 || row > rowCount())
        return false;
    const int columns = columnCount();
    const qint64 fields = qint64(count) * columns;
    if (qint64(m_rowStarts.size()) + count > std::numeric_limits<int>::max() / 8
        || qint64(m_fieldStarts.size()) + fields > std::numeric_limits<int>::max() / 8)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    const int stored = row + 1;
    const int at = m_rowStarts.at(stored);
    m_fieldStarts.insert(at, int(fields), m_fieldStarts.at(at));
    m_rowStarts.insert(stored, count, at);
    for (int i = 0; i < count; ++i)
        m_rowStarts[stored + i] = at + i * columns;
    for (int r = stored + count; r < m_rowStarts.size(); ++r)
        m_rowStarts[r] += int(fields);
    endInsertRows();
    return true;
}

bool CsvModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || qint64(row) + count >= storedRows())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    const int first = row + 1;
    const int fieldFrom = m_rowStarts.at(first);
    const int fieldTo = m_rowStarts.at(first + count);
    const int textFrom = m_fieldStarts.at(fieldFrom);
    const int textTo = m_fieldStarts.at(fieldTo);
    m_text.remove(textFrom, textTo - textFrom);
    m_fieldStarts.remove(fieldFrom, fieldTo - fieldFrom);
    for (int f = fieldFrom; f < m_fieldStarts.size(); ++f)
        m_fieldStarts[f] -= textTo - textFrom;
    m_rowStarts.remove(first, count);
    for (int r = first; r < m_rowStarts.size(); ++r)
        m_rowStarts[r] -= fieldTo - fieldFrom;
    endRemoveRows();
    return true;
}

Qt::ItemFlags CsvModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || storedRows() == 0)
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool CsvModel::load(const QString& filePath)
{
    QFile file;
    if (openRegularFile(filePath, maximumFileBytes, QIODevice::Text, file) != FileReadStatus::Ok)
        return false;
    // Rows and fields are counted first, so that their arrays are made once:
    // grown as they fill, each would hold its old and its new block at once
    // and take twice the room. A file that changes meanwhile only costs that.
    qint64 lines = 1;
    qint64 quotes = 0;
    qint64 counted = 0;
    for (QByteArray piece; counted <= maximumFileBytes && !(piece = file.read(1 << 20)).isEmpty();) {
        counted += piece.size();
        lines += piece.count('\n');
        quotes += piece.count('"');
    }
    if (!file.seek(0))
        return false;
    beginResetModel();
    m_text.clear();
    m_fieldStarts.clear();
    m_rowStarts.clear();
    m_rowStarts.reserve(int(qMin<qint64>(lines + 1, maximumFileBytes + 2)));
    m_fieldStarts.reserve(int(qMin<qint64>(quotes / 2 + 1, maximumFileBytes + 1)));
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        m_rowStarts.append(m_fieldStarts.size());
        appendCsvFields(stream.readLine(), m_text, m_fieldStarts);
    }
    if (!m_rowStarts.isEmpty()) {
        m_fieldStarts.append(m_text.size());
        m_rowStarts.append(m_fieldStarts.size() - 1);
    }
    // The text grows in place and gives back what it took in advance. The
    // arrays were made at their size; squeezing them would copy them.
    m_text.squeeze();
    const bool ok = stream.status() == QTextStream::Ok;
    file.close();
    endResetModel();
    return ok;
}

bool CsvModel::save(const QString& filePath)
{
    // Written whole or not at all: a failed write leaves an existing file as it was.
    // QSaveFile would put a regular file in place of a device or FIFO.
    if (!mayReplaceWithFile(filePath))
        return false;
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    for (int row = 0; row < storedRows(); ++row) {
        stream << '"';
        for (int column = 0; column < fieldCount(row); ++column) {
            if (column > 0)
                stream << QLatin1String("\",\"");
            stream << field(row, column);
        }
        stream << "\"\n";
    }
    stream.flush();
    if (stream.status() != QTextStream::Ok) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

} // namespace MTools
