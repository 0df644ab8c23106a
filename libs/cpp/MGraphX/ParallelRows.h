#pragma once

#include <QtGlobal>

#include <functional>

namespace MGraphX {

// Splits the index range [0, count) into blocks and runs `work(first, last)`
// for each block (last exclusive), spread over the library's own worker
// threads; the calling thread works too and returns when every block is
// done. `costPerIndex` (roughly the pixels behind one index) keeps small
// jobs, such as the preview's, on the calling thread. Blocks never overlap,
// so work that writes only its own rows gives the same result whatever the
// number of threads.
void parallelRows(int count, qint64 costPerIndex, const std::function<void(int first, int last)>& work);

// Threads that may work on one call at once, the caller included: the
// processors this process may use.
int parallelRowsThreadCount();

// While on, calls from this thread run all their rows on it. A caller that
// already keeps every processor busy with jobs of its own (several photos
// at once) sets it, so the row workers are not asked for more threads than
// there are processors. The results are the same either way.
void setRowsOnCallingThread(bool on);

} // namespace MGraphX
