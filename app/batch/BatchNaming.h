#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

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

// The folder of a run started at `start` inside `parent` (which ends in
// "/"): the start time as "yyyy-MM-dd_hh-mm-ss", with "-2", "-3" … appended
// when a run of the same second already has that folder; never a folder
// that exists, however many there are. Creates the folder and returns its
// path ending in "/".
QString createRunFolder(const QString& parent, const QDateTime& start);
