#pragma once

#include <QLineEdit>

class QPushButton;

namespace QMWidgets {

// A line edit with a hint text, a search picture (":/pix/search.png" of the
// embedding application) and a clear button. Escape anywhere in its window
// clears it.
class SearchFilter : public QLineEdit {
    Q_OBJECT
public:
    explicit SearchFilter(QWidget* parent = nullptr);

    QPushButton* clearButton() const { return m_clear; }

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void slotTextChanged(const QString& text);
    void slotClearClicked();

private:
    QPushButton* m_clear;
};

} // namespace QMWidgets
