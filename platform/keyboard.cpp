#include "platform/keyboard.h"

#include <deque>

#include "platform/backend.h"
#include "platform/device_reads.h"
#include "platform/emulated_pc.h"
#include "platform/terminal.h"

namespace platform {
namespace {

// The BIOS buffer holds 15 keys; a key typed into a full buffer is lost (and beeps on a PC).
constexpr size_t kBufferKeys = 15;

std::deque<int>& Buffer() {
    return emulatedPc.keys;
}

}  // namespace

void PushKey(int code) {
    if (Buffer().size() < kBufferKeys) Buffer().push_back(code);
}

bool KeyBufferEmpty() {
    return Buffer().empty();
}
void ClearKeyBuffer() {
    Buffer().clear();
}

void FlushKeys() {
    CurrentBackend().Pump();
    PumpTerminalKeys();
    Buffer().clear();
}

bool KeyWaiting() {
    NoteDeviceRead(Device::Keyboard, false);
    return !Buffer().empty();
}

int TakeKey(bool (*wanted)(int code)) {
    for (auto at = Buffer().begin(); at != Buffer().end(); ++at) {
        if (!wanted(*at)) continue;
        const int code = *at;
        Buffer().erase(at);
        return code;
    }
    return 0;
}

int ReadKey() {
    for (;;) {
        // A key already in the buffer is no wait: the read cannot block then.
        NoteDeviceRead(Device::Keyboard, Buffer().empty());
        if (!Buffer().empty()) {
            int code = Buffer().front();
            Buffer().pop_front();
            return code;
        }
        if (!KeySourceExists()) return 0;
        CurrentBackend().Idle();
    }
}

}  // namespace platform
