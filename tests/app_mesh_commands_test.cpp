#include <gtest/gtest.h>

#include <cstring>

#include "app/mesh_commands.h"
#include "platform/keyboard.h"
#include "tests/ui_screen_fixture.h"

using namespace screen_test;

namespace {

bool SameMesh(const Mesh& a, const Mesh& b) {
    return std::memcmp(&a, &b, sizeof(Mesh)) == 0;
}

}  // namespace

// A "y" typed before a prompt is shown does not answer it: the prompt waits for a key of its
// own, here "n", and a later "y" does answer it.
TEST(MeshCommands, PromptsIgnoreKeysTypedBeforeThem) {
    struct Case {
        const char* name;
        void (*command)();
        int colsAfterYes;
    } cases[] = {{"New", NewMeshPrompt, 2}, {"Oops!", OopsPrompt, 4}};
    for (const Case& c : cases) {
        SetUpScreen("/640");
        DrawMainScreen();
        ClearHistory();
        PushLine(1, 2);
        const Mesh before = meshSet.mesh1;
        platform::ClearKeyBuffer();
        platform::PushKey('y');
        UseScriptText("key n\n");
        c.command();
        EXPECT_TRUE(SameMesh(meshSet.mesh1, before)) << c.name;
        EXPECT_EQ(meshSet.history.top, 0) << c.name;

        UseScriptText("key y\n");
        c.command();
        EXPECT_EQ(meshSet.mesh1.cols, c.colsAfterYes) << c.name;
        EXPECT_EQ(meshSet.history.top, -1) << c.name;
        platform::ClearScript();
    }
}
