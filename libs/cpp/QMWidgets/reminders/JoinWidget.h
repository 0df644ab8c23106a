#pragma once

#include <QFrame>

namespace QMWidgets {

// A short invitation and a column of buttons that follow the maker on its
// video channel, Facebook, Twitter and, for Russian users, VKontakte.
class JoinWidget : public QFrame {
    Q_OBJECT
public:
    explicit JoinWidget(QWidget* parent = nullptr);

private slots:
    void slotYouTubeClicked();
    void slotFaceBookClicked();
    void slotTwitterClicked();
    void slotVKontakteClicked();
    void slotEmailClicked();
};

} // namespace QMWidgets
