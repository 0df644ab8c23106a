#pragma once

#include <QFrame>
#include <QModelIndex>

class QFileSystemModel;
class QTreeView;

namespace QMWidgets {

// A folder tree (names only) that reports clicks: showContent for a folder,
// showItem for a file. The model fills itself in the background, as folders
// are opened.
class DirView : public QFrame {
    Q_OBJECT
public:
    explicit DirView(QWidget* parent = nullptr);
    ~DirView() override;

    QFileSystemModel* model() const { return m_model; }
    QTreeView* tree() const { return m_tree; }

signals:
    void showContent(QString path);
    void showItem(QString path);

protected slots:
    void slotTreeViewClicked(const QModelIndex& index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFileSystemModel* m_model;
    QTreeView* m_tree;
};

} // namespace QMWidgets
