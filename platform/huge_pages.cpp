#include "platform/huge_pages.h"

#include <sys/prctl.h>

namespace platform {

void DeclineHugePages() {
    // A kernel without the setting keeps its pages as they are: only speed is at stake.
    (void)prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
}

}  // namespace platform
