/*
 * Finds the user's state directory from the environment and creates directories along with their
 * parents.
 */
#include "platform/state_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos_directory.h"

namespace platform {

std::string UserStateDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/tarvik";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/tarvik";
    return {};
}

bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    // Starts past a leading slash, since the empty part before it would make mkdir fail. "/a/b"
    // makes "/a", then "/a/b", where npos ends the loop.
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (at == std::string::npos) break;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the result rests on this
    // test.
    return IsDirectory(path);
}

}  // namespace platform
