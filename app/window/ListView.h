#pragma once

#include <QListView>

// A list view that tells about a change of its current item by a signal, so
// a widget that holds it can react without subclassing the view itself.
class ListView : public QListView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);

signals:
    void currentItemChanged(const QModelIndex& current, const QModelIndex& previous);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
};
