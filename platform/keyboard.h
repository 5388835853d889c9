// The BIOS keyboard: a buffer of DOS character codes (printable ASCII as typed, Enter 13,
// Backspace 8, Esc 27), filled by the backend, the terminal or the script.
#pragma once

namespace platform {

constexpr int kKeyEnter = 13;
constexpr int kKeyBackspace = 8;
constexpr int kKeyEsc = 27;

// True when a key can be read without waiting.
bool KeyWaiting();
// Waits for one key and returns its code; returns 0 at once when no key can ever come
// (standard input is no terminal, no window, no script).
int ReadKey();

// Drops the keys typed so far, as the program does before a prompt ("read keys while one is
// waiting"). It takes in what the host delivered but is no read for a script: a scripted key
// waits for the prompt that asks for it.
void FlushKeys();

// For the sources of keys.
void PushKey(int code);
bool KeyBufferEmpty();
void ClearKeyBuffer();

}  // namespace platform
