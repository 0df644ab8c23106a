#pragma once

#include <QFrame>
#include <QImage>

class QLabel;
class QMovie;
class QPushButton;
class QScrollArea;

namespace QMWidgets {

class PictureLabel;

// The picture area of the image viewer: the picture fitted to the area or at a
// zoom, scroll bars only where the zoomed picture is larger than the area, and
// over it hover buttons to step between pictures, a loading animation and an
// info line. The picture is painted from the image as it is shown (see
// PictureLabel): neither setting it nor zooming converts or scales it whole.
class ImageArea : public QFrame {
    Q_OBJECT
public:
    explicit ImageArea(QWidget* parent = nullptr);

    // `screenCopy`, when given, is `picture` scaled down to fit the screen
    // beforehand, shown while the picture is fitted or zoomed out to it.
    void setPicture(const QImage& picture, const QImage& screenCopy = QImage());
    QImage picture() const;
    void setInfo(const QString& text);
    void setControlsHidden(bool hidden);
    // Shows the loading animation over the picture until the next picture
    // is set (or hides it).
    void setLoading(bool loading);
    bool isLoading() const;

signals:
    void next();
    void previous();
    void infoChanged();

public slots:
    void slotZoom(int percent);
    void slotFitScreen();
    void slotHideInfo();
    void slotShowInfo();
    void slotNextClicked();
    void slotPreviousClicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateView();
    void fitToWindow();
    void applyZoom(int percent);

    QScrollArea* m_scrollArea;
    PictureLabel* m_pictureLabel;
    int m_zoom = 100;
    bool m_fitMode = true;
    QPushButton* m_nextButton;
    QPushButton* m_previousButton;
    QLabel* m_infoLabel;
    QLabel* m_loadingLabel;
    QMovie* m_loadingMovie;
    bool m_controlsHidden = false;
};

} // namespace QMWidgets
