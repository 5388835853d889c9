// Pictures dropped on the window while the program runs, through the script's `drop` (the same
// seam the window's drop events reach): the frames made after a drop are those of a run started
// with that picture, with the same mesh; a file that is no picture shows its box and changes
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/image_test_support.h"
#include "tests/process_runner.h"

namespace {

namespace fs = std::filesystem;

// Two lines inserted at the margins, so the mesh is not the default one, then whatever comes
// before the render, "Kivo!", and "Quit" answered Y once the main screen is back.
std::string Session(const std::string& before) {
    return "move 320 240\nclick 120 5 right\nclick 5 90 right\n" + before +
           "click 30 384\nwait 20\nclick 100 384\nkey y\n";
}

struct Rendered {
    std::vector<std::string> frames;  // the bytes of KIVO0001.tga, ...
    std::string events;               // the event log, with the window's titles
    ProcessResult result;
};

Rendered Render(const std::string& left, const std::string& right, const std::string& before,
                const std::string& dir) {
    for (const char* name : {"FACE.TGA", "CAT.TGA", "FACE.GIF", "CAT.GIF"})
        if (!fs::exists(fs::path(dir) / name))
            fs::copy_file(SourcePath(std::string("samples/") + name), fs::path(dir) / name);
    ProcessOptions o;
    o.workDir = dir;
    o.args = {left, right, "/640", "/N", "3", "/RX", "96", "/RY", "60"};
    o.script = Session(before);
    o.env = {{"TARVIK_EVENT_LOG", (fs::path(dir) / "events.log").string()}};
    Rendered run;
    run.result = RunTarvik(o);
    run.events = ReadWholeFile(fs::path(dir) / "events.log");
    for (int k = 1; k <= 3; ++k) {
        const fs::path frame = fs::path(dir) / ("KIVO000" + std::to_string(k) + ".tga");
        run.frames.push_back(fs::exists(frame) ? ReadWholeFile(frame) : "");
    }
    return run;
}

}  // namespace

TEST(PictureDrop, ADroppedPictureRendersAsIfStartedWithIt) {
    const struct {
        const char* name;
        const char* drop;          // the script's drop
        const char *left, *right;  // the run it equals
    } cases[] = {
        {"before picture", "drop 150 150 CAT.GIF\n", "CAT.GIF", "CAT.TGA"},
        {"after picture", "drop 480 200 FACE.GIF\n", "FACE.TGA", "FACE.GIF"},
        // O lists CAT.GIF, CAT.TGA, FACE.GIF, FACE.TGA: row 0 opened for the left half.
        {"chosen with O", "move 150 150\nkey O\nclick 328 190\nclick 328 190\n", "CAT.GIF",
         "CAT.TGA"},
    };
    for (const auto& c : cases) {
        const std::string dropped = MakeTempDir(), started = MakeTempDir();
        const Rendered a = Render("FACE.TGA", "CAT.TGA", c.drop, dropped);
        const Rendered b = Render(c.left, c.right, "", started);
        ASSERT_EQ(a.result.exitCode, 0) << c.name << "\n" << a.result.out << a.result.err;
        ASSERT_EQ(b.result.exitCode, 0) << c.name << "\n" << b.result.out << b.result.err;
        // The title names the pictures at the start and again after the drop.
        const std::string title = std::string("title TARVIK 2.0 - ") + c.left + " and " + c.right;
        EXPECT_NE(a.events.find("title TARVIK 2.0 - FACE.TGA and CAT.TGA\n"), std::string::npos)
            << a.events;
        EXPECT_NE(a.events.find(title + "\n"), std::string::npos) << c.name << "\n" << a.events;
        for (int k = 0; k < 3; ++k) {
            ASSERT_FALSE(a.frames[k].empty()) << c.name << " frame " << k + 1;
            EXPECT_TRUE(a.frames[k] == b.frames[k]) << c.name << ": frame " << k + 1 << " differs";
        }
    }
}

// A text file named as a picture, a damaged TGA and a folder: each shows its box; once it is
// answered the screen is as it was and the frames are those of the pictures the run started with.
TEST(PictureDrop, WhatCannotBeLoadedShowsItsBoxAndChangesNothing) {
    const std::string plain = MakeTempDir();
    const Rendered untouched = Render("FACE.TGA", "CAT.TGA", "shot fresh.png\n", plain);
    ASSERT_EQ(untouched.result.exitCode, 0) << untouched.result.out << untouched.result.err;
    const std::string fresh = ReadWholeFile(fs::path(plain) / "fresh.png");
    ASSERT_FALSE(fresh.empty());
    const struct {
        const char* name;
        const char* file;
    } cases[] = {{"text", "photo.png"}, {"damaged TGA", "cut.tga"}, {"folder", "pictures"}};
    for (const auto& c : cases) {
        const std::string dir = MakeTempDir();
        image_test::WriteFile(fs::path(dir) / "photo.png",
                              std::vector<uint8_t>{'H', 'e', 'l', 'l', 'o', '\n'});
        std::string cut = ReadWholeFile(SourcePath("samples/CAT.TGA"));
        cut.resize(cut.size() / 2);
        image_test::WriteFile(fs::path(dir) / "cut.tga",
                              std::vector<uint8_t>(cut.begin(), cut.end()));
        fs::create_directory(fs::path(dir) / "pictures");
        const Rendered r = Render(
            "FACE.TGA", "CAT.TGA",
            std::string("drop 150 150 ") + c.file + "\nshot box.png\nkey Space\nshot after.png\n",
            dir);
        ASSERT_EQ(r.result.exitCode, 0) << c.name << "\n" << r.result.out << r.result.err;
        EXPECT_NE(ReadWholeFile(fs::path(dir) / "box.png"), fresh) << c.name << ": a box is shown";
        EXPECT_EQ(ReadWholeFile(fs::path(dir) / "after.png"), fresh) << c.name;
        EXPECT_EQ(r.frames, untouched.frames) << c.name;
    }
}
