// The entry point of a fuzz target built without libFuzzer: every file
// named on the command line, and every file inside each folder named, runs
// once through LLVMFuzzerTestOneInput. So the targets build with any
// compiler and their seed corpora run as ordinary tests, and a target whose
// reader changed shape fails to build instead of rotting unseen.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Seeds are small; a larger file in a corpus folder is a mistake.
constexpr qint64 maximumSeedBytes = 16 * 1024 * 1024;

QStringList inputsOf(const QString& path)
{
    if (!QFileInfo(path).isDir())
        return { path };
    QStringList files;
    QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    QStringList inputs;
    for (int i = 1; i < argc; ++i)
        inputs << inputsOf(QFile::decodeName(argv[i]));
    if (inputs.isEmpty()) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argc > 0 ? argv[0] : "fuzz target");
        return 2;
    }
    for (const QString& path : qAsConst(inputs)) {
        QFile file(path);
        if (file.size() > maximumSeedBytes || !file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
    }
    std::printf("ran %d inputs\n", int(inputs.size()));
    return 0;
}
