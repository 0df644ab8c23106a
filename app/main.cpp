#include "AllocatorTuning.h"
#include "Startup.h"

int main(int argc, char* argv[])
{
    MGraphX::tuneAllocator();
    Startup program(argc, argv);
    return program.exec();
}
