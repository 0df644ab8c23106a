#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace QMWidgets {

// A field for an e-mail address with two buttons, send an e-card and send an
// e-mail, enabled only while the whole text is an address.
class EmailEdit : public QWidget {
    Q_OBJECT
public:
    explicit EmailEdit(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

signals:
    void sendEmail(QString text);
    void sendECard(QString text);
    void textChanged(QString text);

protected slots:
    void slotSendEmail();
    void slotSendECard();
    void slotTextChanged();

private:
    void updateButtons();

    QLineEdit* m_edit;
    QPushButton* m_eCard;
    QPushButton* m_email;
};

} // namespace QMWidgets
