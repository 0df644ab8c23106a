#pragma once

#include "widgets/Label.h"

#include <QList>
#include <QUrl>

class QPushButton;

namespace QMWidgets {

// The first window: invites the user to drop photos on it or to pick them with
// a button, hands on what was dropped or picked as URLs and steps aside.
class DropWidget : public Label {
    Q_OBJECT
public:
    explicit DropWidget(QWidget* parent = nullptr);

    // 0 lets the button pick one folder; any other value several files.
    void setOpenMode(const int& mode);
    void setHideOnDrop(bool hide);
    void setButtonText(const QString& text);
    void setText(const QString& text);
    void hideButton();

signals:
    void dropped(const QList<QUrl>& urls);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void slotOpenClicked();

private:
    QList<QUrl> m_urls;
    QPushButton* m_openButton;
    bool m_hideOnDrop = true;
    int m_openMode = 1;
};

} // namespace QMWidgets
