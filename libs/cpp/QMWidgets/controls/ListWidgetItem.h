#pragma once

#include <QListWidgetItem>

namespace QMWidgets {

// A list item that carries one extra text. A copy of another item never
// takes over its key.
class ListWidgetItem : public QListWidgetItem {
public:
    explicit ListWidgetItem(QListWidget* view = nullptr, int type = QListWidgetItem::Type);
    explicit ListWidgetItem(
        const QString& text, QListWidget* view = nullptr, int type = QListWidgetItem::Type);
    ListWidgetItem(const QIcon& icon, const QString& text, QListWidget* view = nullptr,
        int type = QListWidgetItem::Type);
    ListWidgetItem(const QListWidgetItem& other);
    ListWidgetItem(const ListWidgetItem& other);

    void setKey(const QString& key) { m_key = key; }
    QString key() const { return m_key; }

private:
    ListWidgetItem& operator=(const ListWidgetItem&) = delete;
    QString m_key;
};

} // namespace QMWidgets
