/*
 * Emulates an expanded memory driver behind interrupt 0x67. Interrupt67 takes its function and
 * arguments from the registers and leaves a status in the high byte of ax. Allocate reserves pages
 * under a handle, Map points a slot of the page frame at one of them, and Release undoes both. All
 * state sits in emulatedPc.emm and is set up by the first call of State, through which every entry
 * point goes. The frame is an array of pointers, so mapping copies no page data.
 */
#include "platform/emm.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/emulated_pc.h"
#include "platform/environment.h"

namespace platform::emm {
namespace {

// Checked pages: every logical page its own allocation (the sanitizer fences each), instead of
// one block in which a read past a page end silently lands on the next page.
#ifdef TARVIK_CHECKED_PAGES
constexpr bool kCheckedPages = true;
#else
constexpr bool kCheckedPages = false;
#endif
// Fits the 16-bit registers that report page counts and keeps logical page numbers clear of
// 0xFFFF, which Map reads as "unmap".
constexpr long kMaxPages = 32767;

Manager& State() {
    Manager& manager = emulatedPc.emm;
    if (!manager.initialised) {
        manager.initialised = true;
        // Pages cost nothing until they are written, so the default is the most there can be:
        // enough for a pair of 24-megapixel pictures.
        long pages = EnvInteger("TARVIK_EMS_PAGES", kMaxPages);
        if (pages < 0) pages = 0;
        if (pages > kMaxPages) pages = kMaxPages;
        // With zero pages no driver is present: the device name is not written and Interrupt67
        // answers every call with kStatusSoftware.
        manager.installed = pages > 0;
        manager.totalPages = static_cast<int>(pages);
        manager.freePages = manager.totalPages;
        // Slots with nothing mapped point at a spare buffer instead of null, so the frame can be
        // used before the first Map.
        for (auto& page : manager.frame) page = manager.unmapped.data();
        if (manager.installed) std::memcpy(manager.deviceName, "EMMXXXX0", 8);
    }
    return manager;
}

void SetStatus(Registers& regs, uint8_t status) {
    // The status goes into the high byte and the low byte survives: ax 0x4403 with status 0x80
    // becomes 0x8003.
    regs.ax = static_cast<uint16_t>((regs.ax & 0x00FF) | (status << 8));
}

Allocation* FindHandle(Manager& m, uint16_t handle) {
    if (handle >= kMaxHandles || !m.handles[handle].inUse) return nullptr;
    return &m.handles[handle];
}

void Allocate(Manager& m, Registers& regs) {
    int pages = regs.bx;
    if (pages == 0) return SetStatus(regs, kStatusZeroPages);
    // Tested before the free count, to tell a request that can never be met from one that may
    // succeed after a Release.
    if (pages > m.totalPages) return SetStatus(regs, kStatusMoreThanTotal);
    if (pages > m.freePages) return SetStatus(regs, kStatusMoreThanFree);
    for (uint16_t h = 0; h < kMaxHandles; ++h) {
        Allocation& a = m.handles[h];
        if (a.inUse) continue;
        // calloc leaves untouched pages to the host's lazy zero pages.
        if (kCheckedPages) {
            for (int i = 0; i < pages; ++i) {
                a.checked.push_back(static_cast<uint8_t*>(std::calloc(1, kPageSize)));
                if (a.checked.back() == nullptr) {
                    // Gives back the pages already made. The null entry just added does no harm,
                    // as free ignores it.
                    a.Free();
                    return SetStatus(regs, kStatusMoreThanFree);
                }
            }
        } else {
            a.memory = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(pages), kPageSize));
            if (a.memory == nullptr) return SetStatus(regs, kStatusMoreThanFree);
        }
        // The slot is taken and the count lowered only once the memory exists, so a failed request
        // changes neither.
        a.inUse = true;
        a.pages = pages;
        m.freePages -= pages;
        regs.dx = h;
        return SetStatus(regs, kStatusOk);
    }
    // Reached when every handle is in use, even though enough pages are free.
    SetStatus(regs, kStatusNoHandles);
}

