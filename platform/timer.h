// The BIOS timer tick count: 18.206482 ticks per second; elapsed seconds are ticks x 0.054925.
// The count runs from midnight and goes back to 0 after 1800B0h ticks, once a day.
#pragma once

#include <cstdint>

namespace platform {

constexpr double kTicksPerSecond = 18.206482;
constexpr double kSecondsPerTick = 0.054925;
constexpr uint32_t kTicksPerDay = 0x1800B0;

// The timer's record in the emulated PC: the count at power-on.
struct TickStart {
    bool read = false;
    uint32_t ticks = 0;
};

uint32_t TickCount();
// Ticks from `from` to `now`, across the daily wrap (both are counts the BIOS gave).
uint32_t TicksElapsed(uint32_t from, uint32_t now);
// A poll of the tick count in a wait: in a window the program rests a moment so that waiting
// does not keep a core busy; a headless run's virtual clock needs no rest.
void RestBetweenPolls();

// The count when the emulated PC starts (TARVIK_TICKS_START, default 0: the run starts at
// midnight); tests set it directly.
void SetTickCountStart(uint32_t ticks);

}  // namespace platform
