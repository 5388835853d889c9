/*
 * Wraps malloc and free; zero bytes become one, since malloc(0) may return nullptr, which means
 * failure here.
 */
#include "platform/dos_heap.h"

#include <cstdlib>

namespace platform {

void* FarAlloc(size_t bytes) {
    return std::malloc(bytes == 0 ? 1 : bytes);
}
void FarFree(void* block) {
    std::free(block);
}

}  // namespace platform
