#include "platform/quit_request.h"

namespace platform {
namespace {

bool& Pending() {
    static bool pending = false;
    return pending;
}

}  // namespace

void RequestQuit() { Pending() = true; }

bool TakeQuitRequest() {
    bool was = Pending();
    Pending() = false;
    return was;
}

}  // namespace platform
