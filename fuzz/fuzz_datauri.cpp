// The data-URI decoder behind watermark logos in flow documents. Input that
// starts with "data:" is taken as the text itself; anything else is taken as
// the picture's bytes and wrapped in a PNG data URI, so mutations reach the
// image readers instead of breaking the Base64 text.

#include "FuzzSupport.h"

#include "DataUri.h"
#include "TextCodecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = GwFuzz::bytesOf(data, size);
    QString text;
    if (bytes.startsWith("data:"))
        text = QString::fromLatin1(bytes);
    else
        text = QStringLiteral("data:image/png;base64,") + MTools::toBase64(bytes);
    const QImage image = MGraphX::imageFromDataUri(text);
    if (image.width() > MGraphX::maximumDataUriImageSide || image.height() > MGraphX::maximumDataUriImageSide)
        __builtin_trap();
    return 0;
}
