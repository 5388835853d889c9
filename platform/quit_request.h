// The window's close button: a request to quit that the program's main loop takes as a click
// on its "Quit" button (the prompt appears), so closing never loses work silently.
#pragma once

namespace platform {

void RequestQuit();
// True once per request.
bool TakeQuitRequest();

}  // namespace platform
