/*
 * Checks the TARVIK_* environment variables and words the first broken rule as a message.
 * MalformedSetting takes the ranged integers in table order, then the bank size, then the mode
 * list, and stops at the first problem. An empty string from a checker means that the value
 * passed.
 */
#include "platform/setting_rules.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "platform/timer.h"
#include "platform/video_adapter.h"

namespace platform {
namespace {

// strtol reports overflow through errno, so that is cleared first. The end pointer then refuses
// text without digits and text with something after them: "12x" stops at the x. `value` may be
// written even on failure, so callers test the result before using it.
bool WholeNumber(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end != text.c_str() && *end == '\0';
}

struct Range {
    const char* name;
    long least;
    long most;
};

// The integer settings, with the range their readers can honour.
constexpr Range kRanges[] = {
    {"TARVIK_EMS_PAGES", 0, 32767},
    {"TARVIK_TICKS_START", 0, static_cast<long>(kTicksPerDay) - 1},
    {"TARVIK_THREADS", 1, 256},
    {"TARVIK_MOUSE", 0, 1},
    {"TARVIK_FPU", 0, 1},
    {"TARVIK_SYNC", 0, 1},
    {"TARVIK_MP4_ENCODERS", 1, 256},
};

std::string Named(const char* name, const std::string& value, const std::string& rule) {
    return std::string(name) + "=" + value + " is not " + rule;
}

// TARVIK_THREADS=0 parses but lies below 1, which gives "TARVIK_THREADS=0 is not a whole number
// from 1 to 256".
std::string CheckRange(const Range& r, const std::string& value) {
    long v = 0;
    if (WholeNumber(value, v) && v >= r.least && v <= r.most) return {};
    return Named(
        r.name, value,
        "a whole number from " + std::to_string(r.least) + " to " + std::to_string(r.most));
}

// The lower bound is tested before the remainder, so 0 never reaches the division. 48 is within
// the bounds but leaves a remainder of 16 and is refused.
std::string CheckBank(const std::string& value) {
    long kb = 0;
    // A granularity divides the adapter's 64 KB window.
    if (WholeNumber(value, kb) && kb >= 1 && kb <= 64 && 64 % kb == 0) return {};
    return Named("TARVIK_BANK_KB", value, "1, 2, 4, 8, 16, 32 or 64");
}

std::string CheckModes(const std::string& value) {
    std::stringstream in(value);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t first = item.find_first_not_of(' ');
        const size_t last = item.find_last_not_of(' ');
        // Spaces around an item are dropped, and an item of nothing else becomes empty, which
        // fails below: "101, 103" passes this step as two modes, while "101,,103" is refused.
        const std::string mode =
            first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
        char* end = nullptr;
        // Mode numbers are written in hexadecimal, so "101" is read as 257.
        const long number = std::strtol(mode.c_str(), &end, 16);
        const bool known =
            !mode.empty() && *end == '\0' &&
            (number == kModeVesa640 || number == kModeVesa800 || number == kModeVesa1024);
        if (!known)
            return Named("TARVIK_VESA_MODES", value,
                         "a list of the VESA modes 101, 103 and 105, separated by commas");
    }
    return {};
}

}  // namespace

std::string MalformedSetting() {
    auto value = [](const char* name) {
        const char* text = std::getenv(name);
        return text != nullptr ? std::string(text) : std::string();
    };
    for (const Range& r : kRanges) {
        const std::string v = value(r.name);
        if (v.empty()) continue;
        std::string problem = CheckRange(r, v);
        if (!problem.empty()) return problem;
    }
    if (const std::string v = value("TARVIK_BANK_KB"); !v.empty()) {
        std::string problem = CheckBank(v);
        if (!problem.empty()) return problem;
    }
    if (const std::string v = value("TARVIK_VESA_MODES"); !v.empty()) return CheckModes(v);
    return {};
}

}  // namespace platform
