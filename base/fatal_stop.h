// The one way a run ends on a condition it cannot go on from.
#pragma once

#include <string>

// Back to text mode, the message, optionally a wait for one key, then the clean-up of every
// end (expanded memory given back, files closed) and the exit code.
[[noreturn]] void FatalStop(const std::string& message, int exitCode, bool waitForKey = false);
