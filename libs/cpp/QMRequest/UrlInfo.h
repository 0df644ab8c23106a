#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <memory>

namespace QMRequest {

// One entry of a remote directory listing. A default entry has no record and
// is invalid; the first setter creates the record with its defaults (a
// readable, writable plain file).
class UrlInfo {
public:
    enum SortKey { ByName = 0, ByLastModified = 1, BySize = 2 };

    UrlInfo();
    UrlInfo(const UrlInfo& other);
    UrlInfo(const QString& name, int permissions, const QString& owner, const QString& group, qint64 size,
        const QDateTime& lastModified, const QDateTime& lastRead, bool isDir, bool isFile, bool isSymLink,
        bool isWritable, bool isReadable, bool isExecutable);
    UrlInfo(const QUrl& url, int permissions, const QString& owner, const QString& group, qint64 size,
        const QDateTime& lastModified, const QDateTime& lastRead, bool isDir, bool isFile, bool isSymLink,
        bool isWritable, bool isReadable, bool isExecutable);
    virtual ~UrlInfo();

    // Copy and swap, so assigning an entry to itself keeps its record.
    UrlInfo& operator=(UrlInfo other);

    virtual void setName(const QString& name);
    virtual void setDir(bool on);
    virtual void setFile(bool on);
    virtual void setSymLink(bool on);
    virtual void setOwner(const QString& owner);
    virtual void setGroup(const QString& group);
    virtual void setSize(qint64 size);
    virtual void setWritable(bool on);
    virtual void setReadable(bool on);
    virtual void setPermissions(int permissions);
    virtual void setLastModified(const QDateTime& time);
    void setLastRead(const QDateTime& time);

    QString name() const;
    int permissions() const;
    QString owner() const;
    QString group() const;
    qint64 size() const;
    QDateTime lastModified() const;
    QDateTime lastRead() const;
    bool isDir() const;
    bool isFile() const;
    bool isSymLink() const;
    bool isWritable() const;
    bool isReadable() const;
    bool isExecutable() const;
    bool isValid() const;

    // lessThan answers true for equal entries, so it is no strict ordering:
    // never hand it to std::sort or qSort.
    static bool greaterThan(const UrlInfo& a, const UrlInfo& b, int sortBy);
    static bool lessThan(const UrlInfo& a, const UrlInfo& b, int sortBy);
    static bool equal(const UrlInfo& a, const UrlInfo& b, int sortBy);

    bool operator==(const UrlInfo& other) const;
    bool operator!=(const UrlInfo& other) const { return !(*this == other); }

private:
    struct Record;
    Record& record();
    std::unique_ptr<Record> d;
};

} // namespace QMRequest
