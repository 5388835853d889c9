#include "platform/emulated_pc.h"

#include <memory>

#include "platform/backend.h"
#include "platform/terminal.h"

namespace platform {

EmulatedPc emulatedPc;
VideoAdapter& videoAdapter = emulatedPc.video;
TextScreen& textScreen = emulatedPc.text;
GraphicsState& graphicsState = emulatedPc.graphics;

void ResetEmulatedPc() {
    // What the host holds for the old machine goes back first.
    CloseAllFiles();
    RestoreTerminal();
    // Destroyed in place, so each record gives back what it owns (the manager its pages).
    std::destroy_at(&emulatedPc);
    std::construct_at(&emulatedPc);
    SetBackend(CreateHeadlessBackend(true));
}

}  // namespace platform
