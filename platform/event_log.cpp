/*
 * Appends one formatted line to the file that an environment variable names, opening and closing
 * it per call so that earlier lines outlive a later crash; without the variable it does nothing.
 */
#include "platform/event_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace platform {

void LogEvent(const char* format, ...) {
    const char* path = std::getenv("TARVIK_EVENT_LOG");
    if (path == nullptr || *path == '\0') return;
    std::FILE* f = std::fopen(path, "a");
    if (f == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fputc('\n', f);
    std::fclose(f);
}

}  // namespace platform
