// Cost of the XML guard on start tags with many attributes, one case per run:
//
//   ./bench_xml_guard flow N       a flow document whose one Operation
//                                  element carries N attributes, read as
//                                  the Flows menu reads a file
//   ./bench_xml_guard settings N   a settings file whose one page element
//                                  carries N attributes, loaded as the
//                                  settings dialog loads it
//   ./bench_xml_guard full         a settings file of the largest size
//                                  read, made of elements that carry as many
//                                  attributes as allowed: the most the guard
//                                  lets through
//
// The figures printed are the size, the verdict and the time; each must be
// a fraction of a second (the figures: 10,000 attributes 0.43 s,
// 40,000 4.1 s, 200,000 never ending, before the cap).

#include "flow/FlowDocument.h"
#include "settings/SettingsDialog.h"

#include "XmlGuard.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// ` a0="" a1="" ...`: distinct names, as the reader checks for repeats.
QByteArray attributes(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += " a" + QByteArray::number(i) + "=\"\"";
    return text;
}

QByteArray flowWithAttributes(int count)
{
    return "<OperationsFlow><Operation name=\"Grayscale\" index=\"0\"" + attributes(count)
        + "><Parameters/></Operation></OperationsFlow>\n";
}

QByteArray settingsWithAttributes(int count)
{
    return "<Settings><page value=\"v\"" + attributes(count) + "/></Settings>\n";
}

QByteArray settingsFullOfAllowedTags()
{
    const QByteArray tag = "<p" + attributes(maximumXmlAttributesPerElement) + "/>";
    const QByteArray head = "<Settings>";
    const QByteArray tail = "</Settings>\n";
    const qint64 room = QMWidgets::SettingsDialog::maximumSettingsFileBytes - head.size() - tail.size();
    return head + tag.repeated(int(room / tag.size())) + tail;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTextStream out(stdout);
    const QString which = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int count = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 0;
    QElapsedTimer timer;

    if (which == QLatin1String("flow") && count > 0) {
        const QByteArray bytes = flowWithAttributes(count);
        timer.start();
        QDomDocument document;
        const bool read = parseFlowDocument(flowFileText(bytes), document);
        out << "flow, " << count << " attributes: " << bytes.size() << " bytes, "
            << (read ? "read" : "refused") << ", " << timer.nsecsElapsed() / 1e6 << " ms\n";
        return 0;
    }
    if ((which == QLatin1String("settings") && count > 0) || which == QLatin1String("full")) {
        const QByteArray bytes
            = which == QLatin1String("full") ? settingsFullOfAllowedTags() : settingsWithAttributes(count);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("many.kvsettings"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        file.close();
        timer.start();
        const bool read = QMWidgets::SettingsDialog::loadSettingsFile(path);
        out << which << ", " << count << " attributes: " << bytes.size() << " bytes, "
            << (read ? "read" : "refused") << ", " << timer.nsecsElapsed() / 1e6 << " ms\n";
        return 0;
    }
    out << "usage: bench_xml_guard flow N | settings N | full\n";
    return 2;
}
