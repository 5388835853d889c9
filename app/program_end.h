// Every way the program ends: the expanded memory is given back and open files are closed.
#pragma once

// Registers the clean-up that runs at every end of the run (start-up calls it first).
void InstallProgramEnd();
[[noreturn]] void EndProgram(int exitCode);
