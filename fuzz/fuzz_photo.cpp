// The program's photo reader on a file holding the fuzzer's bytes: the
// header measure, the pixel limit, the completeness checks and the decoders
// behind them. The first byte picks the file's suffix, the rest is the file.

#include "FuzzSupport.h"

#include "photos/PhotoReading.h"

#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const names[]
        = { "photo.jpg", "photo.png", "photo.bmp", "photo.gif", "photo.tif", "photo.webp", "photo" };
    const QString path = GwFuzz::writeInputFile(
        QLatin1String(names[data[0] % std::size(names)]), GwFuzz::bytesOf(data + 1, size - 1));

    photoStoredSize(path);
    PhotoProblem problem = PhotoProblem::None;
    const QImage photo = readPhoto(path, &problem);
    // An image comes back exactly when no problem is named, within the
    // limit, and without the preview's size text.
    if (photo.isNull() != (problem != PhotoProblem::None))
        __builtin_trap();
    if (!photo.isNull()
        && (exceedsPixelLimit(photo.size()) || !photo.text(QStringLiteral("OrigSize")).isEmpty()))
        __builtin_trap();
    return 0;
}
