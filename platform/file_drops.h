// Files dropped on the screen: the host's drag and drop (a window's drop events) or a script's
// `drop`, queued until the program looks. One drop may carry several files; it lands at one
// screen pixel.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct FileDrop {
    std::vector<std::string> paths;
    int x = 0;  // the screen pixel it was dropped on
    int y = 0;
};

// For the sources of drops.
void DeliverDrop(FileDrop drop);
// The oldest drop not yet taken; false when there is none.
bool TakeDrop(FileDrop& drop);

}  // namespace platform
