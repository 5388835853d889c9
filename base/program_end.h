// Every way the program ends: what the rooms above hold is given back and open files are closed.
#pragma once

// Registers the clean-up that runs at every end of the run (start-up calls it first).
void InstallProgramEnd();
// A room that holds something every end must give back (the image store's expanded memory)
// registers its release here when it first takes it; the ground never calls up into the room.
// Each release runs once per end, in the order registered, before the open files are closed;
// registering the same one again changes nothing.
void AtEveryEnd(void (*release)());
// Runs the registered releases now: the way out of a memory shortage gives back the largest
// blocks before it prints.
void ReleaseRegistered();
[[noreturn]] void EndProgram(int exitCode);
// From now on an end with exit code 0 reports `code` instead: an unattended render must not
// say "done" for the failures the program itself ends with 0.
void SetFailureExitCode(int code);
