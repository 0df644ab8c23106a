// The logo cache: each logo decoded once while it is kept, what it keeps
// within its bounds, and no caller waiting behind another logo's decode.
#include "ImageCompare.h"
#include "TestSupport.h"

#include "DataUri.h"
#include "nodes/LogoCache.h"

#include <QMap>
#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <new>

namespace {

// A small logo told apart by `seed`. As a BMP every such logo's text has the
// same length, so the cache must compare what the texts say.
QString logoText(int seed)
{
    QImage logo(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < logo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(logo.scanLine(y));
        for (int x = 0; x < logo.width(); ++x)
            row[x] = qRgba(30 * x + seed, 40 * y, 17 * seed, 255 - 9 * seed);
    }
    return MGraphX::imageToDataUri(logo, QStringLiteral("BMP"), -1);
}

// Decodes as the program does, counting the decodes of each text; the
// decode of the text `held` waits until release(), and the next decode of
// the text `failing` throws as an allocation that fails.
class Decoder {
public:
    QImage decode(const QString& text)
    {
        {
            QMutexLocker locker(&mutex);
            ++counts[text];
            changed.wakeAll();
            while (text == held)
                changed.wait(&mutex);
            if (text == failing) {
                failing.clear();
                throw std::bad_alloc();
            }
        }
        return MGraphX::imageFromDataUri(text);
    }

    LogoCache::Decoder function()
    {
        return [this](const QString& text) { return decode(text); };
    }

    void hold(const QString& text)
    {
        QMutexLocker locker(&mutex);
        held = text;
    }

    void failOnce(const QString& text)
    {
        QMutexLocker locker(&mutex);
        failing = text;
    }

    void release()
    {
        QMutexLocker locker(&mutex);
        held.clear();
        changed.wakeAll();
    }

    // Whether the decode of `text` began within a generous bound.
    bool awaitStart(const QString& text)
    {
        QMutexLocker locker(&mutex);
        QDeadlineTimer bound(60000);
        while (counts.value(text) == 0) {
            if (!changed.wait(&mutex, bound))
                return false;
        }
        return true;
    }

    int count(const QString& text)
    {
        QMutexLocker locker(&mutex);
        return counts.value(text);
    }

private:
    QMutex mutex;
    QWaitCondition changed;
    QMap<QString, int> counts;
    QString held;
    QString failing;
};

// Releases a held decode and waits for the pool's tasks, whatever the
// test's verdict, before the decoder they use goes.
class Finish {
public:
    Finish(Decoder& decoder, QThreadPool& pool)
        : decoder(decoder)
        , pool(pool)
    {
    }
    ~Finish()
    {
        decoder.release();
        pool.waitForDone();
    }

private:
    Decoder& decoder;
    QThreadPool& pool;
};

} // namespace

class TestLogoCache : public QObject {
    Q_OBJECT
private slots:
    void eachLogoDecodedOnce_data();
    void eachLogoDecodedOnce();
    void boundsKeepTheLatestLogos_data();
    void boundsKeepTheLatestLogos();
    void anotherLogoDoesNotWaitForAHeldDecode();
    void throwingDecodeEndsEveryWait_data();
    void throwingDecodeEndsEveryWait();
};

void TestLogoCache::eachLogoDecodedOnce_data()
{
    QTest::addColumn<QVector<int>>("seeds");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("one logo, eight threads at once") << QVector<int>(8, 1) << true;
    QTest::newRow("two logos in turn") << QVector<int> { 1, 2, 1, 2, 1, 2 } << false;
    QTest::newRow("two logos, eight threads at once") << QVector<int> { 1, 2, 1, 2, 1, 2, 1, 2 } << true;
    QTest::newRow("three logos in turn") << QVector<int> { 1, 2, 3, 3, 1, 2 } << false;
}

void TestLogoCache::eachLogoDecodedOnce()
{
    QFETCH(QVector<int>, seeds);
    QFETCH(bool, atOnce);
    Decoder decoder;
    LogoCache cache(decoder.function());
    QThreadPool pool;
    pool.setMaxThreadCount(seeds.size());
    const Finish finish(decoder, pool);

    QVector<QString> texts;
    for (int seed : qAsConst(seeds))
        texts.append(logoText(seed));
    QVector<QImage> logos(texts.size());
    if (atOnce) {
        QVector<QFuture<QImage>> futures;
        for (const QString& text : qAsConst(texts))
            futures.append(QtConcurrent::run(&pool, [&cache, text] { return cache.logo(text); }));
        for (int i = 0; i < futures.size(); ++i)
            logos[i] = futures[i].result();
    } else {
        for (int i = 0; i < texts.size(); ++i)
            logos[i] = cache.logo(texts.at(i));
    }

    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(decoder.count(texts.at(i)), 1);
        const QImage direct = MGraphX::imageFromDataUri(texts.at(i));
        QVERIFY(!direct.isNull());
        QCOMPARE(logos.at(i).format(), direct.format());
        const QString diff = GwTest::exactImageCompare(logos.at(i), direct);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
}

