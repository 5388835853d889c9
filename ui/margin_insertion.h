// Inserting a mesh line by pressing the right button in a panel margin.
#pragma once

// Offered every right press: inserts a line when the pointer is in a margin of a panel or of the
// zoomed view, and waits for the button to be released.
void InsertLineAtMargin();
