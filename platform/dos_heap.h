// The far heap: blocks for one operation (row buffers, decoder tables, FLI screens).
// nullptr when the block cannot be had; callers end through OutOfMemory.
#pragma once

#include <cstddef>

namespace platform {

void* FarAlloc(size_t bytes);
void FarFree(void* block);

}  // namespace platform
