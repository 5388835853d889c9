// Every read of an input device passes here: the backend delivers what the host has, the
// script applies its next actions, and a run whose input has ended is stopped.
#pragma once

namespace platform {

enum class Device { Mouse, Keyboard, Timer };

// `blocking`: the program cannot go on until this device delivers (a wait for a key).
void NoteDeviceRead(Device device, bool blocking);

// Whether any key can still arrive: a script, a terminal in text mode, or a window.
bool KeySourceExists();

}  // namespace platform
