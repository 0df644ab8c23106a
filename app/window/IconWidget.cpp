#include "window/IconWidget.h"

#include "window/CommonData.h"
#include "window/ItemsModel.h"
#include "window/ListView.h"

#include <QVBoxLayout>

IconWidget::IconWidget(QWidget* parent)
    : QFrame(parent)
{
    const int side = previewSize();
    setFixedSize(side, side);

    itemsModel = CommonData::instance()->model();

    listView = new ListView;
    listView->setModel(itemsModel);
    listView->setObjectName(QStringLiteral("CreatorIconsView"));
    connect(listView, &ListView::currentItemChanged, this, &IconWidget::slotCurrentItem);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listView);
}

void IconWidget::slotUpdateItems(const QList<QUrl>& urls)
{
    itemsModel->setItems(urls);
}

void IconWidget::slotSetCurrentIndex(int row)
{
    listView->setCurrentIndex(itemsModel->index(row, 0));
}

void IconWidget::slotCurrentItem(const QModelIndex& current, const QModelIndex&)
{
    // Moves made while the strip is hidden come from the source view itself:
    // echoing them back would render the same photo twice.
    if (isVisible())
        emit itemClicked(current.row());
}
