#include "platform/file_drops.h"

#include <utility>

#include "platform/emulated_pc.h"

namespace platform {

namespace {

// A few drops are kept; more before the program looks are lost, as keys in a full buffer.
constexpr size_t kKeptDrops = 4;

}  // namespace

void DeliverDrop(FileDrop drop) {
    if (drop.paths.empty() || emulatedPc.drops.size() >= kKeptDrops) return;
    emulatedPc.drops.push_back(std::move(drop));
}

bool TakeDrop(FileDrop& drop) {
    if (emulatedPc.drops.empty()) return false;
    drop = std::move(emulatedPc.drops.front());
    emulatedPc.drops.pop_front();
    return true;
}

}  // namespace platform
