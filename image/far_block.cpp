#include "image/far_block.h"

#include <cstring>

#include "base/out_of_memory.h"
#include "platform/dos_heap.h"

FarBlock::FarBlock(size_t bytes) {
    data_ = static_cast<uint8_t*>(platform::FarAlloc(bytes));
    if (data_ == nullptr) OutOfMemory();
    // Tables start out zeroed, so that a damaged file can only ever reach defined entries.
    std::memset(data_, 0, bytes);
}

FarBlock::~FarBlock() {
    platform::FarFree(data_);
}
