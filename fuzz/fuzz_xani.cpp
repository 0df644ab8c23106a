// The animated-image container's reader on a file holding the fuzzer's
// bytes: sizes and offsets in the header must never lead a read outside the
// file.

#include "FuzzSupport.h"

#include "Xani.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = GwFuzz::writeInputFile(QStringLiteral("input.xani"), GwFuzz::bytesOf(data, size));
    MGraphX::Xani xani;
    xani.load(path);
    return 0;
}
