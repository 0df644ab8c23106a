// The full-size view of large photos (18 and 84 megapixels).
//
// The window must never stall over 50 ms, whatever the photo's size: from
// the click on the full-size button until the picture shows, while it is
// zoomed to actual pixels, scrolled and zoomed out again, when Escape leaves
// a render still under way, and after the view has closed. The stall is the
// largest gap between ticks of a 1 ms timer on the GUI thread.
//
// The photo is read as the program reads it: the source view holds a copy
// decoded small that states the full size, and the full-size render reads
// the whole photo (here: hands over one made in memory) on its worker.
//
//   XVFB_SCREEN=1920x1080x24 ./scripts/xvfb-test.sh ./build/bin/bench_fullsizeview
//       [--screenshot FILE.png] [--only 84]
//
// --screenshot saves the screen once the largest photo shows, fitted, and
// beside it (FILE-zoomed.png) at actual pixels, scrolled to the middle; its
// saving falls into the zoom figures, so take figures from a run without.

#include "../tests/support/BenchMemory.h"
#include "../tests/support/BenchPhotos.h"
#include "../tests/support/StallMeter.h"

#include "frame/App.h"
#include "nodes/PreviewRenderer.h"
#include "widgets/ImageViewer.h"
#include "window/CommonData.h"
#include "window/ImageViewDialog.h"
#include "window/NodesOptionsPanel.h"
#include "window/Representor.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

const qint64 stallTargetMs = 50;
// Time for each zoom step to be painted.
const int stepMs = 400;

// Runs the event loop for `ms`.
void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(ms))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Steps run one after another on the event loop, each `stepMs` after the
// last: the dialog's own loop runs them.
void runSteps(QList<std::function<void()>> steps)
{
    if (steps.isEmpty())
        return;
    QTimer::singleShot(stepMs, [steps]() mutable {
        const std::function<void()> step = steps.takeFirst();
        step();
        runSteps(steps);
    });
}

struct Figures {
    qint64 shownMs = -1;
    qint64 openStall = 0;
    qint64 zoomStall = 0;
    QStringList zoomSteps;
    qint64 closeStall = 0;
    qint64 escapeStall = 0;
    double residentOpenMb = 0;
    double residentClosedMb = 0;
};

