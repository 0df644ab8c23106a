#include "AllocatorTuning.h"
#include "ColorOperations.h"
#include "DataUri.h"
#include "ImageCompare.h"
#include "LibjpegCoding.h"
#include "PhotoFixtures.h"
#include "TestSupport.h"

#include "batch/BatchNaming.h"
#include "batch/BatchWorker.h"
#include "batch/OutputWriting.h"
#include "batch/PhotoWorkingSet.h"
#include "nodes/LogoCache.h"
#include "nodes/NodeRegistry.h"
#include "nodes/Parameters.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

Q_DECLARE_METATYPE(BatchWorker::Ending)
extern "C" {
#include <jpeglib.h>
}

namespace {

using Operations = QVector<QPair<QString, QString>>;

// The left half in one colour, the right half in another, opaque.
const QColor leftColour(200, 100, 50);
const QColor rightColour(20, 40, 60);

QImage halves(int width = 40, int height = 20)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(rightColour);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixelColor(x, y, leftColour);
    return image;
}

QString parameters(const QString& body)
{
    return QStringLiteral("<Parameters>\n <Active>yes</Active>\n") + body + QStringLiteral("</Parameters>\n");
}

QString key(const char* name, const QString& value)
{
    return QStringLiteral(" <%1>%2</%1>\n").arg(QLatin1String(name), value);
}

// A kind that leaves nothing of the photo, as a crop of every margin does.
QImage emptyResult(const QImage&, const QString&)
{
    return QImage();
}

// Kinds that let a test see and steer the photos in flight. "Test: gate"
// counts the photos that reached it and holds each one while the gate is
// shut, or only the photo whose width is `heldWidth` when that is set;
// "Test: after gate" counts the photos that reached the step after it;
// "Test: overlap" records how many photos were inside it at once, and how
// many when the photo of width `aloneWidth` was.
std::atomic<int> gateBegun { 0 };
std::atomic<bool> gateOpen { true };
std::atomic<int> heldWidth { 0 };
std::atomic<int> afterGate { 0 };
std::atomic<int> overlapNow { 0 };
std::atomic<int> overlapMost { 0 };
std::atomic<int> aloneWidth { 0 };
std::atomic<int> overlapAtAlone { 0 };
QString seenOrigSize;

QImage gate(const QImage& image, const QString&)
{
    ++gateBegun;
    while (!gateOpen.load() && (heldWidth.load() == 0 || heldWidth.load() == image.width()))
        QThread::msleep(2);
    return image;
}

QImage afterTheGate(const QImage& image, const QString&)
{
    ++afterGate;
    return image;
}

QImage overlap(const QImage& image, const QString&)
{
    const int now = ++overlapNow;
    int most = overlapMost.load();
    while (now > most && !overlapMost.compare_exchange_weak(most, now)) { }
    if (image.width() == aloneWidth.load())
        overlapAtAlone = now;
    QThread::msleep(10);
    if (image.width() == aloneWidth.load())
        overlapAtAlone = qMax(overlapAtAlone.load(), overlapNow.load());
    --overlapNow;
    return image;
}

QImage recordOrigSize(const QImage& image, const QString&)
{
    seenOrigSize = image.text(QStringLiteral("OrigSize"));
    return image;
}

// A kind that keeps a tenth of the photo a side, holds nothing besides
// that and says so.
QImage keepTenth(const QImage& image, const QString&)
{
    return image.copy(0, 0, qMax(1, image.width() / 10), qMax(1, image.height() / 10));
}

StepFootprint tenthFootprint(const QSize& input, const QString&)
{
    return { QSize(qMax(1, input.width() / 10), qMax(1, input.height() / 10)), 0 };
}

// A kind that reads its parameters once per run: its step keeps a tenth
// of the photo, as "Test: tenth" does, and counts what it is asked.
const QString preparedName = QStringLiteral("Test: prepared");
std::atomic<int> preparations { 0 };
std::atomic<int> textReads { 0 };
std::atomic<int> preparedApplies { 0 };

PreparedStep prepareTenth(const Parameters&)
{
    ++preparations;
    PreparedStep step;
    step.apply = [](const QImage& image) {
        ++preparedApplies;
        return keepTenth(image, QString());
    };
    step.footprint = [](const QSize& input) { return tenthFootprint(input, QString()); };
    return step;
}

QImage readTenthEachTime(const QImage& image, const QString& parametersXml)
{
    ++textReads;
    return keepTenth(image, parametersXml);
}

StepFootprint forecastTenthEachTime(const QSize& input, const QString& parametersXml)
{
    ++textReads;
    return tenthFootprint(input, parametersXml);
}

const QString gateName = QStringLiteral("Test: gate");
const QString tenthName = QStringLiteral("Test: tenth");
const QString afterGateName = QStringLiteral("Test: after gate");
const QString overlapName = QStringLiteral("Test: overlap");

// Fine noise of its own for every seed, so that no two photos encode alike.
QImage noise(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_ARGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = random.generate() | (seed % 2 ? 0xff000000u : 0u);
    }
    return image;
}

// `image` as a progressive JPEG (libjpeg's own scan script) with its colour
// at full resolution.
QByteArray progressiveFullColour(const QImage& image)
{
    LibjpegCoding::Options options;
    options.progressive = true;
    options.fullChroma = true;
    options.quality = 75;
    return LibjpegCoding::coded(image, options);
}

// Soft gradients whose alpha varies across the picture: in any pixel
// format a file far smaller than the picture it decodes to.
QImage softWithAlpha(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgba(x * 255 / width, y * 255 / height, 128, 128 + (x + y) % 128);
    }
    return image;
}

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString outputFormatFileName(const QString& format)
{
    return QStringLiteral("t.") + outputExtension(format);
}

// A sanitizer's shadow memory and its quarantine of freed blocks count in
// the resident size: there it tells nothing of what the program holds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool residentSizeIsTheProgramsOwn = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool residentSizeIsTheProgramsOwn = false;
#else
constexpr bool residentSizeIsTheProgramsOwn = true;
#endif
#else
constexpr bool residentSizeIsTheProgramsOwn = true;
#endif

// The process's resident high-water mark in bytes, started afresh from the
// resident size now by resetHighWater(); -1 where the system cannot tell.
qint64 residentHighWater()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// The process's resident size in bytes; -1 where the system cannot tell.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

bool resetHighWater()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// One export run on the test's thread, into a folder of its own.
struct Run {
    Run()
    {
        folder = root.path() + QStringLiteral("/out/");
        QDir().mkpath(folder);
    }

    QString input(const QString& relativePath, const QImage& image, const char* format = "PNG")
    {
        const QString path = root.path() + QStringLiteral("/in/") + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!image.save(path, format, format == QByteArray("JPEG") ? 95 : -1))
            qWarning("fixture not written: %s", qPrintable(path));
        return path;
    }
    QString rawInput(const QString& relativePath, const QByteArray& bytes)
    {
        const QString path = root.path() + QStringLiteral("/in/") + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        PhotoFixtures::writeFile(path, bytes);
        return path;
    }

    void start(const QStringList& paths, const Operations& operations = Operations(),
        const QString& format = QStringLiteral("PNG"), int quality = -1, bool rename = false,
        const QString& newName = QStringLiteral("NewName"), int numbering = 0)
    {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        worker.setParameters(format, quality, rename, newName, numbering, folder, urls, operations);
        worker.setBackground(background);
        worker.slotDoWork();
    }

    QStringList written() const
    {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }
    QImage output(const QString& name) const { return QImage(folder + name); }

    QTemporaryDir root;
    QString folder;
    QColor background = Qt::white;
    BatchWorker worker;
};

// Eight photos of 40 x 30 through `operations`, at most `most` at once
// within `budget`.
void exportNoisePhotos(Run& run, int most, qint64 budget, const Operations& operations)
{
    QStringList paths;
    for (int i = 0; i < 8; ++i)
        paths << run.input(QStringLiteral("b%1.png").arg(i), noise(40, 30, quint32(i)));
    run.worker.setMaximumPhotosInFlight(most);
    run.worker.setMemoryBudget(budget);
    run.start(paths, operations);
}

// Two Crop steps: each photo's thread reads the steps' names and parameter
// texts from the flow the run shares with its caller.
Operations twoCrops()
{
    const QString margins = key("Left", "10") + key("Right", "10") + key("Top", "10") + key("Bottom", "10")
        + key("PercentageMode", "yes");
    return { qMakePair(QStringLiteral("Crop"), parameters(margins)),
        qMakePair(QStringLiteral("Crop"), parameters(margins)) };
}

// An export run on a batch thread of its own, as the dialog runs it, while
// the test's thread watches its progress.
struct ThreadedRun {
    ThreadedRun()
    {
        folder = root.path() + QStringLiteral("/out/");
        QDir().mkpath(folder);
        worker->moveToThread(&thread);
        QObject::connect(worker.get(), &BatchWorker::updateInfo, &receiver,
            [this](const QImage&, int index, int count) { progress << qMakePair(index, count); });
        QObject::connect(worker.get(), &BatchWorker::finished, &receiver, [this] { ++finished; });
        thread.start();
    }
    ~ThreadedRun()
    {
        worker->setStop(true);
        gateOpen = true;
        thread.quit();
        thread.wait();
    }

    QStringList inputs(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = root.path() + QStringLiteral("/in/p%1.png").arg(i);
            QDir().mkpath(QFileInfo(path).absolutePath());
            // Widths 11, 12, 13 …: the gate can tell the photos apart.
            PhotoFixtures::twoColours(11 + i, 8, Qt::red, Qt::blue).save(path, "PNG");
            paths << path;
        }
        return paths;
    }

    void start(const QStringList& paths, const Operations& operations, const QString& format = "PNG")
    {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        worker->setParameters(format, -1, false, "NewName", 0, folder, urls, operations);
        QMetaObject::invokeMethod(worker.get(), &BatchWorker::slotDoWork, Qt::QueuedConnection);
    }

    // Every entry of the output folder, temporary files included.
    QStringList written() const
    {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.sort();
        return names;
    }

    QTemporaryDir root;
    QString folder;
    QThread thread;
    QObject receiver;
    std::unique_ptr<BatchWorker> worker = std::make_unique<BatchWorker>();
    QVector<QPair<int, int>> progress;
    int finished = 0;
};

} // namespace

