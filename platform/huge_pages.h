// Whether the process's new memory may come in transparent huge pages (2 MB).
#pragma once

namespace platform {

// From now on the process takes its new memory in small pages, whatever a library asks for with
// madvise. x264 asks for huge pages for its frames; where each one is slow to come by (a virtual
// machine backing it on first touch), an encoder's first frames wait far longer on them than the
// rest of the run gains in fewer TLB misses. Children started later inherit it.
void DeclineHugePages();

}  // namespace platform
