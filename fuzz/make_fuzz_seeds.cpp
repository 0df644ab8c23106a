// Writes the seed corpora of the fuzz targets into the folder given on the
// command line: the pictures and flows the tests use, so every run starts
// from the same documents.

#include "../tests/MGraphX/VariedImages.h"
#include "../tests/app/PhotoFixtures.h"

#include "DataUri.h"
#include "TextCodecs.h"
#include "flow/FlowDocument.h"
#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "nodes/WMRNode.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>

#include <cstdio>

namespace {

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds FOLDER\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    for (const char* folder : { "flowdocument", "parameters", "datauri" }) {
        if (!root.mkpath(QLatin1String(folder)))
            return 1;
    }
    bool written = true;

    // Flow documents: the sample flow and one node of every kind.
    QFile sample(QStringLiteral(":/sample.flow"));
    written &= sample.open(QIODevice::ReadOnly)
        && write(root.filePath(QStringLiteral("flowdocument/sample.flow")), sample.readAll());
    QMap<int, BaseNode*> flow;
    const QVector<NodeKind>& kinds = NodeRegistry::kinds();
    for (int i = 0; i < kinds.size(); ++i)
        flow.insert(i, NodeRegistry::create(kinds.at(i).name));
    written &= write(
        root.filePath(QStringLiteral("flowdocument/every-kind.flow")), flowDocumentText(flow).toUtf8());

    // Parameters: the kind's index byte, then its default parameters text.
    for (int i = 0; i < kinds.size(); ++i) {
        QByteArray bytes(1, char(i));
        bytes += flow.value(i)->toXmlString().toUtf8();
        written &= write(root.filePath(QStringLiteral("parameters/kind-%1").arg(i)), bytes);
    }
    qDeleteAll(flow);
    // A logo watermark in pixels, its logo carried in the text.
    int watermark = 0;
    while (watermark < kinds.size() && kinds.at(watermark).name != QLatin1String(WMRNode::OperationName))
        ++watermark;
    QByteArray logoParameters(1, char(watermark));
    logoParameters += QStringLiteral("<Parameters><Mode>1</Mode><PercentMode>1</PercentMode><Size>20</Size>"
                                     "<Position>Center</Position><ImageData>%1</ImageData></Parameters>")
                          .arg(MGraphX::imageToDataUri(WMRNode::builtInLogo(), QStringLiteral("PNG"), -1))
                          .toUtf8();
    written &= write(root.filePath(QStringLiteral("parameters/logo-in-pixels")), logoParameters);

    // Data URIs: pictures in every accepted format as bytes, and two whole
    // data-URI texts.
    const QImage varied = VariedImages::varied(31, 17, QImage::Format_ARGB32);
    const QImage photo = PhotoFixtures::twoColours(24, 16, Qt::darkBlue, Qt::yellow);
    written
        &= write(root.filePath(QStringLiteral("datauri/varied.png")), PhotoFixtures::encoded(varied, "PNG"));
    written
        &= write(root.filePath(QStringLiteral("datauri/photo.jpeg")), PhotoFixtures::encoded(photo, "JPEG"));
    written &= write(
        root.filePath(QStringLiteral("datauri/oriented.jpeg")), PhotoFixtures::jpegWithOrientation(photo, 6));
    written
        &= write(root.filePath(QStringLiteral("datauri/photo.bmp")), PhotoFixtures::encoded(photo, "BMP"));
    written &= write(root.filePath(QStringLiteral("datauri/logo.png")),
        PhotoFixtures::encoded(WMRNode::builtInLogo(), "PNG"));
    written &= write(root.filePath(QStringLiteral("datauri/logo-uri.txt")),
        MGraphX::imageToDataUri(WMRNode::builtInLogo(), QStringLiteral("PNG"), -1).toLatin1());
    written &= write(root.filePath(QStringLiteral("datauri/photo-uri.txt")),
        MGraphX::imageToDataUri(photo, QStringLiteral("JPEG"), 80).toLatin1());
    return written ? 0 : 1;
}
