/*
 * Serves a list of photo URLs to Qt views, decoding a thumbnail when its decoration is first asked
 * for and keeping it by row number. That request fills both the image cache and the problem cache;
 * the tooltip draws on the second. Since rows are the keys, a new list empties both.
 */
#include "ItemsModel.h"

#include "GeometryOperations.h"
#include "PhotoReading.h"
#include "StringUtilities.h"

#include <QColor>
#include <QFileInfo>
#include <QSize>

namespace {
const int decodeLongSide = 130;
const QSize cellSize(48, 48);
const QColor canvasColor(100, 100, 100, 0);
} // namespace

ItemsModel::ItemsModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

int ItemsModel::rowCount(const QModelIndex&) const
{
    return photoUrls.size();
}

QImage ItemsModel::thumbnail(const QString& path, PhotoProblem* problem)
{
    const QImage decoded = readPhotoReduced(path, decodeLongSide, problem);
    if (decoded.isNull())
        return QImage();
    // A photo of 2600 × 1300 is decoded at 130 × 65 and then fitted into the 48 × 48 cell.
    return MGraphX::fitToSize(decoded, cellSize, canvasColor);
}

QVariant ItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= photoUrls.size())
        return QVariant();
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return MTools::fileNameWithoutSuffix(QFileInfo(photoUrls.at(row).toLocalFile()));
    case Qt::DecorationRole: {
        // operator[] inserts a null image for an unseen row, and the reference lets the decoded
        // thumbnail land straight in the map.
        QImage& cached = thumbs[row];
        if (cached.isNull()) {
            PhotoProblem problem = PhotoProblem::None;
            cached = thumbnail(photoUrls.at(row).toLocalFile(), &problem);
            problems[row] = problem;
        }
        return cached;
    }
    case Qt::ToolTipRole: {
        // The reason is known only after a decode, so a tooltip asked for first runs the
        // decoration branch for its side effect.
        if (!problems.contains(row))
            data(index, Qt::DecorationRole);
        const QString text = photoProblemText(problems.value(row));
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::SizeHintRole:
        return cellSize;
    default:
        return QVariant();
    }
}

bool ItemsModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.row() >= photoUrls.size())
        return false;
    photoUrls[index.row()] = value.toUrl();
    emit dataChanged(index, index, QVector<int>());
    return true;
}

QVariant ItemsModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

Qt::ItemFlags ItemsModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index);
}

void ItemsModel::setItems(const QList<QUrl>& urls)
{
    beginResetModel();
    if (urls.isEmpty())
        photoUrls.clear();
    else
        photoUrls = urls;
    thumbs.clear();
    problems.clear();
    endResetModel();
}
