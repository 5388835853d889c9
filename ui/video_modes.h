// Video modes and screen geometry.
#pragma once

// Back to the 80x25 text mode (the window is hidden).
void ReturnToTextMode();
