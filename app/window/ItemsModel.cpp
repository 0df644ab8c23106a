/*
 * Serves photo names and small thumbnails to a view, and asks for a decode only when data() is
 * called for a row's picture or tooltip. The request goes to the loader with the row's token; the
 * result returns through slotThumbnailDecoded, which stores it and has the view repaint the row.
 * photoUrls and rows are indexed alike, so setItems replaces both within one model reset.
 */
#include "window/ItemsModel.h"

#include "GeometryOperations.h"
#include "StringUtilities.h"
#include "photos/PhotoReading.h"

#include <QColor>
#include <QFileInfo>
#include <QPainter>
#include <QSize>

#include <atomic>

namespace {
const int decodeLongSide = 130;
const QSize cellSize(48, 48);
const QColor canvasColor(100, 100, 100, 0);
// A photo that could not be read is tried again when its row is shown, but
// not sooner than this after the last try: every arrival repaints the row,
// and a broken file must not be decoded over and over by its own repaint.
const qint64 failedRetryMs = 1000;

// One counter serves all models and hands out 1 first, so the 0 of a default Row never matches a
// request.
quint64 nextToken()
{
    static std::atomic<quint64> counter { 0 };
    return ++counter;
}
} // namespace

ItemsModel::ItemsModel(QObject* parent)
    : QAbstractListModel(parent)
    , loader(new ThumbnailLoader(
          &ItemsModel::thumbnail, [](const QString& path) { return reducedReadBytes(path, decodeLongSide); },
          this))
{
    connect(loader, &ThumbnailLoader::decoded, this, &ItemsModel::slotThumbnailDecoded);
}

int ItemsModel::rowCount(const QModelIndex&) const
{
    return photoUrls.size();
}

QImage ItemsModel::thumbnail(const QString& path, PhotoProblem* problem, const DecodeCancelled& cancelled)
{
    const QImage decoded = readPhotoReduced(path, decodeLongSide, problem, cancelled);
    if (decoded.isNull())
        return QImage();
    return MGraphX::fitToSize(decoded, cellSize, canvasColor);
}

QImage ItemsModel::placeholder()
{
    static const QImage picture = [] {
        QImage image(cellSize, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(128, 128, 128, 96));
        // Centred in the cell: 4 + 40 + 4 across and 10 + 28 + 10 down both make 48.
        painter.drawRect(QRect(QPoint(4, 10), QSize(40, 28)));
        return image;
    }();
    return picture;
}

void ItemsModel::setThumbnailReader(ThumbnailLoader::Reader reader)
{
    loader->setReader(std::move(reader));
}

// Leaves the row's thumbnail, problem and decodedAt as they were, so a retry can go on showing the
// last outcome. It can be const because rows is mutable.
void ItemsModel::requestThumbnail(int row) const
{
    Row& entry = rows[row];
    entry.state = State::Pending;
    loader->request(row, entry.token, photoUrls.at(row).toLocalFile());
}

QVariant ItemsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= photoUrls.size())
        return QVariant();
    const int row = index.row();
    Row& entry = rows[row];
    switch (role) {
    case Qt::DisplayRole:
        return MTools::fileNameWithoutSuffix(QFileInfo(photoUrls.at(row).toLocalFile()));
    case Qt::DecorationRole:
        switch (entry.state) {
        case State::NotRequested:
            requestThumbnail(row);
            return placeholder();
        case State::Pending:
            // A photo that could not be read keeps showing that while it is
            // tried again.
            if (entry.decodedAt.isValid())
                return entry.thumbnail;
            // Asked again, so shown again: ahead of rows scrolled away.
            requestThumbnail(row);
            return placeholder();
        case State::Decoded:
            // Only a failed row is retried: repainted 400 ms after the failure it keeps its null
            // picture, at 1200 ms it is requested again and turns Pending.
            if (entry.thumbnail.isNull() && entry.decodedAt.hasExpired(failedRetryMs))
                requestThumbnail(row);
            return entry.thumbnail;
        }
        return QVariant();
    case Qt::ToolTipRole: {
        // A tooltip can be asked for before the picture; the reason for a failure is known only
        // once the decode has arrived.
        if (entry.state == State::NotRequested)
            requestThumbnail(row);
        const QString text = photoProblemText(entry.problem);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::SizeHintRole:
        return cellSize;
    default:
        return QVariant();
    }
}

void ItemsModel::slotThumbnailDecoded(int row, quint64 token, QImage thumbnail, PhotoProblem problem)
{
    // The list may have become shorter since the request, so the row is checked before its token
    // is read.
    if (row < 0 || row >= rows.size() || rows.at(row).token != token)
        return;
    Row& entry = rows[row];
    entry.state = State::Decoded;
    entry.thumbnail = thumbnail;
    entry.problem = problem;
    // Starting the timer also makes it valid, which is how data() tells a retry from a first
    // decode.
    entry.decodedAt.start();
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, { Qt::DecorationRole, Qt::ToolTipRole });
}

void ItemsModel::resetRow(int row)
{
    rows[row] = Row();
    rows[row].token = nextToken();
}

bool ItemsModel::setData(const QModelIndex& index, const QVariant& value, int)
{
    if (!index.isValid() || index.row() >= photoUrls.size())
        return false;
    photoUrls[index.row()] = value.toUrl();
    resetRow(index.row());
    // An empty role list tells views that every role may have changed.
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
    // A result for the old list that still arrives fails the token check, as each row gets a new
    // token below.
    loader->clear();
    rows = QVector<Row>(photoUrls.size());
    for (int row = 0; row < rows.size(); ++row)
        resetRow(row);
    endResetModel();
}
