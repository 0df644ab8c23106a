#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QUrl>

// What one export run is told: the stored export settings and the photos to
// export. The window reads them on the GUI thread when the run starts, so
// that the export reads no settings store and no window state of its own.
struct ExportSettings {
    QString format;
    // The stored JPEG quality; the run uses it only for JPEG.
    int quality = -1;
    bool rename = false;
    QString newName;
    int numbering = 0;
    // What output without transparency is laid over.
    QColor background;
    // Whether the output folder is shown once the run is done.
    bool openLocation = false;
    QList<QUrl> photos;
};
