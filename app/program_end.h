// Every way the program ends: the expanded memory is given back and open files are closed.
#pragma once

// Registers the clean-up that runs at every end of the run (start-up calls it first).
void InstallProgramEnd();
[[noreturn]] void EndProgram(int exitCode);
// From now on an end with exit code 0 reports `code` instead: an unattended render must not
// say "done" for the failures the program itself ends with 0.
void SetFailureExitCode(int code);
