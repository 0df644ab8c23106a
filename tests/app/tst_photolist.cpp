#include "PhotoFixtures.h"
#include "TestSupport.h"

#include "photos/PhotoReading.h"
#include "photos/ThumbnailLoader.h"
#include "window/CommonData.h"
#include "window/IconWidget.h"
#include "window/ItemsModel.h"
#include "window/ListView.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutex>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVector>
#include <QtTest>

#include <atomic>
#include <memory>

using namespace PhotoFixtures;

namespace {

// Reads thumbnails as the model does, but holds back the photos named
// `held` until the test lets them go (at most a few seconds), and notes the
// threads it ran on. What it holds is shared with the loader's workers: the
// loader does not wait for a read under way when it goes, so a worker may
// still be in it after the test has let go of the reader and the model.
class HeldReader {
public:
    explicit HeldReader(const QString& held)
        : state(std::make_shared<State>())
    {
        state->held = held;
    }
    ~HeldReader() { release(); }

    ThumbnailLoader::Reader reader()
    {
        return [state = state](const QString& path, PhotoProblem* problem, const DecodeCancelled& cancelled) {
            {
                QMutexLocker lock(&state->mutex);
                state->threads << QThread::currentThread();
            }
            if (path.endsWith(state->held)) {
                state->entered.release();
                state->gate.tryAcquire(1, 60000);
            }
            return ItemsModel::thumbnail(path, problem, cancelled);
        };
    }
    bool waitEntered() { return state->entered.tryAcquire(1, 60000); }
    void release() { state->gate.release(100); }
    QList<QThread*> readingThreads()
    {
        QMutexLocker lock(&state->mutex);
        return state->threads;
    }

private:
    struct State {
        QString held;
        QSemaphore entered;
        QSemaphore gate;
        QMutex mutex;
        QList<QThread*> threads;
    };
    std::shared_ptr<State> state;
};

// Thumbnail reads that each hold their charge until the test lets one go,
// noting whether more than the budget was ever read at once. Shared with the
// loader's workers, which may outlive a failed test.
struct ChargedReads {
    QMutex mutex;
    QVector<qint64> costs;
    qint64 budget = 0;
    qint64 running = 0;
    int reading = 0;
    int mostTogether = 0;
    QList<qint64> overBudget; // the bytes read at once whenever they passed the budget
    QSemaphore gate;

    static QString name(int index) { return QStringLiteral("photo%1").arg(index); }
    qint64 costOf(const QString& path) { return costs.at(QFileInfo(path).fileName().mid(5).toInt()); }
    int readingNow()
    {
        QMutexLocker lock(&mutex);
        return reading;
    }
    QList<qint64> passes()
    {
        QMutexLocker lock(&mutex);
        return overBudget;
    }
};

// A read that goes on until it is told to end (at most a generous while,
// so that a loader that never tells it cannot hold the test for ever), as a
// decode of thousands of scans goes on. Shared with the loader's worker,
// which may outlive the test.
struct EndlessRead {
    QSemaphore entered;
    QSemaphore ended;
    std::atomic<bool> toldToEnd { false };

    ThumbnailLoader::Reader reader(const std::shared_ptr<EndlessRead>& self)
    {
        return [self](const QString&, PhotoProblem* problem, const DecodeCancelled& cancelled) {
            self->entered.release();
            const QDeadlineTimer patience(60000);
            while (!(cancelled && cancelled()) && !patience.hasExpired())
                QThread::msleep(1);
            self->toldToEnd = cancelled && cancelled();
            if (problem)
                *problem = PhotoProblem::Cancelled;
            self->ended.release();
            return QImage();
        };
    }
};

const QColor red(220, 20, 20);
const QColor blue(20, 20, 220);
const QColor canvasGrey(100, 100, 100);
} // namespace

