#pragma once

#include <QDialog>

class QPushButton;

namespace QMWidgets {

class HelpViewArea;

// The introduction: a slideshow of the help pictures with Close, a button
// that turns the introduction at start-up off for good and, when the
// application has one, a button that opens the introduction video.
class HelpDialog : public QDialog {
    Q_OBJECT
public:
    explicit HelpDialog(QWidget* parent = nullptr);

    void addSlide(const QString& imagePath);
    void setVideoUrl(const QString& url);
    void hideSkipButton();

    // False once the user chose "Always skip intro".
    static bool isShownOnStart();

    HelpViewArea* viewArea() const { return m_viewArea; }

    // Where to send the user when the video service cannot be opened: the
    // video's identifier moved onto the publisher's own video page, whose
    // domain follows the user-interface language.
    static QString videoFallbackAddress(const QString& videoUrl, const QString& language);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void slotReject();
    void slotNeverShowItAgain();
    void slotWatchVideo();

private:
    QPushButton* m_skipButton;
    HelpViewArea* m_viewArea;
    bool m_skipButtonHidden = false;
    QPushButton* m_videoButton;
    QString m_videoUrl;
};

} // namespace QMWidgets
