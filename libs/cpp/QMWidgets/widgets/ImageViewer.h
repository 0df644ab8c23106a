#pragma once

#include <QFrame>
#include <QImage>

#include <functional>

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

    // How the hand-off to the system's viewer writes the picture (a PNG,
    // whole or not at all), called on a worker thread; tests put their own
    // in its place, an empty one restores it.
    using PreviewWriter = std::function<bool(const QImage& picture, const QString& path)>;
    static void setPreviewWriter(const PreviewWriter& writer);
    // The writer's own: whole or not at all, and never in place of anything
    // but a regular file, since the viewer is handed the file only when this
    // says it is there.
    static bool writePreview(const QImage& picture, const QString& path);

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
    QPushButton* m_sysPreviewButton;
};

} // namespace QMWidgets
