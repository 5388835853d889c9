// The rules of the emulated PC's own TARVIK_* settings. The readers of each setting stay
// forgiving (tests set them one by one); the program checks them all once before it starts, so
// that a mistyped value is refused instead of quietly taken as the default.
#pragma once

#include <string>

namespace platform {

// The first of the settings whose value breaks its rule, with the rule, as a message; empty
// when every setting that is set is well formed. An empty value counts as unset.
std::string MalformedSetting();

}  // namespace platform
