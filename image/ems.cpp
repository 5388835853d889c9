/*
 * Wraps the expanded-memory manager behind INT 67h for a program that holds one allocation at a
 * time. An operation first tests for the manager, then loads a function number into AX and goes
 * through Call, which turns the returned status into emsError. EmsAlloc sets the shared handle and
 * pagesHeld; mapping, unmapping and freeing need them, and fail with error 9 before an allocation.
 */
#include "image/ems.h"

#include <cstring>

#include "platform/emm.h"

int emsError = 0;

namespace {

constexpr int kNotInstalled = 1;
constexpr int kAlreadyAllocated = 5;
constexpr int kNotAllocated = 9;

bool pagesHeld = false;
// Meaningful only while pagesHeld is true; EmsFree leaves the old value behind.
uint16_t handle = 0;

const char* const kErrorTexts[16] = {
    "No error.",
    "Expanded memory not installed.",
    "No free expanded memory pages.",
    "Software malfunction.",
    "Hardware malfunction.",
    "EMS memory already allocated by this program.",
    "No EMM handles free.",
    "Insufficient EMS pages to fill request.",
    "Attempt to allocate 0 pages.",
    "EMS memory not allocated.",
    "'EmsSave' called without subsequent 'EmsRestore'.",
    "Logical page out of range allocated to process.",
    "No room in EMM save area.",
    "'EmsSave' already called by program.",
    "'EmsRestore' called without prior 'EmsSave'.",
    "General error.",
};

// Statuses 80h..8Eh by their low four bits.
const int kStatusTable[15] = {3, 4, 15, 15, 15, 6, 10, 7, 7, 8, 11, 15, 12, 13, 14};

// Every operation starts with the presence test.
bool Present() {
    if (EmsInstalled()) return true;
    emsError = kNotInstalled;
    return false;
}

// Calls the manager; sets emsError from its status and tells whether it succeeded.
bool Call(platform::emm::Registers& regs) {
    platform::emm::Interrupt67(regs);
    // The status comes back in AH: 88h there picks entry 8 of kStatusTable, which is error 7.
    emsError = EmsStatusToError(static_cast<uint8_t>(regs.ax >> 8));
    return emsError == 0;
}

}  // namespace

int EmsStatusToError(uint8_t status) {
    if (status == 0) return 0;
    // The upper bound matters: 8Fh would index entry 15, one past the end of the table.
    if (status >= 0x80 && status <= 0x8E) return kStatusTable[status & 0x0F];
    return 15;
}

bool EmsInstalled() {
    return std::memcmp(platform::emm::DeviceNameBytes(), "EMMXXXX0", 8) == 0;
}

int EmsFreePages() {
    if (!Present()) return -1;
    platform::emm::Registers regs;
    regs.ax = 0x4200;
    if (!Call(regs)) return -1;
    return regs.bx;
}

uint8_t* const* EmsAlloc(int pages) {
    if (!Present()) return nullptr;
    if (pagesHeld) {
        emsError = kAlreadyAllocated;
        return nullptr;
    }
    platform::emm::Registers regs;
    regs.ax = 0x4300;
    regs.bx = static_cast<uint16_t>(pages);
    if (!Call(regs)) return nullptr;
    // Recorded before the page frame is asked for, so EmsFree can still release the pages if that
    // second call fails.
    handle = regs.dx;
    pagesHeld = true;
    regs = {};
    regs.ax = 0x4100;
    if (!Call(regs)) return nullptr;
    return platform::emm::PageFrame();
}

const uint8_t* EmsPageBytes(int page) {
    return pagesHeld ? platform::emm::LogicalPage(handle, page) : nullptr;
}

int EmsFree() {
    if (!Present()) return emsError;
    if (!pagesHeld) return emsError = kNotAllocated;
    platform::emm::Registers regs;
    regs.ax = 0x4500;
    regs.dx = handle;
    // A failed release keeps pagesHeld set, so the handle stays usable and EmsFree can be called
    // again.
    if (Call(regs)) pagesHeld = false;
    return emsError;
}

int EmsMap(int p0, int p1, int p2, int p3) {
    if (!Present()) return emsError;
    if (!pagesHeld) return emsError = kNotAllocated;
    const int logical[4] = {p0, p1, p2, p3};
    // With all four arguments -1 no call is made, and an older error number would otherwise be
    // returned.
    emsError = 0;
    for (int i = 0; i < 4; ++i) {
        if (logical[i] == -1) continue;
        platform::emm::Registers regs;
        regs.ax = static_cast<uint16_t>(0x4400 | i);
        regs.bx = static_cast<uint16_t>(logical[i]);
        regs.dx = handle;
        // Pages mapped earlier in the loop stay mapped.
        if (!Call(regs)) return emsError;
    }
    return emsError;
}

int EmsUnmap(int physical) {
    if (!Present()) return emsError;
    if (!pagesHeld) return emsError = kNotAllocated;
    platform::emm::Registers regs;
    // Only the low two bits count, so 5 unmaps physical page 1.
    regs.ax = static_cast<uint16_t>(0x4400 | (physical & 3));
    regs.bx = 0xFFFF;
    regs.dx = handle;
    Call(regs);
    return emsError;
}

const char* EmsErrorText(int n) {
    return n >= 0 && n <= 15 ? kErrorTexts[n] : nullptr;
}

void EmsForget() {
    pagesHeld = false;
    handle = 0;
    emsError = 0;
}
