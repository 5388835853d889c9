// The graphics-mode displays of a frame run, of the FLI conversion and of the mapping of the
// display copies, installed into the hooks those operations call.
#pragma once

// Fills sequenceDisplay and mapPercentHooks; called once the screen is up.
void InstallSequenceDisplay();