class TestPhotoList : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(path(name)); }

    static QImage shown(const ItemsModel& model, int row)
    {
        return model.data(model.index(row), Qt::DecorationRole).value<QImage>();
    }

    static bool isPlaceholder(const QImage& image)
    {
        return image.cacheKey() == ItemsModel::placeholder().cacheKey();
    }

    // What the row shows once its thumbnail has come from the worker.
    static QImage decoration(const ItemsModel& model, int row)
    {
        QImage image;
        (void)QTest::qWaitFor(
            [&] {
                image = shown(model, row);
                return !isPlaceholder(image);
            },
            60000);
        return image;
    }

    // Requests `paths` from a loader measuring with `measure` whose reads
    // take `reads`' costs and budget, and lets the reads go one by one,
    // checking that what is read at once never passes the budget.
    void readWithinTheBudget(const std::shared_ptr<ChargedReads>& reads,
        const ThumbnailLoader::Measure& measure, const QStringList& paths)
    {
        const auto reader = [reads](const QString& path, PhotoProblem*, const DecodeCancelled&) {
            const qint64 cost = reads->costOf(path);
            {
                QMutexLocker lock(&reads->mutex);
                reads->running += cost;
                ++reads->reading;
                reads->mostTogether = qMax(reads->mostTogether, reads->reading);
                if (reads->reading > 1 && reads->running > reads->budget)
                    reads->overBudget << reads->running;
            }
            reads->gate.acquire();
            QMutexLocker lock(&reads->mutex);
            reads->running -= cost;
            --reads->reading;
            return QImage();
        };

        // Whatever happens below, no read stays held.
        const auto letGo = qScopeGuard([reads] { reads->gate.release(1000); });
        auto loader = std::make_unique<ThumbnailLoader>(reader, measure);
        loader->setMemoryBudget(reads->budget);
        int decoded = 0;
        connect(loader.get(), &ThumbnailLoader::decoded, this, [&decoded] { ++decoded; });
        const int count = paths.size();
        for (int index = 0; index < count; ++index)
            loader->request(index, quint64(1000 + index), paths.at(index));

        // Lets the reads go one by one, each time once the loader has
        // started all it will: a worker sleeps for want of room, or every
        // photo left or every worker is being read.
        int holdsSeen = 0;
        for (int released = 0; released < count; ++released) {
            const int left = count - released;
            QTRY_VERIFY_WITH_TIMEOUT(loader->roomHolds() > holdsSeen
                    || reads->readingNow() == qMin(left, ThumbnailLoader::threadCount()),
                60000);
            QCOMPARE(reads->passes(), QList<qint64>());
            holdsSeen = loader->roomHolds();
            reads->gate.release();
            QTRY_COMPARE_WITH_TIMEOUT(decoded, released + 1, 60000);
        }
        QCOMPARE(reads->passes(), QList<qint64>());
        QCOMPARE(reads->readingNow(), 0);
    }

