// The window's longest wait with a flow that carries a large logo: opening
// the full-size view and stepping to the next and previous photo in it,
// the Export click, loading and saving the flow, and a preview through a
// slow node.
//
// A 10 ms timer ticks on the GUI thread; the figure is the longest time
// between two ticks while the action runs and its results come back (a
// window that never waits shows about 10 ms). Target: under 50 ms.
//
// Each action is measured twice: as the window does it now, and as it did
// it before, the work the window then did on its own thread called the same
// way (the parameters written out as text for the full-size render and the
// export, the flow file read, parsed and written on the GUI thread, each
// node's operation waited for there).
//
//   xvfb-run -a ./build/bin/bench_guistalls [--logo-mb N]
//
// --logo-mb: the size of the logo's PNG file (default 11).

#include "../tests/support/BenchPhotos.h"
#include "../tests/support/StallMeter.h"

#include "DataUri.h"
#include "batch/BatchDialog.h"
#include "flow/FlowDocument.h"
#include "flow/FlowPanel.h"
#include "frame/App.h"
#include "nodes/NodeRegistry.h"
#include "nodes/OperationList.h"
#include "nodes/PreviewRenderer.h"
#include "widgets/ImageViewer.h"
#include "window/AppSettingsDialog.h"
#include "window/CommonData.h"
#include "window/ImageViewDialog.h"
#include "window/NodesOptionsPanel.h"
#include "window/Representor.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>

namespace {

// Runs the event loop until `done` or a minute has gone.
bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(60000))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void runFor(int ms)
{
    runUntil([ms, clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }()] { return clock.hasExpired(ms); });
}

// A node whose operation takes 300 ms at preview size.
class SlowNode : public BaseNode {
public:
    static constexpr const char* OperationName = "Slow";
    explicit SlowNode(QWidget* parent = nullptr)
        : BaseNode(QString::fromUtf8(OperationName), parent)
    {
    }
    static QImage processXml(const QImage& image, const QString&) { return image; }
    Operation operation() const override
    {
        return [](const QImage& image) {
            QThread::msleep(300);
            return image;
        };
    }
};

// A logo of 3000 × 2000 whose PNG file is about `megabytes` large: coarse
// noise in the low bits of smooth bands.
QByteArray logoFile(int megabytes, QSize* size)
{
    QImage logo(3000, 2000, QImage::Format_ARGB32);
    QRandomGenerator random(7);
    int noiseBits = 1;
    QByteArray bytes;
    for (; noiseBits <= 8; ++noiseBits) {
        for (int y = 0; y < logo.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(logo.scanLine(y));
            for (int x = 0; x < logo.width(); ++x) {
                const int noise = int(random.bounded(1u << noiseBits));
                row[x] = qRgba((x / 12 + noise) & 0xff, (y / 8 + noise) & 0xff, 128, 200 + (noise & 31));
            }
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "PNG").write(logo);
        if (bytes.size() >= qint64(megabytes) << 20)
            break;
    }
    *size = logo.size();
    return bytes;
}

QString flowText(const QString& dataUri)
{
    return QStringLiteral("<OperationsFlow>\n <Operation name=\"Watermark\" index=\"0\">\n  <Parameters>\n"
                          "   <Active>yes</Active>\n   <Mode>1</Mode>\n   <Size>30</Size>\n"
                          "   <ImageData>%1</ImageData>\n  </Parameters>\n </Operation>\n"
                          " <Operation name=\"Resize\" index=\"1\">\n  <Parameters>\n"
                          "   <Active>yes</Active>\n  </Parameters>\n </Operation>\n</OperationsFlow>\n")
        .arg(dataUri);
}

struct Window {
    Window()
    {
        options = new NodesOptionsPanel;
        flow = new FlowPanel(options);
        representor = new Representor(options);
        auto* layout = new QVBoxLayout(&frame);
        layout->addWidget(options);
        layout->addWidget(flow);
        layout->addWidget(representor);
        QObject::connect(flow, &FlowPanel::flowChanged, options, &NodesOptionsPanel::slotFlowChanged);
        QObject::connect(flow, &FlowPanel::nodeRemoved, options, &NodesOptionsPanel::slotNodeRemoved);
        QObject::connect(options, &NodesOptionsPanel::imageChanged, representor, &Representor::slotSetImage);
        QObject::connect(
            representor, &Representor::realSizeRequired, options, &NodesOptionsPanel::slotParametersChanged);
        frame.resize(900, 1000);
        frame.show();
    }
    bool previewSettled() const { return !options->renderer()->isRenderingPreview(); }

