/*
 * Lets the user pick one name from a list and reports the choice; it removes no file itself. The
 * flow panel refills the list with clearFlows and addFlow, runs the dialog, and reads selectedFlow
 * once it was accepted. The same dialog is shown again and again, so showEvent resets row and
 * focus each time.
 */
#include "flow/FavoritesDeleteDlg.h"

#include "frame/App.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>

FavoritesDeleteDlg::FavoritesDeleteDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Delete the flow"));
    setObjectName(QStringLiteral("Dialog"));
    setMinimumSize(400, 300);

    flowList = new QListWidget;
    flowList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    cancelButton = new QPushButton(tr("&Cancel"));
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* deleteButton = new QPushButton(tr("&Delete"));
    connect(deleteButton, &QPushButton::clicked, this, &QDialog::accept);

    cancelButton->setFlat(true);
    cancelButton->setFixedHeight(32);
    cancelButton->setObjectName(QStringLiteral("PushButton"));
    deleteButton->setFlat(true);
    deleteButton->setFixedHeight(32);
    deleteButton->setObjectName(QStringLiteral("DeleteButton"));

    auto* buttons
        = new QBoxLayout(QMWidgets::App::isSmallScreen() ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    buttons->addWidget(deleteButton);
    buttons->addWidget(cancelButton);

    // The layouts make the parentless list and buttons children of the dialog, which deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(flowList);
    layout->addLayout(buttons);
}

QString FavoritesDeleteDlg::selectedFlow() const
{
    const QListWidgetItem* item = flowList->currentItem();
    return item ? item->text() : QString();
}

void FavoritesDeleteDlg::clearFlows()
{
    flowList->clear();
}

void FavoritesDeleteDlg::addFlow(const QString& fileName)
{
    // Inserting at the top reverses the order of the calls: a, b, c added in turn are listed as c,
    // b, a.
    flowList->insertItem(0, fileName);
}

void FavoritesDeleteDlg::showEvent(QShowEvent* event)
{
    if (flowList->count() > 0)
        flowList->setCurrentRow(0);
    // Enter then cancels: deleting takes a deliberate choice.
    cancelButton->setFocus();
    QDialog::showEvent(event);
}
