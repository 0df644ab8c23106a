#pragma once

#include <QDialog>
#include <QImage>

namespace QMWidgets {
class ImageViewer;
}

// The result at full resolution, in a modal dialog around the image viewer.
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

private slots:
    void slotUpdateInfo();

private:
    QMWidgets::ImageViewer* viewer;
};
