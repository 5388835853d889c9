#include "platform/timer.h"

#include "platform/backend.h"
#include "platform/device_reads.h"

namespace platform {

uint32_t TickCount() {
    NoteDeviceRead(Device::Timer, false);
    return static_cast<uint32_t>(CurrentBackend().Ticks());
}

}  // namespace platform
