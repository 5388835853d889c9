// The BIOS equipment word (interrupt 11h). Bit 1: a maths coprocessor is present
// (TARVIK_FPU=0: none).
#pragma once

#include <cstdint>

namespace platform {

constexpr uint16_t kEquipmentCoprocessor = 0x0002;

uint16_t EquipmentWord();

}  // namespace platform
