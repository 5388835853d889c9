/*
 * Ends the process in a fixed order: the guard, the chosen backend, the registered handlers newest
 * first, then the terminal and standard output.
 */
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/terminal.h"

namespace platform {
namespace {

std::vector<void (*)()>& Handlers() {
    static std::vector<void (*)()> handlers;
    return handlers;
}

void (*endGuard)(int) = nullptr;

}  // namespace

void AtProgramEnd(void (*handler)()) {
    Handlers().push_back(handler);
}

void SetProgramEndGuard(void (*guard)(int exitCode)) {
    endGuard = guard;
}

void GuardProgramEnd(int exitCode) {
    if (endGuard != nullptr) endGuard(exitCode);
}

void TerminateProgram(int exitCode) {
    GuardProgramEnd(exitCode);
    if (Backend* backend = ChosenBackend()) backend->ProgramEnds(exitCode);
    // The list is copied and emptied first, so a handler that calls TerminateProgram again does
    // not start the handlers over.
    auto handlers = Handlers();
    Handlers().clear();
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) (*it)();
    RestoreTerminal();
    std::fflush(stdout);
    std::exit(exitCode);
}

}  // namespace platform
