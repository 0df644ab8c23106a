// The photo list with 1,000 photos of 12 megapixels.
//
// The list must show at once and stay responsive while its thumbnails are
// made: the GUI thread's longest stall (the largest gap between ticks of a
// 1 ms timer, from showing the list until every visible thumbnail is there)
// stays under 50 ms. All visible thumbnails must be there within 1.3 × the
// time to decode them one after another, divided by the processors.
//
// The photos are a few distinct JPEG files, hard-linked under 1,000 names
// in a temporary folder, so the run costs seconds and little disk.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb ./bench_thumbnails
//
// Under the offscreen platform (800 pixels wide) the list is smaller.

#include "../tests/support/BenchPhotos.h"
#include "../tests/support/StallMeter.h"

#include "frame/App.h"
#include "window/CommonData.h"
#include "window/IconWidget.h"
#include "window/ItemsModel.h"
#include "window/ListView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtConcurrent/QtConcurrentMap>

#include <unistd.h>

namespace {

const int photoCount = 1000;
const int distinctPhotos = 4;
const int photoWidth = 4000;
const int photoHeight = 3000;
const qint64 stallTargetMs = 50;
const double parallelTarget = 1.3;

QList<int> visibleRows(ListView* view)
{
    QList<int> rows;
    const QRect area = view->viewport()->rect();
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->visualRect(view->model()->index(row, 0)).intersects(area))
            rows << row;
    }
    return rows;
}

bool allShown(const ItemsModel* model, const QList<int>& rows)
{
    const qint64 placeholder = ItemsModel::placeholder().cacheKey();
    for (int row : rows) {
        if (model->data(model->index(row), Qt::DecorationRole).value<QImage>().cacheKey() == placeholder)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    BenchPhotos::useTemporaryHome(home.path());
    QMWidgets::App app(argc, argv);
    QTextStream out(stdout);

    QElapsedTimer clock;
    clock.start();
    QStringList distinct;
    for (int i = 0; i < distinctPhotos; ++i) {
        const QString path = home.path() + QStringLiteral("/distinct-%1.jpg").arg(i);
        QImage photo = BenchPhotos::makePhoto(photoWidth, photoHeight, 40 + 10 * i, 400);
        photo = photo.transformed(QTransform().rotate(180 * (i % 2)));
        if (!photo.save(path, "JPEG", 90)) {
            out << "cannot write " << path << "\n";
            return 1;
        }
        distinct << path;
    }
    QList<QUrl> urls;
    QDir().mkpath(home.path() + "/photos");
    for (int i = 0; i < photoCount; ++i) {
        const QString path
            = home.path() + QStringLiteral("/photos/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (::link(QFile::encodeName(distinct.at(i % distinctPhotos)).constData(),
                QFile::encodeName(path).constData())
            != 0) {
            out << "cannot link " << path << "\n";
            return 1;
        }
        urls << QUrl::fromLocalFile(path);
    }
    out << "photos           " << photoCount << " of " << photoWidth << " x " << photoHeight << " JPEG ("
        << distinctPhotos << " distinct, " << QFileInfo(distinct.first()).size() / 1024
        << " KiB each), made in " << clock.elapsed() << " ms\n";

    // The strip as the program holds it: hidden in a window already shown,
    // until the user switches to the photo list.
    QWidget window;
    auto* strip = new IconWidget(&window);
    strip->hide();
    window.resize(strip->size());
    window.show();
    QElapsedTimer exposing;
    exposing.start();
    while (!window.windowHandle() || !window.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (exposing.hasExpired(10000))
            break;
    }
    ListView* view = strip->view();
    auto* model = static_cast<ItemsModel*>(view->model());

    StallMeter meter;
    meter.start();
    clock.restart();
    strip->slotUpdateItems(urls);
    const qint64 setItemsMs = clock.elapsed();
    strip->show();
    const qint64 showCallMs = clock.elapsed();
    qint64 firstPaintMs = -1;
    QList<int> rows;
    while (clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (firstPaintMs < 0 && strip->isVisible() && view->viewport()->isVisible()) {
            rows = visibleRows(view);
            if (!rows.isEmpty())
                firstPaintMs = clock.elapsed();
        }
        if (!rows.isEmpty() && allShown(model, rows))
            break;
    }
    const qint64 allVisibleMs = clock.elapsed();
    const qint64 stallMs = meter.stop();

    // The same thumbnails one after another on this thread, the files
    // already read once by the run above.
    clock.restart();
    for (int row : rows)
        ItemsModel::thumbnail(urls.at(row).toLocalFile());
    const qint64 sequentialMs = clock.elapsed();
    const int processors = QThread::idealThreadCount();
    const double boundMs = parallelTarget * double(sequentialMs) / processors;

    // The same thumbnails on every processor at once, without the list: what
    // the machine allows at this moment.
    clock.restart();
    QtConcurrent::blockingMap(rows, [&urls](int row) { ItemsModel::thumbnail(urls.at(row).toLocalFile()); });
    const qint64 parallelMs = clock.elapsed();

    out << "desktop edge     " << previewSize() << " (the strip's side)\n";
    out << "visible rows     " << rows.size() << "\n";
    out << "set items        " << setItemsMs << " ms\n";
    out << "show call        " << showCallMs << " ms (with the items)\n";
    out << "first shown      " << firstPaintMs << " ms\n";
    out << "visible ready    " << allVisibleMs << " ms\n";
    out << "longest stall    " << stallMs << " ms (target under " << stallTargetMs << ")\n";
    out << "decode one by one " << sequentialMs << " ms for the visible rows; processors " << processors
        << "\n";
    out << "all at once      " << parallelMs << " ms for the visible rows, without the list\n";
    out << "bound            " << QString::number(boundMs, 'f', 1) << " ms (" << parallelTarget
        << " x decode / processors)\n";
    const bool stallOk = stallMs < stallTargetMs;
    const bool readyOk = allVisibleMs <= boundMs;
    out << "result           stall " << (stallOk ? "met" : "MISSED") << ", visible thumbnails "
        << (readyOk ? "met" : "MISSED") << "\n";
    return 0;
}
