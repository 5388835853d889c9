/*
 * Sets text mode unless both the adapter record and the platform already report it.
 */
#include "base/text_mode.h"

#include "platform/graphics_library.h"
#include "platform/terminal.h"
#include "platform/video_adapter.h"

void ReturnToTextMode() {
    if (platform::videoAdapter.mode == platform::kModeText && platform::InTextMode()) return;
    platform::GfxSetVideoMode(platform::kModeText);
}
