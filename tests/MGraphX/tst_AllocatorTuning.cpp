#include "AllocatorTuning.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QtTest>

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// A sanitizer has an allocator of its own, and its shadow memory and
// quarantine count in the resident size.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool cLibraryAllocates = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool cLibraryAllocates = false;
#else
constexpr bool cLibraryAllocates = true;
#endif
#else
constexpr bool cLibraryAllocates = true;
#endif

qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

#if defined(__GLIBC__)
// Bytes in blocks that have mappings of their own.
qint64 mappedApart()
{
    return qint64(mallinfo2().hblkhd);
}
#endif

} // namespace

class TestAllocatorTuning : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
#if !defined(__GLIBC__)
        QSKIP("only the GNU C library's allocator is tuned");
#endif
        if (!cLibraryAllocates)
            QSKIP("a sanitizer's allocator serves the program");
        MGraphX::tuneAllocator();
    }

    // A block on the heap is allocated, grown and freed under the arena's
    // lock, which the window's allocations wait for: a worker's photo there
    // stalled the window for over 100 ms. Photos, files read whole and
    // large encoded output get mappings of their own.
    void largeBlocksAreMappedApart_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("bytes");
        QTest::newRow("a 24 MP photo") << QSize(6000, 4000) << 0;
        QTest::newRow("a file read whole") << QSize() << (40 << 20);
        QTest::newRow("a block at the threshold") << QSize() << int(MGraphX::pictureMappingThreshold);
    }
    void largeBlocksAreMappedApart()
    {
#if defined(__GLIBC__)
        QFETCH(QSize, picture);
        QFETCH(int, bytes);
        const qint64 before = mappedApart();
        qint64 size = 0;
        {
            QImage image;
            QByteArray block;
            if (picture.isValid()) {
                image = QImage(picture, QImage::Format_ARGB32);
                size = image.sizeInBytes();
            } else {
                block = QByteArray(bytes, '\0');
                size = block.size();
            }
            QVERIFY2(mappedApart() - before >= size, QByteArray::number(mappedApart() - before).constData());
        }
        QCOMPARE(mappedApart(), before);
#endif
    }

    // A block grown by realloc, as an encoder's output is, ends mapped:
    // the system grows it without a copy under the arena's lock.
    void growingOutputStaysMapped()
    {
#if defined(__GLIBC__)
        const qint64 before = mappedApart();
        QByteArray output;
        for (int i = 0; i < 64; ++i)
            output.append(QByteArray(1 << 20, char(i)));
        QVERIFY(mappedApart() - before >= output.size());
        QCOMPARE(output.at(63 << 20), char(63));
#endif
    }

    // A photo freed leaves the process: the export's memory is what its
    // photos hold, and what its budget charges, not what earlier photos
    // left on a heap.
    void freedPicturesLeaveTheProcess()
    {
        const qint64 before = residentBytes();
        if (before < 0)
            QSKIP("the system does not tell the resident size");
        const qint64 size = qint64(64) << 20;
        {
            QImage photo(4096, 4096, QImage::Format_ARGB32);
            photo.fill(Qt::red);
            QVERIFY(residentBytes() - before >= size * 9 / 10);
        }
        const qint64 kept = residentBytes() - before;
        QVERIFY2(kept < size / 8, QByteArray::number(kept).constData());
    }
};

QTEST_GUILESS_MAIN(TestAllocatorTuning)
#include "tst_AllocatorTuning.moc"
