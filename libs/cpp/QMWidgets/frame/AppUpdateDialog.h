#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPixmap;

// The update notice: a picture, a text, "Yes" (go to the update page), "No",
// and the "check on start" switch.
class AppUpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit AppUpdateDialog(QWidget* parent = nullptr);

    void setText(const QString& text);
    void setPixmap(const QPixmap& pixmap);

public slots:
    void slotCancel();
    void slotUpdate();
    void slotSetChecked(bool on);

private:
    QCheckBox* m_checkBox;
    QLabel* m_textLabel;
    QLabel* m_pictureLabel;
};
