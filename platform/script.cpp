/*
 * Turns script text into a flat list of actions and installs it as the run's script state.
 * ParseScript hands each line that is neither blank nor a comment to ParseLine, which reads the
 * verb and its arguments and appends one action, several or none. Failure travels up as false,
 * with a reason added only for numbers out of range; the loader prints the message and ends the
 * run with exit code 2. Actions from lines before a bad one stay in the caller's vector.
 */
#include "platform/script.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/environment.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/script_state.h"

namespace platform {
namespace {

// Positions are the mouse driver's 16-bit coordinates; a wait is at most a day of ticks.
constexpr long kMostCoordinate = 32767;
constexpr long kMostTicks = 1573040;

// Takes one word and accepts it only if the whole of it is a decimal number, so "12x" fails. A
// missing or non-numeric word leaves problem empty. On failure value keeps what it had.
bool ParseInt(std::istringstream& in, int& value, long least, long most, std::string& problem) {
    std::string word;
    if (!(in >> word)) return false;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || *end != '\0') return false;
    if (errno == ERANGE || v < least || v > most) {
        problem = word + " is out of range (" + std::to_string(least) + " to " +
                  std::to_string(most) + ")";
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

bool ParseCoordinate(std::istringstream& in, int& value, std::string& problem) {
    return ParseInt(in, value, -kMostCoordinate, kMostCoordinate, problem);
}

// Strips the prefixes in either order, each at most once, noting them in held (1 for Ctrl, 2 for
// Shift), then maps the word that is left. "Shift+Ctrl+z" leaves held at 3 and the word "z", which
// gives 26 + kKeyShift.
bool KeyCode(const std::string& written, int& code) {
    std::string word = written;
    int held = 0;
    for (;;) {
        // The size test leaves a bare "Ctrl+" whole; it then matches no key name and is refused.
        if (word.rfind("Ctrl+", 0) == 0 && word.size() > 5 && (held & 1) == 0) {
            held |= 1;
            word = word.substr(5);
        } else if (word.rfind("Shift+", 0) == 0 && word.size() > 6 && (held & 2) == 0) {
            held |= 2;
            word = word.substr(6);
        } else {
            break;
        }
    }
    const int shift = (held & 2) != 0 ? kKeyShift : 0;
    if ((held & 1) != 0) {
        // Ctrl with a letter is its control character; Ctrl+Shift+Z is a key of its own.
        if (word.size() != 1 || std::toupper(static_cast<unsigned char>(word[0])) < 'A' ||
            std::toupper(static_cast<unsigned char>(word[0])) > 'Z')
            return false;
        // Either case gives the same code: "c" becomes 67 - 65 + 1 = 3.
        const int control = std::toupper(static_cast<unsigned char>(word[0])) - 'A' + 1;
        if (shift != 0 && control != kKeyCtrlZ) return false;
        code = control + shift;
        return true;
    }
    const struct {
        const char* name;
        int code;
    } arrows[] = {{"Left", kKeyLeft}, {"Right", kKeyRight}, {"Up", kKeyUp}, {"Down", kKeyDown}};
    for (const auto& a : arrows) {
        if (word != a.name) continue;
        code = a.code + shift;
        return true;
    }
    // Past the arrows Shift has no meaning here: a capital letter is written as itself.
    if (shift != 0) return false;
    if (word == "F1")
        code = kKeyF1;
    else if (word == "Enter")
        code = kKeyEnter;
    else if (word == "Esc")
        code = kKeyEsc;
    else if (word == "Backspace")
        code = kKeyBackspace;
    else if (word == "Space")
        code = ' ';
    else if (word.size() == 1)
        code = static_cast<unsigned char>(word[0]);
    else
        return false;
    return true;
}

// Expects the line to start at its verb. Actions are appended only after the checks of their verb
// have passed, so a false return leaves out unchanged.
bool ParseLine(const std::string& line, int number, std::vector<ScriptAction>& out,
               std::string& problem) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    ScriptAction a;
    a.line = number;
    a.text = line;
    // The remainder without its leading blanks. A '#' in it is kept as text, which lets "key #"
    // and file names with spaces work.
    auto rest = [&]() {
        std::string tail;
        std::getline(in, tail);
        size_t first = tail.find_first_not_of(" \t");
        return first == std::string::npos ? std::string() : tail.substr(first);
    };
    // Accepts the end of the line or a word starting with '#', so verbs that use it may carry a
    // trailing comment.
    auto noMore = [&]() {
        std::string extra;
        return !(in >> extra) || extra[0] == '#';
    };
    if (verb == "move" || verb == "movepx") {
        a.kind = verb == "move" ? ActionKind::MoveLayout : ActionKind::MovePixel;
        if (!ParseCoordinate(in, a.x, problem) || !ParseCoordinate(in, a.y, problem) || !noMore())
            return false;
        out.push_back(a);
    } else if (verb == "press") {
        std::string which;
        in >> which;
        a.kind = ActionKind::Press;
        if (which == "left")
            a.x = 1;
        else if (which == "right")
            a.x = 2;
        else if (which == "both")
            a.x = 3;
        else
            return false;
        if (!noMore()) return false;
        out.push_back(a);
    } else if (verb == "release") {
        a.kind = ActionKind::Release;
        if (!noMore()) return false;
        out.push_back(a);
    } else if (verb == "click") {
        // One click becomes three actions, all with the same line number and text: move, press,
        // release.
        ScriptAction move = a;
        move.kind = ActionKind::MoveLayout;
        if (!ParseCoordinate(in, move.x, problem) || !ParseCoordinate(in, move.y, problem))
            return false;
        std::string which;
        int buttons = 1;
        // With no third word, or a comment there, the left button (1) stands; "right" makes it 2.
        if (in >> which && which[0] != '#') {
            if (which != "right") return false;
            buttons = 2;
            if (!noMore()) return false;
        }
        ScriptAction press = a;
        press.kind = ActionKind::Press;
        press.x = buttons;
        press.y = 1;  // moves with the pointer: one read sees the position and the press
        ScriptAction release = a;
        release.kind = ActionKind::Release;
        out.push_back(move);
        out.push_back(press);
        out.push_back(release);
    } else if (verb == "key") {
        a.kind = ActionKind::Key;
        std::string word = rest();
        if (!KeyCode(word, a.x)) return false;
        out.push_back(a);
    } else if (verb == "wheel") {
        std::string which;
        in >> which;
        a.kind = ActionKind::Wheel;
        if (which == "up")
            a.x = -1;
        else if (which == "down")
            a.x = 1;
        else
            return false;
        if (!noMore()) return false;
        out.push_back(a);
    } else if (verb == "type") {
        std::string text = rest();
        // One Key action per byte: "type ab" appends codes 97 and 98, and a "type" without text
        // appends nothing yet succeeds.
        for (char c : text) {
            ScriptAction k = a;
            k.kind = ActionKind::Key;
            // Without the cast, a byte above 127 could become a negative key code where char is
            // signed.
            k.x = static_cast<unsigned char>(c);
            out.push_back(k);
        }
    } else if (verb == "wait") {
        a.kind = ActionKind::Wait;
        if (!ParseInt(in, a.x, 0, kMostTicks, problem) || !noMore()) return false;
        out.push_back(a);
    } else if (verb == "drop") {
        a.kind = ActionKind::Drop;
        if (!ParseCoordinate(in, a.x, problem) || !ParseCoordinate(in, a.y, problem)) return false;
        // The name runs to the end of the line, so there is no noMore check and no trailing
        // comment.
        a.file = rest();
        if (a.file.empty()) return false;
        out.push_back(a);
    } else if (verb == "shot") {
        a.kind = ActionKind::Shot;
        a.file = rest();
        if (a.file.empty()) return false;
        out.push_back(a);
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool ParseScript(const std::string& source, std::vector<ScriptAction>& actions,
                 std::string& error) {
    std::istringstream in(source);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so messages give the line's place in
        // the file.
        ++number;
        // Windows line ends leave a '\r' that would otherwise become part of typed text, key names
        // and file names.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::string problem;  // why, when the words alone do not tell
        if (!ParseLine(line.substr(first), number, actions, problem)) {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            if (!problem.empty()) error += ": " + problem;
            return false;
        }
    }
    return true;
}

void LoadScriptFromEnvironment() {
    std::string path = EnvText("TARVIK_SCRIPT", "");
    if (path.empty()) return;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "tarvik: cannot open the script %s\n", path.c_str());
        // Does not return, so the code below can rely on an open file.
        TerminateProgram(2);
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::vector<ScriptAction> actions;
    std::string error;
    if (!ParseScript(text.str(), actions, error)) {
        std::fprintf(stderr, "tarvik: script %s, %s\n", path.c_str(), error.c_str());
        TerminateProgram(2);
    }
    UseScript(std::move(actions));
}

bool ScriptActive() {
    return ScriptRunState().active;
}

void UseScript(std::vector<ScriptAction> actions) {
    ScriptState& s = ScriptRunState();
    // Starting from a fresh state drops the old script's position, waits and holds, so the new one
    // begins at its first action.
    s = ScriptState{};
    // Set even for an empty list, so a script of comments alone still counts as active.
    s.active = true;
    s.actions = std::move(actions);
}

// The default state has active false and no actions.
void ClearScript() {
    ScriptRunState() = ScriptState{};
}

}  // namespace platform
