/*
 * Converts images to Base64 data URIs and back through in-memory buffers; decoding settles the
 * format and size from the data before any pixels are read.
 */
#include "DataUri.h"

#include "TextCodecs.h"

#include <QBuffer>
#include <QImageReader>

namespace MGraphX {

QString imageToDataUri(const QImage& image, const QString& format, const int& quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // A failed save may already have written some bytes, so they are dropped and the text ends
    // after the comma.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, format.toLocal8Bit().constData(), quality))
        bytes.clear();
    return QStringLiteral("data:image/") + format.toLower() + QStringLiteral(";base64,")
        + MTools::toBase64(bytes);
}

QImage imageFromDataUri(const QString& text)
{
    static const QString imageMarker = QStringLiteral(":image/");
    static const QString base64Marker = QStringLiteral(";base64,");
    const int markerAt = text.indexOf(imageMarker);
    if (markerAt < 0)
        return QImage();
    // In "data:image/png;base64,..." the markers are found at 4 and 14, so the data starts at 22.
    const int formatAt = markerAt + imageMarker.size();
    const int dataMarkerAt = text.indexOf(base64Marker, formatAt);
    if (dataMarkerAt < 0)
        return QImage();
    // The declared format is not trusted: a reader given it would still fall
    // back to any plug-in that recognises the data.
    // Decoded in place: the text may run to millions of characters.
    QByteArray bytes = MTools::fromBase64(QStringView(text).mid(dataMarkerAt + base64Marker.size()));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();

    // Detection leaves the buffer at its start for the reader; unrecognised data gives an empty
    // name, which the list refuses.
    const QByteArray found = QImageReader::imageFormat(&buffer).toLower();
    if (found != "png" && found != "jpeg" && found != "jpg" && found != "bmp" && found != "gif")
        return QImage();
    QImageReader reader(&buffer, found);
    reader.setAutoDetectImageFormat(false);
    // The size comes from the header, so an oversized image is refused before its pixels are
    // allocated.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maximumDataUriImageSide || size.height() > maximumDataUriImageSide)
        return QImage();
    QImage image = reader.read();
    // A failed read gives a 0 x 0 null image, which passes this check and is returned as null.
    if (image.width() > maximumDataUriImageSide || image.height() > maximumDataUriImageSide)
        return QImage();
    return image;
}

} // namespace MGraphX
