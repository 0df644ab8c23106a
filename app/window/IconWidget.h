#pragma once

#include <QFrame>
#include <QList>
#include <QModelIndex>
#include <QUrl>

class ItemsModel;
class ListView;

// The photo strip: the shared photo list as a list of thumbnails, shown in
// the source panel in place of the current photo. Its selection follows the
// source panel's current photo; a click in it picks the current photo.
class IconWidget : public QFrame {
    Q_OBJECT
public:
    explicit IconWidget(QWidget* parent = nullptr);

    ListView* view() const { return listView; }

signals:
    void itemClicked(int row);

public slots:
    void slotUpdateItems(const QList<QUrl>& urls);
    void slotSetCurrentIndex(int row);
    void slotCurrentItem(const QModelIndex& current, const QModelIndex& previous);

private:
    ListView* listView;
    ItemsModel* itemsModel;
};