void TestLogoCache::boundsKeepTheLatestLogos_data()
{
    // Bytes of one kept logo of logoText(): its picture and its text.
    const qint64 one = MGraphX::imageFromDataUri(logoText(1)).sizeInBytes() + 2 * logoText(1).size();
    QTest::addColumn<int>("logoLimit");
    QTest::addColumn<qint64>("byteLimit");
    QTest::addColumn<QVector<int>>("seeds");
    QTest::addColumn<QVector<int>>("decodes"); // of seeds 1, 2, 3 in the end

    QTest::newRow("within both bounds")
        << 3 << 3 * one << QVector<int> { 1, 2, 3, 1, 2, 3 } << QVector<int> { 1, 1, 1 };
    QTest::newRow("the least recently used goes past the count")
        << 2 << 3 * one << QVector<int> { 1, 2, 1, 3, 1, 2 } << QVector<int> { 1, 2, 1 };
    QTest::newRow("the least recently used goes past the bytes")
        << 3 << 2 * one << QVector<int> { 1, 2, 1, 3, 1, 2 } << QVector<int> { 1, 2, 1 };
    QTest::newRow("the latest stays whatever its size")
        << 3 << qint64(0) << QVector<int> { 1, 1, 2, 2, 1 } << QVector<int> { 2, 1, 0 };
}

void TestLogoCache::boundsKeepTheLatestLogos()
{
    QFETCH(int, logoLimit);
    QFETCH(qint64, byteLimit);
    QFETCH(QVector<int>, seeds);
    QFETCH(QVector<int>, decodes);
    Decoder decoder;
    LogoCache cache(decoder.function(), logoLimit, byteLimit);
    for (int seed : qAsConst(seeds)) {
        const QString diff = GwTest::exactImageCompare(
            cache.logo(logoText(seed)), MGraphX::imageFromDataUri(logoText(seed)));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    for (int seed = 1; seed <= 3; ++seed)
        QCOMPARE(decoder.count(logoText(seed)), decodes.at(seed - 1));
}

void TestLogoCache::anotherLogoDoesNotWaitForAHeldDecode()
{
    const QString first = logoText(1);
    const QString second = logoText(2);
    Decoder decoder;
    decoder.hold(first);
    LogoCache cache(decoder.function());
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    const Finish finish(decoder, pool);

    QFuture<QImage> firstLogo = QtConcurrent::run(&pool, [&cache, first] { return cache.logo(first); });
    QVERIFY(decoder.awaitStart(first));
    // Asked for again meanwhile: waits for the decode under way.
    QFuture<QImage> firstAgain = QtConcurrent::run(&pool, [&cache, first] { return cache.logo(first); });

    QFuture<QImage> secondLogo = QtConcurrent::run(&pool, [&cache, second] { return cache.logo(second); });
    // The bound only ends a test that would otherwise hang.
    QTRY_VERIFY_WITH_TIMEOUT(secondLogo.isFinished(), 60000);
    QString diff = GwTest::exactImageCompare(secondLogo.result(), MGraphX::imageFromDataUri(second));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QVERIFY(!firstLogo.isFinished());

    decoder.release();
    for (QFuture<QImage>* future : { &firstLogo, &firstAgain }) {
        diff = GwTest::exactImageCompare(future->result(), MGraphX::imageFromDataUri(first));
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }
    QCOMPARE(decoder.count(first), 1);
    QCOMPARE(decoder.count(second), 1);
}

void TestLogoCache::throwingDecodeEndsEveryWait_data()
{
    QTest::addColumn<bool>("prefetched");
    QTest::newRow("decoded for a caller") << false;
    QTest::newRow("prefetched") << true;
}

// A decode that runs out of memory gives every caller waiting for it a null
// image, not a wait without end, and the next caller decodes afresh.
void TestLogoCache::throwingDecodeEndsEveryWait()
{
    QFETCH(bool, prefetched);
    const QString text = logoText(1);
    Decoder decoder;
    decoder.hold(text);
    decoder.failOnce(text);
    LogoCache cache(decoder.function());
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    const Finish finish(decoder, pool);

    QVector<QFuture<QImage>> callers;
    if (prefetched)
        cache.prefetch(text);
    else
        callers.append(QtConcurrent::run(&pool, [&cache, text] { return cache.logo(text); }));
    QVERIFY(decoder.awaitStart(text));
    for (int waiter = 0; waiter < 3; ++waiter)
        callers.append(QtConcurrent::run(&pool, [&cache, text] { return cache.logo(text); }));
    QTRY_COMPARE_WITH_TIMEOUT(cache.waitingCallers(), 3, 60000);
    decoder.release();
    // The bound only ends a test that would otherwise hang.
    for (const QFuture<QImage>& caller : qAsConst(callers))
        QTRY_VERIFY_WITH_TIMEOUT(caller.isFinished(), 60000);
    for (const QFuture<QImage>& caller : qAsConst(callers))
        QVERIFY(caller.result().isNull());
    QCOMPARE(decoder.count(text), 1);

    const QString diff = GwTest::exactImageCompare(cache.logo(text), MGraphX::imageFromDataUri(text));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QCOMPARE(decoder.count(text), 2);
}

GW_TEST_MAIN(TestLogoCache)
#include "tst_logocache.moc"
