// The BIOS timer tick count: 18.206482 ticks per second; elapsed seconds are ticks x 0.054925.
#pragma once

#include <cstdint>

namespace platform {

constexpr double kTicksPerSecond = 18.206482;
constexpr double kSecondsPerTick = 0.054925;

uint32_t TickCount();

}  // namespace platform
