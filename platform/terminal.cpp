/*
 * Sends text output to both the emulated text screen and standard output, and hands bytes typed at
 * the terminal to PushKey. Printing updates the text screen first, then standard output, then the
 * window of the chosen backend, if there is one. PumpTerminalKeys puts the terminal in raw mode
 * when first needed; RestoreTerminal has to run before the program ends, or the user's shell is
 * left with the changed settings.
 */
#include "platform/terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/emulated_pc.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace platform {
namespace {

// The host terminal's mode; whether the text screen shows is the emulated PC's.
struct TerminalState {
    // While this is true, `saved` holds the user's own settings, still to be put back.
    bool raw = false;
    termios saved = {};
};

TerminalState& State() {
    static TerminalState state;
    return state;
}

bool StdinIsTerminal() {
    // Asked once: every keyboard poll of a frame run passes here.
    static const bool terminal = isatty(STDIN_FILENO) != 0;
    return terminal;
}

void EnterRawMode() {
    TerminalState& s = State();
    // Without the test of `raw`, a second call would save the raw settings over the user's own.
    if (s.raw || !StdinIsTerminal()) return;
    if (tcgetattr(STDIN_FILENO, &s.saved) != 0) return;
    termios raw = s.saved;
    // Without ICANON bytes arrive before Enter is pressed, and without ECHO typed keys do not mix
    // with the output. ISIG is left as it was, so Ctrl+C can still raise its signal.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // With both at 0 a read returns at once, even when no byte is waiting.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) s.raw = true;
}

// Enter may arrive as newline or carriage return, and both become 13. Many terminals send 127 for
// Backspace, which becomes 8.
int DosCode(unsigned char c) {
    if (c == '\n' || c == '\r') return 13;
    if (c == 127) return 8;
    return c;
}

void RefreshWindow() {
    if (Backend* backend = ChosenBackend()) backend->Refresh();
}

}  // namespace

bool StdoutIsTerminal() {
    static const bool terminal = isatty(STDOUT_FILENO) != 0;
    return terminal;
}

void TextClearScreen() {
    textScreen.Clear();
    if (StdoutIsTerminal()) std::fputs("\x1b[2J\x1b[H", stdout);
    std::fflush(stdout);
    RefreshWindow();
}

void TextSetPosition(int row, int column) {
    textScreen.MoveTo(row, column);
    if (StdoutIsTerminal()) std::printf("\x1b[%d;%dH", row, column);
}

void TextPrint(const char* text) {
    textScreen.Write(text);
    std::fputs(text, stdout);
    std::fflush(stdout);
    RefreshWindow();
}

void TextPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = nullptr;
    // vasprintf allocates a buffer of the needed size, so long text is not cut. On failure the
    // pointer cannot be relied on, hence the return before it is printed or freed.
    const int length = vasprintf(&text, format, args);
    va_end(args);
    if (length < 0) return;
    TextPrint(text);
    std::free(text);
}

void TextProgress(int row, int column, const char* text, bool final) {
    if (StdoutIsTerminal()) {
        TextSetPosition(row, column);
        TextPrint(text);
        return;
    }
    // The screen shows every update in place, as a terminal does.
    textScreen.MoveTo(row, column);
    textScreen.Write(text);
    RefreshWindow();
    if (!final) return;
    std::printf("%s\n", text);
    std::fflush(stdout);
}

bool InTextMode() {
    return emulatedPc.textMode;
}
void SetInTextMode(bool textMode) {
    emulatedPc.textMode = textMode;
}

bool TerminalCanDeliverKeys() {
    return emulatedPc.textMode && StdinIsTerminal();
}

void PumpTerminalKeys() {
    if (!TerminalCanDeliverKeys()) return;
    EnterRawMode();
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    // The zero timeout drains what has been typed without waiting. At end of input poll can go on
    // reporting the descriptor as readable while read returns 0, and the break then ends the loop.
    while (poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
        unsigned char c = 0;
        if (read(STDIN_FILENO, &c, 1) != 1) break;
        PushKey(DosCode(c));
    }
}

void RestoreTerminal() {
    TerminalState& s = State();
    if (!s.raw) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &s.saved);
    // Lets a later PumpTerminalKeys save the settings afresh and enter raw mode again.
    s.raw = false;
}

void ErrorLine(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

}  // namespace platform
