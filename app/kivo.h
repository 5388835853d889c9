// "Kivo!": the frames, the videos asked for made beside them from memory, then the FLI made
// from the frame files.
#pragma once

class RunReport;

// The whole command shown by `report`: true when every frame and every animation asked for was
// made.
bool Kivo(RunReport& report);
// As the main screen's button runs it: on the screen, or on the text screen when the options ask
// for text display while morphing.
bool Kivo();
