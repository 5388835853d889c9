// The PC speaker: timer channel 2 of the programmable interval timer and port 61h.
//
//   43h (W): PIT control word; B6h = channel 2, low byte then high byte, square wave
//   42h (W): PIT channel 2 divisor (1193180 / frequency)
//   61h (R/W): bit 0 timer 2 gate, bit 1 speaker data; both set = the speaker sounds
#pragma once

#include <cstdint>

namespace platform {

// The ports' record in the emulated PC.
struct SpeakerPorts {
    uint8_t control = 0;
    uint16_t divisor = 0;
    bool lowByteNext = true;
    uint8_t port61 = 0;
    int sounding = 0;  // frequency now heard, 0 for silence
};

void OutPort(uint16_t port, uint8_t value);
uint8_t InPort(uint16_t port);

// Sounds `frequency` Hz until the tick count has advanced by `ticks`.
void Beep(int frequency, int ticks);

}  // namespace platform
