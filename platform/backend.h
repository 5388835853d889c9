// A backend shows the emulated screen and feeds input, time and sound to the emulated PC.
// `headless` serves tests and scripted runs; `sdl` opens a real window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Backend {
  public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;

    // Takes in what the host delivered (keys, mouse) since the last call; called on every read
    // of an input device.
    virtual void Pump() = 0;
    // Waits briefly for host input, so that a blocking read does not spin.
    virtual void Idle() = 0;
    // Monotonic time in BIOS timer ticks.
    virtual double Ticks() = 0;
    // Lets `ticks` pass (a headless run moves its clock, a real one sleeps).
    virtual void Sleep(double ticks) = 0;
    // Whether the host can deliver keys and mouse actions by itself (a window).
    virtual bool HasOwnInput() const = 0;

    // The speaker: a square wave of `frequency` Hz, or silence for 0.
    virtual void Sound(int frequency) = 0;

    // Video: a graphics mode of width x height is set (a window appears); false when the host
    // cannot show one. `ShowText` hides it again.
    virtual bool ShowGraphics(int width, int height) = 0;
    virtual void ShowText() = 0;
    // After ShowGraphics failed: the cause, when the host knows one the user can mend (no
    // display); empty otherwise.
    virtual std::string NoScreenCause() const { return {}; }
    // The screen changed: 32-bit 0xRRGGBB pixels, row by row.
    virtual void Present(const uint32_t* pixels, int width, int height) = 0;
    // The window's title bar, where there is a window.
    virtual void SetTitle(const char* title) { (void)title; }
    // At start, before the first graphics mode: a host with a display shows the text screen
    // from now on (nothing is said when it cannot; the first graphics mode says why).
    virtual void ShowTextFromStart() {}
    // The text screen changed while the program works without reading a device: a window
    // shows it now.
    virtual void Refresh() {}
    // The program ends with `exitCode`; a window may keep its last words in view first.
    virtual void ProgramEnds(int exitCode) { (void)exitCode; }
};

Backend& CurrentBackend();
// The backend if one was chosen, else nullptr (choosing one may open a connection).
Backend* ChosenBackend();
// Chooses the backend from TARVIK_VIDEO ("sdl", the default, or "headless").
void SelectBackend();
void SetBackend(std::unique_ptr<Backend> backend);
bool IsHeadless();

// `noScreenCause`: what a failed graphics mode tells the user (empty: the program's own words).
std::unique_ptr<Backend> CreateHeadlessBackend(bool windowsAvailable,
                                               std::string noScreenCause = {});
std::unique_ptr<Backend> CreateSdlBackend();  // nullptr when SDL is not built in or not loaded
// Why CreateSdlBackend gave none when the user can mend it (SDL2 missing); empty otherwise.
std::string SdlUnavailableCause();
// No window, the host's clock: for a render that runs from a shell.
std::unique_ptr<Backend> CreateTerminalBackend();

}  // namespace platform
