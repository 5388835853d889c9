// A scripted user for tests that run the program in this process: the script's text, parsed and
// handed to the platform.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/script.h"

inline void UseScriptText(const std::string& text) {
    std::vector<platform::ScriptAction> actions;
    std::string error;
    ASSERT_TRUE(platform::ParseScript(text, actions, error)) << error;
    platform::UseScript(std::move(actions));
}
