#pragma once

#include <QDialog>

class QLabel;
class QMovie;
class QTimer;

namespace QMWidgets {

// A frameless notice with an animation and a text that closes itself (accepted)
// ten seconds after each show.
class UpdateIndicationDialog : public QDialog {
    Q_OBJECT
public:
    explicit UpdateIndicationDialog(QWidget* parent = nullptr);

    void setText(const QString& text);
    QTimer* closeTimer() const { return m_timer; }

protected slots:
    void slotTimeOut();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_animationLabel;
    QLabel* m_textLabel;
    QMovie* m_movie;
    QTimer* m_timer;
};

} // namespace QMWidgets
