// TARVIK_EVENT_LOG=FILE: the emulated PC appends one line per observable event there (sound,
// mode changes), so that tests can check what a user would have heard or seen.
#pragma once

namespace platform {

void LogEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform
