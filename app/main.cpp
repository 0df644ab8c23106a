/*
 * Tunes the allocator before constructing Startup, whose exec() result becomes the exit code.
 */
#include "AllocatorTuning.h"
#include "window/Startup.h"

int main(int argc, char* argv[])
{
    MGraphX::tuneAllocator();
    Startup program(argc, argv);
    return program.exec();
}