    QWidget frame;
    NodesOptionsPanel* options;
    FlowPanel* flow;
    Representor* representor;
};

struct Figure {
    QString name;
    qint64 before = -1;
    qint64 after = -1;
};

QImage photo(int seed)
{
    return BenchPhotos::makePhoto(1600, 1200, 12 + seed, 200);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    BenchPhotos::useTemporaryHome(home.path());
    QMWidgets::App app(argc, argv);
    QTextStream out(stdout);
    QStringList arguments = app.arguments();
    int megabytes = 11;
    const int at = arguments.indexOf(QStringLiteral("--logo-mb"));
    if (at > 0 && at + 1 < arguments.size())
        megabytes = arguments.at(at + 1).toInt();
    app.setSetting(QStringLiteral("KeyOpenLocation"), false);
    NodeRegistry::add(NodeRegistry::kindOf<SlowNode>());

    QSize logoSize;
    const QByteArray logo = logoFile(megabytes, &logoSize);
    const QString dataUri = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(logo.toBase64());
    const QString flowPath = flowsLocation() + QStringLiteral("logo.flow");
    {
        QFile file(flowPath);
        file.open(QIODevice::WriteOnly);
        file.write(flowText(dataUri).toUtf8());
    }
    out << "logo " << logoSize.width() << " x " << logoSize.height() << ", PNG "
        << QString::number(logo.size() / 1e6, 'f', 1) << " MB; flow file "
        << QString::number(QFileInfo(flowPath).size() / 1e6, 'f', 1) << " MB\n";
    out.flush();

    StallMeter meter(10);
    QVector<Figure> figures;
    const QImage first = photo(1);
    const QImage second = photo(2);

    // Loading: now through the Flows menu, as the user does; before, the
    // file read, parsed and built into nodes on the GUI thread, and the
    // first preview waiting for each node (the logo decoded there).
    Figure loading { QStringLiteral("loading the flow") };
    {
        Window window;
        window.options->setSourceImage(first);
        runUntil([&] { return window.previewSettled(); });
        window.flow->updateFavoritesMenu();
        QAction* action = nullptr;
        for (QAction* entry : window.flow->flowsMenu()->actions()) {
            if (entry->text() == QLatin1String("logo.flow"))
                action = entry;
        }
        meter.start();
        action->trigger();
        runUntil([&] { return window.flow->flowMap().size() == 2 && window.previewSettled(); });
        runFor(100);
        loading.after = meter.stop();
    }
    {
        Window window;
        window.options->setSourceImage(first);
        runUntil([&] { return window.previewSettled(); });
        runFor(100);
        meter.start();
        QTimer::singleShot(0, [&] {
            QFile file(flowPath);
            file.open(QIODevice::ReadOnly);
            window.flow->loadFlow(flowFileText(file.readAll()));
            QImage working = first;
            for (BaseNode* node : window.options->nodes())
                node->process(working);
        });
        runFor(300);
        runUntil([&] { return window.previewSettled(); });
        loading.before = meter.stop();
    }
    figures << loading;

    Window window;
    {
        QFile file(flowPath);
        file.open(QIODevice::ReadOnly);
        window.flow->loadFlow(flowFileText(file.readAll()));
    }
    window.options->setSourceImage(first);
    runUntil([&] { return window.previewSettled(); });
    runFor(500);

    // Saving: the flow written out as text and to its file.
    Figure saving { QStringLiteral("saving the flow") };
    {
        meter.start();
        QTimer::singleShot(0, [&] { window.flow->saveFlow(QStringLiteral("saved.flow")); });
        runFor(300);
        saving.before = meter.stop();
        bool saved = false;
        meter.start();
        window.flow->saveFlowInBackground(QStringLiteral("saved2.flow"), [&saved](bool) { saved = true; });
        runUntil([&] { return saved; });
        runFor(100);
        saving.after = meter.stop();
    }
    figures << saving;

    // The full-size view, and Next and Previous in it (the source panel
    // hands the next photo over as setSourceImage does).
    Figure opening { QStringLiteral("opening the full-size view") };
    Figure next { QStringLiteral("Next in the full-size view") };
    Figure previous { QStringLiteral("Previous in the full-size view") };
    {
        ImageViewDialog* dialog = window.representor->fullSizeDialog();
        QMWidgets::ImageViewer* viewer = dialog->imageViewer();
        auto* button = window.representor->findChild<QPushButton*>(QStringLiteral("PreviewButton"));
        const auto shown
            = [&] { return !window.options->renderer()->isRenderingFullSize() && !viewer->isLoading(); };
        QTimer::singleShot(0, [&] {
            runUntil(shown);
            runFor(200);
            opening.after = meter.stop();
            meter.start();
            window.options->setSourceImage(second);
            runUntil(shown);
            runFor(200);
            next.after = meter.stop();
            meter.start();
            window.options->setSourceImage(first);
            runUntil(shown);
            runFor(200);
            previous.after = meter.stop();
            dialog->reject();
        });
        meter.start();
        button->click();
        // Before: what the window did on its own thread at each of them.
        meter.start();
        QTimer::singleShot(0, [&] { activeOperations(window.options->nodes()); });
        runFor(300);
        opening.before = next.before = previous.before = meter.stop();
    }
    figures << opening << next << previous;

    // The Export click: the window opens and the run begins (without the
    // dialog's own loop and the review request after it).
    Figure exporting { QStringLiteral("Export click") };
    {
        const QString folder = home.path() + QStringLiteral("/photos/");
        QDir().mkpath(folder);
        ExportSettings settings;
        settings.format = QStringLiteral("JPEG");
        settings.quality = 90;
        for (int i = 0; i < 3; ++i) {
            const QString path = folder + QStringLiteral("p%1.png").arg(i);
            BenchPhotos::makePhoto(320, 240, 5, 40).save(path);
            settings.photos << QUrl::fromLocalFile(path);
        }
        for (const bool now : { false, true }) {
            BatchDialog dialog;
            bool ended = false;
            QObject::connect(&dialog, &QDialog::accepted, [&ended] { ended = true; });
            meter.start();
            QTimer::singleShot(0, [&] {
                if (now)
                    dialog.startBatch(activeOperationDocuments(window.options->nodes()), settings);
                else
                    dialog.startBatch(activeOperations(window.options->nodes()), settings);
                dialog.show();
            });
            runUntil([&] { return ended; });
            (now ? exporting.after : exporting.before) = meter.stop();
        }
    }
    figures << exporting;

    // A preview through a node that takes 300 ms.
    Figure slow { QStringLiteral("preview with a 300 ms node") };
    {
        window.flow->addNode(QStringLiteral("Slow"));
        emit window.flow->flowChanged(window.flow->flowMap());
        runUntil([&] { return window.previewSettled(); });
        runFor(200);
        meter.start();
        window.options->slotParametersChanged();
        runUntil([&] { return window.previewSettled(); });
        runFor(100);
        slow.after = meter.stop();
        meter.start();
        QTimer::singleShot(0, [&] {
            QImage working = first.scaled(290, 290, Qt::KeepAspectRatio);
            for (BaseNode* node : window.options->nodes())
                node->process(working);
        });
        runFor(500);
        slow.before = meter.stop();
    }
    figures << slow;

    // What the machine gives an idle window, for comparison.
    Figure idle { QStringLiteral("idle window, 2 s") };
    meter.start();
    runFor(2000);
    idle.before = idle.after = meter.stop();
    figures << idle;

    out << "\nlongest GUI-thread gap (10 ms timer), ms      before    after\n";
    for (const Figure& figure : qAsConst(figures))
        out << figure.name.leftJustified(44) << QString::number(figure.before).rightJustified(8)
            << QString::number(figure.after).rightJustified(9) << '\n';
    return 0;
}
