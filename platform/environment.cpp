/*
 * Turns environment variables into numbers, strings and flags, asking the process environment
 * again on each call.
 */
#include "platform/environment.h"

#include <cerrno>
#include <cstdlib>

namespace platform {

long EnvInteger(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // Trailing text and out-of-range numbers give the fallback: "12k" stops at the 'k', and an
    // overflow shows only in errno, hence the clearing above.
    if (errno != 0 || *end != '\0') return fallback;
    return value;
}

std::string EnvText(const char* name, const char* fallback) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::string(text) : std::string(fallback);
}

bool EnvIsSet(const char* name) {
    return std::getenv(name) != nullptr;
}

}  // namespace platform
