#include "platform/device_reads.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/backend.h"
#include "platform/emulated_pc.h"
#include "platform/file_drops.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "platform/png_file.h"
#include "platform/process.h"
#include "platform/screen_hooks.h"
#include "platform/script_state.h"
#include "platform/terminal.h"

namespace platform {
namespace {

// A program idling in its loop reads the mouse without end; this many reads with nothing left
// to deliver means the user's side of the session is over.
constexpr long kIdleReadsAfterEnd = 100000;
// Reads of the mouse while the next action is a key the program never asks for, or time: a
// window rests between idle reads, so there the reads alone would take half an hour (a headless
// run keeps the count alone, its clock moves with the reads).
constexpr long kStalledReads = 2000000;
constexpr double kStalledTicks = 20.0 * 18.206482;
// Headless, a loop whose every turn is slow (holding both buttons redraws the screen on each
// read) would take minutes to reach a count: real time ends such a stall too, once enough reads
// show it is a loop and not a few reads on either side of slow work. A window has its clock.
constexpr auto kStalledTime = std::chrono::seconds(2);
constexpr long kStalledTimeReads = 1000;
constexpr int kScriptEndedExit = 3;

[[noreturn]] void EndRun(const char* why, const ScriptAction* next) {
    if (next != nullptr)
        std::fprintf(stderr, "tarvik: %s (script line %d: \"%s\"); ending the run\n", why,
                     next->line, next->text.c_str());
    else
        std::fprintf(stderr, "tarvik: %s; ending the run\n", why);
    TerminateProgram(kScriptEndedExit);
}

ScriptState& State() {
    return ScriptRunState();
}

// Counts one more read at which nothing can happen, from when the first of them came.
void CountStalledRead(ScriptState& s) {
    if (s.stalledReads++ != 0) return;
    s.stallStart = CurrentBackend().Ticks();
    s.stallClock = std::chrono::steady_clock::now();
}

bool SlowLoop(const ScriptState& s) {
    return !CurrentBackend().HasOwnInput() && s.stalledReads > kStalledTimeReads &&
           std::chrono::steady_clock::now() - s.stallClock > kStalledTime;
}

// Counts one more read at which the next action cannot be taken; true when it never will be.
bool Stalled() {
    ScriptState& s = State();
    CountStalledRead(s);
    return s.stalledReads > kStalledReads || SlowLoop(s) ||
           (CurrentBackend().HasOwnInput() &&
            CurrentBackend().Ticks() - s.stallStart > kStalledTicks);
}

void TakeShot(const ScriptAction& a) {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!HookedCapture(pixels, width, height)) {
        std::fprintf(stderr, "tarvik: script line %d: no graphics screen to take %s from\n", a.line,
                     a.file.c_str());
        return;
    }
    if (!WritePng(a.file, pixels.data(), width, height))
        std::fprintf(stderr, "tarvik: script line %d: cannot write %s\n", a.line, a.file.c_str());
}

int ToPixel(int layout) {
    return layout * HookedScreenWidth() / 640;
}

void ApplyMouse(const ScriptAction& a) {
    switch (a.kind) {
        case ActionKind::MoveLayout:
            MouseMoveToPixel(ToPixel(a.x), ToPixel(a.y));
            break;
        case ActionKind::MovePixel:
            MouseMoveTo(a.x, a.y);
            break;
        case ActionKind::Press:
            MouseSetButtons(a.x);
            break;
        case ActionKind::Release:
            MouseSetButtons(0);
            break;
        case ActionKind::Wheel:
            MouseTurnWheel(a.x);
            break;
        case ActionKind::Drop:
            DeliverDrop(FileDrop{{a.file}, ToPixel(a.x), ToPixel(a.y)});
            break;
        default:
            break;
    }
}

bool IsMouseAction(ActionKind kind) {
    return kind == ActionKind::MoveLayout || kind == ActionKind::MovePixel ||
           kind == ActionKind::Press || kind == ActionKind::Release || kind == ActionKind::Wheel ||
           kind == ActionKind::Drop;
}

void NoteIdleRead(Device device, bool blocking) {
    ScriptState& s = State();
    if (device == Device::Keyboard && blocking)
        EndRun("the script has run out while the program waits for a key", nullptr);
    if (device != Device::Mouse) return;
    CountStalledRead(s);
    if (s.stalledReads > kIdleReadsAfterEnd || SlowLoop(s))
        EndRun(s.active ? "the script has run out"
                        : "a headless run without TARVIK_SCRIPT has no input",
               nullptr);
}

// Whether action `a` takes effect at this read; ends the run when it never can.
bool CanApply(const ScriptAction& a, Device device, bool blocking) {
    if (IsMouseAction(a.kind)) {
        // Reads during start-up, before the program has set the pointer's range, would take a
        // position clamped to the driver's default range and a press the main loop never sees:
        // the user's first action meets the main screen.
        if (device == Device::Mouse) {
            if (MouseRangeSet()) return true;
            if (Stalled())
                EndRun(
                    "the script's next action is for the mouse, but the program has not started a "
                    "mouse (none installed, or still starting up)",
                    &a);
            return false;
        }
        if (device == Device::Keyboard && blocking)
            EndRun("the program waits for a key but the script's next action is for the mouse", &a);
        return false;
    }
    // A key: delivered when the program looks at the keyboard and has taken earlier keys.
    if (device == Device::Keyboard) return KeyBufferEmpty();
    if (device == Device::Mouse && Stalled())
        EndRun("the script's next action is a key, but the program keeps reading the mouse", &a);
    return false;
}

void Advance(Device device, bool blocking) {
    ScriptState& s = State();
    bool inputRead = device != Device::Timer;
    // Every mouse state lasts three reads (or one tick, if that is shorter): a program that
    // reads buttons and position in separate calls, in either order and across loops, sees
    // each press, release and move in both of them, and a click does not repeat a change that
    // waits a moment after each step.
    if (device == Device::Mouse && s.holdReads > 0) {
        --s.holdReads;
        // A button held past a tick has been seen: the next action may come.
        if (CurrentBackend().Ticks() - s.holdStart < 1.0) return;
        s.holdReads = 0;
    }
    while (s.next < s.actions.size()) {
        ScriptAction& a = s.actions[s.next];
        if (a.kind == ActionKind::Wait) {
            double now = CurrentBackend().Ticks();
            if (!s.waitStarted) {
                s.waitStarted = true;
                s.waitStart = now;
            }
            if (now - s.waitStart < a.x) return;
            s.waitStarted = false;
            ++s.next;
            continue;
        }
        if (a.kind == ActionKind::Shot) {
            if (!inputRead) return;
            // The user sees the screen as it is when their next action reaches the program, so
            // a shot is taken at the read that takes the action after it.
            size_t j = s.next;
            while (j < s.actions.size() && s.actions[j].kind == ActionKind::Shot) ++j;
            if (j < s.actions.size() && s.actions[j].kind != ActionKind::Wait &&
                !CanApply(s.actions[j], device, blocking))
                return;
            TakeShot(a);
            ++s.next;
            continue;
        }
        if (!CanApply(a, device, blocking)) return;
        if (a.kind == ActionKind::Key) {
            PushKey(a.x);
            ++s.next;
        } else {
            ApplyMouse(a);
            ++s.next;
            if (s.next < s.actions.size() && s.actions[s.next].kind == ActionKind::Press &&
                s.actions[s.next].y == 1) {
                ApplyMouse(s.actions[s.next]);
                ++s.next;
            }
            s.holdReads = 2;
            s.holdStart = CurrentBackend().Ticks();
        }
        s.stalledReads = 0;
        return;
    }
    // Keys still waiting are input to come only while the program reads the keyboard: one that
    // keeps reading the mouse past them (the main screen takes only its own keys) is idle.
    if (inputRead && (KeyBufferEmpty() || device == Device::Mouse)) NoteIdleRead(device, blocking);
}

}  // namespace

ScriptState& ScriptRunState() {
    return emulatedPc.script;
}

bool KeySourceExists() {
    if (State().active) return true;
    if (TerminalCanDeliverKeys()) return true;
    // A window shows text mode too, and takes its keys.
    return CurrentBackend().HasOwnInput();
}

void NoteDeviceRead(Device device, bool blocking) {
    Backend& backend = CurrentBackend();
    backend.Pump();
    if (device == Device::Keyboard) PumpTerminalKeys();
    if (State().active) {
        Advance(device, blocking);
        return;
    }
    // Without a script a headless run has nobody at the mouse: it ends instead of idling.
    if (device == Device::Mouse && !backend.HasOwnInput() && IsHeadless())
        NoteIdleRead(device, blocking);
}

}  // namespace platform
