// A fresh expanded-memory manager and image store at a chosen working size.
#pragma once

#include <cstdlib>
#include <string>

#include "base/settings.h"
#include "image/ems.h"
#include "image/image_store.h"
#include "platform/emm.h"

// Gives the pages back and starts a new manager (TARVIK_EMS_PAGES is read again).
inline void ResetExpandedMemory() {
    ReleaseImageStore();
    imageStore = ImageStore{};
    platform::emm::ResetManager();
    EmsForget();
}

inline void FreshManager(int pages) {
    setenv("TARVIK_EMS_PAGES", std::to_string(pages).c_str(), 1);
    ResetExpandedMemory();
}

// Allocates the store for W x H; prints the store's own line, as at start-up.
inline void FreshAllocatedStore(int width, int height, bool mode256, int pages = 2048) {
    FreshManager(pages);
    settings = Settings{};
    settings.workWidth = static_cast<int16_t>(width);
    settings.workHeight = static_cast<int16_t>(height);
    settings.mode256 = mode256 ? 1 : 0;
    AllocateImageStore();
    FillRowStartTable();
}
