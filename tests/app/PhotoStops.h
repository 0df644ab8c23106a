// Whether a photo's read ends as stopped at whichever question it asks.
#pragma once

#include "photos/PhotoReading.h"

#include <QImage>
#include <QString>

namespace PhotoStops {

// Reads `path` whole, counting the questions about a Stop it asks (at
// least `asks` of them), then once for each of those questions with the
// Stop given there: every such read must end as stopped, having asked
// nothing after it (and, under AddressSanitizer, written nothing outside
// its buffers). Empty when so, else what went otherwise.
inline QString failureToStopAtEveryQuestion(const QString& path, int asks)
{
    int asked = 0;
    PhotoProblem problem = PhotoProblem::Unreadable;
    const QImage whole = readPhoto(path, &problem, [&asked] {
        ++asked;
        return false;
    });
    if (problem != PhotoProblem::None || whole.isNull())
        return QStringLiteral("the whole read failed");
    if (asked < asks)
        return QStringLiteral("%1 questions, fewer than %2").arg(asked).arg(asks);
    for (int stopAt = 1; stopAt <= asked; ++stopAt) {
        int askedNow = 0;
        problem = PhotoProblem::None;
        const QImage stopped
            = readPhoto(path, &problem, [&askedNow, stopAt] { return ++askedNow >= stopAt; });
        if (!stopped.isNull() || problem != PhotoProblem::Cancelled || askedNow != stopAt)
            return QStringLiteral("stopped at question %1: %2 a picture, problem %3, %4 questions")
                .arg(stopAt)
                .arg(stopped.isNull() ? QStringLiteral("no") : QStringLiteral("with"))
                .arg(int(problem))
                .arg(askedNow);
    }
    return QString();
}

} // namespace PhotoStops
