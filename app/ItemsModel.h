#pragma once

#include "PhotoReading.h"

#include <QAbstractListModel>
#include <QImage>
#include <QList>
#include <QMap>
#include <QUrl>

// The input photos, in the order they were dropped or opened: each shown by
// its base name and a 48 × 48 thumbnail made on first demand and kept.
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
    static QImage thumbnail(const QString& path, PhotoProblem* problem = nullptr);

private:
    QList<QUrl> photoUrls;
    // Row → thumbnail; a null entry is a photo that could not be read, tried
    // again on the next request.
    mutable QMap<int, QImage> thumbs;
    // Row → why its photo shows no thumbnail, told by the row's tooltip.
    mutable QMap<int, PhotoProblem> problems;
};
