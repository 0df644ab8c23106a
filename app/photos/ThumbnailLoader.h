#pragma once

#include "photos/ByteBudget.h"
#include "photos/PhotoReading.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

// The photo list's thumbnails are decoded here, on worker threads of a pool
// of their own, so neither the list nor the preview's operations ever wait
// behind a decode. The newest request runs first: the rows the user looks at
// now are the ones the list asked for last.
//
// Memory is held to a budget as the export's is: before a photo is decoded
// its reading is charged the bytes it will hold, told from its header, and
// it starts only when that fits beside the decodes under way; a photo that
// costs more than the whole budget is decoded alone. A worker waiting for
// room sleeps until a decode ends.
class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    // `cancelled` turns true once the loader has gone (or the program is
    // quitting): the read may then end at once, its result is never used.
    using Reader = PhotoReader;
    // The bytes reading the photo at `path` will hold; on a worker thread.
    using Measure = std::function<qint64(const QString& path)>;

    // Room for a few large scans at once, and for every processor's
    // thumbnail of camera JPEGs, which decode at a fraction of their size.
    static constexpr qint64 defaultMemoryBudget = qint64(512) << 20;

    ThumbnailLoader(Reader reader, Measure measure, QObject* parent = nullptr);
    // Drops what is still queued and never reports again; decodes already
    // running are told to end, and the GUI thread does not wait for them.
    // The program quitting does the same, and then waits for the pool
    // while the application is still there, the decodes of loaders gone
    // before included: a decode nobody wants any more no longer holds the
    // process up at exit, nor runs into the statics it uses as they go.
    ~ThumbnailLoader() override;

    // Queues the photo of `row`, or moves it to the front when it is queued
    // already. `token` comes back with the thumbnail, so the requester can
    // tell a result for a row whose photo has changed since.
    void request(int row, quint64 token, const QString& path);
    // Forgets every queued request (running decodes still report).
    void clear();
    void setReader(Reader reader);
    void setMeasure(Measure measure);
    void setMemoryBudget(qint64 bytes);
    qint64 memoryBudget() const;

    // How often a worker went to sleep because the next photo did not fit
    // beside the decodes under way, over the loader's life.
    int roomHolds() const;

    // The pool every loader shares: as many threads as processors.
    static int threadCount();

signals:
    // Always on the loader's own thread.
    void decoded(int row, quint64 token, QImage thumbnail, PhotoProblem problem);

public:
    // What the loader and its workers share (defined with the workers).
    struct Shared;

private:
    void abandon();

    std::shared_ptr<Shared> shared;
};

// The order the loader takes requests in, kept apart from the threads: the
// newest first, a repeated row moved to the front instead of queued twice,
// and a photo already being decoded not queued again.
class ThumbnailQueue {
public:
    struct Job {
        int row = -1;
        quint64 token = 0;
        QString path;
    };

    void push(const Job& job);
    // False when nothing is queued. The job taken counts as being decoded
    // until finished() is called with its token.
    bool takeNewest(Job* job);
    void finished(quint64 token) { running.remove(token); }
    void clear() { jobs.clear(); }
    int size() const { return jobs.size(); }

private:
    QVector<Job> jobs; // the newest last
    QSet<quint64> running;
};
