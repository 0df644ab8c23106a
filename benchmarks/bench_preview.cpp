// Preview render cost against photo decode cost.
//
// A preview render follows every slider move, so after the first render of
// a photo (which scales it down once) a render of a five-node flow should
// cost less than a tenth of decoding that photo. The largest preview box is
// 360 pixels, which needs a desktop wider than 1280 pixels:
//
//   xvfb-run -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb ./bench_preview
//
// Under the offscreen platform (800 pixels wide) it measures at 145.
//
// It also times a step to a new 6000 × 4000 photo until its preview is
// rendered, as the source panel does it (decoding at the size it shows, on
// a thread of its own), against decoding that photo at full size. Target:
// at most 0.15 of the full decode.

#include "../tests/support/BenchPhotos.h"

#include "frame/App.h"
#include "nodes/BaseNode.h"
#include "nodes/NodeRegistry.h"
#include "photos/PhotoLoader.h"
#include "window/CommonData.h"
#include "window/Creator.h"
#include "window/CreatorDropArea.h"
#include "window/NodesOptionsPanel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A photo-like 24-megapixel picture: gradients, shapes and fine noise, so
// that the JPEG decoder has real work to do.
QImage makePhoto(int width, int height)
{
    return BenchPhotos::makePhoto(width, height, 400, 600);
}

QImage decode(const QString& path)
{
    return BenchPhotos::decode(path);
}

// Five nodes: the interactive heavyweights first, then whatever kinds the
// registry has.
QStringList flowNames()
{
    const QStringList preferred
        = { "Brightness, Contrast, Saturation", "Blur", "Watermark", "Vignetting", "Color Balance" };
    QStringList names;
    for (const QString& name : preferred) {
        if (NodeRegistry::find(name))
            names << name;
    }
    for (const NodeKind& kind : NodeRegistry::kinds()) {
        if (names.size() >= 5)
            break;
        if (!names.contains(kind.name))
            names << kind.name;
    }
    return names.mid(0, 5);
}

} // namespace

int main(int argc, char** argv)
{
    // Settings and folders of this run go to a temporary home.
    QTemporaryDir home;
    BenchPhotos::useTemporaryHome(home.path());

    QMWidgets::App app(argc, argv);
    QTextStream out(stdout);

    const QString photoPath = home.path() + "/photo.jpg";
    {
        const QImage photo = makePhoto(6000, 4000);
        photo.save(photoPath, "JPEG", 90);
    }

    std::vector<double> decodeTimes;
    QImage photo;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        photo = decode(photoPath);
        decodeTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double decodeMs = median(decodeTimes);

    NodesOptionsPanel panel;
    QImage published;
    QObject::connect(
        &panel, &NodesOptionsPanel::imageChanged, [&published](const QImage& image) { published = image; });

    FlowMap flow;
    const QStringList names = flowNames();
    for (const QString& name : names)
        flow.insert(flow.size(), panel.createNode(name));
    panel.slotFlowChanged(flow);

    QElapsedTimer first;
    first.start();
    panel.setSourceImage(photo);
    const double firstMs = first.nsecsElapsed() / 1e6;
    const QImage firstResult = published;

    std::vector<double> renderTimes;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer timer;
        timer.start();
        panel.slotParametersChanged();
        renderTimes.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double renderMs = median(renderTimes);
    const bool identical = published == firstResult;

    const int edge = int(previewSize() * QMWidgets::App::devicePixelRatio());
    out << "photo            " << photo.width() << " x " << photo.height() << " JPEG\n";
    out << "preview edge     " << edge
        << (edge == 360 ? "" : "  (not the largest box: run under a wider desktop)") << "\n";
    out << "flow             "
        << (names.isEmpty() ? QStringLiteral("(no node kinds registered)") : names.join(", ")) << "\n";
    out << "decode           " << QString::number(decodeMs, 'f', 2) << " ms (median of 5)\n";
    out << "first render     " << QString::number(firstMs, 'f', 2) << " ms (scales the photo down)\n";
    out << "later render     " << QString::number(renderMs, 'f', 2) << " ms (median of 30)\n";
    out << "ratio            " << QString::number(renderMs / decodeMs, 'f', 4) << " (target below 0.1)\n";
    out << "same result      " << (identical ? "yes" : "NO") << "\n";

    // Stepping between two photos of that size, through the source panel.
    const QString secondPath = home.path() + "/photo2.jpg";
    {
        QImage second = photo.mirrored(true, false);
        second.save(secondPath, "JPEG", 90);
    }
    NodesOptionsPanel stepPanel;
    FlowMap stepFlow;
    for (const QString& name : names)
        stepFlow.insert(stepFlow.size(), stepPanel.createNode(name));
    stepPanel.slotFlowChanged(stepFlow);
    Creator creator(&stepPanel);
    creator.show();
    QEventLoop loop;
    QObject::connect(&creator, &Creator::imageChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    creator.setItems({ QUrl::fromLocalFile(photoPath), QUrl::fromLocalFile(secondPath) });
    loop.exec();
    // A step as a user makes it, having looked at the photo a moment (the
    // neighbour was decoded ahead meanwhile), and a step to a photo nobody
    // decoded yet.
    PhotoLoader* loader = creator.view()->photoLoader();
    auto stepTime = [&](bool decodedAhead) {
        std::vector<double> times;
        for (int i = 0; i < 9; ++i) {
            while (!loader->isIdle())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            if (!decodedAhead)
                loader->clearCache();
            QElapsedTimer timer;
            timer.start();
            creator.slotNext();
            if (creator.view()->isLoading() || !decodedAhead)
                loop.exec();
            times.push_back(timer.nsecsElapsed() / 1e6);
        }
        return median(times);
    };
    const double warmMs = stepTime(true);
    const double coldMs = stepTime(false);
    const QSize shown = creator.view()->currentPhoto().size();
    out << "step to preview  " << QString::number(warmMs, 'f', 2)
        << " ms (median of 9; neighbour decoded ahead while the photo is looked at)\n";
    out << "step / decode    " << QString::number(warmMs / decodeMs, 'f', 3) << " (target at most 0.15)\n";
    out << "cold step        " << QString::number(coldMs, 'f', 2)
        << " ms (nothing decoded ahead; photo decoded at " << shown.width() << " x " << shown.height()
        << ")\n";
    out << "cold / decode    " << QString::number(coldMs / decodeMs, 'f', 3) << "\n";
    double load[3] = { 0, 0, 0 };
    getloadavg(load, 3);
    out << "load average     " << QString::number(load[0], 'f', 2) << " " << QString::number(load[1], 'f', 2)
        << " " << QString::number(load[2], 'f', 2) << "\n";
    out.flush();
    return identical ? 0 : 1;
}
