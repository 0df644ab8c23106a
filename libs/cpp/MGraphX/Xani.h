#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVector>

namespace MGraphX {

// One picture of an animation with its name, the image format it is stored
// in and timing fields; start and size locate its bytes in a container.
class XaniFrame {
public:
    QImage image() const { return m_image; }
    QString name() const { return m_name; }
    QString format() const { return m_format; }
    int duration() const { return m_duration; }
    bool background() const { return m_background; }
    qint64 start() const { return m_start; }
    qint64 size() const { return m_size; }

    void setImage(const QImage& image) { m_image = image; }
    void setName(const QString& name) { m_name = name; }
    void setFormat(const QString& format) { m_format = format; }
    void setDuration(int duration) { m_duration = duration; }
    void setBackground(bool background) { m_background = background; }
    void setStart(const qint64& start) { m_start = start; }
    void setSize(const qint64& size) { m_size = size; }

    // The name up to its first "." ("walk.01.png" gives "walk").
    QString baseName() const;

private:
    QImage m_image;
    QString m_name;
    QString m_format = QStringLiteral("PNG");
    int m_duration = -1; // none given
    bool m_background = false;
    qint64 m_start = -1;
    qint64 m_size = -1;
};

// An animated image: a list of frames, the current frame as the object's own
// picture (it is a QImage), a timer that shows one frame per second in turn,
// endlessly, and the XANI container file.
//
// XANI: "XANI" and the file size, "BIND" and the size F of all frame images,
// each as lower-case hexadecimal blank-padded to 16 characters; the encoded
// frames back to back from offset 40; then "XMLD", the length of the index
// the same way, and the index itself, Latin-1 XML giving every frame's name,
// format, timing, start and size.
//
// Loop, frame duration and the frames' durations are kept, copied and saved
// but do not steer playback.
class Xani : public QObject, public QImage {
    Q_OBJECT
public:
    explicit Xani(QObject* parent = nullptr);
    // Copies and assignments take the loop, the frame duration and the
    // frames; the copy starts with no picture, stopped, at frame 0.
    Xani(const Xani& other);
    Xani& operator=(const Xani& other);
    ~Xani() override;

    int frameCount() const;
    // A default frame for an index out of range.
    XaniFrame frame(int index) const;
    // Ignored for an index out of range.
    void setFrame(int index, const XaniFrame& frame);
    // Returns the new number of frames.
    int addFrame(const XaniFrame& frame);
    // Removes the frames; the picture and the playback position stay.
    void clear();

    int loop() const;
    void setLoop(int loop);
    int frameDuration() const;
    void setFrameDuration(int milliseconds);

    // Writes the container, every frame encoded in its own format at
    // `quality` (-1: the encoder's default); a frame that cannot be encoded
    // takes no bytes. The file is written whole or not at all: false when
    // it cannot be written completely, or would reach 2 GiB.
    bool save(const QString& fileName, int quality);
    // No container this class writes reaches this size.
    static constexpr qint64 maximumFileBytes = qint64(2) * 1024 * 1024 * 1024;

    // Reads the container's index into the debug log; the frames are not
    // touched. False when the file cannot be read, is no regular file (a
    // symlink to one is fine), is larger than maximumFileBytes, or its sizes
    // and offsets do not fit inside it.
    bool load(const QString& fileName);

public slots:
    void start();
    void stop();
    // Shows the next frame (the first after the last); stops the timer when
    // there are no frames.
    void nextFrame();
    // The picture becomes frame `index` (a null image out of range), and
    // frameChanged() is emitted; the playback position stays.
    void setCurrentIndex(int index);

signals:
    void frameChanged();

private:
    // A child of the animation, so it follows it to another thread.
    QTimer m_timer;
    int m_playbackIndex = 0;
    int m_loop = 1;
    int m_frameDuration = 1000;
    QVector<XaniFrame> m_frames;
};

} // namespace MGraphX
