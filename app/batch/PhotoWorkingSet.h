#pragma once

#include "nodes/NodeRegistry.h"

#include <QImage>
#include <QPair>
#include <QSize>
#include <QString>
#include <QVector>

// The most bytes one photo holds at once on its way through an export, told
// from the photo's size and the steps' geometry before any pixel is decoded:
// the photo as decoded; at each step its input, the step's result and what
// the step holds besides; at the end the result, the copy it is laid over
// the background in, what the writer of `format` holds to encode it (the
// encoded file among it) and the picture the window shows. Never below what
// the photo really holds, so that the export's memory budget holds whatever
// the flow makes of a photo.
qint64 predictedWorkingSet(const QSize& photo, const QVector<QPair<QString, QString>>& operations,
    const QString& format = QStringLiteral("JPEG"));
// The same for steps read once for the run.
qint64 predictedWorkingSet(const QSize& photo, const QVector<PreparedStep>& steps,
    const QString& format = QStringLiteral("JPEG"));

// The most bytes held while a photo of `photo` pixels, read as a picture of
// `pictureBytes` in `decoded` pixels, becomes the 32-bit picture the steps
// work on: both pictures side by side, or the first alone where Qt converts
// it within its own buffer. A format the reader does not name is taken for
// one converted into a copy.
qint64 predictedConversion(const QSize& photo, QImage::Format decoded, qint64 pictureBytes);
