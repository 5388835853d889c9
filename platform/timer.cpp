/*
 * Turns the backend's running tick value into a time-of-day count by adding a start value, read
 * from the environment on first use, and reducing the sum to one day.
 */
#include "platform/timer.h"

#include "platform/backend.h"
#include "platform/device_reads.h"
#include "platform/emulated_pc.h"
#include "platform/environment.h"

namespace platform {
namespace {

constexpr double kRestTicks = 0.02;  // about a millisecond

TickStart& Start() {
    TickStart& start = emulatedPc.timer;
    if (!start.read) {
        start.read = true;
        long t = EnvInteger("TARVIK_TICKS_START", 0);
        start.ticks = t > 0 ? static_cast<uint32_t>(t % kTicksPerDay) : 0;
    }
    return start;
}

}  // namespace

uint32_t TickCount() {
    NoteDeviceRead(Device::Timer, false);
    const double ticks = CurrentBackend().Ticks();
    const uint64_t since = ticks > 0 ? static_cast<uint64_t>(ticks) : 0;
    return static_cast<uint32_t>((Start().ticks + since) % kTicksPerDay);
}

uint32_t TicksElapsed(uint32_t from, uint32_t now) {
    // Handles one wrap at most: from 1800AEh to 2 is 2 + 1800B0h - 1800AEh = 4 ticks.
    return now >= from ? now - from : now + kTicksPerDay - from;
}

void RestBetweenPolls() {
    if (CurrentBackend().HasOwnInput()) CurrentBackend().Sleep(kRestTicks);
}

void SetTickCountStart(uint32_t ticks) {
    // Going through Start() marks the environment as read, so a later call cannot overwrite this
    // value.
    TickStart& s = Start();
    s.ticks = ticks % kTicksPerDay;
}

}  // namespace platform
