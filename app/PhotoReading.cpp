#include "PhotoReading.h"

#include "ImageLimits.h"
#include "nodes/PreviewScale.h"

#include <QAtomicInteger>
#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QtGlobal>

#include <cstring>
#include <limits>

namespace {

QAtomicInteger<quint64> readCount;

void prepare(QImageReader& reader)
{
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
}

void report(PhotoProblem* problem, PhotoProblem value)
{
    if (problem)
        *problem = value;
}

// The photo as it leaves the reader: the preview's size text is the
// preview's own, never the file's.
QImage cleaned(const QImage& image)
{
    return withoutText(image, PreviewScale::OrigSizeKey);
}

} // namespace

quint64 photoReadCount()
{
    return readCount.loadRelaxed();
}

bool exceedsPixelLimit(const QSize& size)
{
    return qint64(qMax(0, size.width())) * qMax(0, size.height()) > MGraphX::maximumImagePixels;
}

QSize photoStoredSize(const QString& path)
{
    if (path.isEmpty())
        return QSize();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

bool isCompleteJpeg(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qint64 size = data.size();
    if (size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    qint64 at = 2;
    for (;;) {
        // Bytes between segments are not expected; the decoder skips them.
        while (at < size && bytes[at] != 0xFF)
            ++at;
        while (at < size && bytes[at] == 0xFF)
            ++at; // fill bytes
        if (at >= size)
            return false;
        const uchar marker = bytes[at++];
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (at + 2 > size)
            return false;
        const int length = (bytes[at] << 8) | bytes[at + 1];
        if (length < 2 || at + length > size)
            return false;
        at += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data follows a scan header; in it 0xFF is followed
        // by 0 (a stuffed byte) or a restart marker, anything else ends it.
        for (;;) {
            const void* found = std::memchr(bytes + at, 0xFF, size_t(size - at));
            if (!found)
                return false;
            at = static_cast<const uchar*>(found) - bytes;
            if (at + 1 >= size)
                return false;
            const uchar next = bytes[at + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                at += 2;
                continue;
            }
            break;
        }
    }
}

QImage withoutText(const QImage& image, const QString& key)
{
    if (!image.textKeys().contains(key))
        return image;
    // QImage can set a text but not remove one: the pixels go into a new
    // image that takes every other property along.
    QImage clean(image.size(), image.format());
    if (clean.isNull())
        return QImage();
    std::memcpy(clean.bits(), image.constBits(), size_t(qMin(clean.sizeInBytes(), image.sizeInBytes())));
    clean.setColorTable(image.colorTable());
    clean.setDotsPerMeterX(image.dotsPerMeterX());
    clean.setDotsPerMeterY(image.dotsPerMeterY());
    clean.setOffset(image.offset());
    clean.setDevicePixelRatio(image.devicePixelRatio());
    clean.setColorSpace(image.colorSpace());
    for (const QString& other : image.textKeys())
        if (other != key)
            clean.setText(other, image.text(other));
    return clean;
}

namespace {

// The largest JPEG scale-down (1/8, 1/4 or 1/2, which the decoder does
// while decoding) whose result still has a longer side of `longSide`: the
// denominator, or 1 for none.
int jpegScaleDenominator(const QSize& stored, int longSide)
{
    const int longer = qMax(stored.width(), stored.height());
    if (longSide <= 0 || longer <= 0)
        return 1;
    for (const int denominator : { 8, 4, 2 })
        if ((longer + denominator - 1) / denominator >= longSide)
            return denominator;
    return 1;
}

// `image` smoothed down to `target`. A picture far larger is first thinned
// out in its own format: smoothing works in 32 bits, which for a 1-bit
// picture is 32 times its own size.
QImage thinnedTo(QImage image, const QSize& target)
{
    if (!target.isValid())
        return image;
    if (image.width() > 4 * target.width() && image.height() > 4 * target.height())
        image = image.scaled(4 * target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The photo at full size, or, for a JPEG at least twice `longSide` on its
// longer side, at the largest decoder scale-down that keeps `longSide`
// (0: always full size).
QImage decodePhoto(const QString& path, int longSide, PhotoProblem* problem)
{
    report(problem, PhotoProblem::Unreadable);
    if (path.isEmpty())
        return QImage();
    readCount.fetchAndAddRelaxed(1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QImage();
    // The bytes are looked at twice (the JPEG's end, then the decoder):
    // a mapping of the file reads them from disk once, copies nothing.
    QByteArray data;
    const qint64 fileSize = file.size();
    uchar* mapped = fileSize > 0 ? file.map(0, fileSize) : nullptr;
    if (mapped)
        data = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped),
            int(qMin<qint64>(fileSize, std::numeric_limits<int>::max())));
    else
        data = file.readAll();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    prepare(reader);
    const QSize stored = reader.size();
    if (exceedsPixelLimit(stored)) {
        report(problem, PhotoProblem::TooLarge);
        return QImage();
    }
    const bool jpeg = reader.format() == "jpeg";
    if (jpeg && !isCompleteJpeg(data)) {
        report(problem, PhotoProblem::Incomplete);
        return QImage();
    }
    const int denominator = jpeg ? jpegScaleDenominator(stored, longSide) : 1;
    if (denominator > 1)
        reader.setScaledSize(QSize((stored.width() + denominator - 1) / denominator,
            (stored.height() + denominator - 1) / denominator));
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    // A reader that could not tell the size beforehand is held to the same
    // limit afterwards.
    if (exceedsPixelLimit(image.size())) {
        report(problem, PhotoProblem::TooLarge);
        return QImage();
    }
    report(problem, PhotoProblem::None);
    image = cleaned(image);
    QSize full;
    if (denominator > 1) {
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        full = turned ? stored.transposed() : stored;
    } else if (longSide > 0 && qMax(image.width(), image.height()) >= 2 * longSide) {
        // Other formats are decoded whole; scaled down here, the view and
        // the preview never hold a full-size 32-bit copy of a large one.
        full = image.size();
        image = thinnedTo(image, reducedDecodeSize(full, longSide));
    }
    if (full.isValid())
        PreviewScale::setFullSize(image, full);
    return image;
}

} // namespace

QImage readPhoto(const QString& path, PhotoProblem* problem)
{
    return decodePhoto(path, 0, problem);
}

QImage readPhotoForPreview(const QString& path, int longSide, PhotoProblem* problem)
{
    return decodePhoto(path, longSide, problem);
}

QSize reducedDecodeSize(const QSize& stored, int longSide)
{
    // A reader that cannot tell the size reports -1 × -1: scaling by it
    // would give a negative factor and a distorted square.
    if (stored.width() <= 0 || stored.height() <= 0 || longSide <= 0)
        return QSize();
    const double factor = double(longSide) / qMax(stored.width(), stored.height());
    return QSize(qMax(1, qRound(stored.width() * factor)), qMax(1, qRound(stored.height() * factor)));
}

QImage readPhotoReduced(const QString& path, int longSide, PhotoProblem* problem)
{
    report(problem, PhotoProblem::Unreadable);
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    prepare(reader);
    const QSize stored = reader.size();
    if (exceedsPixelLimit(stored)) {
        report(problem, PhotoProblem::TooLarge);
        return QImage();
    }
    // Only JPEG scales while decoding. Other readers decode the whole
    // picture and would then smooth it down in 32 bits themselves.
    const bool scalesWhileDecoding = reader.format() == "jpeg";
    const QSize decodeSize = reducedDecodeSize(stored, longSide);
    if (decodeSize.isValid() && scalesWhileDecoding)
        reader.setScaledSize(decodeSize);
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    report(problem, PhotoProblem::None);
    if (!scalesWhileDecoding && decodeSize.isValid())
        image = thinnedTo(image, reducedDecodeSize(image.size(), longSide));
    return cleaned(image);
}

QString photoProblemText(PhotoProblem problem)
{
    switch (problem) {
    case PhotoProblem::None:
        return QString();
    case PhotoProblem::Unreadable:
        return QCoreApplication::translate("PhotoReading", "This photo could not be read.");
    case PhotoProblem::TooLarge:
        return QCoreApplication::translate(
            "PhotoReading", "This photo could not be read: it has more pixels than can be opened.");
    case PhotoProblem::Incomplete:
        return QCoreApplication::translate(
            "PhotoReading", "This photo could not be read: the file is cut off.");
    }
    return QString();
}
