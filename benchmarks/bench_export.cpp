// Export speed against the floor of any export, and the export's peak memory.
//
// The export worker runs headless over a folder of photos with a flow file,
// writing JPEG at quality 90 into a temporary folder. In the same run the
// floor loop does only what no flow can avoid: load each photo upright,
// convert it to ARGB32, scale it to half size (smoothly, as a resize does)
// and save it as JPEG at quality 90. Target: export time at most 1.3 × the
// floor's, and a peak resident size under 400 MB.
//
//   bench_export                      20 generated 4000 × 3000 photos and the
//                                     flow Resize 50 %, Brightness/Contrast/
//                                     Saturation, a text Watermark
//   bench_export <folder> <flow>      the photos of a folder, a flow file
//   bench_export --generate <folder>  writes the generated photos and the
//                                     flow (export.flow) there, and ends
//   --stages                          also the export's steps one by one
//   --rounds N                        rounds over the photos (default 3);
//                                     each photo's best time counts

#include "AllocatorTuning.h"
#include "App.h"
#include "ColorOperations.h"
#include "batch/BatchWorker.h"
#include "flow/FlowDocument.h"
#include "nodes/NodeRegistry.h"

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <time.h>

#include <functional>

namespace {

using Operations = QVector<QPair<QString, QString>>;

const int photoCount = 20;
const QSize photoSize(4000, 3000);
const int jpegQuality = 90;

double peakResidentMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// A photo-like picture: soft gradients, overlapping shapes and fine noise,
// so that the JPEG coder has the work of a real photo.
QImage makePhoto(const QSize& size, quint32 seed)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, size.width(), size.height());
    sky.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 120, 200));
    sky.setColorAt(0.5, QColor(240, 200, 120));
    sky.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 160, 70));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 300; ++i) {
        QColor colour = QColor::fromRgb(random.generate());
        colour.setAlpha(int(random.bounded(60, 220)));
        painter.setBrush(colour);
        painter.drawEllipse(QPoint(random.bounded(size.width()), random.bounded(size.height())),
            random.bounded(30, 700), random.bounded(30, 700));
    }
    painter.end();
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int noise = int(random.bounded(13)) - 6;
            row[x] = qRgb(qBound(0, qRed(row[x]) + noise, 255), qBound(0, qGreen(row[x]) + noise, 255),
                qBound(0, qBlue(row[x]) - noise, 255));
        }
    }
    return image;
}

QStringList generatePhotos(const QString& folder)
{
    // One after the other on this thread: with the tuned allocator every
    // thread that makes a photo would keep its own freed buffers, and the
    // generator, not the export, would set the peak.
    QStringList paths;
    for (int i = 0; i < photoCount; ++i) {
        paths << folder + QStringLiteral("/photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        makePhoto(photoSize, quint32(1000 + i)).save(paths.last(), "JPEG", jpegQuality);
    }
    return paths;
}

const char* const defaultFlow = R"(<OperationsFlow>
 <Operation name="Resize" index="0">
  <Parameters>
   <Active>yes</Active>
   <Mode>0</Mode>
   <Width>50</Width>
   <Height>50</Height>
   <KeepAspectRatio>yes</KeepAspectRatio>
  </Parameters>
 </Operation>
 <Operation name="Brightness, Contrast, Saturation" index="1">
  <Parameters>
   <Active>yes</Active>
   <Brightness>10</Brightness>
   <Contrast>15</Contrast>
   <Saturation>60</Saturation>
  </Parameters>
 </Operation>
 <Operation name="Watermark" index="2">
  <Parameters>
   <Active>yes</Active>
   <Mode>0</Mode>
   <Size>40</Size>
   <Text>Glintwave</Text>
   <Position>BottomRight</Position>
   <Expand>no</Expand>
   <Bold>yes</Bold>
   <Italic>no</Italic>
   <Underlined>no</Underlined>
   <XOffset>0</XOffset>
   <YOffset>0</YOffset>
   <PercentMode>0</PercentMode>
   <Transparency>25</Transparency>
   <Color>#ffffff</Color>
   <Background>#000000</Background>
   <BackgroundEnabled>yes</BackgroundEnabled>
   <Font>DejaVu Sans</Font>
   <ImageData></ImageData>
   <ImageName>tarnvel.png</ImageName>
  </Parameters>
 </Operation>
</OperationsFlow>
)";

