/*
 * Keeps one flag in the emulated PC, so several requests made before a take count as one.
 */
#include "platform/quit_request.h"

#include "platform/emulated_pc.h"

namespace platform {
namespace {

bool& Pending() {
    return emulatedPc.quitRequested;
}

}  // namespace

void RequestQuit() {
    Pending() = true;
}

bool TakeQuitRequest() {
    bool was = Pending();
    Pending() = false;
    return was;
}

}  // namespace platform
