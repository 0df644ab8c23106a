#pragma once

#include <QFrame>
#include <QImage>

class QPushButton;
class QSlider;

namespace QMWidgets {

class ImageArea;

// One picture at full resolution with zoom from 1 to 100 percent or fitted to
// the window, steps to the previous and next picture, and a hand-off to the
// system's image viewer.
class ImageViewer : public QFrame {
    Q_OBJECT
public:
    explicit ImageViewer(QWidget* parent = nullptr);

    void setInfo(const QString& text);
    void setControlsHidden(bool hidden);
    // The picture area's loading animation, for a picture made elsewhere;
    // loading the picture ends it.
    void setLoading(bool loading);
    bool isLoading() const;

signals:
    void next();
    void previous();
    void systemPreviewOpened();
    void infoChanged();

public slots:
    void slotLoad(const QString& path);
    void slotLoad(const QImage& image);
    // `screenCopy` is `image` scaled down beforehand to fit the screen: the
    // viewer shows it while the picture is fitted, and draws from `image`
    // only the part a zoom shows.
    void slotLoad(const QImage& image, const QImage& screenCopy);

private slots:
    void slotActualPixels();
    void slotZoom(int percent);
    void slotFitScreen();
    void slotIncZoom();
    void slotDecZoom();
    void slotSysPreview();
    void slotShowInfo();

private:
    ImageArea* m_area;
    QSlider* m_zoomSlider;
    QPushButton* m_fitButton;
    QPushButton* m_actualPixelsButton;
};

} // namespace QMWidgets
