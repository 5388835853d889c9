// Where the program keeps what outlives a run for its user: the XDG state directory.
#pragma once

#include <string>

namespace platform {

// "$XDG_STATE_HOME/tarvik" (an absolute XDG_STATE_HOME only, as the XDG rules say), else
// "$HOME/.local/state/tarvik"; empty when neither can be told.
std::string UserStateDirectory();
// Makes the directory and every missing parent; true when it exists afterwards.
bool MakeDirectories(const std::string& path);

}  // namespace platform
