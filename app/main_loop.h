// The polling loop after start-up and the commands of the button bar and the frame panel.
#pragma once

[[noreturn]] void RunMainLoop();
// One left or right click on the button groups or the frame panel.
void HandleCommandClick();
void QuitPrompt();
// The image panels and their mesh overlays for the current zoom state.
void RedrawPanels();