// The active operations of a flow document in index order, each with its
// "Parameters" element as a document of its own, as the export gets them.
Operations readFlow(const QString& text)
{
    QDomDocument document;
    if (!parseFlowDocument(text, document))
        return {};
    QMap<int, QPair<QString, QString>> byIndex;
    for (QDomElement operation = document.documentElement().firstChildElement(QStringLiteral("Operation"));
         !operation.isNull(); operation = operation.nextSiblingElement(QStringLiteral("Operation"))) {
        const QDomElement parameters = operation.firstChildElement();
        if (parameters.firstChildElement(QStringLiteral("Active")).text().toLower() != QLatin1String("yes"))
            continue;
        QDomDocument own;
        own.appendChild(own.importNode(parameters, true));
        byIndex.insert(operation.attribute(QStringLiteral("index")).toInt(),
            qMakePair(operation.attribute(QStringLiteral("name")), own.toString(1)));
    }
    return byIndex.values().toVector();
}

struct Cost {
    double wall = 0; // seconds
    double cpu = 0; // seconds of every thread of the process
};

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

Cost timed(const std::function<void()>& work)
{
    const double cpuStart = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    work();
    return { clock.nsecsElapsed() / 1e9, processCpuSeconds() - cpuStart };
}

void floorPhoto(const QString& path, const QString& folder)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    image = image.scaled(
        image.width() / 2, image.height() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image.save(folder + QFileInfo(path).completeBaseName() + QStringLiteral(".jpg"), "JPEG", jpegQuality);
}

void exportPhotos(
    BatchWorker& worker, const QStringList& paths, const Operations& operations, const QString& folder)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    worker.setParameters(
        QStringLiteral("JPEG"), jpegQuality, false, QStringLiteral("NewName"), 0, folder, urls, operations);
    worker.setBackground(Qt::white);
    worker.slotDoWork();
    if (!worker.failures().isEmpty())
        qFatal("the export failed on %d photos", worker.failures().size());
}

// The export's steps for one photo, timed one by one (wall milliseconds,
// added to `stages` under each step's name).
void stagePhoto(const QString& path, const Operations& operations, const QString& folder,
    QVector<QPair<QString, double>>& stages)
{
    int at = 0;
    QElapsedTimer clock;
    auto step = [&](const QString& name) {
        const double ms = clock.nsecsElapsed() / 1e6;
        if (stages.size() <= at)
            stages.append(qMakePair(name, 0.0));
        stages[at++].second += ms;
        clock.restart();
    };
    clock.start();
    QImageReader reader(path);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    step(QStringLiteral("load"));
    image = std::move(image).convertToFormat(QImage::Format_ARGB32);
    step(QStringLiteral("to ARGB32"));
    for (const auto& operation : operations) {
        image = NodeRegistry::processXml(operation.first, image, operation.second);
        step(operation.first);
    }
    image = MGraphX::flattened(image, Qt::white);
    step(QStringLiteral("flatten"));
    image.save(folder + QFileInfo(path).completeBaseName() + QStringLiteral(".jpg"), "JPEG", jpegQuality);
    step(QStringLiteral("save"));
}

QString emptied(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

} // namespace

