/*
 * Turns writes to the emulated speaker ports into a tone on the current backend. OutPort updates
 * the port record in the emulated PC, then Update derives the frequency and calls the backend only
 * when it has changed. Beep works through the same ports.
 */
#include "platform/speaker.h"

#include "platform/backend.h"
#include "platform/emulated_pc.h"
#include "platform/event_log.h"
#include "platform/timer.h"

namespace platform {
namespace {

constexpr long kPitClock = 1193180;

SpeakerPorts& Ports() {
    return emulatedPc.speaker;
}

void Update() {
    SpeakerPorts& p = Ports();
    int frequency = 0;
    // A divisor of 0 counts as silence, which also keeps the division defined. A divisor of 1193
    // gives 1000 Hz.
    if ((p.port61 & 3) == 3 && p.divisor != 0) frequency = static_cast<int>(kPitClock / p.divisor);
    if (frequency == p.sounding) return;
    p.sounding = frequency;
    CurrentBackend().Sound(frequency);
}

}  // namespace

void OutPort(uint16_t port, uint8_t value) {
    SpeakerPorts& p = Ports();
    switch (port) {
        case 0x43:
            p.control = value;
            p.lowByteNext = true;
            break;
        case 0x42:
            // One port takes both halves of the divisor in turn; a control word makes the next
            // write the low half again.
            if (p.lowByteNext)
                p.divisor = static_cast<uint16_t>((p.divisor & 0xFF00) | value);
            else
                p.divisor = static_cast<uint16_t>((p.divisor & 0x00FF) | (value << 8));
            p.lowByteNext = !p.lowByteNext;
            break;
        case 0x61:
            p.port61 = value;
            break;
        default:
            return;
    }
    Update();
}

uint8_t InPort(uint16_t port) {
    return port == 0x61 ? Ports().port61 : 0xFF;
}

void Beep(int frequency, int ticks) {
    if (frequency <= 0) return;
    long divisor = kPitClock / frequency;
    // The divisor is loaded before the gate bits are set, so a beep that starts from silence never
    // sounds a half-written value. For 1000 Hz it is 1193, sent as A9h and then 04h.
    OutPort(0x43, 0xB6);
    OutPort(0x42, static_cast<uint8_t>(divisor & 0xFF));
    OutPort(0x42, static_cast<uint8_t>((divisor >> 8) & 0xFF));
    OutPort(0x61, static_cast<uint8_t>(InPort(0x61) | 3));
    uint32_t start = TickCount();
    while (TicksElapsed(start, TickCount()) < static_cast<uint32_t>(ticks))
        CurrentBackend().Sleep(0.25);
    OutPort(0x61, static_cast<uint8_t>(InPort(0x61) & ~3));
    LogEvent("beep %d Hz %d ticks", frequency, ticks);
}

}  // namespace platform
