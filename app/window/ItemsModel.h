#pragma once

#include "photos/PhotoReading.h"
#include "photos/ThumbnailLoader.h"

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QUrl>
#include <QVector>

// The input photos, in the order they were dropped or opened: each shown by
// its base name and a 48 × 48 thumbnail. A thumbnail is decoded on a worker
// thread when its row is first shown, a neutral placeholder standing in
// until it arrives, and then kept.
class ItemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ItemsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setItems(const QList<QUrl>& urls);
    QList<QUrl> urls() const { return photoUrls; }

    // The thumbnail of the photo at `path`: decoded with its longer side at
    // 130 pixels and fitted, centred, into the 48 × 48 cell. Null when the
    // file cannot be read, with the reason in `problem` when given.
    static QImage thumbnail(
        const QString& path, PhotoProblem* problem = nullptr, const DecodeCancelled& cancelled = {});
    // What a row shows while its thumbnail is being decoded.
    static QImage placeholder();

    // Lets a test hold a decode back; runs on the worker threads.
    void setThumbnailReader(ThumbnailLoader::Reader reader);

private slots:
    void slotThumbnailDecoded(int row, quint64 token, QImage thumbnail, PhotoProblem problem);

private:
    enum class State { NotRequested, Pending, Decoded };
    struct Row {
        // Changes whenever the row's photo does: a thumbnail decoded for
        // the photo before is dropped on arrival.
        quint64 token = 0;
        State state = State::NotRequested;
        QImage thumbnail; // null for a photo that could not be read
        PhotoProblem problem = PhotoProblem::None;
        QElapsedTimer decodedAt;
    };

    void resetRow(int row);
    void requestThumbnail(int row) const;

    QList<QUrl> photoUrls;
    mutable QVector<Row> rows;
    ThumbnailLoader* loader;
};
