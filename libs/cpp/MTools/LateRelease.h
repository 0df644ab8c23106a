#pragma once

#include <QRunnable>

#include <utility>

namespace MTools {

// Starts `task` on the one thread kept for letting go of large data.
void startReleaseTask(QRunnable* task);

// Lets go of `doomed` on a thread of its own rather than the caller's. The
// last copy of a picture of hundreds of megabytes gives its pages back to
// the system as it goes, which takes a third of a second for 300 MB: a
// window's thread must not wait for that. The data are held until then, so
// call this only with what is no longer wanted.
template <typename T> void releaseElsewhere(T&& doomed)
{
    using Held = std::decay_t<T>;
    startReleaseTask(QRunnable::create([held = Held(std::forward<T>(doomed))]() mutable { held = Held(); }));
}

} // namespace MTools
