#include "platform/mouse_driver.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/device_reads.h"
#include "platform/emulated_pc.h"
#include "platform/environment.h"

namespace platform {
namespace {

constexpr long kStillReadsBeforeRest = 2000;
constexpr double kRestTicks = 0.02;  // about a millisecond

MouseDevice& Mouse() {
    MouseDevice& mouse = emulatedPc.mouse;
    if (!mouse.initialised) {
        mouse.initialised = true;
        mouse.installed = EnvInteger("TARVIK_MOUSE", 1) != 0;
    }
    return mouse;
}

}  // namespace

// Without a driver the program's loop asks only this, so the check counts as a look at the
// mouse: a script still advances or ends, a window still takes its events, and an idle loop
// rests as a still mouse does.
bool MouseDriverPresent() {
    MouseDevice& m = Mouse();
    if (m.installed) return true;
    NoteDeviceRead(Device::Mouse, false);
    if (++m.stillReads > kStillReadsBeforeRest && CurrentBackend().HasOwnInput())
        CurrentBackend().Sleep(kRestTicks);
    return false;
}
void MouseShowCursor() {
    Mouse().cursorShown = true;
}
void MouseHideCursor() {
    Mouse().cursorShown = false;
}
bool MouseCursorShown() {
    return Mouse().cursorShown;
}

MouseStatus MouseGetStatus() {
    NoteDeviceRead(Device::Mouse, false);
    MouseDevice& m = Mouse();
    // The program polls the mouse without pause, as it did on DOS. With a real window a mouse
    // that has stayed still for a while lets each further poll rest a millisecond, so an idle
    // screen does not keep a core busy; the first movement ends the rest at once.
    if (m.buttons == m.lastButtons && m.x == m.lastX && m.y == m.lastY) {
        if (++m.stillReads > kStillReadsBeforeRest && CurrentBackend().HasOwnInput())
            CurrentBackend().Sleep(kRestTicks);
    } else {
        m.stillReads = 0;
        m.lastButtons = m.buttons;
        m.lastX = m.x;
        m.lastY = m.y;
    }
    return MouseStatus{m.buttons, m.x, m.y};
}

void MouseSetRange(int maxX, int maxY) {
    MouseDevice& m = Mouse();
    m.maxX = std::max(0, maxX);
    m.maxY = std::max(0, maxY);
    m.rangeSet = true;
    // The host's pointer is absolute: a wider range shows it where it really is, not where the
    // narrower one had stopped it.
    MouseMoveTo(m.hostX, m.hostY);
}

bool MouseRangeSet() {
    return Mouse().rangeSet;
}

void MouseMoveTo(int x, int y) {
    MouseDevice& m = Mouse();
    m.hostX = x;
    m.hostY = y;
    m.x = std::clamp(x, 0, m.maxX);
    m.y = std::clamp(y, 0, m.maxY);
}

void MouseMoveToPixel(int x, int y) {
    MouseMoveTo(x * Mouse().xUnitsPerPixel, y);
}

void MouseModeSet(int mode, int width, int height) {
    MouseDevice& m = Mouse();
    m.cursorShown = false;
    m.xUnitsPerPixel = mode == 0x13 ? 2 : 1;
    if (width <= 0 || height <= 0) return;
    m.maxX = width * m.xUnitsPerPixel - 1;
    m.maxY = height - 1;
    MouseMoveTo(m.x, m.y);
}

// The arrow of the usual default cursor: black outline, white inside.
const CursorShape& MouseCursorShape() {
    static const CursorShape arrow = {
        {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F, 0x003F, 0x001F, 0x01FF,
         0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFC7F},
        {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00,
         0x4600, 0x0600, 0x0300, 0x0300, 0x0000}};
    return arrow;
}

bool MouseCursorPixel(int& x, int& y) {
    const MouseDevice& m = Mouse();
    if (!m.installed || !m.cursorShown) return false;
    x = m.x / m.xUnitsPerPixel;
    y = m.y;
    return true;
}

void MouseSetButtons(int buttons) {
    Mouse().buttons = buttons & 3;
}

void MouseTurnWheel(int steps) {
    Mouse().wheel += steps;
}

int MouseTakeWheel() {
    const int steps = Mouse().wheel;
    Mouse().wheel = 0;
    return steps;
}

void ResetMouse() {
    Mouse() = MouseDevice{};
}

}  // namespace platform
