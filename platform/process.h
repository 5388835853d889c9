// The end of the program: whatever way it ends, the terminal and the window are given back.
#pragma once

namespace platform {

// Runs at the end of the run, before the process exits (the program registers its own
// clean-up: expanded memory, open files).
void AtProgramEnd(void (*handler)());
[[noreturn]] void TerminateProgram(int exitCode);

}  // namespace platform
