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

CsvModel::CsvModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

CsvModel::~CsvModel()
{
    m_rows.clear();
}

int CsvModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || m_rows.isEmpty())
        return 0;
    return m_rows.size() - 1;
}

int CsvModel::columnCount(const QModelIndex&) const
{
    return m_rows.isEmpty() ? 0 : m_rows.first().size();
}

bool CsvModel::hasChildren(const QModelIndex& parent) const
{
    return !parent.isValid();
}

bool CsvModel::isCell(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && !m_rows.isEmpty() && index.row() >= 0
        && index.row() + 1 < m_rows.size() && index.column() >= 0;
}

QVariant CsvModel::data(const QModelIndex& index, int role) const
{
    if (!isCell(index))
        return QVariant();
    const QStringList& row = m_rows.at(index.row() + 1);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return index.column() < row.size() ? row.at(index.column()) : QString();
    case Qt::ToolTipRole: {
        // The tool tip is rich text: fields and titles from the file are escaped so
        // that a "<" or "&" in them shows as written.
        QString html = QStringLiteral("<table>");
        for (int i = 0; i < row.size(); ++i) {
            if (row.at(i).isEmpty())
                continue;
            const QString title = headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
            html += QStringLiteral("<tr><td><b>%1</b>: %2</td></tr>")
                        .arg(title.toHtmlEscaped(), row.at(i).toHtmlEscaped());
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
    QStringList& row = m_rows[index.row() + 1];
    // A short row grows to the edited column; the fields between stay empty.
    while (row.size() <= index.column())
        row.append(QString());
    row[index.column()] = value.toString();
    emit dataChanged(index, index);
    return true;
}

QVariant CsvModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (m_rows.isEmpty())
        return QVariant();
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Horizontal && section >= 0 && section < m_rows.first().size())
            return m_rows.first().at(section);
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
    if (parent.isValid() || m_rows.isEmpty() || count <= 0 || row < 0 || row > rowCount())
        return false;
    QStringList emptyRow;
    const int columns = columnCount();
    for (int i = 0; i < columns; ++i)
        emptyRow.append(QString());
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_rows.insert(row + 1, emptyRow);
    endInsertRows();
    return true;
}

bool CsvModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || qint64(row) + count >= m_rows.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + row + 1 + count);
    endRemoveRows();
    return true;
}

Qt::ItemFlags CsvModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || m_rows.isEmpty())
        return Qt::NoItemFlags;
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool CsvModel::load(const QString& filePath)
{
    QFile file;
    if (openRegularFile(filePath, maximumFileBytes, QIODevice::Text, file) != FileReadStatus::Ok)
        return false;
    beginResetModel();
    m_rows.clear();
    QTextStream stream(&file);
    while (!stream.atEnd())
        m_rows.append(splitCsvLine(stream.readLine()));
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
    for (const QStringList& row : qAsConst(m_rows))
        stream << '"' << row.join(QStringLiteral("\",\"")) << "\"\n";
    stream.flush();
    if (stream.status() != QTextStream::Ok) {
        file.cancelWriting();
        file.commit();
        return false;
    }
    return file.commit();
}

} // namespace MTools
