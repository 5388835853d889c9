// The script's progress, shared by the parser and the device reads that apply it.
#pragma once

#include <chrono>
#include <vector>

#include "platform/script.h"

namespace platform {

struct ScriptState {
    bool active = false;
    std::vector<ScriptAction> actions;
    size_t next = 0;
    bool waitStarted = false;
    double waitStart = 0.0;
    long stalledReads = 0;  // reads of another device while the next action waits for its own
    double stallStart = 0.0;
    std::chrono::steady_clock::time_point stallClock;
    int holdReads = 0;  // mouse reads that keep the current state before the next action
    double holdStart = 0.0;
};

ScriptState& ScriptRunState();

}  // namespace platform
