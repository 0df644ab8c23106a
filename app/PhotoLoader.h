#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

// Decodes photos for the source view and the preview away from the GUI
// thread, so the window keeps painting while a large photo is read. One
// photo is decoded at a time; requests that arrive meanwhile replace each
// other, so stepping quickly through a folder decodes the photo it stops
// at, not every one on the way. Only the newest request's photo is
// delivered.
class PhotoLoader : public QObject {
    Q_OBJECT
public:
    explicit PhotoLoader(QObject* parent = nullptr);
    ~PhotoLoader() override;

    // Reads `path` as readPhotoForPreview reads it for a longer side of
    // `longSide`; loaded() follows unless a newer request came first.
    void request(const QString& path, int longSide);
    // The path of the newest request not yet delivered; empty when none.
    QString pendingPath() const { return wantedPath; }

signals:
    void loaded(const QString& path, const QImage& image);

private:
    void startDecoding();

    QThreadPool pool;
    bool decoding = false;
    QString wantedPath;
    int wantedLongSide = 0;
    quint64 wanted = 0; // counts the requests
};
