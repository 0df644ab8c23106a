/*
 * Checks the functions that read a regular file up to a size limit, tell regular files from other
 * kinds, and build or claim numbered file names. readRegularFile returns a FileReadStatus and
 * fills its data argument, which is expected to be empty after a failure. An optional callback
 * lets the caller stop a read. The tests share one temporary directory, so a name that one of them
 * needs free, such as "missing", must not be created by another.
 */
#include "BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>

class tst_BoundedFile : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void readsRegularFilesUpToTheLimit_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<int>("status");
        QTest::newRow("empty file") << 0 << qint64(10) << int(FileReadStatus::Ok);
        QTest::newRow("smaller than the limit") << 5 << qint64(10) << int(FileReadStatus::Ok);
        QTest::newRow("exactly the limit") << 10 << qint64(10) << int(FileReadStatus::Ok);
        QTest::newRow("one byte over") << 11 << qint64(10) << int(FileReadStatus::TooLarge);
        // The limit is 2^40 bytes for a file of 7, so it cannot serve as the size of a buffer.
        QTest::newRow("limit past what memory holds") << 7 << (qint64(1) << 40) << int(FileReadStatus::Ok);
    }
    void readsRegularFilesUpToTheLimit()
    {
        QFETCH(int, size);
        QFETCH(qint64, maximum);
        QFETCH(int, status);
        const QByteArray bytes(size, 'x');
        const QString path = write("file", bytes);
        // Starts with old content to show that a read replaces it and that a refused read clears
        // it.
        QByteArray data("stale");
        QCOMPARE(int(readRegularFile(path, maximum, data)), status);
        QCOMPARE(data, status == int(FileReadStatus::Ok) ? bytes : QByteArray());
    }

    // A photo of hundreds of megabytes is read in pieces, and a caller that
    // no longer wants it is heard between them.
    void readEndsWhenCancelled_data()
    {
        QTest::addColumn<int>("stopAt");
        QTest::newRow("before the first piece") << 1;
        QTest::newRow("after the first piece") << 2;
        QTest::newRow("never") << 0;
    }
    void readEndsWhenCancelled()
    {
        QFETCH(int, stopAt);
        // 40 << 20 is 41943040 bytes, enough to need several pieces.
        const QByteArray bytes(40 << 20, 'x');
        const QString path = write("large", bytes);
        int asked = 0;
        QByteArray data("stale");
        // The callback counts its calls and asks to stop at call number stopAt. The count is
        // raised before the comparison, so 0 never matches and the read runs to its end.
        const FileReadStatus status
            = readRegularFile(path, qint64(1) << 30, data, [&asked, stopAt] { return ++asked == stopAt; });
        if (stopAt == 0) {
            QCOMPARE(status, FileReadStatus::Ok);
            QCOMPARE(data, bytes);
            QVERIFY(asked > 2);
        } else {
            QCOMPARE(status, FileReadStatus::Unreadable);
            QCOMPARE(data, QByteArray());
            // After the callback has said stop it must not be asked again, so the count ends
            // exactly at stopAt.
            QCOMPARE(asked, stopAt);
        }
    }

    void followsSymlinksToRegularFiles()
    {
        const QString target = write("target", "photo");
        const QString link = m_dir.filePath("link");
        QVERIFY(QFile::link(target, link));
        QByteArray data;
        QCOMPARE(readRegularFile(link, 100, data), FileReadStatus::Ok);
        QCOMPARE(data, QByteArray("photo"));
        QVERIFY(isRegularFile(link));
        // A link is judged by its target, here a regular file.
        QVERIFY(mayReplaceWithFile(link));
    }

    void refusesWhatIsNoRegularFile()
    {
        // A FIFO would block a plain open until a writer comes: it must be
        // refused without waiting.
        const QString fifo = m_dir.filePath("pipe.jpg");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QByteArray data;
        QCOMPARE(readRegularFile(fifo, 100, data), FileReadStatus::NotRegular);
        QCOMPARE(readRegularFile(m_dir.path(), 100, data), FileReadStatus::NotRegular);
        // A character device that supplies bytes without end, so it must be refused by its kind
        // and not by how much was read.
        QCOMPARE(readRegularFile(QStringLiteral("/dev/zero"), 100, data), FileReadStatus::NotRegular);
        QCOMPARE(readRegularFile(m_dir.filePath("missing"), 100, data), FileReadStatus::Unreadable);
        QCOMPARE(readRegularFile(QString(), 100, data), FileReadStatus::Unreadable);
        QVERIFY(data.isEmpty());

        QVERIFY(!isRegularFile(fifo));
        QVERIFY(!isRegularFile(m_dir.path()));
        QVERIFY(!isRegularFile(m_dir.filePath("missing")));

        QVERIFY(!mayReplaceWithFile(fifo));
        QVERIFY(!mayReplaceWithFile(QStringLiteral("/dev/null")));
        QVERIFY(!mayReplaceWithFile(m_dir.path()));
        // A free name may be written to, although isRegularFile says no for it.
        QVERIFY(mayReplaceWithFile(m_dir.filePath("missing")));
        QVERIFY(mayReplaceWithFile(write("plain", "x")));
    }

    void numberedNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("copy");
        QTest::addColumn<QString>("expected");
        QTest::newRow("copy 1 is the name") << "/d/shot.png" << 1 << "/d/shot.png";
        QTest::newRow("before the suffix") << "/d/shot.png" << 2 << "/d/shot_2.png";
        QTest::newRow("before the last suffix") << "/d/a.tar.gz" << 3 << "/d/a.tar_3.gz";
        // The dot belongs to the directory, so the number goes at the end of the name.
        QTest::newRow("no suffix") << "/d.x/shot" << 2 << "/d.x/shot_2";
        // A leading dot does not start a suffix.
        QTest::newRow("hidden file") << "/d/.shot" << 2 << "/d/.shot_2";
    }

    void numberedNames()
    {
        QFETCH(QString, path);
        QFETCH(int, copy);
        QFETCH(QString, expected);
        QCOMPARE(numberedFileName(path, copy), expected);
    }

    // Whatever stands at a name keeps it, even a link to nowhere; the new
    // name is an empty file of the mode the umask gives.
    void claimsTheFirstFreeName()
    {
        const QString path = m_dir.filePath("claim.png");
        // Claiming creates the file, so the same request then finds the name taken and moves on to
        // "claim_2.png".
        QCOMPARE(claimNewFileName(path), path);
        QCOMPARE(claimNewFileName(path), m_dir.filePath("claim_2.png"));
        QVERIFY(QFile::link(m_dir.filePath("nowhere"), m_dir.filePath("claim_3.png")));
        QVERIFY(QDir().mkdir(m_dir.filePath("claim_4.png")));
        // The umask belongs to the whole process, so it is put back before any check can leave the
        // function. With 022, a mode of 0666 becomes 0644.
        const mode_t mask = ::umask(022);
        const QString fifth = claimNewFileName(path);
        ::umask(mask);
        QCOMPARE(fifth, m_dir.filePath("claim_5.png"));
        // Had the claim followed the dangling link, this target would now exist.
        QVERIFY(!QFileInfo::exists(m_dir.filePath("nowhere")));
        struct stat status { };
        // lstat looks at the name itself, so a symbolic link would not pass for a regular file.
        QCOMPARE(::lstat(QFile::encodeName(fifth).constData(), &status), 0);
        QVERIFY(S_ISREG(status.st_mode));
        QCOMPARE(int(status.st_mode & 0777), 0644);
        QCOMPARE(qint64(status.st_size), qint64(0));
        // With no directory to create the file in, the result is an empty name.
        QCOMPARE(claimNewFileName(m_dir.filePath("missing/claim.png")), QString());
    }

private:
    // Returns an empty path when the file cannot be written in full. The file is closed when the
    // function returns, so its bytes are there for the reader.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return file.fileName();
    }

    // Lives as long as the test object and removes its contents when destroyed.
    QTemporaryDir m_dir;
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_BoundedFile)
#include "tst_boundedfile.moc"
