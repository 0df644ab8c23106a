// Cost of hostile inputs, one case per run so that the peak memory of each
// can be read with `/usr/bin/time -v`:
//
//   ./bench_hostile_inputs deep      a flow document nested 30,000 deep
//   ./bench_hostile_inputs entity    one 100,000-character entity used 3,000 times
//   ./bench_hostile_inputs logo N    a 1 x 8192 PNG logo at N pixels (pixel
//                                    mode) over a 6000 x 4000 photo, as the
//                                    export runs it
//   ./bench_hostile_inputs marks N   the text "a" followed by N combining acute
//                                    accents, as a new page draws it (60
//                                    percent of the width), over a 6000 x 4000
//                                    photo, as the export runs it
//   ./bench_hostile_inputs photo WAY FILE
//                                    reads a photo file as the photo list's
//                                    thumbnail (WAY thumbnail), the preview
//                                    (preview), the export (export) or the
//                                    logo pick (logo) reads it; build the
//                                    hostile files in a temporary folder
//
// Each must be refused or drawn well under 400 MB and in a fraction of a
// second; the figures printed are the time and what came out.

#include "../tests/support/BenchPhotos.h"

#include "flow/FlowDocument.h"
#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"
#include "nodes/WMRNode.h"
#include "photos/PhotoReading.h"
#include "window/ItemsModel.h"

#include "DataUri.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QTextStream>

namespace {

QString deepDocument()
{
    const int depth = 30000;
    return QStringLiteral("<OperationsFlow>") + QStringLiteral("<a>").repeated(depth)
        + QStringLiteral("</a>").repeated(depth) + QStringLiteral("</OperationsFlow>");
}

QString entityDocument()
{
    return QStringLiteral(
        "<!DOCTYPE OperationsFlow [<!ENTITY e \"%1\">]><OperationsFlow><Operation "
        "name=\"Watermark\" index=\"0\"><Parameters><Text>%2</Text></Parameters></Operation>"
        "</OperationsFlow>")
        .arg(QString(100000, QLatin1Char('x')), QStringLiteral("&e;").repeated(3000));
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QElapsedTimer timer;

    if (which == QLatin1String("deep") || which == QLatin1String("entity")) {
        const QString text = which == QLatin1String("deep") ? deepDocument() : entityDocument();
        timer.start();
        QDomDocument document;
        const bool flowRead = parseFlowDocument(text, document);
        const bool parametersRead = !Parameters::fromXml(text).isEmpty();
        out << which << ": " << text.toUtf8().size() << " bytes, flow " << (flowRead ? "read" : "refused")
            << ", parameters " << (parametersRead ? "read" : "refused") << ", " << timer.nsecsElapsed() / 1e6
            << " ms\n";
        return 0;
    }
    if (which == QLatin1String("logo") && argc > 2) {
        const int size = QString::fromLocal8Bit(argv[2]).toInt();
        QImage logo(1, 8192, QImage::Format_ARGB32);
        for (int y = 0; y < logo.height(); ++y)
            logo.setPixel(0, y, qRgba(y & 0xff, 128, 255 - (y & 0xff), 255));
        const QString parameters
            = QStringLiteral("<Parameters><Active>yes</Active><Mode>1</Mode><PercentMode>1</PercentMode>"
                             "<Size>%1</Size><Position>Middle</Position><Transparency>0</Transparency>"
                             "<ImageData>%2</ImageData></Parameters>")
                  .arg(size)
                  .arg(MGraphX::imageToDataUri(logo, QStringLiteral("PNG"), -1));
        const QImage photo
            = BenchPhotos::makePhoto(6000, 4000, 300, 500).convertToFormat(QImage::Format_ARGB32);
        timer.start();
        const QImage result
            = NodeRegistry::processXml(QLatin1String(WMRNode::OperationName), photo, parameters);
        out << "logo at " << size << " px: " << (result.isNull() ? "failed" : "drawn") << ", "
            << timer.nsecsElapsed() / 1e6 << " ms\n";
        return result.isNull() ? 1 : 0;
    }
    if (which == QLatin1String("marks") && argc > 2) {
        const int marks = QString::fromLocal8Bit(argv[2]).toInt();
        const QString text = QStringLiteral("a") + QString(marks, QChar(0x0301));
        const QString parameters
            = QStringLiteral("<Parameters><Active>yes</Active><Mode>0</Mode><Size>60</Size>"
                             "<Text>%1</Text><Position>BottomRight</Position><Transparency>25</Transparency>"
                             "<Font>Lucida Grande</Font></Parameters>")
                  .arg(text);
        const QImage photo
            = BenchPhotos::makePhoto(6000, 4000, 300, 500).convertToFormat(QImage::Format_ARGB32);
        timer.start();
        const QImage result
            = NodeRegistry::processXml(QLatin1String(WMRNode::OperationName), photo, parameters);
        out << "a and " << marks << " accents: " << (result.isNull() ? "failed" : "drawn") << ", "
            << timer.nsecsElapsed() / 1e6 << " ms\n";
        return result.isNull() ? 1 : 0;
    }
    if (which == QLatin1String("photo") && argc > 3) {
        const QString way = QString::fromLocal8Bit(argv[2]);
        const QString path = QString::fromLocal8Bit(argv[3]);
        timer.start();
        QImage image;
        if (way == QLatin1String("thumbnail"))
            image = ItemsModel::thumbnail(path);
        else if (way == QLatin1String("preview"))
            image = readPhotoForPreview(path, 1000);
        else if (way == QLatin1String("export"))
            image = readPhoto(path);
        else if (way == QLatin1String("logo"))
            image = WMRNode::pickedLogo(path, nullptr);
        else
            return 2;
        out << way << ": "
            << (image.isNull() ? QStringLiteral("refused")
                               : QStringLiteral("read %1 x %2").arg(image.width()).arg(image.height()))
            << ", " << timer.nsecsElapsed() / 1e6 << " ms\n";
        return 0;
    }
    out << "usage: bench_hostile_inputs deep | entity | logo SIZE | marks COUNT | photo "
           "thumbnail|preview|export|logo FILE\n";
    return 2;
}