void Map(Manager& m, Registers& regs) {
    Allocation* a = FindHandle(m, regs.dx);
    if (a == nullptr) return SetStatus(regs, kStatusInvalidHandle);
    int physical = regs.ax & 0xFF;
    if (physical >= kPhysicalPages) return SetStatus(regs, kStatusPhysicalRange);
    // Handled before the range check, which would reject 0xFFFF as a page number.
    if (regs.bx == 0xFFFF) {
        m.frame[physical] = m.unmapped.data();
        return SetStatus(regs, kStatusOk);
    }
    if (regs.bx >= a->pages) return SetStatus(regs, kStatusLogicalRange);
    m.frame[physical] = a->Page(regs.bx);
    SetStatus(regs, kStatusOk);
}

void Release(Manager& m, Registers& regs) {
    Allocation* a = FindHandle(m, regs.dx);
    if (a == nullptr) return SetStatus(regs, kStatusInvalidHandle);
    // Frame slots that show this block go back to the spare buffer before the memory is freed;
    // otherwise they would point at freed pages. The page count is also read first, because Free
    // resets it.
    for (auto& page : m.frame)
        if (a->Holds(page)) page = m.unmapped.data();
    m.freePages += a->pages;
    a->Free();
    SetStatus(regs, kStatusOk);
}

}  // namespace

uint8_t* Allocation::Page(int i) const {
    return kCheckedPages ? checked[static_cast<size_t>(i)]
                         : memory + static_cast<size_t>(i) * kPageSize;
}

bool Allocation::Holds(const uint8_t* p) const {
    for (int i = 0; kCheckedPages && i < pages; ++i)
        if (p == checked[static_cast<size_t>(i)]) return true;
    // The range excludes the end address, which may already belong to another block.
    return !kCheckedPages && p >= memory && p < memory + static_cast<size_t>(pages) * kPageSize;
}

// Also called on slots that were never allocated, so a fresh Allocation must hold a null `memory`
// and no checked pages.
void Allocation::Free() {
    for (uint8_t* page : checked) std::free(page);
    std::free(memory);
    *this = Allocation{};
}

Manager::~Manager() {
    for (auto& a : handles) a.Free();
}

void Interrupt67(Registers& regs) {
    Manager& m = State();
    if (!m.installed) return SetStatus(regs, kStatusSoftware);
    // The function number is the high byte; the low byte can carry an argument. For ax 0x4402 the
    // function is 0x44, and Map takes physical page 2.
    switch (regs.ax >> 8) {
        case 0x40:
            return SetStatus(regs, kStatusOk);
        case 0x41:
            regs.bx = kFrameSegment;
            return SetStatus(regs, kStatusOk);
        case 0x42:
            regs.bx = static_cast<uint16_t>(m.freePages);
            regs.dx = static_cast<uint16_t>(m.totalPages);
            return SetStatus(regs, kStatusOk);
        case 0x43:
            return Allocate(m, regs);
        case 0x44:
            return Map(m, regs);
        case 0x45:
            return Release(m, regs);
        default:
            return SetStatus(regs, kStatusUndefinedFunction);
    }
}

const char* DeviceNameBytes() {
    return State().deviceName;
}

uint8_t* const* PageFrame() {
    // This is the live array, so a caller that keeps the pointer sees later mappings in its
    // entries.
    return State().frame;
}

// Reaches a page without mapping it. The pointer holds until the handle is released or the manager
// reset.
const uint8_t* LogicalPage(uint16_t handle, int page) {
    Manager& m = State();
    const Allocation* a = FindHandle(m, handle);
    if (a == nullptr || page < 0 || page >= a->pages) return nullptr;
    return a->Page(page);
}

void ResetManager() {
    Manager& m = State();
    for (auto& a : m.handles) a.Free();
    // Makes State run the whole setup again, which reads the page setting anew and points the
    // frame away from the blocks just freed.
    m.initialised = false;
    // Setup writes the name only when pages are installed, so an old one would otherwise remain.
    std::memset(m.deviceName, 0, sizeof m.deviceName);
    State();
}

}  // namespace platform::emm