int main(int argc, char** argv)
{
    MGraphX::tuneAllocator();

    // Settings and folders of this run go to a temporary home; no window
    // is shown, but the watermark needs fonts from a GUI application.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QMWidgets::App app(argc, argv);
    QTextStream out(stdout);

    QStringList arguments = app.arguments().mid(1);
    int rounds = 3;
    const bool stages = arguments.removeAll(QStringLiteral("--stages")) > 0;
    const int roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    if (roundsAt >= 0 && roundsAt + 1 < arguments.size()) {
        rounds = qMax(1, arguments.at(roundsAt + 1).toInt());
        arguments.erase(arguments.begin() + roundsAt, arguments.begin() + roundsAt + 2);
    }

    QStringList paths;
    QString flowText;
    if (arguments.size() >= 2 && arguments.at(0) == QLatin1String("--generate")) {
        QDir().mkpath(arguments.at(1));
        generatePhotos(arguments.at(1));
        QFile flow(QDir(arguments.at(1)).filePath(QStringLiteral("export.flow")));
        if (!flow.open(QIODevice::WriteOnly) || flow.write(defaultFlow) < 0) {
            out << "cannot write " << flow.fileName() << "\n";
            return 2;
        }
        return 0;
    }
    if (arguments.size() >= 2) {
        const QDir folder(arguments.at(0));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            if (!name.endsWith(QLatin1String(".flow")))
                paths << folder.filePath(name);
        }
        QFile flow(arguments.at(1));
        if (!flow.open(QIODevice::ReadOnly)) {
            out << "cannot read the flow file " << arguments.at(1) << "\n";
            return 2;
        }
        flowText = QString::fromUtf8(flow.readAll());
    } else {
        out << "generating " << photoCount << " photos of " << photoSize.width() << " x "
            << photoSize.height() << " (JPEG quality " << jpegQuality << ")...\n";
        out.flush();
        const QString folder = home.path() + QStringLiteral("/photos");
        QDir().mkpath(folder);
        paths = generatePhotos(folder);
        flowText = QString::fromUtf8(defaultFlow);
    }
    const Operations operations = readFlow(flowText);
    if (paths.isEmpty()) {
        out << "no photos\n";
        return 2;
    }
    const double generatorPeakMb = peakResidentMb();

    const QString floorFolder = emptied(home.path() + QStringLiteral("/floor/"));
    const QString exportFolder = emptied(home.path() + QStringLiteral("/export/"));
    BatchWorker worker;

    // The machine may be busy with other work. Each photo goes through the
    // floor and then the export, one right after the other, so both meet
    // the same load; each photo's best time over the rounds counts.
    const int n = paths.size();
    QVector<Cost> floorCost(n, Cost { 1e300, 1e300 });
    QVector<Cost> exportCost(n, Cost { 1e300, 1e300 });
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < n; ++i) {
            const Cost f = timed([&] { floorPhoto(paths.at(i), floorFolder); });
            const Cost e = timed([&] { exportPhotos(worker, { paths.at(i) }, operations, exportFolder); });
            floorCost[i] = { qMin(floorCost[i].wall, f.wall), qMin(floorCost[i].cpu, f.cpu) };
            exportCost[i] = { qMin(exportCost[i].wall, e.wall), qMin(exportCost[i].cpu, e.cpu) };
        }
    }
    Cost floorTotal;
    Cost exportTotal;
    for (int i = 0; i < n; ++i) {
        floorTotal.wall += floorCost[i].wall;
        floorTotal.cpu += floorCost[i].cpu;
        exportTotal.wall += exportCost[i].wall;
        exportTotal.cpu += exportCost[i].cpu;
    }
    // And the whole folder in one run of the worker, as the program does it.
    const Cost folderRun = timed([&] { exportPhotos(worker, paths, operations, emptied(exportFolder)); });

    QStringList names;
    for (const auto& operation : operations)
        names << operation.first;
    const double ratio = exportTotal.wall / floorTotal.wall;
    const double peakMb = peakResidentMb();
    auto line = [&](const char* label, const Cost& cost) {
        out << label << QString::number(cost.wall, 'f', 2) << " s, " << QString::number(n / cost.wall, 'f', 2)
            << " photos/s, " << QString::number(cost.cpu, 'f', 2) << " s of CPU\n";
    };
    out << "photos           " << n << "\n";
    out << "flow             " << names.join(QStringLiteral(" | ")) << "\n";
    out << "best of " << rounds << " rounds per photo, floor and export in turn:\n";
    line("floor            ", floorTotal);
    line("export           ", exportTotal);
    out << "export / floor   " << QString::number(ratio, 'f', 3) << " (target at most 1.3)\n";
    line("folder in one run ", folderRun);
    if (stages) {
        QVector<QPair<QString, double>> steps;
        for (const QString& path : paths)
            stagePhoto(path, operations, exportFolder, steps);
        for (const auto& step : steps)
            out << "  " << step.first.leftJustified(36) << QString::number(step.second / n, 'f', 2)
                << " ms per photo\n";
    }
    out << "peak memory      " << QString::number(peakMb, 'f', 1) << " MB (ru_maxrss; target under 400; "
        << QString::number(generatorPeakMb, 'f', 1) << " MB before the timed loops)\n";
    out.flush();
    return ratio <= 1.3 && peakMb < 400 ? 0 : 1;
}
