// The end of the program: whatever way it ends, the terminal and the window are given back.
#pragma once

namespace platform {

// Runs at the end of the run, before the process exits (the program registers its own
// clean-up: expanded memory, open files).
void AtProgramEnd(void (*handler)());
[[noreturn]] void TerminateProgram(int exitCode);
// Called first by TerminateProgram (null: none). The tests install one that refuses an end
// reached inside an in-process test, where an exit would count as a pass.
void SetProgramEndGuard(void (*guard)(int exitCode));
// Runs the guard; the program's own end calls it before its clean-up, so that a refused end
// leaves every file and block as it was.
void GuardProgramEnd(int exitCode);

}  // namespace platform
