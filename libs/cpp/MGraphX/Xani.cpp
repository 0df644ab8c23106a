#include "Xani.h"

#include "BoundedFile.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QSaveFile>

#include <limits>

namespace MGraphX {

namespace {

constexpr qint64 headerSize = 40;
constexpr qint64 indexHeaderSize = 20;

// Lower-case hexadecimal, left-aligned, blank-padded to 16 characters.
QByteArray sizeField(qint64 value)
{
    return QByteArray::number(value, 16).leftJustified(16, ' ');
}

// A size field read back: blanks removed, hexadecimal; malformed digits give 0.
qint64 readSizeField(QByteArray text, bool stopAtZero)
{
    if (stopAtZero && text.contains('\0'))
        text.truncate(text.indexOf('\0'));
    text.replace(' ', QByteArray());
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 16);
    return ok ? value : 0;
}

// Names and formats go into attribute values: quotes and markup are escaped
// so the index stays well-formed XML for any program that reads it.
QString attribute(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

QString XaniFrame::baseName() const
{
    const int dot = m_name.indexOf(QLatin1Char('.'));
    return dot < 0 ? m_name : m_name.left(dot);
}

Xani::Xani(QObject* parent)
    : QObject(parent)
    , m_timer(this)
{
    connect(&m_timer, &QTimer::timeout, this, &Xani::nextFrame);
}

Xani::Xani(const Xani& other)
    : QObject(nullptr)
    , QImage()
    , m_timer(this)
    , m_loop(other.m_loop)
    , m_frameDuration(other.m_frameDuration)
    , m_frames(other.m_frames)
{
    connect(&m_timer, &QTimer::timeout, this, &Xani::nextFrame);
}

Xani& Xani::operator=(const Xani& other)
{
    m_loop = other.m_loop;
    m_frameDuration = other.m_frameDuration;
    m_frames = other.m_frames;
    return *this;
}

Xani::~Xani() = default;

int Xani::frameCount() const
{
    return m_frames.size();
}

XaniFrame Xani::frame(int index) const
{
    return index >= 0 && index < m_frames.size() ? m_frames[index] : XaniFrame();
}

void Xani::setFrame(int index, const XaniFrame& frame)
{
    if (index >= 0 && index < m_frames.size())
        m_frames[index] = frame;
}

int Xani::addFrame(const XaniFrame& frame)
{
    m_frames.append(frame);
    return m_frames.size();
}

void Xani::clear()
{
    m_frames.clear();
}

int Xani::loop() const
{
    return m_loop;
}

void Xani::setLoop(int loop)
{
    m_loop = loop;
}

int Xani::frameDuration() const
{
    return m_frameDuration;
}

void Xani::setFrameDuration(int milliseconds)
{
    m_frameDuration = milliseconds;
}

void Xani::start()
{
    m_timer.setInterval(1000);
    m_timer.start();
}

void Xani::stop()
{
    m_timer.stop();
}

void Xani::nextFrame()
{
    if (m_frames.isEmpty()) {
        m_timer.stop();
        return;
    }
    if (m_playbackIndex >= m_frames.size())
        m_playbackIndex = 0;
    setCurrentIndex(m_playbackIndex);
    ++m_playbackIndex;
}

void Xani::setCurrentIndex(int index)
{
    QImage::operator=(frame(index).image());
    emit frameChanged();
}

bool Xani::save(const QString& fileName, int quality)
{
    // QSaveFile would put a regular file in place of a device or FIFO.
    if (!mayReplaceWithFile(fileName))
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The two sizes are filled in once the frames are written.
    file.write(QByteArray("XANI") + QByteArray(16, ' ') + QByteArray("BIND") + QByteArray(16, ' '));

    qint64 frameBytes = 0;
    QString entries;
    for (int i = 0; i < m_frames.size(); ++i) {
        const XaniFrame& frame = m_frames[i];
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!frame.image().save(&buffer, frame.format().toLocal8Bit().constData(), quality))
            bytes.clear();
        buffer.close();
        file.write(bytes);
        entries += QStringLiteral(
            "<Image index=\"%1\" name=\"%2\" format=\"%3\" duration=\"%4\" background=\"%5\">\n"
            "  <data start=\"%6\" size=\"%7\"/>\n"
            "</Image>\n")
                       .arg(i)
                       .arg(attribute(frame.name()), attribute(frame.format()))
                       .arg(frame.duration())
                       .arg(frame.background() ? QStringLiteral("true") : QStringLiteral("false"))
                       .arg(headerSize + frameBytes)
                       .arg(bytes.size());
        frameBytes += bytes.size();
        if (frameBytes > std::numeric_limits<qint32>::max()) {
            file.cancelWriting();
            return false;
        }
    }

    const QString index = QStringLiteral("<Xani loop = \"%1\" frameduration=\"%2\" framecount=\"%3\">\n")
                              .arg(m_loop)
                              .arg(m_frameDuration)
                              .arg(m_frames.size())
        + entries + QStringLiteral("</Xani>");
    // Characters outside Latin-1 become "?", one byte each.
    const QByteArray indexBytes = index.toLatin1();
    file.write(QByteArray("XMLD") + sizeField(indexBytes.size()) + indexBytes);

    // The file size is a 32-bit number in the container.
    const qint64 fileSize = headerSize + frameBytes + indexHeaderSize + indexBytes.size();
    if (fileSize > std::numeric_limits<qint32>::max() || !file.seek(4)
        || file.write(sizeField(fileSize)) != 16 || !file.seek(24)
        || file.write(sizeField(frameBytes)) != 16) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool Xani::load(const QString& fileName)
{
    // A FIFO or device would hold a plain open, or give no size to check
    // the header against.
    QFile file;
    if (openRegularFile(fileName, maximumFileBytes, QIODevice::NotOpen, file) != FileReadStatus::Ok)
        return false;
    // Sizes and offsets come from the file: each must point inside it, so
    // nothing is read (or allocated) beyond what the file holds.
    const qint64 fileSize = file.size();
    if (fileSize < headerSize + indexHeaderSize || !file.seek(24))
        return false;
    const QByteArray frameField = file.read(16);
    if (frameField.size() != 16)
        return false;
    const qint64 frameBytes = readSizeField(frameField, true);
    if (frameBytes < 0 || frameBytes > fileSize - headerSize - indexHeaderSize)
        return false;
    if (!file.seek(headerSize + frameBytes + 4))
        return false;
    QByteArray lengthText = file.read(16);
    if (lengthText.size() != 16)
        return false;
    lengthText.replace(' ', QByteArray());
    qDebug().noquote() << "XXXX:" << QString::fromLatin1(lengthText);
    const qint64 length = readSizeField(lengthText, false);
    qDebug().noquote() << "XXXX:" << length;
    const qint64 available = fileSize - (headerSize + frameBytes + indexHeaderSize);
    if (length < 0 || length > available)
        return false;
    QByteArray index = file.read(length);
    if (index.size() != length)
        return false;
    if (index.contains('\0'))
        index.truncate(index.indexOf('\0'));
    qDebug().noquote() << "$$$$$$$$$$$$$$" << QString::fromLatin1(index);
    return true;
}

} // namespace MGraphX
