// Settings of the emulated PC, read from TARVIK_* environment variables.
#pragma once

#include <string>

namespace platform {

// The integer value of NAME, or fallback when unset or not a whole number.
long EnvInteger(const char* name, long fallback);
// The text of NAME, or fallback when unset.
std::string EnvText(const char* name, const char* fallback);
bool EnvIsSet(const char* name);

}  // namespace platform
