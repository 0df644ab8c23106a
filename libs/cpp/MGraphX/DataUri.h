#pragma once

#include <QImage>
#include <QString>

// Images carried as text in flow documents.
namespace MGraphX {

// "data:image/" + the format in lower case + ";base64," + the Base64 text of
// the image saved in that format and quality (-1: the writer's default). A
// failed encode leaves the data empty.
QString imageToDataUri(const QImage& image, const QString& format, const int& quality);

// The image of a text written by imageToDataUri. Flow documents travel
// between users, so only PNG, JPEG, BMP and GIF data are decoded (by the
// format found in the data, not the one declared) and only up to
// maximumDataUriImageSide pixels in either direction; anything else, a text
// without ":image/" or ";base64,", or data that does not decode, gives a null image.
QImage imageFromDataUri(const QString& text);

constexpr int maximumDataUriImageSide = 8192;

} // namespace MGraphX
