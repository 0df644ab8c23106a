#pragma once

#include <functional>

namespace MGraphX {

// Qt 5.15 splits a large smooth scale or generic conversion of a QImage over
// its global thread pool and waits for the pieces on a semaphore on the
// caller's stack. The last piece's release still clears a bit of that
// semaphore's word after handing the caller its tokens, so a caller that has
// already returned may have that bit cleared in whatever frame now stands
// there (a stack canary: "stack smashing detected"). On a thread of the
// global pool itself Qt does the work inline and waits for nothing.
//
// Runs `work` on a thread of Qt's global pool and returns once it has ended,
// rethrowing what it threw; on such a thread already, runs it in place. For
// as long as the work runs the pool is lent one thread more, so that the
// window's own uses of the pool (Qt's pieces of its scales, the preview's
// operations) never queue behind long work of ours. The wait is on state
// the work keeps alive itself, never on the caller's stack.
//
// Every thread of ours that hands a large picture to Qt's image routines
// runs its work through this; the caller keeps its own limits (how many
// pieces of work at once, in which order), since each one waits for its own.
void runWhereQtWorksInline(const std::function<void()>& work);

// Whether Qt's image routines work inline on the calling thread: it is one
// of the global pool's.
bool qtWorksInline();

} // namespace MGraphX
