/*
 * Shows a file system model in a tree that fills the frame, and turns a click into one of two
 * signals by asking the model whether the entry is a folder.
 */
#include "controls/DirView.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QResizeEvent>
#include <QTreeView>

namespace QMWidgets {

DirView::DirView(QWidget* parent)
    : QFrame(parent)
{
    setMinimumSize(180, 100);
    m_model = new QFileSystemModel;
    m_model->setRootPath(QString());
    m_tree = new QTreeView(this);
    m_tree->setModel(m_model);
    m_tree->setWindowTitle(tr("Dir View"));
    // Columns 1 to 3 hold size, type and date; the name in column 0 remains.
    m_tree->hideColumn(1);
    m_tree->hideColumn(2);
    m_tree->hideColumn(3);
    connect(m_tree, &QTreeView::clicked, this, &DirView::slotTreeViewClicked);
}

DirView::~DirView()
{
    // The tree goes first so it never outlives its model.
    delete m_tree;
    delete m_model;
}

void DirView::resizeEvent(QResizeEvent* event)
{
    // No layout manages the tree, so it is resized by hand here.
    m_tree->resize(event->size());
    m_tree->header()->resizeSection(0, event->size().width());
    QWidget::resizeEvent(event);
}

void DirView::slotTreeViewClicked(const QModelIndex& index)
{
    if (index.row() == -1 || index.column() != 0)
        return;
    const QString path = m_model->filePath(index);
    if (m_model->isDir(index))
        emit showContent(path);
    else
        emit showItem(path);
}

} // namespace QMWidgets
