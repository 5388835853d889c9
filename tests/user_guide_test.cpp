// The user guide the program's messages refer to ships beside the program and covers what the
// program offers.
#include <gtest/gtest.h>

#include <string>

#include "base/exit_codes.h"
#include "process_runner.h"

// Reads the guide from the build directory and looks for fixed strings in it. An option, button or
// exit code that is renamed or added has to be changed in the guide and in these lists together.
TEST(UserGuide, ShipsBesideTheProgramAndCoversOptionsAndExitCodes) {
    const std::string guide = ReadWholeFile(std::string(TARVIK_BUILD_DIR) + "/TARVIK.DOC");
    // Stops here when there is no text, because the searches below would then report every entry
    // as missing.
    ASSERT_FALSE(guide.empty()) << "TARVIK.DOC is not beside the built program";
    // The built copy must match the source, so an edited guide fails until the build has copied it
    // again.
    EXPECT_EQ(guide, ReadWholeFile(SourcePath("TARVIK.DOC")));
    EXPECT_EQ(guide.find("not connected"), std::string::npos) << "every button works";
    // The searches are case-sensitive, so the guide must spell each entry as it stands here. A
    // miss does not end the loop, and one run names all the missing words.
    for (const char* word : {"/1024",
                             "/800",
                             "/640",
                             "/640-16",
                             "/RX",
                             "/RY",
                             "/C",
                             "/R",
                             "/F",
                             "/NORLE",
                             "/T",
                             "/S",
                             "/SF",
                             "/P",
                             "/HANDLES",
                             "/AUTO",
                             "/FACE",
                             "TARVIK_FACE_MODEL",
                             "Ctrl+Z",
                             "F1",
                             "Kivo!",
                             "Oops!",
                             "Zoom 1",
                             "Copy 1->2",
                             "Swap 1&2",
                             "Show Spline",
                             "Mesh Color",
                             "TARVIK_EMS_PAGES",
                             "KIVO.fli",
                             "one step short of the after picture",
                             "/N",
                             "/W",
                             "/M",
                             "/K",
                             "/MP4",
                             "/GIF",
                             "/FPS",
                             "PNG",
                             "JPEG",
                             "NAME.msh",
                             "Output directory...",
                             "Prefix for output TGA files",
                             "LOOP",
                             "PING"})
        EXPECT_NE(guide.find(word), std::string::npos) << word;
    // Cut from the heading on, so numbers earlier in the guide do not count. If the heading is
    // missing, find gives npos and substr throws, which fails the test.
    const std::string codes = guide.substr(guide.find("EXIT CODES"));
    // A code must open its own line after four spaces and be followed by three. The spaces keep 1
    // from matching a line for 10.
    for (int code : {kExitQuit, kExitStartUp, kExitScriptFile, kExitScriptEnded,
                     kExitPictureUnreadable, kExitGifRefused, kExitVideoMode, kExitOutOfMemory,
                     kExitNoFace, kExitFacesUnavailable, kExitNoAutoMesh})
        EXPECT_NE(codes.find("\n    " + std::to_string(code) + "   "), std::string::npos) << code;
}
