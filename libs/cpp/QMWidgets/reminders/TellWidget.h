#pragma once

#include <QFrame>

namespace QMWidgets {

// A column of buttons that recommend the application: Facebook and Twitter
// (each shown while its share link is set when the widget is built) and mail.
class TellWidget : public QFrame {
    Q_OBJECT
public:
    explicit TellWidget(QWidget* parent = nullptr);

private slots:
    void slotLinkedinClicked();
    void slotFaceBookClicked();
    void slotTwitterClicked();
    void slotVKontakteClicked();
    void slotEmailClicked();
};

} // namespace QMWidgets