class TestBatchWorker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
#if defined(__GLIBC__)
        // Pictures get mappings of their own: the kernel records the
        // resident high-water mark when a mapping goes, not when a heap
        // hands pages back, which would leave a peak unrecorded.
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
        NodeKind empty;
        empty.name = QStringLiteral("Test: empty result");
        empty.processXml = &emptyResult;
        QVERIFY(NodeRegistry::add(empty));
        const QVector<QPair<QString, NodeKind::BatchFunction>> probes
            = { { gateName, &gate }, { afterGateName, &afterTheGate }, { overlapName, &overlap },
                  { QStringLiteral("Test: record OrigSize"), &recordOrigSize } };
        for (const auto& probe : probes) {
            NodeKind kind;
            kind.name = probe.first;
            kind.processXml = probe.second;
            QVERIFY(NodeRegistry::add(kind));
        }
        NodeKind tenth;
        tenth.name = tenthName;
        tenth.processXml = &keepTenth;
        tenth.footprint = &tenthFootprint;
        QVERIFY(NodeRegistry::add(tenth));
        NodeKind prepared;
        prepared.name = preparedName;
        prepared.processXml = &readTenthEachTime;
        prepared.footprint = &forecastTenthEachTime;
        prepared.prepare = &prepareTenth;
        QVERIFY(NodeRegistry::add(prepared));
    }

    void stepsAreReadOncePerRun_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("inFlight");
        QTest::newRow("one photo, one step") << 1 << 1 << 1;
        QTest::newRow("six photos, two steps, one at a time") << 6 << 2 << 1;
        QTest::newRow("six photos, two steps, in parallel") << 6 << 2 << 4;
    }
    // Each step's parameters (a logo's data URI among them) are read once
    // for the run, not by every photo's forecast and step.
    void stepsAreReadOncePerRun()
    {
        QFETCH(int, photos);
        QFETCH(int, steps);
        QFETCH(int, inFlight);
        preparations = 0;
        textReads = 0;
        preparedApplies = 0;
        Run run;
        QStringList paths;
        for (int i = 0; i < photos; ++i)
            paths << run.input(QStringLiteral("p%1.png").arg(i), noise(200, 100, quint32(i)));
        run.worker.setMaximumPhotosInFlight(inFlight);
        run.start(paths, Operations(steps, qMakePair(preparedName, parameters(key("Left", "1")))));

        QCOMPARE(run.written().size(), photos);
        QCOMPARE(preparations.load(), steps);
        QCOMPARE(textReads.load(), 0);
        QCOMPARE(preparedApplies.load(), photos * steps);
        const QSize expected = steps == 1 ? QSize(20, 10) : QSize(2, 1);
        QCOMPARE(run.output(QStringLiteral("p0.png")).size(), expected);
    }

    void init()
    {
        // The logos the cache keeps count against the budget: none kept
        // from an earlier test.
        LogoCache::shared().setDecoder(nullptr);
        gateBegun = 0;
        gateOpen = true;
        heldWidth = 0;
        afterGate = 0;
        overlapNow = 0;
        overlapMost = 0;
        aloneWidth = 0;
        overlapAtAlone = 0;
        seenOrigSize = QStringLiteral("unset");
    }

    void outputNames_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<int>("numbering");
        QTest::addColumn<QStringList>("expected");

        const QStringList abc = { "a.png", "b.png", "c.png" };
        QTest::newRow("base names without renaming")
            << abc << false << "NewName" << 1 << QStringList { "a.png", "b.png", "c.png" };
        QTest::newRow("All counts from 0") << abc << true << "NewName" << 0
                                           << QStringList { "NewName0.png", "NewName1.png", "NewName2.png" };
        QTest::newRow("Odd counts 1, 3, 5") << abc << true << "NewName" << 1
                                            << QStringList { "NewName1.png", "NewName3.png", "NewName5.png" };
        QTest::newRow("Even counts 2, 4, 6")
            << abc << true << "NewName" << 2
            << QStringList { "NewName2.png", "NewName4.png", "NewName6.png" };
        QTest::newRow("other numbering keeps base names")
            << abc << true << "NewName" << 7 << QStringList { "a.png", "b.png", "c.png" };
        QTest::newRow("unreadable photo takes its number") << QStringList { "a.png", "broken.jpg",
            "c.png" } << true << "Trip" << 1 << QStringList { "Trip1.png", "Trip5.png" };
        QTest::newRow("base name up to the last dot") << QStringList { "holiday.photo.png",
            "noext" } << false << "" << 0 << QStringList { "holiday.photo.png", "noext.png" };
        QTest::newRow("same base name in other folders gets _2, _3") << QStringList { "a.png", "x/a.png",
            "y/a.png" } << false << "" << 0 << QStringList { "a.png", "a_2.png", "a_3.png" };
        QTest::newRow("same base name with another suffix gets _2")
            << QStringList { "a.png", "a.bmp" } << false << "" << 0 << QStringList { "a.png", "a_2.png" };
        QTest::newRow("a photo already named like a suffixed name") << QStringList { "a.png", "x/a.png",
            "a_2.png" } << false << "" << 0 << QStringList { "a.png", "a_2.png", "a_2_2.png" };
        QTest::newRow("unreadable photo leaves its name free") << QStringList { "broken.jpg",
            "x/broken.png" } << false << "" << 0 << QStringList { "broken.png" };
        QTest::newRow("path separators in the new name stay in the folder")
            << QStringList { "a.png" } << true << "../up/x\\y" << 0 << QStringList { "___up_x_y0.png" };
        QTest::newRow("new name of dots makes no hidden file")
            << QStringList { "a.png", "b.png" } << true << "../evil/trip" << 0
            << QStringList { "___evil_trip0.png", "___evil_trip1.png" };
        QTest::newRow("hidden photo gives a visible file") << QStringList { ".hidden.png",
            "x/.hidden.png" } << false << "" << 0 << QStringList { "_hidden.png", "_hidden_2.png" };
        QTest::newRow("photo named only by its suffix")
            << QStringList { ".png" } << false << "" << 0 << QStringList { "_.png" };
        // Names at the file system's limit of 255 bytes, written for real.
        const QString longest(251, QLatin1Char('L'));
        const QString shorter(249, QLatin1Char('L'));
        QTest::newRow("255-byte name from three folders")
            << QStringList { longest + ".png", "x/" + longest + ".png", "y/" + longest + ".png" } << false
            << "" << 0 << QStringList { longest + ".png", shorter + "_2.png", shorter + "_3.png" };
        const QString wide = QStringLiteral("a") + QString(83, QChar(0x65E5)); // 250 bytes in UTF-8
        QTest::newRow("multibyte name from two folders")
            << QStringList { wide + ".png", "x/" + wide + ".png" } << false << "" << 0
            << QStringList { wide.chopped(1) + "_2.png", wide + ".png" };
        // One character of 251 bytes: the copy's "_2" leaves no room for
        // all of it.
        const QString mark(QChar(0x0301));
        const QString letter = QStringLiteral("a") + mark.repeated(125);
        QTest::newRow("letter with 125 marks from two folders")
            << QStringList { letter + ".png", "x/" + letter + ".png" } << false << "" << 0
            << QStringList { QStringLiteral("a") + mark.repeated(124) + "_2.png", letter + ".png" };
        QStringList twelve;
        for (int i = 0; i < 12; ++i)
            twelve << QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0'));
        const QString newName(250, QLatin1Char('N'));
        QStringList numbered;
        for (int i = 0; i < 12; ++i)
            numbered << (i < 10 ? newName : newName.chopped(1)) + QString::number(i) + ".png";
        numbered.sort();
        QTest::newRow("250-character new name, twelve photos") << twelve << true << newName << 0 << numbered;
        // The system would read both names up to the NUL: one file "a".
        QTest::newRow("NUL in the new name keeps every photo")
            << QStringList { "a.png", "b.png" } << true << QString::fromLatin1("a\0b", 3) << 0
            << QStringList { "a_b0.png", "a_b1.png" };
    }
    void outputNames()
    {
        QFETCH(QStringList, inputs);
        QFETCH(bool, rename);
        QFETCH(QString, newName);
        QFETCH(int, numbering);
        QFETCH(QStringList, expected);

        Run run;
        QStringList paths;
        for (const QString& input : inputs)
            paths << (input.startsWith(QLatin1String("broken")) ? run.rawInput(input, "not a picture")
                                                                : run.input(input, halves()));
        const QStringList before = QDir(run.root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        run.start(paths, Operations(), QStringLiteral("PNG"), -1, rename, newName, numbering);
        QCOMPARE(run.written(), expected);
        QCOMPARE(QDir(run.root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    void collidingNamesKeepEveryPhoto()
    {
        Run run;
        const QString first = run.input("a.png", PhotoFixtures::twoColours(8, 8, Qt::red, Qt::red));
        const QString second = run.input("x/a.png", PhotoFixtures::twoColours(8, 8, Qt::blue, Qt::blue));
        run.start({ first, second });
        QCOMPARE(run.output("a.png").pixelColor(4, 4), QColor(Qt::red));
        QCOMPARE(run.output("a_2.png").pixelColor(4, 4), QColor(Qt::blue));
    }

    // Something put in the run's folder by another program, at a name the
    // export would choose, stays as it was: the photo takes the next "_N",
    // and the photos after it go on from there.
    void namesTakenOnDiskAreSkipped_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("standing");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QStringList>("expected");
        const QStringList twoA = { "a.png", "x/a.png" };
        QTest::newRow("a file at the first name")
            << twoA << false << "a.png" << false << QStringList { "a.png", "a_2.png", "a_3.png" };
        QTest::newRow("a folder at the first name")
            << twoA << false << "a.png" << true << QStringList { "a_2.png", "a_3.png" };
        QTest::newRow("a file at a copy's name")
            << twoA << false << "a_2.png" << false << QStringList { "a.png", "a_2.png", "a_3.png" };
        QTest::newRow("a file at a new name's")
            << QStringList { "a.png", "b.png" } << true << "Trip0.png" << false
            << QStringList { "Trip0.png", "Trip0_2.png", "Trip1.png" };
    }
    void namesTakenOnDiskAreSkipped()
    {
        QFETCH(QStringList, inputs);
        QFETCH(bool, rename);
        QFETCH(QString, standing);
        QFETCH(bool, folder);
        QFETCH(QStringList, expected);
        Run run;
        QStringList paths;
        quint32 seed = 1;
        for (const QString& input : inputs)
            paths << run.input(input, noise(12, 10, seed++));
        const QByteArray theirs = "someone else's";
        QVERIFY(folder ? QDir(run.folder).mkdir(standing)
                       : PhotoFixtures::writeFile(run.folder + standing, theirs));
        run.start(paths, Operations(), QStringLiteral("PNG"), -1, rename, QStringLiteral("Trip"), 0);
        QCOMPARE(run.written(), expected);
        if (folder)
            QVERIFY(QDir(run.folder + standing).isEmpty());
        else
            QCOMPARE(contents(run.folder + standing), theirs);
        QVERIFY(run.worker.failures().isEmpty());
        QCOMPARE(run.worker.writtenCount(), inputs.size());
        // Every photo is in a file of its own.
        QSet<QByteArray> outputs;
        for (const QString& name : expected)
            if (name != standing)
                outputs.insert(contents(run.folder + name));
        QCOMPARE(outputs.size(), inputs.size());
    }

    // On a disk that folds case (vfat and exFAT sticks and cards, casefold
    // folders) "Photo.png" stands where "photo.png" would go: the second
    // photo takes "photo_2.png" and the first one stays.
    void namesFoldedTogetherKeepEveryPhoto()
    {
        Run run;
        const QString upper = run.input("Photo.png", PhotoFixtures::twoColours(8, 8, Qt::red, Qt::red));
        const QString lower = run.input("x/photo.png", PhotoFixtures::twoColours(8, 8, Qt::blue, Qt::blue));
        const QString folder = run.folder;
        run.worker.setSaver([folder](const QString& path, const QByteArray& bytes, int* error) {
            const QString name = QFileInfo(path).fileName();
            for (const QString& standing : QDir(folder).entryList(QDir::Files))
                if (standing.compare(name, Qt::CaseInsensitive) == 0) {
                    *error = EEXIST;
                    return false;
                }
            return saveWhole(path, bytes, error);
        });
        run.start({ upper, lower });
        QCOMPARE(run.written(), (QStringList { "Photo.png", "photo_2.png" }));
        QCOMPARE(run.output("Photo.png").pixelColor(4, 4), QColor(Qt::red));
        QCOMPARE(run.output("photo_2.png").pixelColor(4, 4), QColor(Qt::blue));
        QVERIFY(run.worker.failures().isEmpty());
        QCOMPARE(run.worker.writtenCount(), 2);
    }

    void countersRestartWithEveryExport_data()
    {
        QTest::addColumn<int>("numbering");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Odd") << 1 << QStringList { "NewName1.png", "NewName3.png" };
        QTest::newRow("Even") << 2 << QStringList { "NewName2.png", "NewName4.png" };
    }
    void countersRestartWithEveryExport()
    {
        QFETCH(int, numbering);
        QFETCH(QStringList, expected);
        Run run;
        const QStringList paths = { run.input("a.png", halves()), run.input("b.png", halves()) };
        run.start(paths, Operations(), "PNG", -1, true, "NewName", numbering);
        QCOMPARE(run.written(), expected);
        QVERIFY(QDir(run.folder).removeRecursively());
        QDir().mkpath(run.folder);
        run.start(paths, Operations(), "PNG", -1, true, "NewName", numbering);
        QCOMPARE(run.written(), expected);
    }

    void formatsRoundTrip_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("readerFormat");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("JPEG") << "JPEG"
                              << "a.jpg" << QByteArray("jpeg") << 12;
        QTest::newRow("PNG") << "PNG"
                             << "a.png" << QByteArray("png") << 0;
        QTest::newRow("BMP") << "BMP"
                             << "a.bmp" << QByteArray("bmp") << 0;
        QTest::newRow("TIFF") << "TIFF"
                              << "a.tiff" << QByteArray("tiff") << 0;
        QTest::newRow("PPM") << "PPM"
                             << "a.ppm" << QByteArray("ppm") << 0;
        QTest::newRow("XPM") << "XPM"
                             << "a.xpm" << QByteArray("xpm") << 0;
    }
    void formatsRoundTrip()
    {
        QFETCH(QString, format);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, readerFormat);
        QFETCH(int, tolerance);

        // Opaque blocks of a few colours: every writer keeps them, and JPEG
        // keeps them within its tolerance.
        QImage picture(32, 24, QImage::Format_ARGB32);
        picture.fill(QColor(10, 200, 30));
        QPainter painter(&picture);
        painter.fillRect(0, 0, 16, 16, QColor(250, 250, 250));
        painter.fillRect(16, 8, 16, 16, QColor(40, 20, 160));
        painter.end();

        Run run;
        run.start({ run.input("a.png", picture) }, Operations(), format, format == "JPEG" ? 95 : -1);
        QCOMPARE(run.written(), QStringList { fileName });
        QImageReader reader(run.folder + fileName);
        QCOMPARE(reader.format(), readerFormat);
        const QImage written = reader.read().convertToFormat(QImage::Format_ARGB32);
        if (tolerance == 0) {
            GW_COMPARE_IMAGES(written, picture, 0);
            return;
        }
        // JPEG: colours bleed a little across block edges; inside the
        // blocks they stay within the tolerance, and on average close.
        QCOMPARE(written.size(), picture.size());
        for (const QPoint& at : { QPoint(4, 4), QPoint(24, 16), QPoint(28, 2), QPoint(4, 20) })
            GW_COMPARE_IMAGES(
                written.copy(QRect(at, QSize(1, 1))), picture.copy(QRect(at, QSize(1, 1))), tolerance);
        qint64 difference = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb a = written.pixel(x, y);
                const QRgb b = picture.pixel(x, y);
                difference
                    += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            }
        }
        QVERIFY2(difference < 4LL * 3 * picture.width() * picture.height(),
            qPrintable(QString::number(difference)));
    }

    void jpegQualityIsUsed()
    {
        QImage noise(96, 96, QImage::Format_ARGB32);
        QRandomGenerator random(7);
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
        Run low;
        low.start({ low.input("n.png", noise) }, Operations(), "JPEG", 10);
        Run high;
        high.start({ high.input("n.png", noise) }, Operations(), "JPEG", 95);
        const qint64 lowSize = QFileInfo(low.folder + "n.jpg").size();
        const qint64 highSize = QFileInfo(high.folder + "n.jpg").size();
        QVERIFY2(
            lowSize > 0 && lowSize * 2 < highSize, qPrintable(QString("%1 / %2").arg(lowSize).arg(highSize)));
    }

    void transparencyByFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("transparentPart");
        QTest::addColumn<QColor>("halfPart");
        QTest::addColumn<int>("tolerance");
        // A transparent quarter, a quarter of red at alpha 128, opaque blue.
        QTest::newRow("JPEG onto green")
            << "JPEG" << QColor(0, 255, 0) << QColor(0, 255, 0) << QColor(128, 127, 0) << 12;
        QTest::newRow("JPEG onto white")
            << "JPEG" << QColor(Qt::white) << QColor(Qt::white) << QColor(255, 127, 127) << 12;
        // Only the exact "JPEG" flattens; a transparent black pixel then
        // loses its alpha alone.
        QTest::newRow("lower-case jpeg is not flattened")
            << "jpeg" << QColor(0, 255, 0) << QColor(Qt::black) << QColor(255, 0, 0) << 12;
        QTest::newRow("PNG keeps alpha")
            << "PNG" << QColor(0, 255, 0) << QColor(0, 0, 0, 0) << QColor(255, 0, 0, 128) << 0;
    }
    void transparencyByFormat()
    {
        QFETCH(QString, format);
        QFETCH(QColor, background);
        QFETCH(QColor, transparentPart);
        QFETCH(QColor, halfPart);
        QFETCH(int, tolerance);

        QImage picture(32, 16, QImage::Format_ARGB32);
        picture.fill(QColor(0, 0, 255));
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 8, 16, Qt::transparent);
        painter.fillRect(8, 0, 8, 16, QColor(255, 0, 0, 128));
        painter.end();

        Run run;
        run.background = background;
        run.start({ run.input("t.png", picture) }, Operations(), format, format == "JPEG" ? 95 : -1);
        QCOMPARE(run.written(), QStringList { outputFormatFileName(format) });
        const QImage written
            = run.output(outputFormatFileName(format)).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written.size(), picture.size());
        auto near = [&](QPoint at, const QColor& expected) {
            const QColor seen = written.pixelColor(at);
            return qAbs(seen.red() - expected.red()) <= tolerance
                && qAbs(seen.green() - expected.green()) <= tolerance
                && qAbs(seen.blue() - expected.blue()) <= tolerance
                && qAbs(seen.alpha() - expected.alpha()) <= tolerance;
        };
        const QColor transparentSeen = written.pixelColor(3, 8);
        QVERIFY2(near({ 3, 8 }, transparentPart), qPrintable(transparentSeen.name(QColor::HexArgb)));
        const QColor halfSeen = written.pixelColor(11, 8);
        QVERIFY2(near({ 11, 8 }, halfPart), qPrintable(halfSeen.name(QColor::HexArgb)));
        QVERIFY(near({ 26, 8 }, QColor(0, 0, 255)));
    }

    // A transparent quarter and a quarter of red at 60 % over opaque blue:
    // formats that hold no transparency get the photo laid over the
    // background, as JPEG does; the others keep what they can hold.
    void transparencyOfEveryFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("laidOver");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("BMP onto green") << "BMP" << QColor(0, 255, 0) << true << 1;
        QTest::newRow("BMP onto white") << "BMP" << QColor(Qt::white) << true << 1;
        QTest::newRow("PPM onto green") << "PPM" << QColor(0, 255, 0) << true << 1;
        QTest::newRow("PPM onto a dark blue") << "PPM" << QColor(20, 40, 90) << true << 1;
        QTest::newRow("PNG keeps alpha") << "PNG" << QColor(0, 255, 0) << false << 0;
        QTest::newRow("TIFF keeps alpha") << "TIFF" << QColor(0, 255, 0) << false << 0;
    }
    void transparencyOfEveryFormat()
    {
        QFETCH(QString, format);
        QFETCH(QColor, background);
        QFETCH(bool, laidOver);
        QFETCH(int, tolerance);

        const QColor red(255, 0, 0, 153);
        QImage picture(32, 16, QImage::Format_ARGB32);
        picture.fill(QColor(0, 0, 255));
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 8, 16, Qt::transparent);
        painter.fillRect(8, 0, 8, 16, red);
        painter.end();

        Run run;
        run.background = background;
        run.start({ run.input("t.png", picture) }, Operations(), format);
        QCOMPARE(run.written(), QStringList { outputFormatFileName(format) });
        const QImage written
            = run.output(outputFormatFileName(format)).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written.size(), picture.size());

        // Source over: each channel weighted by the photo's alpha, the
        // background by the rest.
        const auto over = [&red](int colour, int backgroundColour) {
            return qRound((colour * red.alpha() + backgroundColour * (255 - red.alpha())) / 255.0);
        };
        const QColor corner = laidOver ? background : QColor(0, 0, 0, 0);
        const QColor blended = laidOver ? QColor(over(red.red(), background.red()),
                                   over(red.green(), background.green()), over(red.blue(), background.blue()))
                                        : red;
        const auto near = [&](QPoint at, const QColor& expected) {
            const QColor seen = written.pixelColor(at);
            return qAbs(seen.red() - expected.red()) <= tolerance
                && qAbs(seen.green() - expected.green()) <= tolerance
                && qAbs(seen.blue() - expected.blue()) <= tolerance
                && qAbs(seen.alpha() - expected.alpha()) <= tolerance;
        };
        for (const QPoint at : { QPoint(0, 0), QPoint(3, 8), QPoint(7, 15) })
            QVERIFY2(near(at, corner), qPrintable(written.pixelColor(at).name(QColor::HexArgb)));
        QVERIFY2(near({ 11, 8 }, blended), qPrintable(written.pixelColor(11, 8).name(QColor::HexArgb)));
        QVERIFY(near({ 26, 8 }, QColor(0, 0, 255)));
    }

    // XPM keeps a pixel either clear or opaque: a clear one stays clear, one
    // partly transparent is laid over the background as for JPEG.
    void xpmKeepsItsOneBitTransparency()
    {
        QImage picture(16, 8, QImage::Format_ARGB32);
        picture.fill(QColor(0, 0, 255));
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, 8, 8, Qt::transparent);
        painter.fillRect(8, 0, 4, 8, QColor(255, 0, 0, 128));
        painter.end();
        Run run;
        run.background = QColor(0, 255, 0);
        run.start({ run.input("t.png", picture) }, Operations(), "XPM");
        const QImage written = run.output("t.xpm").convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(written.size(), picture.size());
        QCOMPARE(qAlpha(written.pixel(3, 3)), 0);
        QCOMPARE(written.pixel(9, 3), MGraphX::flattened(picture, QColor(0, 255, 0)).pixel(9, 3));
        QCOMPARE(written.pixel(9, 3), qRgb(128, 127, 0));
        QCOMPARE(written.pixel(13, 3), qRgb(0, 0, 255));
    }

    // A photo without transparency is written without an alpha channel,
    // whatever format its pixels came in; one with transparency keeps it
    // where the format can hold it.
    void opaquePhotosAreWrittenOpaque_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("transparent");
        for (const char* format : { "PNG", "TIFF", "XPM" }) {
            QTest::newRow(QByteArray(format) + ", opaque") << QString(format) << false;
            QTest::newRow(QByteArray(format) + ", with transparency") << QString(format) << true;
        }
    }
    void opaquePhotosAreWrittenOpaque()
    {
        QFETCH(QString, format);
        QFETCH(bool, transparent);
        QImage picture(24, 10, QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgba(x * 10, y * 20, 77, transparent && x == 5 ? 0 : 255));
        Run run;
        run.start({ run.input("t.png", picture) }, Operations(), format);
        const QString name = outputFormatFileName(format);
        QCOMPARE(run.written(), QStringList { name });
        QImageReader reader(run.folder + name);
        const QImage written = reader.read();
        QCOMPARE(written.hasAlphaChannel(), transparent);
        const QImage read = written.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) == 255)
                    QCOMPARE(read.pixel(x, y), picture.pixel(x, y));
    }

    void progressShowsTheResultBeforeFlattening()
    {
        Run run;
        QImage clear(10, 10, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        const QStringList paths
            = { run.input("a.png", clear), run.rawInput("b.jpg", "junk"), run.input("c.png", clear) };
        QSignalSpy progress(&run.worker, &BatchWorker::updateInfo);
        QSignalSpy finished(&run.worker, &BatchWorker::finished);
        run.start(paths, Operations(), "JPEG", 90);

        QCOMPARE(progress.count(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(progress.at(i).at(1).toInt(), i);
            QCOMPARE(progress.at(i).at(2).toInt(), 3);
        }
        QCOMPARE(qvariant_cast<QImage>(progress.at(0).at(0)).pixelColor(5, 5).alpha(), 0);
        QVERIFY(qvariant_cast<QImage>(progress.at(1).at(0)).isNull());
        QCOMPARE(finished.count(), 1);
    }

    void photosExportUpright()
    {
        Run run;
        // Stored lying on its side; the tag says to turn it a quarter
        // clockwise, which brings the red half to the top.
        const QImage stored = PhotoFixtures::twoColours(40, 20, Qt::red, Qt::blue);
        const QString path = run.rawInput("portrait.jpg", PhotoFixtures::jpegWithOrientation(stored, 6));
        run.start({ path });
        const QImage written = run.output("portrait.png");
        QCOMPARE(written.size(), QSize(20, 40));
        QVERIFY(PhotoFixtures::sameColour(written.pixel(10, 5), Qt::red));
        QVERIFY(PhotoFixtures::sameColour(written.pixel(10, 35), Qt::blue));
    }

    void operationsInListOrder_data()
    {
        QTest::addColumn<bool>("resizeFirst");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("resize to 30 x 10, then rotate") << true << QSize(10, 30);
        QTest::newRow("rotate, then resize to 30 x 10") << false << QSize(30, 10);
    }
    void operationsInListOrder()
    {
        QFETCH(bool, resizeFirst);
        QFETCH(QSize, expected);
        const QPair<QString, QString> resize("Resize",
            parameters(
                key("Mode", "2") + key("Width", "30") + key("Height", "10") + key("KeepAspectRatio", "no")));
        const QPair<QString, QString> rotate("Rotate", parameters(key("Angle", "90")));
        Run run;
        run.start({ run.input("a.png", halves(40, 20)) },
            resizeFirst ? Operations { resize, rotate } : Operations { rotate, resize });
        QCOMPARE(run.output("a.png").size(), expected);
    }

    // Every name of the export's table reaches its kind: each row asks for
    // an effect that kind alone has on the two-coloured photo.
    void dispatchReachesEveryKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("effect");

        QTest::newRow("RGB-Order") << "RGB-Order" << parameters(key("Mode", "0")) << "red and blue swapped";
        QTest::newRow("Brightness, Contrast, Saturation")
            << "Brightness, Contrast, Saturation"
            << parameters(key("Brightness", "0") + key("Contrast", "0") + key("Saturation", "0")) << "grey";
        QTest::newRow("Rotate") << "Rotate" << parameters(key("Angle", "90")) << "20x40";
        QTest::newRow("Blur") << "Blur" << parameters(key("Radius", "5")) << "edge softened";
        QTest::newRow("Invert") << "Invert" << parameters(QString()) << "inverted";
        QTest::newRow("Mirror") << "Mirror" << parameters(key("Horizontal", "yes") + key("Vertical", "yes"))
                                << "turned half round";
        QTest::newRow("Grayscale") << "Grayscale" << parameters(QString()) << "grey";
        QTest::newRow("Watermark") << "Watermark"
                                   << parameters(key("Mode", "0") + key("Size", "80") + key("Text", "W")
                                          + key("Position", "Middle") + key("Transparency", "0")
                                          + key("Color", "#00ff00") + key("Background", "#00ff00")
                                          + key("BackgroundEnabled", "yes"))
                                   << "green box";
        QTest::newRow("Crop") << "Crop"
                              << parameters(
                                     key("Left", "25") + key("Right", "25") + key("PercentageMode", "yes"))
                              << "20x20";
        QTest::newRow("Resize") << "Resize"
                                << parameters(key("Mode", "0") + key("Width", "50") + key("Height", "50"))
                                << "20x10";
        QTest::newRow("Histogram optimizer")
            << "Histogram optimizer" << parameters(key("Left", "0") + key("Right", "0"))
            << "levels stretched";
        QTest::newRow("Frame") << "Frame" << parameters(key("Width", "10") + key("Color", "#ff0000"))
                               << "red frame";
        QTest::newRow("Binarization")
            << "Binarization" << parameters(key("Threshold", "127")) << "channels at 0 or 255";
        QTest::newRow("Vignetting") << "Vignetting"
                                    << parameters(key("Radius", "50") + key("Opacity", "100")
                                           + key("Color", "#000000"))
                                    << "dark corner";
        QTest::newRow("Color Balance")
            << "Color Balance" << parameters(key("Red", "0") + key("Green", "0") + key("Blue", "0"))
            << "black";
        QTest::newRow("Noise Cleaner") << "Noise Cleaner" << parameters(key("Bin", "32")) << "scaled by 0.32";
        QTest::newRow("unknown name") << "Sharpen" << parameters(QString()) << "unchanged";
        QTest::newRow("names compare case-sensitively") << "invert" << parameters(QString()) << "unchanged";
    }
    void dispatchReachesEveryKind()
    {
        QFETCH(QString, name);
        QFETCH(QString, xml);
        QFETCH(QString, effect);

        const QImage input = halves(40, 20);
        Run run;
        run.start({ run.input("a.png", input) }, Operations { qMakePair(name, xml) });
        const QImage out = run.output("a.png").convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!out.isNull());
        const QColor l = out.pixelColor(2, 10);
        const QColor r = out.pixelColor(37, 10);
        auto isGrey = [](const QColor& c) { return c.red() == c.green() && c.green() == c.blue(); };

        if (effect == "red and blue swapped") {
            QCOMPARE(l, QColor(leftColour.blue(), leftColour.green(), leftColour.red()));
        } else if (effect == "grey") {
            QVERIFY(isGrey(l) && isGrey(r));
            QVERIFY(l != r);
        } else if (effect == "inverted") {
            QCOMPARE(l, QColor(255 - leftColour.red(), 255 - leftColour.green(), 255 - leftColour.blue()));
        } else if (effect == "turned half round") {
            QCOMPARE(out.size(), input.size());
            QCOMPARE(l, rightColour);
            QCOMPARE(r, leftColour);
        } else if (effect == "edge softened") {
            const QColor edge = out.pixelColor(19, 10);
            QVERIFY(edge != leftColour && edge != rightColour);
            QVERIFY(edge.red() > rightColour.red() && edge.red() < leftColour.red());
        } else if (effect == "green box") {
            QCOMPARE(out.pixelColor(20, 10), QColor(0, 255, 0));
            QCOMPARE(out.pixelColor(0, 0), leftColour);
        } else if (effect == "red frame") {
            // A tenth of the width on each side.
            QCOMPARE(out.size(), QSize(48, 28));
            QCOMPARE(out.pixelColor(0, 0), QColor(255, 0, 0));
            QCOMPARE(out.pixelColor(47, 27), QColor(255, 0, 0));
            QCOMPARE(out.pixelColor(6, 14), leftColour);
        } else if (effect == "channels at 0 or 255") {
            QCOMPARE(l, QColor(255, 0, 0));
            QCOMPARE(r, QColor(0, 0, 0));
        } else if (effect == "dark corner") {
            QVERIFY(out.pixelColor(0, 0).red() < leftColour.red() / 2);
        } else if (effect == "black") {
            QCOMPARE(l, QColor(Qt::black));
            QCOMPARE(r, QColor(Qt::black));
        } else if (effect == "levels stretched") {
            // Reds run from 20 to 200: 20 becomes 0, 200 and above 255, and
            // every channel between is (value - 20) x fl32(256 / 180),
            // truncated; fl32(256 / 180) = 1.42222225...
            QCOMPARE(l, QColor(255, 113, 42)); // 80 x 1.4222 = 113.8; 30 x 1.4222 = 42.7
            QCOMPARE(r, QColor(0, 28, 56)); // 20 x 1.4222 = 28.4; 40 x 1.4222 = 56.9
        } else if (effect == "scaled by 0.32") {
            // Each channel times fl32(0.32) = 0.31999999..., truncated: a
            // whole product such as 200 x 0.32 = 64 falls just below.
            QCOMPARE(l, QColor(63, 31, 15));
            QCOMPARE(r, QColor(6, 12, 19));
        } else if (effect == "unchanged") {
            GW_COMPARE_IMAGES(out, input, 0);
        } else {
            const QStringList sides = effect.split('x');
            QCOMPARE(out.size(), QSize(sides.at(0).toInt(), sides.at(1).toInt()));
        }
    }

    // A photo with transparency through geometry, a frame, a blur and a
    // colour step to JPEG: the colour step works on the blurred photo's
    // straight colours, so the frame stays red and the half-transparent
    // red square comes out pink on the white background.
    void transparentPhotoKeepsItsColoursToJpeg()
    {
        Run run;
        const Operations flow {
            { "Resize", parameters(key("Mode", "0") + key("Width", "50") + key("Height", "50")) },
            { "Crop", parameters(key("Left", "2") + key("Top", "2") + key("PercentageMode", "yes")) },
            { "Rotate", parameters(key("Angle", "90")) },
            { "Frame", parameters(key("Width", "3") + key("Color", "#ff0000")) },
            { "Blur", parameters(key("Radius", "4")) },
            { "Brightness, Contrast, Saturation",
                parameters(key("Brightness", "20") + key("Contrast", "15") + key("Saturation", "60")) },
        };
        run.start({ run.input("a.png", PhotoFixtures::transparentPhoto(1200, 800)) }, flow, "JPEG", 95);
        const QImage out = run.output("a.jpg");
        // 600 x 400 less 12 and 8, turned, and framed by 11 on each side.
        QCOMPARE(out.size(), QSize(414, 610));
        // The frame, the square (turned a quarter: now in the lower half)
        // and a transparent corner.
        const QPoint frame(3, 305);
        const QPoint square(207, 430);
        const QPoint corner(390, 25);
        QVERIFY2(PhotoFixtures::sameColour(out.pixel(frame), QColor(255, 0, 0), 8),
            qPrintable(QColor(out.pixel(frame)).name()));
        QVERIFY2(PhotoFixtures::sameColour(out.pixel(square), QColor(255, 127, 127), 8),
            qPrintable(QColor(out.pixel(square)).name()));
        QVERIFY2(PhotoFixtures::sameColour(out.pixel(corner), QColor(255, 255, 255), 8),
            qPrintable(QColor(out.pixel(corner)).name()));
    }

    // Cut off, a JPEG decodes with a grey lower part and only a warning: it
    // was written as a success.
    void cutOffJpegIsAFailure()
    {
        Run run;
        const QByteArray whole = PhotoFixtures::encoded(noise(64, 48, 3), "JPEG");
        const QString cut = run.rawInput("cut.jpg", whole.left(whole.size() / 2));
        const QString good = run.rawInput("good.jpg", whole);
        run.start({ cut, good });
        QCOMPARE(run.written(), QStringList { "good.png" });
        QCOMPARE(run.worker.failures().size(), 1);
        QCOMPARE(run.worker.failures().at(0).path, cut);
        QCOMPARE(run.worker.failures().at(0).reason, BatchWorker::Failure::Unreadable);
        QCOMPARE(run.worker.failures().at(0).problem, PhotoProblem::Incomplete);
    }

    // The export obeyed an "OrigSize" the photo file carried, scaling pixel
    // settings by it, and copied it into the output.
    void fileOrigSizeNeitherReachesTheFlowNorTheOutput()
    {
        Run run;
        QImage picture = halves(60, 40);
        picture.setText("OrigSize", "6x4");
        const QString path = run.input("text.png", picture);
        run.start({ path }, { qMakePair(QStringLiteral("Test: record OrigSize"), QString()) });
        QCOMPARE(seenOrigSize, QString());
        QCOMPARE(run.written(), QStringList { "text.png" });
        QVERIFY(!run.output("text.png").textKeys().contains("OrigSize"));
    }

    void bombIsUnreadable()
    {
        Run run;
        QByteArray bytes = PhotoFixtures::encoded(noise(16, 16, 5), "JPEG");
        const int frame = bytes.indexOf(QByteArray("\xff\xc0", 2));
        QVERIFY(frame > 0);
        qToBigEndian(quint16(23000), bytes.data() + frame + 5);
        qToBigEndian(quint16(23000), bytes.data() + frame + 7);
        const QString bomb = run.rawInput("bomb.jpg", bytes);
        run.start({ bomb });
        QCOMPARE(run.written(), QStringList());
        QCOMPARE(run.worker.failures().size(), 1);
        QCOMPARE(run.worker.failures().at(0).reason, BatchWorker::Failure::Unreadable);
        QCOMPARE(run.worker.failures().at(0).problem, PhotoProblem::TooLarge);
    }

    // Measuring a FIFO named like a photo waited for a writer, on the batch
    // thread where Stop cannot reach.
    void fifoIsUnreadable()
    {
        Run run;
        const QString good = run.input("good.png", halves(20, 10));
        const QString fifo = run.root.path() + QStringLiteral("/in/fifo.png");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QFuture<void> exported = QtConcurrent::run([&run, fifo, good] { run.start({ fifo, good }); });
        const bool finished = GwTest::finishesBesideFifo(fifo, [&] { return exported.isFinished(); });
        QVERIFY(finished);
        // isFinished() orders nothing; the wait hands the run's results over.
        exported.waitForFinished();
        QCOMPARE(run.written(), QStringList { "good.png" });
        QCOMPARE(run.worker.failures().size(), 1);
        QCOMPARE(run.worker.failures().at(0).path, fifo);
        QCOMPARE(run.worker.failures().at(0).reason, BatchWorker::Failure::Unreadable);
    }

    void parallelWritesTheSameBytes_data()
    {
        QTest::addColumn<QString>("format");
        for (const char* format : { "JPEG", "PNG", "BMP", "TIFF", "PPM", "XPM" })
            QTest::newRow(format) << QString::fromLatin1(format);
    }
    void parallelWritesTheSameBytes()
    {
        QFETCH(QString, format);
        Run run;
        QStringList paths;
        for (int i = 0; i < 6; ++i)
            paths << run.input(QStringLiteral("n%1.png").arg(i), noise(40 + 7 * i, 30 + 3 * i, quint32(i)));
        // A name taken twice, and an unreadable photo among the others.
        paths.insert(3, run.input("x/n0.png", noise(33, 21, 11)));
        paths.insert(5, run.rawInput("broken.jpg", "not a picture"));
        // Large enough for kernels that split their rows over threads, and a
        // text watermark whose stamp the photos share.
        const Operations operations = {
            qMakePair(QStringLiteral("Resize"),
                parameters(key("Mode", "2") + key("Width", "400") + key("Height", "300")
                    + key("KeepAspectRatio", "no"))),
            qMakePair(QStringLiteral("Brightness, Contrast, Saturation"),
                parameters(key("Brightness", "10") + key("Contrast", "15") + key("Saturation", "60"))),
            qMakePair(QStringLiteral("Watermark"),
                parameters(key("Mode", "0") + key("Size", "40") + key("Text", "Glintwave")
                    + key("Position", "BottomRight") + key("Transparency", "25") + key("Color", "#ffffff")
                    + key("Font", "DejaVu Sans"))),
            qMakePair(QStringLiteral("Rotate"), parameters(key("Angle", "90"))),
        };
        const int quality = format == "JPEG" ? 90 : -1;

        run.worker.setMaximumPhotosInFlight(1);
        run.start(paths, operations, format, quality);
        const QString serialFolder = run.root.path() + "/serial/";
        QVERIFY(QDir().rename(run.folder, serialFolder));
        QCOMPARE(run.worker.largestPhotosInFlight(), 1);
        const QVector<BatchWorker::Failure> serialFailures = run.worker.failures();

        QDir().mkpath(run.folder);
        run.worker.setMaximumPhotosInFlight(4);
        run.start(paths, operations, format, quality);
        QCOMPARE(run.worker.largestPhotosInFlight(), 4);

        const QStringList names = run.written();
        QCOMPARE(names.size(), 7);
        QVERIFY(names.contains("n0_2." + outputExtension(format)));
        QCOMPARE(QDir(serialFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
        for (const QString& name : names)
            QVERIFY2(contents(run.folder + name) == contents(serialFolder + name), qPrintable(name));
        QCOMPARE(run.worker.failures().size(), 1);
        QCOMPARE(run.worker.failures().at(0).path, serialFailures.at(0).path);
    }

    // The first photo is held while the others are done: nothing is told
    // or written before it, and then everything in photo order.
    void progressComesInPhotoOrder()
    {
        ThreadedRun run;
        run.worker->setMaximumPhotosInFlight(4);
        const QStringList paths = run.inputs(6);
        heldWidth = 11;
        gateOpen = false;
        run.start(paths, { qMakePair(gateName, QString()), qMakePair(afterGateName, QString()) });
        // Photos 2 to 4 pass the gate while the first one waits at it.
        QTRY_COMPARE_WITH_TIMEOUT(int(afterGate), 3, 60000);
        QCOMPARE(int(gateBegun), 4);
        QCoreApplication::processEvents();
        QVERIFY(run.progress.isEmpty());
        QCOMPARE(run.written(), QStringList());

        gateOpen = true;
        QTRY_COMPARE_WITH_TIMEOUT(run.finished, 1, 60000);
        QVector<QPair<int, int>> expected;
        for (int i = 0; i < 6; ++i)
            expected << qMakePair(i, 6);
        QCOMPARE(run.progress, expected);
        QCOMPARE(run.written().size(), 6);
    }

    void stopDropsThePhotosInFlight()
    {
        ThreadedRun run;
        run.worker->setMaximumPhotosInFlight(3);
        gateOpen = false;
        run.start(run.inputs(6), { qMakePair(gateName, QString()), qMakePair(afterGateName, QString()) });
        QTRY_COMPARE_WITH_TIMEOUT(int(gateBegun), 3, 60000);
        run.worker->setStop(true);
        gateOpen = true;
        QTRY_COMPARE_WITH_TIMEOUT(run.finished, 1, 60000);
        // Each gave up before its next step; none of them left a file, and
        // no photo began after the Stop.
        QCOMPARE(int(afterGate), 0);
        QCOMPARE(int(gateBegun), 3);
        QCOMPARE(run.written(), QStringList());
        QVERIFY(run.progress.isEmpty());
        QCOMPARE(run.worker->ending(), BatchWorker::Ending::Stopped);
        QCOMPARE(run.worker->writtenCount(), 0);
    }

    // Qt splits a large scale or conversion over its global pool and waits
    // for the pieces on a semaphore whose last release writes the waiter's
    // stack after it may have returned ("stack smashing detected" during
    // exports). On a thread of that pool it works inline: every photo's
    // work runs on one, one photo at a time or several, and the pool is
    // lent a thread only while a photo runs.
    void photosRunWhereQtWorksInline_data()
    {
        QTest::addColumn<int>("inFlight");
        QTest::newRow("one photo at a time") << 1;
        QTest::newRow("three at once") << 3;
    }
    void photosRunWhereQtWorksInline()
    {
        QFETCH(int, inFlight);
        QThreadPool* const qtPool = QThreadPool::globalInstance();
        const int qtThreads = qtPool->maxThreadCount();
        auto reads = std::make_shared<std::atomic<int>>(0);
        auto inline_ = std::make_shared<std::atomic<int>>(0);
        ThreadedRun run;
        run.worker->setMaximumPhotosInFlight(inFlight);
        run.worker->setReader([reads, inline_, qtPool](const QString& path, PhotoProblem* problem,
                                  const DecodeCancelled& cancelled) {
            ++*reads;
            if (qtPool->contains(QThread::currentThread()))
                ++*inline_;
            return readPhoto(path, problem, cancelled);
        });
        run.start(run.inputs(6), { qMakePair(overlapName, QString()) });
        QTRY_COMPARE_WITH_TIMEOUT(run.finished, 1, 60000);
        QCOMPARE(reads->load(), 6);
        QCOMPARE(inline_->load(), 6);
        QCOMPARE(run.written().size(), 6);
        QTRY_COMPARE_WITH_TIMEOUT(qtPool->maxThreadCount(), qtThreads, 60000);
    }

    // A Stop ends the photos' decodes too, not only the steps after them:
    // a decode of thousands of scans held the run's end for half a minute.
    // Nothing is reported of the photos dropped so.
    void stopEndsTheDecodesUnderWay()
    {
        struct EndlessReads {
            QSemaphore entered;
            QSemaphore ended;
            std::atomic<int> toldToEnd { 0 };
        };
        auto reads = std::make_shared<EndlessReads>();
        ThreadedRun run;
        run.worker->setMaximumPhotosInFlight(3);
        // Each goes on until it is told to end (at most a generous while,
        // so that a run that never tells it cannot hold the test for ever).
        run.worker->setReader(
            [reads](const QString&, PhotoProblem* problem, const DecodeCancelled& cancelled) {
                reads->entered.release();
                const QDeadlineTimer patience(60000);
                while (!(cancelled && cancelled()) && !patience.hasExpired())
                    QThread::msleep(1);
                if (cancelled && cancelled())
                    ++reads->toldToEnd;
                if (problem)
                    *problem = PhotoProblem::Cancelled;
                reads->ended.release();
                return QImage();
            });
        run.start(run.inputs(5), {});
        QVERIFY(reads->entered.tryAcquire(3, 60000));
        run.worker->setStop(true);
        QVERIFY(reads->ended.tryAcquire(3, 120000));
        QCOMPARE(reads->toldToEnd.load(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(run.finished, 1, 60000);
        QCOMPARE(run.worker->ending(), BatchWorker::Ending::Stopped);
        QVERIFY(run.worker->failures().isEmpty());
        QVERIFY(run.progress.isEmpty());
        QCOMPARE(run.written(), QStringList());
    }

    // A Stop during the read of a photo in any format ends its decode: the
    // read says it was cut short, and the photo is neither written nor
    // counted as failed.
    void stopDuringTheDecodeDropsThePhoto_data()
    {
        QTest::addColumn<QByteArray>("format");
        for (const char* format : { "PNG", "TIFF", "BMP", "GIF", "WEBP" })
            if (QByteArray(format) == "GIF"
                || QImageWriter::supportedImageFormats().contains(QByteArray(format).toLower()))
                QTest::newRow(format) << QByteArray(format);
    }
    void stopDuringTheDecodeDropsThePhoto()
    {
        QFETCH(QByteArray, format);
        ThreadedRun run;
        const QString path = run.root.filePath(QStringLiteral("photo"));
        QImage picture(203, 131, QImage::Format_RGB32);
        QRandomGenerator random(3);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                reinterpret_cast<QRgb*>(picture.scanLine(y))[x] = 0xff000000u | random.generate();
        QVERIFY(format == "GIF"
                ? PhotoFixtures::writeFile(path, PhotoFixtures::gif(QSize(203, 131), QRect(0, 0, 203, 131)))
                : picture.save(path, format.constData()));
        BatchWorker* worker = run.worker.get();
        auto seen = std::make_shared<std::atomic<int>>(-1);
        run.worker->setReader(
            [worker, seen](const QString& path, PhotoProblem* problem, const DecodeCancelled& cancelled) {
                int asked = 0;
                const QImage image = readPhoto(path, problem, [&asked, worker, &cancelled] {
                    // Pressed once the decoder has begun to read.
                    if (++asked == 3)
                        worker->setStop(true);
                    return cancelled();
                });
                seen->store(int(*problem));
                return image;
            });
        run.start({ path }, {});
        QTRY_COMPARE_WITH_TIMEOUT(run.finished, 1, 60000);
        QCOMPARE(PhotoProblem(seen->load()), PhotoProblem::Cancelled);
        QCOMPARE(run.worker->ending(), BatchWorker::Ending::Stopped);
        QCOMPARE(run.written(), QStringList());
        QVERIFY(run.worker->failures().isEmpty());
        QVERIFY(run.progress.isEmpty());
    }

    // A Stop that comes once the photo is read drops it before it is
    // encoded, whatever the format, as one between two steps does: the run
    // says it was stopped, writes nothing and counts no failure.
    void stopAfterTheReadDropsThePhoto_data()
    {
        QTest::addColumn<QString>("format");
        for (const char* format : { "PNG", "JPEG", "TIFF", "BMP", "PPM", "XPM" })
            QTest::newRow(format) << QString::fromLatin1(format);
    }
    void stopAfterTheReadDropsThePhoto()
    {
        QFETCH(QString, format);
        ThreadedRun run;
        BatchWorker* worker = run.worker.get();
        run.worker->setReader([worker](const QString& path, PhotoProblem* problem, const DecodeCancelled&) {
            const QImage image = readPhoto(path, problem);
            worker->setStop(true);
            return image;
        });
        run.start(run.inputs(1), {}, format);
        QTRY_COMPARE_WITH_TIMEOUT(run.finished, 1, 60000);
        QCOMPARE(run.worker->ending(), BatchWorker::Ending::Stopped);
        QCOMPARE(run.written(), QStringList());
        QCOMPARE(run.worker->writtenCount(), 0);
        QVERIFY(run.worker->failures().isEmpty());
        QVERIFY(run.progress.isEmpty());
    }

    // A Stop pressed while a stage of a photo's work asks for it (the
    // conversion to the flow's pixels, the look for transparency, the laying
    // over the background, the encode) ends that stage at the question that
    // heard it or the next: no later stage asks anything, nothing is written
    // or counted. The photo's rows run on one thread, so that the questions
    // come in order.
    void stopWithinEachStageEndsThePhotoThere_data()
    {
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("question");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QString>("format");
        const int conversion = int(BatchWorker::Stage::Conversion);
        const int flattening = int(BatchWorker::Stage::Flattening);
        const int encode = int(BatchWorker::Stage::Encode);
        const int opaque = QImage::Format_RGB32;
        const int clear = QImage::Format_ARGB32;
        const int deep = QImage::Format_RGBA64;
        QTest::newRow("conversion in place") << conversion << 3 << opaque << "JPEG";
        QTest::newRow("conversion of 16-bit pixels") << conversion << 3 << deep << "PNG";
        QTest::newRow("conversion, first row") << conversion << 1 << opaque << "BMP";
        QTest::newRow("look for transparency, opaque") << flattening << 3 << opaque << "PNG";
        QTest::newRow("look for transparency") << flattening << 1 << clear << "JPEG";
        QTest::newRow("flattening") << flattening << 6 << clear << "JPEG";
        QTest::newRow("flattening for BMP") << flattening << 6 << clear << "BMP";
        QTest::newRow("flattening for PPM") << flattening << 6 << clear << "PPM";
        QTest::newRow("flattening for XPM") << flattening << 6 << clear << "XPM";
        for (const char* format : { "JPEG", "PNG", "BMP", "PPM", "XPM", "TIFF" })
            QTest::addRow("encode %s", format) << encode << 2 << clear << QString::fromLatin1(format);
    }
    void stopWithinEachStageEndsThePhotoThere()
    {
        QFETCH(int, stage);
        QFETCH(int, question);
        QFETCH(int, pixels);
        QFETCH(QString, format);
        ThreadedRun run;
        const QString path = run.root.filePath(QStringLiteral("photo.png"));
        QVERIFY(noise(300, 300, 2).convertToFormat(QImage::Format(pixels)).save(path, "PNG"));
        struct Questions {
            std::atomic<int> inStage { 0 };
            std::atomic<int> afterStop { 0 };
            std::atomic<int> elsewhereAfterStop { 0 };
            std::atomic<bool> pressed { false };
        };
        auto questions = std::make_shared<Questions>();
        BatchWorker* worker = run.worker.get();
        // A lone photo far within the budget: its rows stay on its thread.
        run.worker->setMaximumPhotosInFlight(2);
        run.worker->setStopQuestionWatcher([worker, questions, stage, question](BatchWorker::Stage asking) {
            if (questions->pressed.load())
                ++(int(asking) == stage ? questions->afterStop : questions->elsewhereAfterStop);
            else if (int(asking) == stage && ++questions->inStage == question) {
                questions->pressed = true;
                worker->setStop(true);
            }
        });
        run.start({ path }, {}, format);
        QTRY_COMPARE_WITH_TIMEOUT(run.finished, 1, 60000);
        QVERIFY2(questions->pressed.load(), "the stage asked too few times");
        QVERIFY2(questions->afterStop.load() <= 1,
            qPrintable(QStringLiteral("%1 more questions").arg(questions->afterStop.load())));
        QCOMPARE(questions->elsewhereAfterStop.load(), 0);
        QCOMPARE(run.worker->ending(), BatchWorker::Ending::Stopped);
        QCOMPARE(run.written(), QStringList());
        QCOMPARE(run.worker->writtenCount(), 0);
        QVERIFY(run.worker->failures().isEmpty());
        QVERIFY(run.progress.isEmpty());
    }

    // A run stopped part of the way knows it was, and how many photos it
    // wrote before.
    void stoppedRunCountsWhatItWrote()
    {
        ThreadedRun run;
        run.worker->setMaximumPhotosInFlight(3);
        gateOpen = false;
        run.start(run.inputs(6), { qMakePair(gateName, QString()) });
        QTRY_COMPARE_WITH_TIMEOUT(int(gateBegun), 3, 60000);
        run.worker->setPaused(true);
        gateOpen = true;
        QTRY_VERIFY_WITH_TIMEOUT(run.worker->pauseHolds() > 0, 60000);
        QCOMPARE(run.written().size(), 3);
        run.worker->setStop(true);
        QTRY_COMPARE_WITH_TIMEOUT(run.finished, 1, 60000);
        QCOMPARE(run.worker->ending(), BatchWorker::Ending::Stopped);
        QCOMPARE(run.worker->writtenCount(), run.written().size());
        QCOMPARE(run.worker->handledCount(), run.written().size());
        QVERIFY(run.worker->writtenCount() < 6);
        QVERIFY(run.worker->failures().isEmpty());
    }

    void pauseLetsThePhotosInFlightEnd()
    {
        ThreadedRun run;
        run.worker->setMaximumPhotosInFlight(3);
        gateOpen = false;
        run.start(run.inputs(5), { qMakePair(gateName, QString()) });
        QTRY_COMPARE_WITH_TIMEOUT(int(gateBegun), 3, 60000);
        run.worker->setPaused(true);
        gateOpen = true;
        QTRY_COMPARE_WITH_TIMEOUT(run.written(), (QStringList { "p0.png", "p1.png", "p2.png" }), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(run.worker->pauseHolds() > 0, 60000);
        QCOMPARE(int(gateBegun), 3);
        QCOMPARE(run.finished, 0);

        run.worker->setPaused(false);
        QTRY_COMPARE_WITH_TIMEOUT(run.finished, 1, 60000);
        QCOMPARE(run.written().size(), 5);
        QCOMPARE(run.progress.size(), 5);
    }

    void budgetBoundsThePhotosInFlight_data()
    {
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<int>("largest");
        const qint64 photo = predictedWorkingSet(QSize(40, 30), { qMakePair(overlapName, QString()) }, "PNG");
        QTest::newRow("smaller than any photo: one at a time") << qint64(1) << 1;
        QTest::newRow("room for two") << 2 * photo << 2;
        QTest::newRow("room for all") << 100 * photo << 4;
    }
    void budgetBoundsThePhotosInFlight()
    {
        QFETCH(qint64, budget);
        QFETCH(int, largest);
        Run run;
        exportNoisePhotos(run, 4, budget, { qMakePair(overlapName, QString()) });
        QCOMPARE(run.written().size(), 8);
        QCOMPARE(run.worker.largestPhotosInFlight(), largest);
        QVERIFY(overlapMost.load() <= largest);
    }

    void photoLargerThanTheBudgetRunsAlone()
    {
        Run run;
        QStringList paths;
        for (int i = 0; i < 8; ++i)
            paths << run.input(QStringLiteral("s%1.png").arg(i), noise(10, 10, quint32(i)));
        paths.insert(4, run.input("large.png", noise(100, 100, 9)));
        aloneWidth = 100;
        run.worker.setMaximumPhotosInFlight(4);
        run.worker.setMemoryBudget(
            predictedWorkingSet(QSize(100, 100), { qMakePair(overlapName, QString()) }, "PNG") - 1);
        run.start(paths, { qMakePair(overlapName, QString()) });
        QCOMPARE(run.written().size(), 9);
        QCOMPARE(int(overlapAtAlone), 1);
        QVERIFY(overlapMost.load() > 1);
    }

    // The budget counted only the photo as read: a flow that makes photos
    // larger ran as many at once as one that keeps their size.
    void budgetChargesWhatTheFlowMakesOfAPhoto_data()
    {
        QTest::addColumn<Operations>("operations");
        QTest::addColumn<int>("largest");
        const Operations keep = { qMakePair(overlapName, QString()) };
        const auto before = [&keep](const QString& name, const QString& body) {
            return Operations { qMakePair(name, parameters(body)) } + keep;
        };
        const QString logo = MGraphX::imageToDataUri(noise(300, 300, 4), QStringLiteral("PNG"), -1);
        QTest::newRow("size kept: four at once") << keep << 4;
        QTest::newRow("frame at 100 %: alone") << before("Frame", key("Width", "100")) << 1;
        QTest::newRow("resize to ten times the size: alone") << before("Resize",
            key("Mode", "2") + key("Width", "400") + key("Height", "300") + key("KeepAspectRatio", "no"))
                                                             << 1;
        QTest::newRow("large logo at full width: alone")
            << before("Watermark", key("Mode", "1") + key("Size", "100") + key("ImageData", logo)) << 1;
        QTest::newRow("crop to a quarter: more at once") << before("Crop",
            key("Left", "25") + key("Right", "25") + key("Top", "25") + key("Bottom", "25")
                + key("PercentageMode", "yes")) << 6;
    }
    void budgetChargesWhatTheFlowMakesOfAPhoto()
    {
        QFETCH(Operations, operations);
        QFETCH(int, largest);
        Run run;
        exportNoisePhotos(run, 6,
            4 * predictedWorkingSet(QSize(40, 30), { qMakePair(overlapName, QString()) }, "PNG"), operations);
        QCOMPARE(run.written().size(), 8);
        QCOMPARE(run.worker.largestPhotosInFlight(), largest);
        QVERIFY(overlapMost.load() <= largest);
    }

    // The photos' threads walked the flow through a non-const view: each
    // detached the vector the worker shares with its caller, several at
    // once, releasing the shared block twice. The caller keeps its flow
    // during the run, as the window does.
    void photosLeaveTheCallersFlowShared()
    {
        const Operations operations = twoCrops();
        Run run;
        exportNoisePhotos(run, 6, BatchWorker::defaultMemoryBudget, operations);
        QCOMPARE(run.written().size(), 8);
        // Still shared with the worker's copy: no thread wrote to it.
        QVERIFY2(!operations.isDetached(), "a photo's thread detached the flow");
    }

    // Many short runs with several photos in flight and the flow held by
    // the caller: the shape that crashed the export now and then (freed
    // parameter texts, heap corruption). Meant for the sanitizer builds.
    void manyShortRunsWithTheFlowHeld()
    {
        const Operations operations = twoCrops();
        Run run;
        QStringList paths;
        for (int i = 0; i < 8; ++i)
            paths << run.input(QStringLiteral("s%1.png").arg(i), noise(40, 30, quint32(i)));
        run.worker.setMaximumPhotosInFlight(6);
        const QString outputs = run.folder;
        for (int i = 0; i < 100; ++i) {
            run.folder = outputs + QString::number(i) + QLatin1Char('/');
            QVERIFY(QDir().mkpath(run.folder));
            run.start(paths, operations);
            QCOMPARE(run.written().size(), 8);
            QVERIFY(run.worker.failures().isEmpty());
        }
    }

    // The budget charged a photo its size as stored, where the decoder
    // makes it larger: a photo the orientation tag turns is framed upright,
    // and a GIF is decoded into its whole canvas however small its frame.
    void budgetChargesThePhotoAsDecoded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Operations>("operations");
        QTest::addColumn<QSize>("decoded");
        const Operations keep = { qMakePair(overlapName, QString()) };
        const Operations framed
            = Operations { qMakePair(QStringLiteral("Frame"), parameters(key("Width", "100"))) } + keep;
        QTest::newRow("turned by its tag, framed at 100 %")
            << PhotoFixtures::jpegWithOrientation(noise(100, 600, 3), 6) << framed << QSize(600, 100);
        QTest::newRow("GIF canvas around a small frame")
            << PhotoFixtures::gif(QSize(2400, 300), QRect(0, 0, 1, 1)) << keep << QSize(2400, 300);
    }
    // The encoder's table and text are charged before the photo starts:
    // XPM numbers a large photo's colours in a table of 64 MiB and writes
    // several characters a pixel.
    void budgetChargesTheEncoder()
    {
        Run run;
        const QString path = run.input("c.png", noise(1100, 1000, 3));
        const qint64 pixels = 1100 * 1000;
        run.worker.setParameters(QStringLiteral("JPEG"), 90, false, QString(), 0, run.folder,
            { QUrl::fromLocalFile(path) }, Operations());
        const qint64 jpeg = run.worker.photoCharge(path);
        QVERIFY(jpeg >= 3 * pixels * 4);
        run.worker.setParameters(QStringLiteral("XPM"), -1, false, QString(), 0, run.folder,
            { QUrl::fromLocalFile(path) }, Operations());
        QVERIFY(run.worker.photoCharge(path) >= 2 * pixels * 4 + (qint64(1) << 26) + 4 * pixels);
    }

    void budgetChargesThePhotoAsDecoded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(Operations, operations);
        QFETCH(QSize, decoded);
        Run run;
        QStringList paths;
        for (int i = 0; i < 4; ++i)
            paths << run.rawInput(QStringLiteral("p%1").arg(i), bytes);
        run.worker.setMaximumPhotosInFlight(4);
        // Room for one photo as decoded, for all of them as stored.
        const qint64 charge = predictedWorkingSet(decoded, operations);
        run.worker.setMemoryBudget(charge + charge / 2);
        run.start(paths, operations);
        QCOMPARE(run.written().size(), 4);
        QCOMPARE(run.worker.largestPhotosInFlight(), 1);
        QCOMPARE(overlapMost.load(), 1);
    }

    // On the simplest path (no step, PNG) a photo at the pixel limit was
    // held three times at once: as read, as encoded (PNG at quality 0 is
    // stored), and copied into premultiplied pixels for the picture the
    // window shows. The export holds it once besides its output, within
    // what it was charged. A 16-bit photo with alpha is converted to 8 bits
    // into a copy: with a step that makes it smaller, that held more than
    // its charge.
    void photoIsHeldOnceBesideItsOutput_data()
    {
        QTest::addColumn<QByteArray>("photo");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Operations>("operations");
        QTest::addColumn<int>("quality");
        // Whether the 32-bit picture is all it holds besides its output.
        QTest::addColumn<bool>("once");
        QTest::addColumn<QSize>("shownSize");
        const QSize canvas(3000, 3000);
        const QSize shownCanvas(BatchWorker::progressSide, BatchWorker::progressSide);
        const QByteArray gif = PhotoFixtures::gif(canvas, QRect(0, 0, 1, 1));
        QTest::newRow("GIF canvas, compressed output")
            << gif << canvas << Operations() << -1 << true << shownCanvas;
        QTest::newRow("GIF canvas, stored output")
            << gif << canvas << Operations() << 100 << true << shownCanvas;
        const QSize photo(2000, 1500);
        const Operations cropped = { qMakePair(QStringLiteral("Crop"),
            parameters(key("Left", "40") + key("Right", "40") + key("Top", "40") + key("Bottom", "40")
                + key("PercentageMode", "yes"))) };
        QTest::newRow("16-bit PNG with alpha, cropped")
            << pngOf(softWithAlpha(photo.width(), photo.height()).convertToFormat(QImage::Format_RGBA64))
            << photo << cropped << -1 << false << QSize(400, 300);
    }
    void photoIsHeldOnceBesideItsOutput()
    {
        QFETCH(QByteArray, photo);
        QFETCH(QSize, size);
        QFETCH(Operations, operations);
        QFETCH(int, quality);
        QFETCH(bool, once);
        QFETCH(QSize, shownSize);
        QVERIFY(!photo.isEmpty());
        const qint64 pictureBytes = qint64(size.width()) * size.height() * 4;
        Run run;
        const QString path = run.rawInput(QStringLiteral("photo"), photo);
        QImage shown;
        connect(
            &run.worker, &BatchWorker::updateInfo, this, [&shown](const QImage& image) { shown = image; });
        run.worker.setMaximumPhotosInFlight(1);
        if (!residentSizeIsTheProgramsOwn)
            QSKIP("the resident size counts the sanitizer's own memory");
        if (!resetHighWater())
            QSKIP("the system does not tell the process's resident high-water mark");
        const qint64 before = residentHighWater();
        run.start({ path }, operations, QStringLiteral("PNG"), quality);
        const qint64 grown = residentHighWater() - before;
        QCOMPARE(run.written(), QStringList { "photo.png" });
        QCOMPARE(shown.size(), shownSize);
        const qint64 output = QFileInfo(run.folder + "photo.png").size();
        const qint64 charge = run.worker.photoCharge(path);
        const QByteArray held = QByteArray::number(grown) + " bytes held, output "
            + QByteArray::number(output) + ", charged " + QByteArray::number(charge);
        if (once)
            QVERIFY2(grown < pictureBytes + output + pictureBytes / 4, held.constData());
        // Besides photos, a run touches a little memory of its own: a
        // thread's stack, the coders' state.
        const qint64 runOverhead = qint64(1) << 20;
        QVERIFY2(grown <= charge + runOverhead, held.constData());
    }

    // With the program's allocator settings, the photos of a run leave the
    // process once they are written: a heap that kept them (up to half a
    // gigabyte at its top) held the next photos' memory beside theirs,
    // uncharged, and the export grew past its budget.
    void runGivesItsPhotosBack()
    {
        if (!residentSizeIsTheProgramsOwn)
            QSKIP("the resident size counts the sanitizer's own memory");
        MGraphX::tuneAllocator();
        Run run;
        QStringList paths;
        const QSize size(3000, 3000);
        for (int i = 0; i < 3; ++i)
            paths << run.input(QStringLiteral("p%1.png").arg(i), halves(size.width(), size.height()));
        run.worker.setMaximumPhotosInFlight(3);
        const qint64 before = residentBytes();
        QVERIFY(before > 0);
        run.start(paths);
        QCOMPARE(run.written().size(), 3);
        const qint64 kept = residentBytes() - before;
        const qint64 picture = qint64(size.width()) * size.height() * 4;
        QVERIFY2(kept < picture / 2, QByteArray::number(kept).constData());
    }

    // The steps work on 32-bit pixels: a photo decoded in others is held
    // twice while it is converted, the decoded picture beside the converted
    // one, which may be more than its read or a flow that makes it smaller
    // holds. Qt narrows 64-bit pixels without alpha within their own buffer:
    // those are held once and charged once.
    void budgetChargesTheConversion_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("decodedPixelBytes");
        QTest::addColumn<bool>("copied");
        QTest::newRow("16-bit PNG with alpha") << int(QImage::Format_RGBA64) << 8 << true;
        QTest::newRow("16-bit grey PNG") << int(QImage::Format_Grayscale16) << 2 << true;
        QTest::newRow("8-bit grey PNG") << int(QImage::Format_Grayscale8) << 1 << true;
        QTest::newRow("16-bit PNG without alpha") << int(QImage::Format_RGBX64) << 8 << false;
    }
    void budgetChargesTheConversion()
    {
        QFETCH(int, format);
        QFETCH(int, decodedPixelBytes);
        QFETCH(bool, copied);
        const QSize size(400, 300);
        const qint64 pixels = qint64(size.width()) * size.height();
        Run run;
        const QByteArray bytes
            = pngOf(softWithAlpha(size.width(), size.height()).convertToFormat(QImage::Format(format)));
        QVERIFY(!bytes.isEmpty());
        const QString path = run.rawInput(QStringLiteral("p.png"), bytes);
        QCOMPARE(QImageReader(path).imageFormat(), QImage::Format(format));
        // A flow that holds less than either.
        const Operations smaller = { qMakePair(tenthName, QString()) };
        run.worker.setParameters(QStringLiteral("PNG"), -1, false, QStringLiteral("NewName"), 0, run.folder,
            { QUrl::fromLocalFile(path) }, smaller);
        const qint64 picture = pixels * decodedPixelBytes;
        const qint64 converted = picture + pixels * 4;
        QVERIFY(predictedWorkingSet(size, smaller) < converted);
        QVERIFY(bytes.size() + picture < converted);
        const qint64 charge = run.worker.photoCharge(path);
        if (copied)
            QVERIFY2(charge >= converted, QByteArray::number(charge).constData());
        // Narrowed where they stand, 64-bit pixels are given back by a
        // realloc, which the system's allocator shrinks in place and a
        // sanitizer's moves: there the conversion does hold a copy.
        else if (residentSizeIsTheProgramsOwn)
            QVERIFY2(charge < converted, QByteArray::number(charge).constData());
        QVERIFY(charge >= bytes.size() + picture);
    }

    // A progressive JPEG keeps every coefficient of its frame while it is
    // decoded, beside the file's bytes and the picture: with its colour at
    // full resolution and a flow that makes photos smaller, the read holds
    // more than any step after it.
    void budgetChargesTheRead()
    {
        const QByteArray bytes = progressiveFullColour(noise(1000, 600, 5));
        QVERIFY(!bytes.isEmpty());
        // 1000 × 600 is 125 × 75 blocks a component, a block 64
        // coefficients of 2 bytes; the picture comes out at 4 bytes a pixel.
        const qint64 read = bytes.size() + 3 * 125 * 75 * 64 * 2 + 1000 * 600 * 4;
        const Operations smaller = { qMakePair(QStringLiteral("Crop"),
                                         parameters(key("Left", "25") + key("Right", "25") + key("Top", "25")
                                             + key("Bottom", "25") + key("PercentageMode", "yes"))),
            qMakePair(overlapName, QString()) };
        // Room for two photos as the flow alone would hold them, not for
        // two such reads.
        const qint64 budget = 2 * read - 1;
        QVERIFY(2 * predictedWorkingSet(QSize(1000, 600), smaller) <= budget);
        Run run;
        QStringList paths;
        for (int i = 0; i < 4; ++i)
            paths << run.rawInput(QStringLiteral("p%1.jpg").arg(i), bytes);
        run.worker.setMaximumPhotosInFlight(4);
        run.worker.setMemoryBudget(budget);
        run.start(paths, smaller);
        QCOMPARE(run.written().size(), 4);
        QCOMPARE(run.worker.largestPhotosInFlight(), 1);
        QCOMPARE(overlapMost.load(), 1);
    }

    void failuresNamePhotosAndReasons()
    {
        Run run;
        const QString good = run.input("good.png", halves());
        const QString broken = run.rawInput("broken.jpg", "not a picture");
        const QString missing = run.root.path() + "/in/missing.png";
        run.start({ good, broken, missing });
        QCOMPARE(run.written(), QStringList { "good.png" });
        const QVector<BatchWorker::Failure> failures = run.worker.failures();
        QCOMPARE(failures.size(), 2);
        QCOMPARE(failures.at(0).path, broken);
        QCOMPARE(failures.at(0).reason, BatchWorker::Failure::Unreadable);
        QCOMPARE(failures.at(1).path, missing);
        QCOMPARE(failures.at(1).reason, BatchWorker::Failure::Unreadable);
        QCOMPARE(run.worker.ending(), BatchWorker::Ending::Finished);
        QCOMPARE(run.worker.writtenCount(), 1);
        QCOMPARE(run.worker.handledCount(), 3);
    }

    // A save that fails keeps the system's reason with the photo: the end
    // of the run can then say why for each one.
    void unsavedPhotosKeepTheReason_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("failed");
        QTest::addColumn<BatchWorker::Ending>("ending");
        QTest::newRow("read-only run folder") << "read-only" << EACCES << 2 << BatchWorker::Ending::Finished;
        // A folder that is gone ends the run at the first photo.
        QTest::newRow("run folder removed") << "removed" << ENOENT << 1 << BatchWorker::Ending::FolderGone;
    }
    void unsavedPhotosKeepTheReason()
    {
        QFETCH(QString, place);
        QFETCH(int, error);
        QFETCH(int, failed);
        QFETCH(BatchWorker::Ending, ending);
        Run run;
        const QString photo = run.input("a.png", halves());
        const QString other = run.input("b.png", halves());
        QVERIFY(QFile::setPermissions(run.root.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        if (place == "read-only")
            QVERIFY(QFile::setPermissions(
                run.folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        else
            QVERIFY(QDir(run.folder).removeRecursively());
        // Only the saves meet the permissions: the threads the run starts
        // would keep an identity changed around the whole run.
        run.worker.setSaver([](const QString& path, const QByteArray& bytes, int* error) {
            const GwTest::OrdinaryUserFiles ordinaryUser;
            return saveWhole(path, bytes, error);
        });
        run.start({ photo, other });
        const QVector<BatchWorker::Failure> failures = run.worker.failures();
        QCOMPARE(failures.size(), failed);
        for (const BatchWorker::Failure& failure : failures) {
            QCOMPARE(failure.reason, BatchWorker::Failure::NotSaved);
            QCOMPARE(failure.error, error);
        }
        QCOMPARE(run.worker.ending(), ending);
        QCOMPARE(run.worker.writtenCount(), 0);
    }

    // A full disk ends the run at the photo that found it: no photo after
    // it is saved or even tried, whatever was in flight beside it.
    void fullDiskStopsTheRunAtOnce_data()
    {
        QTest::addColumn<int>("inFlight");
        QTest::addColumn<int>("fullError");
        QTest::newRow("one photo at a time") << 1 << ENOSPC;
        QTest::newRow("four at once") << 4 << ENOSPC;
        QTest::newRow("quota used up") << 4 << EDQUOT;
    }
    void fullDiskStopsTheRunAtOnce()
    {
        QFETCH(int, inFlight);
        QFETCH(int, fullError);
        Run run;
        QStringList paths;
        for (int i = 0; i < 12; ++i)
            paths << run.input(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')), halves());
        int saves = 0;
        run.worker.setSaver([&saves, fullError](const QString& path, const QByteArray& bytes, int* error) {
            if (++saves == 3) {
                *error = fullError;
                return false;
            }
            return saveWhole(path, bytes, error);
        });
        run.worker.setMaximumPhotosInFlight(inFlight);
        QSignalSpy progress(&run.worker, &BatchWorker::updateInfo);
        run.start(paths);
        QCOMPARE(saves, 3);
        QCOMPARE(run.written(), (QStringList { "p00.png", "p01.png" }));
        QCOMPARE(progress.count(), 3);
        QCOMPARE(run.worker.ending(), BatchWorker::Ending::DiskFull);
        QCOMPARE(run.worker.writtenCount(), 2);
        QCOMPARE(run.worker.handledCount(), 3);
        const QVector<BatchWorker::Failure> failures = run.worker.failures();
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.at(0).path, paths.at(2));
        QCOMPARE(failures.at(0).reason, BatchWorker::Failure::NotSaved);
        QCOMPARE(failures.at(0).error, fullError);
    }

    // An output folder removed during the run, or put out of the way by a
    // file of its name, ends the run at the photo that found it gone, as a
    // full disk does; a save that fails for a missing file while the
    // folder is still there is one failure among the others.
    void vanishedFolderStopsTheRunAtOnce_data()
    {
        QTest::addColumn<int>("inFlight");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("error");
        QTest::addColumn<BatchWorker::Ending>("ending");
        const auto gone = BatchWorker::Ending::FolderGone;
        QTest::newRow("removed, one photo at a time") << 1 << "removed" << ENOENT << gone;
        QTest::newRow("removed, four at once") << 4 << "removed" << ENOENT << gone;
        QTest::newRow("a file in its place") << 4 << "file" << ENOTDIR << gone;
        QTest::newRow("folder still there") << 4 << "kept" << ENOENT << BatchWorker::Ending::Finished;
    }
    void vanishedFolderStopsTheRunAtOnce()
    {
        QFETCH(int, inFlight);
        QFETCH(QString, change);
        QFETCH(int, error);
        QFETCH(BatchWorker::Ending, ending);
        Run run;
        QStringList paths;
        for (int i = 0; i < 12; ++i)
            paths << run.input(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')), halves());
        int saves = 0;
        const QString folder = run.folder;
        run.worker.setSaver(
            [&saves, folder, change](const QString& path, const QByteArray& bytes, int* failure) {
                ++saves;
                if (saves == 2 && change == "kept") {
                    *failure = ENOENT;
                    return false;
                }
                const bool saved = saveWhole(path, bytes, failure);
                // Gone right after the first photo was written.
                if (saves == 1 && change != "kept") {
                    QDir(folder).removeRecursively();
                    if (change == "file")
                        PhotoFixtures::writeFile(folder.chopped(1), "a file now");
                }
                return saved;
            });
        run.worker.setMaximumPhotosInFlight(inFlight);
        QSignalSpy progress(&run.worker, &BatchWorker::updateInfo);
        run.start(paths);
        QCOMPARE(run.worker.ending(), ending);
        const QVector<BatchWorker::Failure> failures = run.worker.failures();
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.at(0).path, paths.at(1));
        QCOMPARE(failures.at(0).reason, BatchWorker::Failure::NotSaved);
        QCOMPARE(failures.at(0).error, error);
        if (ending == BatchWorker::Ending::FolderGone) {
            // Nothing after it is tried.
            QCOMPARE(saves, 2);
            QCOMPARE(progress.count(), 2);
            QCOMPARE(run.worker.writtenCount(), 1);
            QCOMPARE(run.worker.handledCount(), 2);
        } else {
            QCOMPARE(saves, 12);
            QCOMPARE(run.worker.writtenCount(), 11);
            QCOMPARE(run.worker.handledCount(), 12);
        }
    }

    void unsavedPhotosAreFailuresAndLeaveNoFile_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("operation");
        QTest::newRow("format without a writer") << "NOSUCHFORMAT" << QString();
        QTest::newRow("flow leaves an empty picture") << "PNG"
                                                      << "Test: empty result";
    }
    void unsavedPhotosAreFailuresAndLeaveNoFile()
    {
        QFETCH(QString, format);
        QFETCH(QString, operation);
        Run run;
        const QString photo = run.input("a.png", halves());
        Operations operations;
        if (!operation.isEmpty())
            operations << qMakePair(operation, QString());
        run.start({ photo }, operations, format);
        QCOMPARE(run.written(), QStringList());
        QCOMPARE(run.worker.failures().size(), 1);
        QCOMPARE(run.worker.failures().at(0).path, photo);
        QCOMPARE(run.worker.failures().at(0).reason, BatchWorker::Failure::NotSaved);

        // The next run starts with a clean list.
        run.start({}, operations, format);
        QVERIFY(run.worker.failures().isEmpty());
    }

    void stopBeforeTheWorkBeginsIsKept()
    {
        Run run;
        const QStringList paths = { run.input("a.png", halves()), run.input("b.png", halves()) };
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        QSignalSpy finished(&run.worker, &BatchWorker::finished);
        run.worker.setStop(true);
        run.worker.setPaused(true);
        run.worker.setParameters("PNG", -1, false, "", 0, run.folder, urls, Operations());
        QVERIFY(!run.worker.isStopRequested());
        QVERIFY(!run.worker.isPaused());
        // Pressed after the hand-over, before the work began.
        run.worker.setStop(true);
        run.worker.slotDoWork();
        QCOMPARE(run.written(), QStringList());
        QCOMPARE(finished.count(), 1);
    }

    void noPhotosFinishAtOnce()
    {
        Run run;
        QSignalSpy progress(&run.worker, &BatchWorker::updateInfo);
        QSignalSpy finished(&run.worker, &BatchWorker::finished);
        run.start({});
        QCOMPARE(progress.count(), 0);
        QCOMPARE(finished.count(), 1);
    }

    void extensions_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("extension");
        QTest::newRow("JPEG") << "JPEG"
                              << "jpg";
        QTest::newRow("jpeg") << "jpeg"
                              << "jpg";
        QTest::newRow("PNG") << "PNG"
                             << "png";
        QTest::newRow("BMP") << "BMP"
                             << "bmp";
        QTest::newRow("TIFF") << "TIFF"
                              << "tiff";
        QTest::newRow("PPM") << "PPM"
                             << "ppm";
        QTest::newRow("XPM") << "XPM"
                             << "xpm";
    }
    void extensions()
    {
        QFETCH(QString, format);
        QFETCH(QString, extension);
        QCOMPARE(outputExtension(format), extension);
    }

    // Only the stem gives way: the number, the copy's "_N" and the
    // extension stay whole, and the stem is cut between whole characters.
    void fileNames_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");

        const QString longest(251, QLatin1Char('L'));
        QTest::newRow("short name") << "trip"
                                    << "" << QStringList() << "trip.jpg";
        QTest::newRow("short name taken twice")
            << "trip"
            << "" << QStringList { "trip.jpg", "trip_2.jpg" } << "trip_3.jpg";
        QTest::newRow("255 bytes fit") << longest << "" << QStringList() << longest + ".jpg";
        QTest::newRow("255 bytes taken")
            << longest << "" << QStringList { longest + ".jpg" } << QString(249, QLatin1Char('L')) + "_2.jpg";
        QTest::newRow("255 bytes taken eleven times") << longest << "" << [&] {
            QStringList names { longest + ".jpg" };
            for (int copy = 2; copy <= 10; ++copy)
                names << QString(copy < 10 ? 249 : 248, QLatin1Char('L')) + "_" + QString::number(copy)
                        + ".jpg";
            return names;
        }() << QString(248, QLatin1Char('L')) + "_11.jpg";
        QTest::newRow("stem longer than any name") << QString(400, QLatin1Char('L')) << "" << QStringList()
                                                   << QString(251, QLatin1Char('L')) + ".jpg";
        QTest::newRow("number stays whole") << QString(250, QLatin1Char('N')) << "10" << QStringList()
                                            << QString(249, QLatin1Char('N')) + "10.jpg";
        QTest::newRow("number and copy stay whole")
            << QString(250, QLatin1Char('N')) << "10"
            << QStringList { QString(249, QLatin1Char('N')) + "10.jpg" }
            << QString(247, QLatin1Char('N')) + "10_2.jpg";
        // 2, 3 and 4 bytes a character: a cut by bytes would split one.
        QTest::newRow("two-byte letters")
            << QString(126, QChar(0x00E9)) << "" << QStringList() << QString(125, QChar(0x00E9)) + ".jpg";
        QTest::newRow("three-byte letters taken")
            << QStringLiteral("a") + QString(83, QChar(0x65E5)) << ""
            << QStringList { QStringLiteral("a") + QString(83, QChar(0x65E5)) + ".jpg" }
            << QStringLiteral("a") + QString(82, QChar(0x65E5)) + "_2.jpg";
        const QString thumbsUp = QString::fromUtf8("\xF0\x9F\x91\x8D");
        QTest::newRow("four-byte letters")
            << thumbsUp.repeated(63) << "" << QStringList() << thumbsUp.repeated(62) + ".jpg";
        // A letter and its accent are one character on screen.
        const QString accented = QStringLiteral("e") + QChar(0x0301);
        QTest::newRow("accent stays with its letter")
            << QStringLiteral("a") + accented.repeated(84) << "" << QStringList()
            << QStringLiteral("a") + accented.repeated(83) + ".jpg";
        QTest::newRow("leading dots") << ".._evil_trip"
                                      << "0" << QStringList() << "___evil_trip0.jpg";
        QTest::newRow("only dots") << "..."
                                   << "" << QStringList() << "___.jpg";
        QTest::newRow("dots and a number") << "."
                                           << "7" << QStringList() << "_7.jpg";
        QTest::newRow("inner dots stay") << "a.b..c"
                                         << "" << QStringList() << "a.b..c.jpg";
        QTest::newRow("nothing before the extension") << ""
                                                      << "" << QStringList() << "_.jpg";
        QTest::newRow("number alone") << ""
                                      << "3" << QStringList() << "3.jpg";
        QTest::newRow("dotted name collides with its visible form")
            << ".a"
            << "" << QStringList { "_a.jpg" } << "_a_2.jpg";
    }
    void fileNames()
    {
        QFETCH(QString, stem);
        QFETCH(QString, number);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        const QSet<QString> names(taken.cbegin(), taken.cend());
        const QString name = uniqueFileName({ stem, number }, QStringLiteral("jpg"), names);
        QCOMPARE(name, expected);
        QVERIFY(QFile::encodeName(name).size() <= maximumFileNameBytes);
        QVERIFY(!name.startsWith(QLatin1Char('.')));
    }

    // A stem of one character longer than the room for it (a letter with
    // more than a hundred accents, as a 255-byte name can hold) keeps what
    // fits of that character, cut between its code points, rather than
    // leaving the extension alone as a hidden file; the dots that start a
    // name are replaced after the cut.
    void stemIsNeverCutToNothing_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        const QString mark(QChar(0x0301));
        const QString letter = QStringLiteral("a") + mark.repeated(125); // 251 bytes
        QTest::newRow("letter with 125 marks to tiff")
            << letter << ""
            << "tiff" << QStringList() << QStringLiteral("a") + mark.repeated(124) + ".tiff";
        QTest::newRow("letter with 125 marks to webp")
            << letter << ""
            << "webp" << QStringList() << QStringLiteral("a") + mark.repeated(124) + ".webp";
        QTest::newRow("letter with 127 marks, a name without extension")
            << QStringLiteral("a") + mark.repeated(127) << ""
            << "jpg" << QStringList() << QStringLiteral("a") + mark.repeated(125) + ".jpg";
        QTest::newRow("long letter taken")
            << letter << ""
            << "tiff" << QStringList { QStringLiteral("a") + mark.repeated(124) + ".tiff" }
            << QStringLiteral("a") + mark.repeated(123) + "_2.tiff";
        QTest::newRow("long letter and a number")
            << letter << "7"
            << "tiff" << QStringList() << QStringLiteral("a") + mark.repeated(124) + "7.tiff";
        QTest::newRow("dot with 125 marks")
            << QStringLiteral(".") + mark.repeated(125) << ""
            << "tiff" << QStringList() << QStringLiteral("_") + mark.repeated(124) + ".tiff";
        QTest::newRow("dots before a long letter") << QStringLiteral("..") + letter << ""
                                                   << "tiff" << QStringList() << "__.tiff";
        // Marks of four bytes, two UTF-16 units each: the cut never parts
        // the two.
        const QString selector = QString::fromUcs4(U"\U000E0100");
        QTest::newRow("letter with 63 four-byte marks")
            << QStringLiteral("a") + selector.repeated(63) << ""
            << "tiff" << QStringList() << QStringLiteral("a") + selector.repeated(62) + ".tiff";
        QTest::newRow("dots only") << "..."
                                   << ""
                                   << "tiff" << QStringList() << "___.tiff";
        QTest::newRow("a dot before a number") << "."
                                               << "12"
                                               << "webp" << QStringList() << "_12.webp";
        QTest::newRow("nothing before the extension") << ""
                                                      << ""
                                                      << "webp" << QStringList() << "_.webp";
    }
    void stemIsNeverCutToNothing()
    {
        QFETCH(QString, stem);
        QFETCH(QString, number);
        QFETCH(QString, extension);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        const QSet<QString> names(taken.cbegin(), taken.cend());
        const QString name = uniqueFileName({ stem, number }, extension, names);
        QCOMPARE(name, expected);
        QVERIFY(QFile::encodeName(name).size() <= maximumFileNameBytes);
        QVERIFY(!name.startsWith(QLatin1Char('.')));
        QVERIFY(name.lastIndexOf(QLatin1Char('.')) > 0);
        QCOMPARE(QFile::decodeName(QFile::encodeName(name)), name);
    }

    // A run's names, one photo after another, each taking the first name
    // free as the worker does: names standing in the folder are found
    // taken when tried. Every name is the one looked for from the first
    // copy among all the names taken so far, "photo|number" a request.
    void runNamesAreTheFirstFree_data()
    {
        QTest::addColumn<QStringList>("standing");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("expected");
        const QString L251(251, QLatin1Char('L'));
        QTest::newRow("photos of one name") << QStringList() << QStringList { "a|", "a|", "a|", "a|" }
                                            << QStringList { "a.jpg", "a_2.jpg", "a_3.jpg", "a_4.jpg" };
        QTest::newRow("two names in turn")
            << QStringList() << QStringList { "a|", "b|", "a|", "b|", "a|" }
            << QStringList { "a.jpg", "b.jpg", "a_2.jpg", "b_2.jpg", "a_3.jpg" };
        QTest::newRow("a copy's name taken by another photo")
            << QStringList() << QStringList { "a|", "a_2|", "a|", "a|" }
            << QStringList { "a.jpg", "a_2.jpg", "a_3.jpg", "a_4.jpg" };
        QTest::newRow("a photo named as another's copy")
            << QStringList() << QStringList { "a|", "a|", "a_2|", "a_2|" }
            << QStringList { "a.jpg", "a_2.jpg", "a_2_2.jpg", "a_2_3.jpg" };
        QTest::newRow("a hidden name and its visible form")
            << QStringList() << QStringList { ".a|", "_a|", ".a|" }
            << QStringList { "_a.jpg", "_a_2.jpg", "_a_3.jpg" };
        QTest::newRow("name and number running together")
            << QStringList() << QStringList { "a|12", "a1|2", "a|12" }
            << QStringList { "a12.jpg", "a12_2.jpg", "a12_3.jpg" };
        QTest::newRow("names on disk between the copies")
            << QStringList { "a.jpg", "a_3.jpg", "a_4.jpg" } << QStringList { "a|", "a|", "a|" }
            << QStringList { "a_2.jpg", "a_5.jpg", "a_6.jpg" };
        QTest::newRow("long names cut alike")
            << QStringList() << QStringList { QString(300, 'L') + "x|", QString(300, 'L') + "y|", L251 + "|" }
            << QStringList { L251 + ".jpg", QString(249, 'L') + "_2.jpg", QString(249, 'L') + "_3.jpg" };
        QStringList longCopies { L251 + ".jpg" };
        for (int copy = 2; copy <= 11; ++copy)
            longCopies << QString(copy < 10 ? 249 : 248, 'L') + "_" + QString::number(copy) + ".jpg";
        QTest::newRow("a long name eleven times")
            << QStringList() << QStringList(QVector<QString>(11, L251 + "|").toList()) << longCopies;
        QTest::newRow("a long name on disk ten times")
            << QStringList(longCopies.mid(0, 10)) << QStringList { L251 + "|" }
            << QStringList { longCopies.last() };
    }
    void runNamesAreTheFirstFree()
    {
        QFETCH(QStringList, standing);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, expected);
        const QSet<QString> disk(standing.cbegin(), standing.cend());
        RunFileNames names;
        QSet<QString> taken;
        QStringList given;
        for (const QString& request : requests) {
            const OutputName name { request.section('|', 0, 0), request.section('|', 1) };
            const QString oldWay = uniqueFileName(name, "jpg", taken + disk);
            QString fileName = names.firstFree(name, "jpg");
            while (disk.contains(fileName)) {
                names.take(fileName);
                taken.insert(fileName);
                fileName = names.firstFree(name, "jpg");
            }
            names.take(fileName);
            taken.insert(fileName);
            QCOMPARE(fileName, oldWay);
            given << fileName;
        }
        QCOMPARE(given, expected);
    }

    // Each name tried is made once: a photo whose name a thousand others
    // took makes one more, not a thousand.
    void runNamesCostOneNameEach_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<int>("photos");
        QTest::addColumn<int>("standing");
        QTest::newRow("2000 photos of one 240-character name") << QString(240, 'L') << 2000 << 0;
        QTest::newRow("2000 photos of one short name") << "a" << 2000 << 0;
        QTest::newRow("one photo against 999 names on disk") << QString(240, 'L') << 1 << 999;
        QTest::newRow("ten photos against 500 names on disk") << "a" << 10 << 500;
    }
    void runNamesCostOneNameEach()
    {
        QFETCH(QString, stem);
        QFETCH(int, photos);
        QFETCH(int, standing);
        const auto copyName = [&stem](int copy) {
            return stem + (copy == 1 ? QString() : "_" + QString::number(copy)) + ".png";
        };
        QSet<QString> disk;
        for (int copy = 1; copy <= standing; ++copy)
            disk.insert(copyName(copy));
        RunFileNames names;
        QString fileName;
        for (int photo = 0; photo < photos; ++photo) {
            fileName = names.firstFree({ stem, QString() }, "png");
            while (disk.contains(fileName)) {
                names.take(fileName);
                fileName = names.firstFree({ stem, QString() }, "png");
            }
            names.take(fileName);
        }
        QCOMPARE(fileName, copyName(standing + photos));
        QCOMPARE(names.namesMade(), qint64(standing + photos));
        names.clear();
        QCOMPARE(names.firstFree({ stem, QString() }, "png"), copyName(1));
        QCOMPARE(names.namesMade(), qint64(1));
    }

    void runFolders()
    {
        QTemporaryDir root;
        const QString parent = root.path() + "/Pictures/Tarnvel/Glintwave/";
        const QDateTime start(QDate(2024, 5, 1), QTime(9, 8, 7));
        const QString first = createRunFolder(parent, start);
        QCOMPARE(first, parent + "2024-05-01_09-08-07/");
        QVERIFY(QFileInfo(first).isDir());
        QCOMPARE(createRunFolder(parent, start), parent + "2024-05-01_09-08-07-2/");
        QCOMPARE(createRunFolder(parent.chopped(1), start), parent + "2024-05-01_09-08-07-3/");
        QCOMPARE(createRunFolder(parent, start.addSecs(1)), parent + "2024-05-01_09-08-08/");
    }

    // With all names of a second taken the export used the first folder
    // again and overwrote what it held.
    void runFolderIsNeverReused()
    {
        QTemporaryDir root;
        const QString parent = root.path() + "/";
        const QDateTime start(QDate(2024, 5, 1), QTime(9, 8, 7));
        const QString stamp = "2024-05-01_09-08-07";
        QDir dir(parent);
        QVERIFY(dir.mkdir(stamp));
        for (int number = 2; number <= 1000; ++number)
            QVERIFY(dir.mkdir(stamp + "-" + QString::number(number)));
        QVERIFY(PhotoFixtures::writeFile(parent + stamp + "/a.png", "earlier run"));

        const QString folder = createRunFolder(parent, start);
        QCOMPARE(folder, parent + stamp + "-1001/");
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QDir(folder).isEmpty());
        QCOMPARE(contents(parent + stamp + "/a.png"), QByteArray("earlier run"));
    }

    void runFolderUnderAFileEnds()
    {
        QTemporaryDir root;
        const QString file = root.path() + "/plain";
        QVERIFY(PhotoFixtures::writeFile(file, "x"));
        int error = -1;
        const QString folder
            = createRunFolder(file + "/", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), &error);
        QCOMPARE(folder, file + "/2024-01-02_03-04-05/");
        QVERIFY(!QFileInfo(folder).exists());
        QCOMPARE(error, ENOTDIR);
    }

    // A folder that refuses new folders (no permission, a read-only disk)
    // says why, where the run's folder or the folders above it are made;
    // the folders there before are left as they were.
    void runFolderRefusedSaysWhy_data()
    {
        QTest::addColumn<QString>("refusedBelow");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("no permission for the run's folder")
            << "" << EACCES << QStringList { "2024-01-02_03-04-05" };
        QTest::newRow("read-only disk for the run's folder")
            << "" << EROFS << QStringList { "2024-01-02_03-04-05" };
        QTest::newRow("no permission for a missing folder above")
            << "Pictures" << EACCES << QStringList { "Pictures" };
        QTest::newRow("read-only disk for a missing folder above")
            << "Pictures" << EROFS << QStringList { "Pictures" };
        QTest::newRow("a name taken, then no permission")
            << "" << EPERM << QStringList { "2024-01-02_03-04-05", "2024-01-02_03-04-05-2" };
    }
    void runFolderRefusedSaysWhy()
    {
        QFETCH(QString, refusedBelow);
        QFETCH(int, refusal);
        QFETCH(QStringList, asked);
        QTemporaryDir root;
        const QString base = root.path() + "/";
        if (asked.size() > 1)
            QVERIFY(QDir(base).mkdir(asked.first()));
        QStringList seen;
        const auto maker = [&](const QString& path) {
            seen << path.mid(base.size());
            return refusal;
        };
        const QString parent = refusedBelow.isEmpty() ? base : base + refusedBelow + "/Glintwave/";
        int error = 0;
        const QString folder
            = createRunFolder(parent, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), &error, maker);
        QCOMPARE(error, refusal);
        QCOMPARE(seen, asked);
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            asked.size() > 1 ? QStringList { asked.first() } : QStringList());
    }
};

GW_TEST_MAIN(TestBatchWorker)
#include "tst_batchworker.moc"
