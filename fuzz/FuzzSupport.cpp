/*
 * Gives the fuzz targets their common start-up and inputs: an application object, a view of the
 * fuzzer's bytes, a fixed picture and an input file on disk. LLVMFuzzerInitialize has to run
 * before the first input, since it creates the application that later painting relies on.
 */
#include "FuzzSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

void quietMessages(QtMsgType, const QMessageLogContext&, const QString&)
{
}

} // namespace

namespace GwFuzz {

void startApplication()
{
    // QGuiApplication keeps referring to argc and argv, so they must outlive this call.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    // Read when the application is constructed, so it is set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    Q_UNUSED(application);
}

QByteArray bytesOf(const uint8_t* data, size_t size)
{
    // Valid only while the fuzzer's buffer is.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
}

QImage samplePicture()
{
    QImage image(13, 9, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // At most x is 12 and y is 8, giving red 228, green 224 and alpha no lower than 219; only
        // blue (up to 672) needs the mask.
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgba(x * 19, y * 28, (x * y * 7) & 0xff, 255 - x * 3);
    }
    return image;
}

QString writeInputFile(const QString& name, const QByteArray& bytes)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size())
        __builtin_trap();
    return path;
}

} // namespace GwFuzz

// Every target starts the same way, whether libFuzzer or the seed driver
// calls this.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GwFuzz::startApplication();
    return 0;
}
