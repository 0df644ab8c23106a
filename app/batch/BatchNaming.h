#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

// How the export names what it writes: the run's folder, each file's name
// and its extension. Pure functions apart from the folder, which is created.

// The file extension of a writer format: the format in lower case, "jpeg"
// shortened to "jpg".
QString outputExtension(const QString& format);

// The user's new name with every path separator and NUL replaced, so that
// no output name can reach outside the run's folder nor be cut short into
// the name of another photo's output.
QString withoutPathSeparators(const QString& name);

// The longest file name the file systems a photo is written to take, in
// bytes as the name is stored (NAME_MAX).
constexpr int maximumFileNameBytes = 255;

// What an output file is called before its extension: the photo's own
// name, or the user's new name followed by the photo's number.
struct OutputName {
    QString stem;
    QString number;
};

// "stem number.extension", or, when that file name is already in `taken`,
// "stem number_2.extension", "stem number_3.extension" … (the first one not
// taken): two photos of one run never overwrite each other. Only the stem
// gives way to the rest: it is shortened, between two whole characters, so
// that each name fits in maximumFileNameBytes; a stem whose first character
// alone does not fit keeps as many of that character's code points as fit,
// so a stem is never cut to nothing. Dots that start the name, after the
// cut, become "_", so that no output is a hidden file.
QString uniqueFileName(const OutputName& name, const QString& extension, const QSet<QString>& taken);

// The file names of one run's folder known to be taken (written by the run
// or found standing there), and for each photo name the copy number below
// which every file name was found taken. A name taken stays taken for the
// run, so the search for a free name goes on from there: photos of one name
// cost one file name each, however many came before them, where looking
// from "_2" again would fit the stem anew for each one taken.
class RunFileNames {
public:
    // What uniqueFileName(name, extension, every name taken so far) gives.
    QString firstFree(const OutputName& name, const QString& extension);
    void take(const QString& fileName) { taken.insert(fileName); }
    void clear();
    // The file names made since the last clear(): each one fits the stem,
    // a walk along the photo's name.
    qint64 namesMade() const { return made; }

private:
    struct Candidate {
        int copy = 1;
        QString fileName;
    };
    QSet<QString> taken;
    // By photo name and extension: the first copy not yet seen taken.
    QHash<QString, Candidate> candidates;
    qint64 made = 0;
};

// Makes one folder at `path`, with the mode the user's umask gives; 0 when
// made, else the system's error number (EEXIST when anything stands there).
using FolderMaker = std::function<int(const QString& path)>;
int makeFolder(const QString& path);

// The folder of a run started at `start` inside `parent` (which ends in
// "/"): the start time as "yyyy-MM-dd_hh-mm-ss", with "-2", "-3" … appended
// when a run of the same second already has that folder; never a folder
// that exists, however many there are. Creates the folder, and `parent`
// first where it is missing, with `maker`, and returns its path ending in
// "/". When it cannot be made, the path it would have had, and `error`,
// where given, is why (the error number of the step that failed; else 0).
QString createRunFolder(const QString& parent, const QDateTime& start, int* error = nullptr,
    const FolderMaker& maker = makeFolder);
