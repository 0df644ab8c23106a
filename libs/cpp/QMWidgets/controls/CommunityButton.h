#pragma once

#include <QPushButton>

namespace QMWidgets {

// A push button whose menu shares the application and opens the pages on
// social networks that its owner sets. There is no menu entry for Twitter:
// slotTwitter is there for a connection the owner makes.
class CommunityButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommunityButton(QWidget* parent = nullptr);

    void setFaceBookUrl(const QString& url) { m_faceBook = url; }
    void setYouTubeUrl(const QString& url) { m_youTube = url; }
    void setTwitterUrl(const QString& url) { m_twitter = url; }
    void setMoiMirUrl(const QString& url) { m_moiMir = url; }
    void setXingUrl(const QString& url) { m_xing = url; }

private slots:
    void slotFaceBook();
    void slotYouTube();
    void slotTwitter();
    void slotMoiMir();
    void slotXing();

private:
    QString m_faceBook;
    QString m_youTube;
    QString m_twitter;
    QString m_moiMir;
    QString m_xing;
};

} // namespace QMWidgets
