// An X server (Xvfb) of a given screen size for a test's lifetime, with a window manager when
// asked for, and the X tools the window tests drive it with.
#pragma once

#include <sys/types.h>

#include <string>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
// The X11 and GL modules SDL loads keep allocations to the end; the leak checker follows our
// own code in the tests under SDL's dummy driver.
#define SYSTEM_LIBRARIES_MAY_LEAK() __lsan_disable()
#define SYSTEM_LIBRARIES_DONE() __lsan_enable()
#else
#define SYSTEM_LIBRARIES_MAY_LEAK()
#define SYSTEM_LIBRARIES_DONE()
#endif

bool OnPath(const char* tool);
// What a shell command printed on standard output.
std::string Output(const std::string& command);

// DISPLAY points at it while it lives.
class XServer {
  public:
    XServer(int width, int height);
    // Starts a window manager, which puts a frame with a title bar around the window.
    bool StartWindowManager();
    ~XServer();
    bool Up() const { return !display_.empty(); }

  private:
    pid_t pid_ = -1;
    pid_t wm_ = -1;
    std::string display_;
};
