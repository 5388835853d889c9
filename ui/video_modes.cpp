#include "ui/video_modes.h"

#include "platform/backend.h"
#include "platform/terminal.h"

void ReturnToTextMode() {
    if (platform::InTextMode()) return;
    platform::CurrentBackend().ShowText();
    platform::SetInTextMode(true);
}
