// The mesh commands of the button bar: copy, swap, new mesh and taking back the last line.
#pragma once

void CopyLeftToRight();
void CopyRightToLeft();
void SwapBothMeshes();
void NewMeshPrompt();
void OopsPrompt();
