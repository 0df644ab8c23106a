#pragma once

#include <QWidget>

class QPushButton;
class QTextEdit;

namespace QMWidgets {

// The in-place text box of the note work area's text tool: a nearly
// transparent text edit with accept, cancel, larger and smaller buttons. The
// buttons carry no text or picture of their own; a style sheet gives them
// their look through their object names.
class NoteEditWidget : public QWidget {
    Q_OBJECT
public:
    explicit NoteEditWidget(QWidget* parent);

    void hideEditor();
    void showEditor();
    QTextEdit* textEdit() const { return m_textEdit; }
    qreal fontPointSize() const;

signals:
    void okClicked();
    void cancelClicked();

private slots:
    void slotIncrease();
    void slotDecrease();

private:
    void resizeText(int step);

    QTextEdit* m_textEdit = nullptr;
    QPushButton* m_acceptButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace QMWidgets
