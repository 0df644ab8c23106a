#pragma once

namespace MGraphX {

// Lets the C library keep freed image buffers for the next image instead of
// handing them back to the system. A full-size photo buffer is tens of
// megabytes; mapping fresh pages for every intermediate image costs far more
// than the operations themselves. Call once at program start, before other
// threads run. Does nothing where the C library offers no such setting.
void tuneAllocator();

} // namespace MGraphX
