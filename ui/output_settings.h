// The output settings carried by the options dialog: the frame file prefix (tgaPrefix) with
// its field and entry box, and the output directory (outputDir). Both change at once, also
// when the dialog then ends with "Cancel".
#pragma once

// The prefix field: a blank raised button at (150, 295) with the current prefix centred over
// it, and its caption.
void DrawPrefixField();
// 1 when the pointer is on the prefix field.
int PointerInPrefixField();
// Asks for a new prefix in a box over the dialog and stores its first four characters (an
// empty line gives an empty prefix). A line holding the path separator is refused with a
// message, and the old prefix stays. Leaves the redraw to the caller.
void EnterTgaPrefix();
