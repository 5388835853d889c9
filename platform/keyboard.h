// The BIOS keyboard: a buffer of DOS character codes (printable ASCII as typed, Enter 13,
// Backspace 8, Esc 27), filled by the backend, the terminal or the script.
#pragma once

namespace platform {

constexpr int kKeyEnter = 13;
constexpr int kKeyBackspace = 8;
constexpr int kKeyEsc = 27;
constexpr int kKeyCtrlY = 25;
constexpr int kKeyCtrlZ = 26;
// Keys with no character, as 0x100 plus the PC's scan code, which no DOS character reaches.
constexpr int kKeyF1 = 0x13B;
constexpr int kKeyUp = 0x148;
constexpr int kKeyLeft = 0x14B;
constexpr int kKeyRight = 0x14D;
constexpr int kKeyDown = 0x150;
// Added to an arrow or Ctrl+Z held with Shift.
constexpr int kKeyShift = 0x200;

// True when a key can be read without waiting.
bool KeyWaiting();
// Waits for one key and returns its code; returns 0 at once when no key can ever come
// (standard input is no terminal, no window, no script).
int ReadKey();

// Takes the first waiting key that `wanted` accepts out of the buffer, leaving the others where
// they are; 0 when there is none. Never waits.
int TakeKey(bool (*wanted)(int code));

// Drops the keys typed so far, as the program does before a prompt ("read keys while one is
// waiting"). It takes in what the host delivered but is no read for a script: a scripted key
// waits for the prompt that asks for it.
void FlushKeys();

// For the sources of keys.
void PushKey(int code);
bool KeyBufferEmpty();
void ClearKeyBuffer();

}  // namespace platform