private slots:
    // The program waits for the decodes of lists already closed when it
    // quits, before the readers' statics go: so does this one, which ends
    // with decodes of its tests' lists still running.
    void cleanupTestCase()
    {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }

    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeFile(path("landscape.jpg"), encoded(twoColours(4000, 3000, red, blue), "JPEG")));
        QVERIFY(writeFile(path("portrait.jpg"), encoded(twoColours(3000, 4000, red, blue), "JPEG")));
        // Stored 400 × 300 with red on the left; the tag turns it upright,
        // red on top.
        QVERIFY(writeFile(path("turned.jpg"), jpegWithOrientation(twoColours(400, 300, red, blue), 6)));
        QVERIFY(writeFile(path("broken.jpg"), QByteArray("not a picture at all")));
    }

    void init() { CommonData::instance()->model()->setItems({}); }

    void decodeSizeTable_data()
    {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("4000 x 3000 photo") << QSize(4000, 3000) << QSize(130, 98);
        QTest::newRow("3000 x 4000 photo") << QSize(3000, 4000) << QSize(98, 130);
        QTest::newRow("small photo is enlarged") << QSize(65, 20) << QSize(130, 40);
        QTest::newRow("square") << QSize(260, 260) << QSize(130, 130);
        QTest::newRow("unknown size decodes whole") << QSize(-1, -1) << QSize();
        QTest::newRow("empty size decodes whole") << QSize(0, 0) << QSize();
    }
    void decodeSizeTable()
    {
        QFETCH(QSize, stored);
        QFETCH(QSize, expected);
        QCOMPARE(reducedDecodeSize(stored, 130), expected);
    }

    void photoIsDecodedAtReducedSize()
    {
        QCOMPARE(readPhotoReduced(path("landscape.jpg"), 130).size(), QSize(130, 98));
        QCOMPARE(readPhotoReduced(path("portrait.jpg"), 130).size(), QSize(98, 130));
    }

    void thumbnailGeometry_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QRect>("content");
        QTest::newRow("4000 x 3000 shows 48 x 36") << "landscape.jpg" << QRect(0, 6, 48, 36);
        QTest::newRow("3000 x 4000 shows 36 x 48") << "portrait.jpg" << QRect(6, 0, 36, 48);
    }
    void thumbnailGeometry()
    {
        QFETCH(QString, file);
        QFETCH(QRect, content);
        const QImage thumb = ItemsModel::thumbnail(path(file));
        QCOMPARE(thumb.size(), QSize(48, 48));
        // The canvas shows around the picture, the picture inside.
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 48; ++x) {
                const QPoint p(x, y);
                const QRgb pixel = thumb.pixel(p);
                if (content.contains(p)) {
                    const bool leftHalf = x < content.left() + content.width() / 2;
                    // Leave the smoothed seam between the halves alone.
                    if (qAbs(x - (content.left() + content.width() / 2)) > 2)
                        QVERIFY2(sameColour(pixel, leftHalf ? red : blue, 40),
                            qPrintable(QStringLiteral("picture pixel at %1,%2").arg(x).arg(y)));
                } else {
                    QVERIFY2(sameColour(pixel, canvasGrey, 0),
                        qPrintable(QStringLiteral("canvas pixel at %1,%2").arg(x).arg(y)));
                }
            }
        }
    }

    void orientationTagIsApplied()
    {
        const QImage photo = readPhoto(path("turned.jpg"));
        QCOMPARE(photo.size(), QSize(300, 400));
        QVERIFY(sameColour(photo.pixel(150, 20), red));
        QVERIFY(sameColour(photo.pixel(150, 380), blue));

        QCOMPARE(readPhotoReduced(path("turned.jpg"), 130).size(), QSize(98, 130));
        const QImage thumb = ItemsModel::thumbnail(path("turned.jpg"));
        QCOMPARE(thumb.size(), QSize(48, 48));
        QVERIFY(sameColour(thumb.pixel(24, 4), red, 40));
        QVERIFY(sameColour(thumb.pixel(24, 44), blue, 40));
        QVERIFY(sameColour(thumb.pixel(2, 24), canvasGrey, 0));
    }

    void unreadableFilesGiveNoThumbnail_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("not a picture") << "broken.jpg";
        QTest::newRow("missing file") << "missing.jpg";
    }
    void unreadableFilesGiveNoThumbnail()
    {
        QFETCH(QString, file);
        ItemsModel model;
        model.setItems({ url(file) });
        QVERIFY(decoration(model, 0).isNull());
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QFileInfo(file).completeBaseName());
        QVERIFY(readPhoto(path(file)).isNull());
        QVERIFY(readPhotoReduced(path(file), 130).isNull());
    }

    void failedThumbnailIsTriedAgain()
    {
        const QString later = path("later.jpg");
        QFile::remove(later);
        ItemsModel model;
        model.setItems({ QUrl::fromLocalFile(later) });
        QVERIFY(decoration(model, 0).isNull());
        QVERIFY(writeFile(later, encoded(twoColours(40, 40, red, red), "PNG")));
        QTRY_VERIFY_WITH_TIMEOUT(!shown(model, 0).isNull(), 60000);
    }

    void thumbnailIsDecodedOffTheGuiThread()
    {
        ItemsModel model;
        HeldReader reader(QStringLiteral("landscape.jpg"));
        model.setThumbnailReader(reader.reader());
        model.setItems({ url("landscape.jpg") });
        // The row shows at once, with the placeholder, while its photo is
        // still being decoded.
        QVERIFY(isPlaceholder(shown(model, 0)));
        QVERIFY(reader.waitEntered());
        QVERIFY(isPlaceholder(shown(model, 0)));
        QVERIFY(!model.data(model.index(0), Qt::ToolTipRole).isValid());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        reader.release();
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 60000);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
        QVERIFY(changed.first().at(2).value<QVector<int>>().contains(Qt::DecorationRole));
        const QImage thumb = shown(model, 0);
        QCOMPARE(thumb.size(), QSize(48, 48));
        QVERIFY(sameColour(thumb.pixel(8, 24), red, 40));
        QVERIFY(!reader.readingThreads().isEmpty());
        QVERIFY(!reader.readingThreads().contains(QThread::currentThread()));
    }

    void placeholderIsNeutral()
    {
        const QImage picture = ItemsModel::placeholder();
        QCOMPARE(picture.size(), QSize(48, 48));
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                QVERIFY(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
            }
        }
    }

    // A photo decoded while its row changes never shows in the row.
    void changedRowNeverShowsTheOldThumbnail_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("photo replaced") << "replace";
        QTest::newRow("list set anew") << "reset";
        QTest::newRow("photo removed") << "remove";
    }
    void changedRowNeverShowsTheOldThumbnail()
    {
        QFETCH(QString, change);
        const QString oldFile = path("old-red.png");
        const QString newFile = path("new-blue.png");
        QVERIFY(writeFile(oldFile, encoded(twoColours(40, 40, red, red), "PNG")));
        QVERIFY(writeFile(newFile, encoded(twoColours(40, 40, blue, blue), "PNG")));

        ItemsModel model;
        HeldReader reader(QStringLiteral("old-red.png"));
        model.setThumbnailReader(reader.reader());
        model.setItems({ QUrl::fromLocalFile(oldFile) });
        QVERIFY(isPlaceholder(shown(model, 0)));
        QVERIFY(reader.waitEntered());

        if (change == QLatin1String("replace"))
            QVERIFY(model.setData(model.index(0), QUrl::fromLocalFile(newFile)));
        else if (change == QLatin1String("reset"))
            model.setItems({ QUrl::fromLocalFile(newFile) });
        else
            model.setItems({});

        QSignalSpy arrived(model.findChild<ThumbnailLoader*>(), &ThumbnailLoader::decoded);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        reader.release();
        QTRY_VERIFY_WITH_TIMEOUT(!arrived.isEmpty(), 60000);
        QCOMPARE(changed.count(), 0);
        if (change == QLatin1String("remove")) {
            QCOMPARE(model.rowCount(), 0);
            return;
        }
        const QImage thumb = decoration(model, 0);
        QVERIFY(sameColour(thumb.pixel(24, 24), blue, 0));
    }

    void loaderKeepsDecodesWithinTheBudget_data()
    {
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<QVector<qint64>>("costs");
        QTest::newRow("two fit beside each other, a third waits")
            << qint64(100) << QVector<qint64> { 40, 40, 40, 40, 40, 40, 40, 40 };
        QTest::newRow("a photo over the budget is read alone")
            << qint64(100) << QVector<qint64> { 30, 250, 30, 30, 250, 30, 30 };
        QTest::newRow("budget below every photo: one at a time")
            << qint64(10) << QVector<qint64> { 20, 20, 20, 20 };
    }
    void loaderKeepsDecodesWithinTheBudget()
    {
        QFETCH(qint64, budget);
        QFETCH(QVector<qint64>, costs);
        auto reads = std::make_shared<ChargedReads>();
        reads->costs = costs;
        reads->budget = budget;
        const auto measure = [reads](const QString& path) { return reads->costOf(path); };
        QStringList paths;
        for (int index = 0; index < costs.size(); ++index)
            paths << ChargedReads::name(index);
        readWithinTheBudget(reads, measure, paths);
    }

    // A progressive JPEG keeps every coefficient of its frame while it is
    // decoded, at full size however small the thumbnail: the loader's own
    // measure charges them, and so never decodes more such photos at once
    // than their coefficients allow.
    void loaderKeepsProgressiveDecodesWithinTheBudget()
    {
        // 2048 × 2048 with colour at half resolution each way: luma in 256
        // × 256 blocks, chroma in 128 × 128 each, a block 64 coefficients
        // of 2 bytes.
        const qint64 coefficients = (256 * 256 + 2 * 128 * 128) * 64 * 2;
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setProgressiveScanWrite(true);
            QVERIFY(writer.write(twoColours(2048, 2048, red, blue)));
        }
        auto reads = std::make_shared<ChargedReads>();
        // Room for one such decode, not for two.
        reads->budget = coefficients * 3 / 2;
        QStringList paths;
        for (int index = 0; index < 6; ++index) {
            paths << path(ChargedReads::name(index));
            QVERIFY(writeFile(paths.last(), bytes));
            reads->costs << coefficients;
        }
        readWithinTheBudget(
            reads, [](const QString& file) { return reducedReadBytes(file, 130); }, paths);
        QCOMPARE(reads->mostTogether, 1);
    }

    // A decode under way when the list goes (its loader destroyed, or the
    // program quitting, after which the pool is waited for) is told to
    // end, and no result of it is reported.
    void abandonedLoaderEndsItsDecodes_data()
    {
        QTest::addColumn<bool>("quitting");
        QTest::newRow("loader destroyed") << false;
        QTest::newRow("program quitting") << true;
    }
    void abandonedLoaderEndsItsDecodes()
    {
        QFETCH(bool, quitting);
        auto read = std::make_shared<EndlessRead>();
        int decoded = 0;
        auto loader = std::make_unique<ThumbnailLoader>(read->reader(read), ThumbnailLoader::Measure());
        connect(loader.get(), &ThumbnailLoader::decoded, this, [&decoded] { ++decoded; });
        loader->request(0, 1, path(QStringLiteral("endless.jpg")));
        QVERIFY(read->entered.tryAcquire(1, 60000));
        if (quitting) {
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
            QCoreApplication::exec();
            // Ended while the application was still there, before the
            // event loop returned.
            QCOMPARE(read->ended.available(), 1);
        } else {
            loader.reset();
        }
        QVERIFY(read->ended.tryAcquire(1, 120000));
        QVERIFY(read->toldToEnd);
        QCoreApplication::processEvents();
        QCOMPARE(decoded, 0);
    }

    // A worker read a photo's header while holding the gate every other
    // worker took photos through: eight thumbnails waited seconds behind
    // one photo whose header was slow to read.
    void slowHeaderHoldsOnlyItsOwnWorker()
    {
        if (ThumbnailLoader::threadCount() < 2)
            QSKIP("one worker: nothing can pass the slow photo");
        struct Headers {
            QSemaphore entered;
            QSemaphore letGo;
        };
        auto headers = std::make_shared<Headers>();
        const auto measure = [headers](const QString& path) {
            if (path == QLatin1String("slow")) {
                headers->entered.release();
                headers->letGo.acquire();
            }
            return qint64(1);
        };
        const auto reader = [](const QString&, PhotoProblem*, const DecodeCancelled&) { return QImage(); };
        const auto release = qScopeGuard([headers] { headers->letGo.release(1000); });
        QList<int> decodedRows;
        auto loader = std::make_unique<ThumbnailLoader>(reader, measure);
        connect(
            loader.get(), &ThumbnailLoader::decoded, this, [&decodedRows](int row) { decodedRows << row; });

        loader->request(0, 100, QStringLiteral("slow"));
        QVERIFY(headers->entered.tryAcquire(1, 30000));
        const int others = 8;
        for (int row = 1; row <= others; ++row)
            loader->request(row, quint64(100 + row), QStringLiteral("fast%1").arg(row));
        // Every other photo comes while the slow header is still being read.
        QTRY_COMPARE_WITH_TIMEOUT(decodedRows.size(), others, 30000);
        QVERIFY(!decodedRows.contains(0));
        headers->letGo.release();
        QTRY_COMPARE_WITH_TIMEOUT(decodedRows.size(), others + 1, 30000);
        QCOMPARE(decodedRows.last(), 0);
    }

    void thumbnailChargeFollowsTheDecoder_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("imageFormat");
        QTest::addColumn<qint64>("least"); // besides the file's bytes
        QTest::addColumn<qint64>("most");
        const qint64 pixels = 1600 * 1200;
        const qint64 room = 4 << 20; // for the thinned-out copies
        // Other formats are decoded whole, in the reader's own pixels.
        QTest::newRow("PNG, 8-bit colour")
            << "png" << int(QImage::Format_RGB32) << 4 * pixels << 4 * pixels + room;
        QTest::newRow("PNG, 16-bit colour")
            << "png" << int(QImage::Format_RGBA64) << 8 * pixels << 8 * pixels + room;
        QTest::newRow("TIFF") << "tiff" << int(QImage::Format_RGB32) << 4 * pixels << 4 * pixels + room;
        // A JPEG is decoded at an eighth a side for a thumbnail.
        QTest::newRow("JPEG at an eighth")
            << "jpeg" << int(QImage::Format_RGB32) << 4 * pixels / 64 << pixels;
    }
    void thumbnailChargeFollowsTheDecoder()
    {
        QFETCH(QString, format);
        QFETCH(int, imageFormat);
        QFETCH(qint64, least);
        QFETCH(qint64, most);
        const QImage image = twoColours(1600, 1200, red, blue).convertToFormat(QImage::Format(imageFormat));
        const QString file = path(QStringLiteral("charged.") + format);
        QVERIFY(writeFile(file, encoded(image, format.toLatin1().constData())));
        const qint64 charge = reducedReadBytes(file, 130) - QFileInfo(file).size();
        QVERIFY2(charge >= least && charge <= most, QByteArray::number(charge));
        // Nothing decoded, nothing to hold but the name.
        QCOMPARE(reducedReadBytes(path(QStringLiteral("missing.png")), 130), qint64(0));
    }

    void queueTakesTheNewestRequestFirst_data()
    {
        QTest::addColumn<QList<int>>("requested");
        QTest::addColumn<QList<int>>("taken");
        QTest::newRow("newest first") << QList<int> { 0, 1, 2 } << QList<int> { 2, 1, 0 };
        QTest::newRow("asked again moves to the front")
            << QList<int> { 0, 1, 2, 0 } << QList<int> { 0, 2, 1 };
        QTest::newRow("asked again at the front stays once") << QList<int> { 4, 4 } << QList<int> { 4 };
    }
    void queueTakesTheNewestRequestFirst()
    {
        QFETCH(QList<int>, requested);
        QFETCH(QList<int>, taken);
        ThumbnailQueue queue;
        for (int row : requested)
            queue.push({ row, quint64(100 + row), QStringLiteral("p%1").arg(row) });
        QList<int> order;
        ThumbnailQueue::Job job;
        while (queue.takeNewest(&job)) {
            QCOMPARE(job.token, quint64(100 + job.row));
            order << job.row;
        }
        QCOMPARE(order, taken);
    }

    void queueSkipsAPhotoBeingDecoded()
    {
        ThumbnailQueue queue;
        ThumbnailQueue::Job job;
        queue.push({ 3, 7, QStringLiteral("a") });
        QVERIFY(queue.takeNewest(&job));
        queue.push({ 3, 7, QStringLiteral("a") });
        QCOMPARE(queue.size(), 0);
        // The same row with another photo is a new request.
        queue.push({ 3, 8, QStringLiteral("b") });
        QCOMPARE(queue.size(), 1);
        queue.clear();
        queue.finished(7);
        queue.push({ 3, 7, QStringLiteral("a") });
        QCOMPARE(queue.size(), 1);
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two dots keep the first") << "holiday.photo.jpg"
                                                 << "holiday.photo";
        QTest::newRow("no dot stays whole") << "noext"
                                            << "noext";
        QTest::newRow("only a suffix") << ".jpg"
                                       << "";
        QTest::newRow("dot in the folder does not count") << "a.b/photo"
                                                          << "photo";
    }
    void displayNames()
    {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        ItemsModel model;
        model.setItems({ url(file) });
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), shown);
    }

    void rolesAndIndexes()
    {
        ItemsModel model;
        model.setItems({ url("landscape.jpg"), url("portrait.jpg") });
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.data(model.index(1), Qt::SizeHintRole).toSize(), QSize(48, 48));
        QVERIFY(!model.data(model.index(1), Qt::ToolTipRole).isValid());
        QVERIFY(!model.data(QModelIndex(), Qt::DisplayRole).isValid());
        QVERIFY(!model.data(model.index(5), Qt::DisplayRole).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::DisplayRole).isValid());
        QCOMPARE(
            model.flags(model.index(0)), Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
        QCOMPARE(model.urls(), QList<QUrl>({ url("landscape.jpg"), url("portrait.jpg") }));
    }

    void setDataReplacesUrl()
    {
        ItemsModel model;
        model.setItems({ url("landscape.jpg") });
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(0), QVariant::fromValue(url("portrait.jpg"))));
        QCOMPARE(model.urls().first(), url("portrait.jpg"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>());
        QVERIFY(!model.setData(QModelIndex(), QVariant::fromValue(url("x.jpg"))));
    }

    void setItemsResetsAndDropsCache()
    {
        const QString file = path("changing.png");
        QVERIFY(writeFile(file, encoded(twoColours(40, 40, red, red), "PNG")));
        ItemsModel model;
        const QList<QUrl> list { QUrl::fromLocalFile(file) };
        model.setItems(list);
        QVERIFY(sameColour(decoration(model, 0).pixel(24, 24), red, 0));

        QVERIFY(writeFile(file, encoded(twoColours(40, 40, blue, blue), "PNG")));
        QVERIFY2(sameColour(decoration(model, 0).pixel(24, 24), red, 0), "kept in the cache");

        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setItems(list);
        QCOMPARE(reset.count(), 1);
        QVERIFY2(sameColour(decoration(model, 0).pixel(24, 24), blue, 0), "the same list drops the cache");

        model.setItems({});
        QCOMPARE(reset.count(), 2);
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(model.urls().isEmpty());
    }

    void stripTakesSharedModel()
    {
        IconWidget strip;
        QCOMPARE(strip.size(), QSize(previewSize(), previewSize()));
        QCOMPARE(strip.view()->objectName(), QStringLiteral("CreatorIconsView"));
        QCOMPARE(strip.view()->model(), CommonData::instance()->model());
        strip.slotUpdateItems({ url("landscape.jpg"), url("portrait.jpg") });
        QCOMPARE(CommonData::instance()->urls().size(), 2);
    }

    void hiddenStripDoesNotEcho()
    {
        IconWidget strip;
        strip.slotUpdateItems({ url("landscape.jpg"), url("portrait.jpg"), url("turned.jpg") });
        QSignalSpy clicked(&strip, &IconWidget::itemClicked);
        QSignalSpy viewChanged(strip.view(), &ListView::currentItemChanged);
        strip.slotSetCurrentIndex(1);
        QCOMPARE(strip.view()->currentIndex().row(), 1);
        QCOMPARE(viewChanged.count(), 1);
        QCOMPARE(clicked.count(), 0);
    }

    void visibleStripReportsCurrentRow()
    {
        IconWidget strip;
        strip.slotUpdateItems({ url("landscape.jpg"), url("portrait.jpg"), url("turned.jpg") });
        strip.show();
        QVERIFY(QTest::qWaitForWindowExposed(&strip));
        QSignalSpy clicked(&strip, &IconWidget::itemClicked);

        strip.slotSetCurrentIndex(2);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.last().at(0).toInt(), 2);

        const QRect row0 = strip.view()->visualRect(strip.view()->model()->index(0, 0));
        QVERIFY(row0.isValid());
        QTest::mouseClick(strip.view()->viewport(), Qt::LeftButton, Qt::NoModifier, row0.center());
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(clicked.last().at(0).toInt(), 0);
    }
};

GW_TEST_MAIN(TestPhotoList)
#include "tst_photolist.moc"
