#pragma once

#include <QPair>
#include <QSize>
#include <QString>
#include <QVector>

// The most bytes one photo holds at once on its way through an export, told
// from the photo's size and the steps' geometry before any pixel is decoded:
// the photo as decoded; at each step its input, the step's result and what
// the step holds besides; at the end the result, the copy JPEG output
// flattens it into, the encoded file and the picture the window shows.
// Never below what the photo really holds, so that the export's memory
// budget holds whatever the flow makes of a photo.
qint64 predictedWorkingSet(const QSize& photo, const QVector<QPair<QString, QString>>& operations);
