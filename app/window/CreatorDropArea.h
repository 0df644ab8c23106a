#pragma once

#include "widgets/Label.h"

#include <QImage>
#include <QList>
#include <QUrl>

class PhotoLoader;
class QLabel;
class QPushButton;

// The "Original" view: holds the photo list and the current photo, shows
// that photo, steps through the list with buttons that appear on hover and
// takes new photos from drops and from an open-files dialog.
class CreatorDropArea : public QMWidgets::Label {
    Q_OBJECT
public:
    explicit CreatorDropArea(QWidget* parent = nullptr);

    void setItems(const QList<QUrl>& urls);

    QString currentPhotoPath() const { return currentPath; }
    int currentPhotoIndex() const { return currentIndex; }
    QList<QUrl> photos() const { return photoUrls; }
    // The current photo as last decoded for the view, with its orientation
    // applied, at the size the view and the preview show (a large JPEG
    // states its full size in "OrigSize"); null when it could not be read.
    // The render takes this one rather than decoding the file a second
    // time. Photos are decoded away from the GUI thread: after a step the
    // new photo arrives a moment later, and dropped() follows it.
    QImage currentPhoto() const { return currentImage; }
    // Why the current photo could not be read (the photo list's line for
    // it); empty when it was read or is still being decoded.
    QString currentPhotoProblem() const { return currentProblem; }
    // True while the current photo is still being decoded.
    bool isLoading() const;
    // The decoder, which also reads the neighbouring photos ahead.
    PhotoLoader* photoLoader() const { return loader; }

    // "N of M" for the current index and the count.
    static QString infoText(int index, int count);
    // The size the photo is scaled to before painting: twice the view,
    // keeping the photo's aspect ratio.
    static QSize viewPixmapSize(const QSize& photo, const QSize& view);

signals:
    void dropped(bool render);
    void indexChanged(int index);
    void updateItems(const QList<QUrl>& urls);

public slots:
    void slotNext();
    void slotPreviuos();
    void slotOpenClicked();
    void slotItemClicked(int row);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void takeItems(const QList<QUrl>& urls);
    void step(int index);
    void showCurrentPhoto();
    void prefetchNeighbours();
    static int decodeLongSide();
    void showDecodedPhoto();
    void render();
    void slotPhotoLoaded(const QString& path, const QImage& image, const QString& problem);
    void updateInfo();

    QString currentPath;
    QList<QUrl> photoUrls;
    int currentIndex = 0;
    QPushButton* nextButton;
    QPushButton* previousButton;
    QLabel* infoLabel;
    QPushButton* openButton;

    QImage currentImage;
    QString currentProblem;
    QString currentImagePath;
    PhotoLoader* loader;
    // A render was asked for while the photo was on its way: it follows
    // the photo, once however many asked (a step and the strip's echo).
    bool renderWanted = false;
};
