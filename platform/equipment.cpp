#include "platform/equipment.h"

#include "platform/environment.h"

namespace platform {

uint16_t EquipmentWord() {
    // One diskette drive, 80x25 colour video, and the coprocessor bit by setting.
    uint16_t word = 0x0021;
    if (EnvInteger("TARVIK_FPU", 1) != 0) word |= kEquipmentCoprocessor;
    return word;
}

}  // namespace platform
