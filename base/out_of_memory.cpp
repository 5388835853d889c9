#include "base/out_of_memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "base/exit_codes.h"
#include "base/fatal_stop.h"
#include "base/program_end.h"

namespace {

// Should the way out itself find no memory, the run still ends with the same code.
void LastResort() {
    std::fflush(stdout);
    std::_Exit(kExitOutOfMemory);
}

void AllocationFailed() {
    std::set_new_handler(LastResort);
    OutOfMemory();
}

}  // namespace

void InstallOutOfMemoryHandler() {
    std::set_new_handler(AllocationFailed);
}

void OutOfMemory() {
    // The expanded memory goes first, unseen: it is by far the largest block, and giving it back
    // leaves room for the way out.
    ReleaseRegistered();
    FatalStop(
        "\nError allocating memory\n\n"
        "TARVIK needs at least 600k of conventional memory to run correctly!\n ",
        kExitOutOfMemory);
}
