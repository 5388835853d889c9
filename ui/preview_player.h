// The "Preview" command: the frames of the sequence computed at 160 x 100 in grey, kept one
// page each in the image store's scratch area, and played on the 320x200 preview screen.
#pragma once

// Checks the frame store, runs the preview, then restores the meshes, the video mode of the
// run and the main screen.
void RunPreview();

// The parts of the command, in the order it runs them.
void RescaleForPreview();
void ComputePreviewFrames();
void StorePreviewFrame();
// Copies stored frame n (from 1) into the picture and waits the speed delay.
void ShowPreviewFrame(int n);
// A left press at (x, y), x already halved from the driver's coordinates.
void PreviewClick(int x, int y);
// The ticks a shown frame waits: trunc((previewSpeed + 1) x 0.03125 x 18.206482).
int PreviewDelayTicks(int speed);
