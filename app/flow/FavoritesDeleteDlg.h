#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPushButton;

// Picks one saved flow to delete. The list is filled by the flow panel,
// newest entry on top.
class FavoritesDeleteDlg : public QDialog {
    Q_OBJECT
public:
    explicit FavoritesDeleteDlg(QWidget* parent = nullptr);

    // The current row's text; empty when the list is empty.
    QString selectedFlow() const;
    void clearFlows();
    // Inserts the name as the first row.
    void addFlow(const QString& fileName);

    QListWidget* flows() const { return flowList; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* flowList;
    QPushButton* cancelButton;
};
