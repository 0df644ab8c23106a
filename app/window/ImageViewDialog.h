#pragma once

#include <QDialog>
#include <QImage>

namespace QMWidgets {
class ImageViewer;
}

// The result at full resolution, in a modal dialog around the image viewer.
// The render runs elsewhere, off the GUI thread: the dialog shows a wait
// indicator until it arrives, and Escape or closing leaves at once. The
// picture is let go of when the dialog closes.
class ImageViewDialog : public QDialog {
    Q_OBJECT
public:
    explicit ImageViewDialog(QWidget* parent = nullptr);

    QMWidgets::ImageViewer* imageViewer() const { return viewer; }

    static QString infoText(int index, int count);

signals:
    void next();
    void previous();

public slots:
    void slotLoad(QImage image);
    // The full-size render's result with the copy of it made for the
    // screen (null when the result is small enough).
    void slotLoadFullSize(QImage image, QImage screenCopy);
    void done(int result) override;
    // The full-size render has started on its worker: the wait indicator
    // shows until its result is loaded.
    void slotRenderStarted();

private slots:
    void slotUpdateInfo();

private:
    void present(const QImage& image, const QImage& screenCopy);
    QMWidgets::ImageViewer* viewer;
    quint64 loads = 0;
};