Figures measure(const QImage& photo, const QString& screenshot)
{
    Figures figures;
    NodesOptionsPanel options;
    Representor panel(&options);
    QObject::connect(&options, &NodesOptionsPanel::imageChanged, &panel, &Representor::slotSetImage);
    QObject::connect(
        &panel, &Representor::realSizeRequired, &options, &NodesOptionsPanel::slotParametersChanged);
    options.setFullSizeReader(
        [photo]() -> PreviewRenderer::FullSizeReader { return [photo] { return photo; }; });
    QImage reduced = photo.scaled(1600, 1600, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    reduced.setText(
        QStringLiteral("OrigSize"), QStringLiteral("%1x%2").arg(photo.width()).arg(photo.height()));
    panel.resize(420, 460);
    panel.show();
    options.setSourceImage(reduced);
    runFor(300);

    ImageViewDialog* dialog = panel.fullSizeDialog();
    QMWidgets::ImageViewer* viewer = dialog->imageViewer();
    auto* slider = viewer->findChild<QSlider*>(QStringLiteral("ImageViewSlider"));
    auto* fit = viewer->findChild<QPushButton*>(QStringLiteral("FitToScreenButton"));
    auto* actual = viewer->findChild<QPushButton*>(QStringLiteral("ActualPixelsButton"));
    auto* scroll = viewer->findChild<QScrollArea*>();
    auto* button = panel.findChild<QPushButton*>(QStringLiteral("PreviewButton"));
    bool started = false;
    QObject::connect(
        options.renderer(), &PreviewRenderer::fullSizeRenderStarted, [&started] { started = true; });

    // Open, wait for the picture, zoom, scroll, fit, close.
    StallMeter meter;
    QElapsedTimer clock;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!started || viewer->isLoading()) {
            if (clock.hasExpired(180000))
                dialog->reject();
            return;
        }
        watch.stop();
        figures.shownMs = clock.elapsed();
        figures.openStall = meter.stop();
        meter.start();
        // Each step's stall counts until the next step: its paint included.
        // A step is named after what was shown until it.
        const auto zoomStep = [&](const QString& name, const std::function<void()>& action) {
            return [&figures, &meter, name, action] {
                const qint64 stall = meter.stop();
                figures.zoomStall = qMax(figures.zoomStall, stall);
                figures.zoomSteps << QStringLiteral("%1 %2 ms").arg(name).arg(stall);
                meter.start();
                action();
            };
        };
        runSteps({
            [&] {
                figures.residentOpenMb = BenchMemory::residentMb();
                if (!screenshot.isEmpty())
                    QGuiApplication::primaryScreen()->grabWindow(0).save(screenshot);
                meter.start();
            },
            // The slider stands at 100 already: the button zooms.
            [&] { actual->click(); },
            zoomStep(QStringLiteral("100 %"),
                [&] {
                    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum() / 2);
                }),
            zoomStep(QStringLiteral("scrolled right"),
                [&] { scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2); }),
            zoomStep(QStringLiteral("scrolled down"),
                [&] {
                    if (!screenshot.isEmpty())
                        QGuiApplication::primaryScreen()->grabWindow(0).save(
                            QString(screenshot)
                                .replace(QStringLiteral(".png"), QStringLiteral("-zoomed.png")));
                    slider->setValue(50);
                }),
            zoomStep(QStringLiteral("50 %"), [&] { slider->setValue(35); }),
            zoomStep(QStringLiteral("35 %"), [&] { slider->setValue(20); }),
            zoomStep(QStringLiteral("20 %"), [&] { fit->click(); }),
            zoomStep(QStringLiteral("fitted"), [&] { dialog->reject(); }),
        });
    });
    started = false;
    meter.start();
    clock.start();
    watch.start();
    button->click();
    runFor(1500);
    figures.closeStall = meter.stop();
    figures.residentClosedMb = BenchMemory::residentMb();

    // Open again and leave with Escape while the render is under way.
    started = false;
    QTimer::singleShot(std::max<int>(200, int(figures.shownMs / 3)), dialog, [&] {
        meter.start();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &escape);
    });
    button->click();
    // Past the time the render would have taken, and the release after it.
    runFor(int(figures.shownMs) + 1500);
    figures.escapeStall = meter.stop();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    BenchPhotos::useTemporaryHome(home.path());
    QMWidgets::App app(argc, argv);
    QTextStream out(stdout);
    QString screenshot;
    QString only;
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--screenshot"))
            screenshot = arguments.at(i + 1);
        else if (arguments.at(i) == QLatin1String("--only"))
            only = arguments.at(i + 1);
    }

    struct Size {
        const char* name;
        int width;
        int height;
    };
    const QList<Size> sizes { { "18", 5184, 3456 }, { "84", 11232, 7488 } };
    out << "screen " << QGuiApplication::primaryScreen()->size().width() << " x "
        << QGuiApplication::primaryScreen()->size().height() << ", platform "
        << QGuiApplication::platformName() << "\n";
    bool met = true;
    for (const Size& size : sizes) {
        if (!only.isEmpty() && only != QLatin1String(size.name))
            continue;
        QElapsedTimer making;
        making.start();
        const QImage photo = BenchPhotos::makePhoto(size.width, size.height, 60, 900);
        out << size.name << " MP (" << size.width << " x " << size.height << "), made in " << making.elapsed()
            << " ms\n";
        out.flush();
        const bool last = &size == &sizes.last();
        const Figures f = measure(photo, last ? screenshot : QString());
        out << "  picture shown after   " << f.shownMs << " ms\n";
        out << "  longest stall: open   " << f.openStall << " ms (click until the picture shows)\n";
        out << "                 zoom   " << f.zoomStall << " ms (" << f.zoomSteps.join(QStringLiteral(", "))
            << "; each with its paint)\n";
        out << "                 close  " << f.closeStall << " ms (closing and the 1.5 s after)\n";
        out << "                 Escape " << f.escapeStall
            << " ms (Escape during the render, until after it would have ended)\n";
        out << "  resident while shown  " << QString::number(f.residentOpenMb, 'f', 0)
            << " MB, after closing " << QString::number(f.residentClosedMb, 'f', 0) << " MB\n";
        out.flush();
        met = met && f.openStall < stallTargetMs && f.zoomStall < stallTargetMs
            && f.closeStall < stallTargetMs && f.escapeStall < stallTargetMs;
    }
    out << (met ? "every stall under " : "a stall reached ") << stallTargetMs << " ms\n";
    return 0;
}
