/*
 * Holds the metadata of a listing entry in a heap record that exists only once the entry has data.
 * The full constructors and the setters create that record, while the getters only read it and
 * answer a neutral value when it is absent. Copying duplicates the record, so two entries never
 * share one. The static comparisons go through the getters and therefore accept invalid entries
 * too, whereas equality looks at the records themselves.
 */
#include "UrlInfo.h"

#include <QFileInfo>
#include <utility>

namespace QMRequest {

struct UrlInfo::Record {
    QString name;
    int permissions = 0;
    QString owner;
    QString group;
    qint64 size = 0;
    QDateTime lastModified;
    QDateTime lastRead;
    bool isDir = false;
    bool isFile = true;
    bool isSymLink = false;
    bool isWritable = true;
    bool isReadable = true;
    bool isExecutable = false;

    // Compares every field, so a field added to the record must be added here too, or entries
    // differing only in it count as equal.
    bool operator==(const Record& o) const
    {
        return name == o.name && permissions == o.permissions && owner == o.owner && group == o.group
            && size == o.size && lastModified == o.lastModified && lastRead == o.lastRead && isDir == o.isDir
            && isFile == o.isFile && isSymLink == o.isSymLink && isWritable == o.isWritable
            && isReadable == o.isReadable && isExecutable == o.isExecutable;
    }
};

UrlInfo::UrlInfo() = default;

// The unique_ptr cannot be copied, so the record is cloned; a copy of an invalid entry stays
// invalid.
UrlInfo::UrlInfo(const UrlInfo& other)
    : d(other.d ? std::make_unique<Record>(*other.d) : nullptr)
{
}

UrlInfo::UrlInfo(const QString& name, int permissions, const QString& owner, const QString& group,
    qint64 size, const QDateTime& lastModified, const QDateTime& lastRead, bool isDir, bool isFile,
    bool isSymLink, bool isWritable, bool isReadable, bool isExecutable)
    : d(std::make_unique<Record>())
{
    d->name = name;
    d->permissions = permissions;
    d->owner = owner;
    d->group = group;
    d->size = size;
    d->lastModified = lastModified;
    d->lastRead = lastRead;
    d->isDir = isDir;
    d->isFile = isFile;
    d->isSymLink = isSymLink;
    d->isWritable = isWritable;
    d->isReadable = isReadable;
    d->isExecutable = isExecutable;
}

// The name is what follows the last slash of the decoded path: "/pub/my%20file.txt" gives "my
// file.txt", and "/pub/" gives an empty name.
UrlInfo::UrlInfo(const QUrl& url, int permissions, const QString& owner, const QString& group, qint64 size,
    const QDateTime& lastModified, const QDateTime& lastRead, bool isDir, bool isFile, bool isSymLink,
    bool isWritable, bool isReadable, bool isExecutable)
    : UrlInfo(QFileInfo(url.path(QUrl::FullyDecoded)).fileName(), permissions, owner, group, size,
        lastModified, lastRead, isDir, isFile, isSymLink, isWritable, isReadable, isExecutable)
{
}

// Defined here because the unique_ptr can delete a Record only where that type is complete.
UrlInfo::~UrlInfo() = default;

UrlInfo& UrlInfo::operator=(UrlInfo other)
{
    // The old record leaves with the parameter and is freed when that goes out of scope.
    std::swap(d, other.d);
    return *this;
}

// Every setter passes through here, so even setting a default value, such as size 0, makes an
// invalid entry valid.
UrlInfo::Record& UrlInfo::record()
{
    if (!d)
        d = std::make_unique<Record>();
    return *d;
}

void UrlInfo::setName(const QString& name)
{
    record().name = name;
}
void UrlInfo::setDir(bool on)
{
    record().isDir = on;
}
void UrlInfo::setFile(bool on)
{
    record().isFile = on;
}
void UrlInfo::setSymLink(bool on)
{
    record().isSymLink = on;
}
void UrlInfo::setOwner(const QString& owner)
{
    record().owner = owner;
}
void UrlInfo::setGroup(const QString& group)
{
    record().group = group;
}
void UrlInfo::setSize(qint64 size)
{
    record().size = size;
}
void UrlInfo::setWritable(bool on)
{
    record().isWritable = on;
}
void UrlInfo::setReadable(bool on)
{
    record().isReadable = on;
}
void UrlInfo::setPermissions(int permissions)
{
    record().permissions = permissions;
}
void UrlInfo::setLastModified(const QDateTime& time)
{
    record().lastModified = time;
}
void UrlInfo::setLastRead(const QDateTime& time)
{
    record().lastRead = time;
}

QString UrlInfo::name() const
{
    return d ? d->name : QString();
}
int UrlInfo::permissions() const
{
    return d ? d->permissions : 0;
}
QString UrlInfo::owner() const
{
    return d ? d->owner : QString();
}
QString UrlInfo::group() const
{
    return d ? d->group : QString();
}
qint64 UrlInfo::size() const
{
    return d ? d->size : 0;
}
QDateTime UrlInfo::lastModified() const
{
    return d ? d->lastModified : QDateTime();
}
QDateTime UrlInfo::lastRead() const
{
    return d ? d->lastRead : QDateTime();
}
bool UrlInfo::isDir() const
{
    return d && d->isDir;
}
bool UrlInfo::isFile() const
{
    // An invalid entry answers false here, although a fresh record starts with isFile true.
    return d && d->isFile;
}
bool UrlInfo::isSymLink() const
{
    return d && d->isSymLink;
}
bool UrlInfo::isWritable() const
{
    return d && d->isWritable;
}
bool UrlInfo::isReadable() const
{
    return d && d->isReadable;
}
bool UrlInfo::isExecutable() const
{
    return d && d->isExecutable;
}
bool UrlInfo::isValid() const
{
    return d != nullptr;
}

// Only the chosen key counts, and an invalid entry sorts as an empty name, a null time or size 0.
// With BySize, 7 against 5 is true and 5 against 5 is false.
bool UrlInfo::greaterThan(const UrlInfo& a, const UrlInfo& b, int sortBy)
{
    switch (sortBy) {
    case ByName:
        return b.name() < a.name();
    case ByLastModified:
        return b.lastModified() < a.lastModified();
    case BySize:
        return b.size() < a.size();
    default:
        return false;
    }
}

bool UrlInfo::lessThan(const UrlInfo& a, const UrlInfo& b, int sortBy)
{
    // With BySize, 5 against 5 gives true, since neither is greater. An unknown key gives true for
    // any pair.
    return !greaterThan(a, b, sortBy);
}

bool UrlInfo::equal(const UrlInfo& a, const UrlInfo& b, int sortBy)
{
    switch (sortBy) {
    case ByName:
        return a.name() == b.name();
    case ByLastModified:
        return a.lastModified() == b.lastModified();
    case BySize:
        return a.size() == b.size();
    default:
        return false;
    }
}

bool UrlInfo::operator==(const UrlInfo& other) const
{
    // Two invalid entries are equal; an invalid one never equals one with a record, even if that
    // holds only defaults.
    if (!d || !other.d)
        return !d && !other.d;
    return *d == *other.d;
}

} // namespace QMRequest
