#pragma once

#include <QDialog>

class QCheckBox;

namespace QMWidgets {

// Offers the video introduction on the publisher's site: "&Yes" opens it in
// the browser (accepted), "&No" declines (rejected). The box "Do not show this
// dialog again" is stored at once as the setting "ShowTutoralDialog"; whether
// to show the offer at all is the caller's decision.
class LinkDialog : public QDialog {
    Q_OBJECT
public:
    explicit LinkDialog(QWidget* parent = nullptr);

    // The tutorial page for a user-interface language.
    static QString tutorialAddress(const QString& language);

public slots:
    void slotGoToLink();
    void slotReject();
    void slotRememberToggled(bool checked);

private:
    QCheckBox* m_remember;
};

} // namespace QMWidgets
