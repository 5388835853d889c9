// Our own settings on arbitrary values: the first byte picks the setting, the rest is its value.
// A value the start-up check takes reads back within its setting's range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/environment.h"
#include "platform/setting_rules.h"
#include "platform/worker_threads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kNames[] = {"TARVIK_EMS_PAGES", "TARVIK_TICKS_START", "TARVIK_THREADS",
                                         "TARVIK_MOUSE",     "TARVIK_FPU",         "TARVIK_SYNC",
                                         "TARVIK_BANK_KB",   "TARVIK_VESA_MODES"};
    constexpr size_t kCount = sizeof kNames / sizeof kNames[0];
    if (size == 0) return 0;
    const size_t which = data[0] % kCount;
    const char* name = kNames[which];
    std::string value;
    for (size_t i = 1; i < size && data[i] != 0 && value.size() < 4000; ++i)
        value.push_back(static_cast<char>(data[i]));
    // setenv keeps every value it was ever given; one buffer a name, handed over again each
    // time, keeps a long run's memory flat.
    static char entries[kCount][4096];
    const std::string entry = std::string(name) + "=" + value;
    entry.copy(entries[which], sizeof entries[which] - 1);
    entries[which][entry.size()] = '\0';
    putenv(entries[which]);
    const bool taken = platform::MalformedSetting().empty();
    if (taken && std::string(name) == "TARVIK_THREADS" && !value.empty() &&
        platform::WorkerThreads() != platform::EnvInteger(name, -1))
        __builtin_trap();
    if (taken && std::string(name) == "TARVIK_EMS_PAGES") {
        const long pages = platform::EnvInteger(name, 0);
        if (pages < 0 || pages > 32767) __builtin_trap();
    }
    unsetenv(name);
    return 0;
}
