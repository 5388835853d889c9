/*
 * Runs Xvfb as a child process for window tests and points DISPLAY at it. The constructor learns
 * the display number through a pipe; if none arrives, the name stays empty and Up() is false.
 * StartWindowManager relies on that DISPLAY, so it comes after a successful start, and the
 * destructor ends both children.
 */
#include "tests/x_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/backend.h"

using platform::CreateHeadlessBackend;
using platform::SetBackend;

bool OnPath(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The exit status is dropped: a command that fails silently and one that cannot be started both
// give an empty string.
std::string Output(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    pclose(p);
    return out;
}

XServer::XServer(int width, int height) {
    SYSTEM_LIBRARIES_MAY_LEAK();
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        // A test killed by a timeout must not leave its server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        std::string fd = std::to_string(fds[1]),
                    screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only if exec fails; _exit leaves without running the test program's exit
        // handlers in the child.
        _exit(127);
    }
    // With the parent's write end closed, a server that dies gives end of file at once instead of
    // a ten-second wait.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("WAYLAND_DISPLAY");
}
bool XServer::StartWindowManager() {
    wm_ = fork();
    if (wm_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execlp("openbox", "openbox", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Up to 100 looks 50 ms apart, so about five seconds at least before giving up.
    for (int i = 0; i < 100; ++i) {
        if (Output("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") !=
            std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
XServer::~XServer() {
    SetBackend(CreateHeadlessBackend(true));  // closes the window before the server goes
    // The ids start at -1, and kill with -1 would signal every process it may reach.
    if (wm_ > 0) {
        kill(wm_, SIGTERM);
        waitpid(wm_, nullptr, 0);
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    unsetenv("DISPLAY");
    unsetenv("SDL_AUDIODRIVER");
    SYSTEM_LIBRARIES_DONE();
}
