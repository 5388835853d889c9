// The script reader on arbitrary bytes: a script it takes holds only actions whose numbers are
// in their ranges; one it refuses names a line of the script.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using platform::ActionKind;
    const std::string source(reinterpret_cast<const char*>(data), size);
    std::vector<platform::ScriptAction> actions;
    std::string error;
    if (!platform::ParseScript(source, actions, error)) {
        if (error.rfind("line ", 0) != 0) __builtin_trap();
        return 0;
    }
    for (const platform::ScriptAction& a : actions) {
        const bool position = a.kind == ActionKind::MoveLayout || a.kind == ActionKind::MovePixel;
        if (position && (a.x < -32767 || a.x > 32767 || a.y < -32767 || a.y > 32767))
            __builtin_trap();
        if (a.kind == ActionKind::Wait && (a.x < 0 || a.x > 1573040)) __builtin_trap();
        if (a.kind == ActionKind::Shot && a.file.empty()) __builtin_trap();
        if (a.line < 1) __builtin_trap();
    }
    return 0;
}
