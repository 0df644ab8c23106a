#include "LateRelease.h"

#include <QThreadPool>

namespace MTools {

void startReleaseTask(QRunnable* task)
{
    // One thread: releases wait behind each other, never behind work.
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(1);
        return true;
    }();
    Q_UNUSED(sized);
    pool.start(task);
}

} // namespace MTools
