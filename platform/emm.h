// The expanded memory manager of the emulated PC (LIM EMS, interrupt 67h).
//
//   AH=41h  get page frame address   -> BX = segment
//   AH=42h  get unallocated pages    -> BX = free pages, DX = total pages
//   AH=43h  allocate BX pages        -> DX = handle
//   AH=44h  map AL = physical page 0..3, BX = logical page, DX = handle
//   AH=45h  release DX = handle
// Status in AH: 00h success, 80h..8Fh the manager's error codes.
//
// TARVIK_EMS_PAGES sets the pool (default and at most 32767 pages of 16384 bytes; 0 means
// that no manager is installed). The page frame's four physical pages point straight into the
// page memory, so mapping moves a pointer and copies nothing. Built with TARVIK_CHECKED_PAGES
// (the sanitizer build), every page is its own fenced block, so a read past a page end fails.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::emm {

constexpr int kPageSize = 16384;
constexpr int kPhysicalPages = 4;
constexpr uint16_t kFrameSegment = 0xE000;

constexpr uint8_t kStatusOk = 0x00;
constexpr uint8_t kStatusSoftware = 0x80;
constexpr uint8_t kStatusHardware = 0x81;
constexpr uint8_t kStatusInvalidHandle = 0x83;
constexpr uint8_t kStatusUndefinedFunction = 0x84;
constexpr uint8_t kStatusNoHandles = 0x85;
constexpr uint8_t kStatusMoreThanTotal = 0x87;
constexpr uint8_t kStatusMoreThanFree = 0x88;
constexpr uint8_t kStatusZeroPages = 0x89;
constexpr uint8_t kStatusLogicalRange = 0x8A;
constexpr uint8_t kStatusPhysicalRange = 0x8B;

struct Registers {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
};

constexpr int kMaxHandles = 255;

// The manager's record in the emulated PC.
struct Allocation {
    bool inUse = false;
    int pages = 0;
    uint8_t* memory = nullptr;      // all pages in one block
    std::vector<uint8_t*> checked;  // or, with checked pages, one block a page
    uint8_t* Page(int i) const;
    bool Holds(const uint8_t* p) const;
    void Free();
};

struct Manager {
    bool initialised = false;
    bool installed = false;
    int totalPages = 0;
    int freePages = 0;
    Allocation handles[kMaxHandles] = {};
    uint8_t* frame[kPhysicalPages] = {};
    // Unmapped physical pages show this page, so a stray access never leaves the frame.
    std::vector<uint8_t> unmapped = std::vector<uint8_t>(kPageSize, 0);
    char deviceName[8] = {};
    Manager() = default;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;
    ~Manager();  // gives the pages back
};

// Interrupt 67h: the function in AH, the status returned in AH.
void Interrupt67(Registers& regs);

// The eight bytes at offset 10 of the segment that interrupt vector 67h points into: the
// device name "EMMXXXX0" when a manager is installed, zero bytes otherwise.
const char* DeviceNameBytes();

// The page frame as the program addresses it: physical page i starts at PageFrame()[i].
uint8_t* const* PageFrame();

// Logical page `page` of allocation `handle` as the manager holds it, without mapping it: the
// emulated PC's way for helper threads to read pages side by side. Null for no such page.
const uint8_t* LogicalPage(uint16_t handle, int page);

// Drops every allocation and reads TARVIK_EMS_PAGES again (tests; start of a run).
void ResetManager();

}  // namespace platform::emm
