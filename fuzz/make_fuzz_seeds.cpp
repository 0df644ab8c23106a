// Writes the seed corpora of the fuzz targets into the folder given on the
// command line: the pictures and flows the tests use, so every run starts
// from the same documents.

#include "../tests/MGraphX/VariedImages.h"
#include "../tests/app/PhotoFixtures.h"

#include "DataUri.h"
#include "TextCodecs.h"
#include "Xani.h"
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

// A JPEG whose frame header declares `width` x `height` pixels: the photo
// reader must refuse it by the header alone.
QByteArray jpegDeclaring(QByteArray jpeg, quint16 width, quint16 height)
{
    const int frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    if (frame >= 0) {
        // Marker, length (2), precision (1), then the height and the width.
        const char size[] = { char(height >> 8), char(height), char(width >> 8), char(width) };
        jpeg.replace(frame + 5, 4, size, 4);
    }
    return jpeg;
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
    for (const char* folder :
        { "flowdocument", "parameters", "datauri", "photo", "vcard", "xani", "csvline" }) {
        if (!root.mkpath(QLatin1String(folder)))
            return 1;
    }
    bool written = true;

    // Flow documents: the sample flow and one node of every kind.
    QFile sample(QStringLiteral(":/sample.flow"));
    written &= sample.open(QIODevice::ReadOnly)
        && write(root.filePath(QStringLiteral("flowdocument/sample.flow")), sample.readAll());
    FlowMap flow;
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

    // Photos: a suffix byte (0 ".jpg", 1 ".png", 2 ".bmp", 3 ".gif", 6 none),
    // then the file: whole, turned, cut off (also with an end marker put
    // back), declaring too many pixels, and GIFs of frames smaller than
    // their canvas, one animated without its trailer.
    const QByteArray jpeg = PhotoFixtures::encoded(photo, "JPEG");
    written &= write(root.filePath(QStringLiteral("photo/photo.jpeg")), '\0' + jpeg);
    written &= write(root.filePath(QStringLiteral("photo/oriented.jpeg")),
        '\0' + PhotoFixtures::jpegWithOrientation(photo, 6));
    written &= write(root.filePath(QStringLiteral("photo/cut-off.jpeg")), '\0' + jpeg.left(jpeg.size() / 2));
    written &= write(
        root.filePath(QStringLiteral("photo/varied.png")), '\1' + PhotoFixtures::encoded(varied, "PNG"));
    written &= write(root.filePath(QStringLiteral("photo/too-many-pixels.jpeg")),
        '\0' + jpegDeclaring(jpeg, 65535, 65535));
    written &= write(
        root.filePath(QStringLiteral("photo/photo.bmp")), '\2' + PhotoFixtures::encoded(photo, "BMP"));
    written &= write(root.filePath(QStringLiteral("photo/photo.gif")),
        '\3' + PhotoFixtures::encoded(varied.convertToFormat(QImage::Format_Indexed8), "GIF"));
    written &= write(root.filePath(QStringLiteral("photo/no-suffix.jpeg")), '\6' + jpeg);
    written &= write(root.filePath(QStringLiteral("photo/cut-off-end-marker.jpeg")),
        '\0' + jpeg.left(jpeg.size() / 2) + QByteArray("\xff\xd9", 2));
    written &= write(root.filePath(QStringLiteral("photo/small-frame.gif")),
        '\3' + PhotoFixtures::gif(QSize(64, 48), QRect(10, 5, 20, 12)));
    written &= write(root.filePath(QStringLiteral("photo/animated-no-trailer.gif")),
        '\3' + PhotoFixtures::gif(QSize(32, 24), QRect(0, 0, 32, 24), 2).chopped(1));

    // Cards: both versions, groups, a folded photo, one left open, CRLF.
    written &= write(root.filePath(QStringLiteral("vcard/two-cards.vcf")),
        "junk\nBEGIN:VCARD\nVERSION:3.0\nN:Doe;Jane;;Dr.;\nFN:Jane Doe\n"
        "item1.EMAIL;TYPE=INTERNET,pref:jane@example.com\nTEL;type=work,voice:+1 555\n"
        "ADR;HOME:;;Main St. 1;Town;;12345;Land\nBDAY:1980-05-17T14:03:00Z\nEND:VCARD\n"
        "BEGIN:VCARD\nVERSION:2.1\nTEL;WORK;VOICE;CHARSET=UTF-8:+1 555\n"
        "NOTE;ENCODING=QUOTED-PRINTABLE:a=20b\nEND:VCARD\n");
    written &= write(root.filePath(QStringLiteral("vcard/folded-photo.vcf")),
        "BEGIN:VCARD\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\n AAAA\n BBBB\n\nFN:X\nEND:VCARD\n");
    written &= write(root.filePath(QStringLiteral("vcard/open-photo.vcf")),
        "BEGIN:VCARD\nPHOTO:x\n TEL:1\n  item1.NOTE:a\n END:VCARD");
    written &= write(root.filePath(QStringLiteral("vcard/crlf.vcf")),
        "BEGIN:VCARD\r\nFN:A\r\nPHOTO:\r\n AB\r\n\tCD:x\r\nEND:VCARD\r\n");

    // Containers: none, one frame, two frames of two formats.
    const QString xaniFolder = root.filePath(QStringLiteral("xani"));
    MGraphX::Xani empty;
    written &= empty.save(xaniFolder + QStringLiteral("/empty.xani"), -1);
    MGraphX::Xani frames;
    for (const char* format : { "PNG", "JPEG" }) {
        MGraphX::XaniFrame frame;
        frame.setImage(format == QByteArray("PNG") ? varied : photo);
        frame.setName(QStringLiteral("walk.%1").arg(QLatin1String(format)));
        frame.setFormat(QLatin1String(format));
        frame.setDuration(120);
        frames.addFrame(frame);
        written &= frames.save(xaniFolder + QStringLiteral("/frames-%1.xani").arg(frames.frameCount()), 80);
    }

    // CSV lines: quoted fields, text outside quotes, an unterminated field,
    // and two lines for the table model.
    written &= write(root.filePath(QStringLiteral("csvline/quoted.csv")), "\"a\",\"b,c\",\"\"");
    written &= write(root.filePath(QStringLiteral("csvline/outside.csv")), "1,\"x\"y,\"z");
    written &= write(root.filePath(QStringLiteral("csvline/table.csv")),
        "\"h1\",\"h2\"\r\n\"1\",\"2\",\"3\"\n\n\"\u00e9\"\n");
    return written ? 0 : 1;
}
