// Meshes from the faces of the two pictures: the L key and "/FACE".
#pragma once

// On the main screen: both meshes replaced in one undoable step, or a box saying why nothing
// changed (and one saying when a picture held several faces).
void FaceCommand();
// For "/K": the meshes put in place, what there is to tell printed; a picture without a usable
// face, or faces that cannot be found here, end the run with the message and its exit code.
void FaceMeshesAtOnce();
