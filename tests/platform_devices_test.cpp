/*
 * Calls the emulated PC's devices and its DOS file layer directly and checks what they give back.
 * The device tests steer the code through environment variables and a headless backend installed
 * just before use; both belong to the whole process, so a test unsets the variables it has set.
 * The file tests compare results with real files and directories on the host, and the ones that
 * open files also check that the layer's own count and handles agree with what is open.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/backend.h"
#include "platform/dos_directory.h"
#include "platform/dos_files.h"
#include "platform/equipment.h"
#include "platform/mouse_driver.h"
#include "platform/script.h"
#include "platform/speaker.h"
#include "platform/timer.h"
#include "process_runner.h"

// Mask 2 is the coprocessor bit, and an unset variable counts as a coprocessor present. The
// variable changes between calls within one process, so the word must follow the environment at
// each call: a value kept from the first row would fail the "0" row.
TEST(Devices, EquipmentWordCoprocessorBit) {
    const struct {
        const char* value;
        bool coprocessor;
    } cases[] = {{nullptr, true}, {"1", true}, {"0", false}};
    for (const auto& c : cases) {
        // A null value stands for an unset variable, which is a case of its own because setenv
        // needs a real string.
        if (c.value != nullptr)
            setenv("TARVIK_FPU", c.value, 1);
        else
            unsetenv("TARVIK_FPU");
        EXPECT_EQ((platform::EquipmentWord() & 2) != 0, c.coprocessor)
            << (c.value ? c.value : "unset");
    }
    unsetenv("TARVIK_FPU");
}

TEST(Devices, MouseDriverPresence) {
    // Presence is asked only after a reset, so a change of the variable need not show before
    // ResetMouse has run.
    setenv("TARVIK_MOUSE", "0", 1);
    platform::ResetMouse();
    EXPECT_FALSE(platform::MouseDriverPresent());
    unsetenv("TARVIK_MOUSE");
    platform::ResetMouse();
    EXPECT_TRUE(platform::MouseDriverPresent());
}

// The host's pointer is absolute: one that stood beyond the default range before the program
// set a wider one is then read where it is.
TEST(Devices, MouseRangeClampsAndAWiderRangeShowsTheHostPointer) {
    platform::SetBackend(platform::CreateHeadlessBackend(true));
    platform::ClearScript();
    platform::ResetMouse();
    // The default range ends at 639 by 479, so this position reads back clamped. The widening
    // below brings 900, 700 back without another move, which works only if the clamp applies to
    // what is read and the host's own position is kept.
    platform::MouseMoveTo(900, 700);
    platform::MouseStatus m = platform::MouseGetStatus();
    EXPECT_EQ(m.x, 639);
    EXPECT_EQ(m.y, 479);
    platform::MouseSetRange(1023, 767);
    m = platform::MouseGetStatus();
    EXPECT_EQ(m.x, 900);
    EXPECT_EQ(m.y, 700);
    platform::MouseSetRange(319, 199);
    m = platform::MouseGetStatus();
    EXPECT_EQ(m.x, 319);
    EXPECT_EQ(m.y, 199);
    // Zero is the lower bound on both axes: -5 reads as 0, while 50 lies within the range of 199
    // and stays.
    platform::MouseMoveTo(-5, 50);
    m = platform::MouseGetStatus();
    EXPECT_EQ(m.x, 0);
    EXPECT_EQ(m.y, 50);
    // Drops the 319 by 199 range, which would otherwise clamp the pointer in later tests.
    platform::ResetMouse();
}

TEST(Devices, BeepProgramsTheTimerAndWaitsItsTicks) {
    std::string log = MakeTempDir() + "/events";
    setenv("TARVIK_EVENT_LOG", log.c_str(), 1);
    platform::SetBackend(platform::CreateHeadlessBackend(true));
    platform::ClearScript();
    uint32_t start = platform::TickCount();
    platform::Beep(262, 9);
    // Unsigned subtraction gives the elapsed ticks even if the counter wraps between the two
    // reads.
    EXPECT_GE(platform::TickCount() - start, 9u);
    // Bits 0 and 1 of port 0x61 gate timer channel 2 and let it through to the speaker, so both
    // must be clear for silence.
    EXPECT_EQ(platform::InPort(0x61) & 3, 0) << "the speaker is off again";
    unsetenv("TARVIK_EVENT_LOG");
    std::string events = ReadWholeFile(log);
    // 1193180 / 262 = 4554, which sounds at 1193180 / 4554 = 262 Hz.
    EXPECT_NE(events.find("sound 262 Hz"), std::string::npos) << events;
    EXPECT_NE(events.find("sound off"), std::string::npos) << events;
    EXPECT_NE(events.find("beep 262 Hz 9 ticks"), std::string::npos) << events;
}

TEST(DosDirectory, SearchWithPatternsAndAttributes) {
    namespace fs = std::filesystem;
    std::string dir = MakeTempDir();
    for (const char* name : {"a.msh", "B.MSH", "c.txt", ".hidden.msh", "noext"})
        WriteTextFile(dir + "/" + name, "x");
    // A directory whose name fits *.msh shows that the attributes filter as well as the pattern:
    // it must stay out of the searches that do not ask for directories.
    fs::create_directory(dir + "/sub.msh");
    // Runs one whole search, until FindFirst or FindNext returns something other than 0. The slash
    // added to directories lets the expected lists check the kind of an entry along with its name.
    auto list = [&](const std::string& pattern, uint8_t attributes) {
        std::vector<std::string> names;
        platform::FindData f;
        for (int r = platform::FindFirst(pattern, attributes, f); r == 0; r = platform::FindNext(f))
            names.push_back(f.name + ((f.attributes & platform::kAttrDirectory) ? "/" : ""));
        return names;
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(list(dir + "/*.MSH", 0), (V{"a.msh", "B.MSH"}))
        << "case-insensitive, plain files only, sorted without case";
    // The hidden attribute adds dot files to the plain ones and does not select them alone.
    EXPECT_EQ(list(dir + "/*.msh", platform::kAttrHidden), (V{".hidden.msh", "a.msh", "B.MSH"}));
    // "*.*" also takes "noext", which has no dot at all. The dot file stays out because hidden
    // entries were not asked for.
    EXPECT_EQ(list(dir + "/*.*", platform::kAttrDirectory),
              (V{"../", "a.msh", "B.MSH", "c.txt", "noext", "sub.msh/"}))
        << "\".\" is never listed, \"..\" is";
    // Names that sort below ".." byte by byte leave it first all the same.
    for (const char* low : {"(old)", "-x", "!a", "\x0b"}) fs::create_directory(dir + "/" + low);
    EXPECT_EQ(list(dir + "/*.*", platform::kAttrDirectory),
              (V{"../", "\x0b/", "!a/", "(old)/", "-x/", "a.msh", "B.MSH", "c.txt", "noext",
                 "sub.msh/"}));
    EXPECT_EQ(list(dir + "/?.TXT", 0), (V{"c.txt"}));
    // Without a match the first call already fails, so the list stays empty.
    EXPECT_EQ(list(dir + "/*.fon", 0), V{});
    std::vector<std::string> root = list("/*.*", platform::kAttrDirectory);
    EXPECT_EQ(std::count(root.begin(), root.end(), "../"), 0) << "no \"..\" at the root";
}

TEST(DosDirectory, CurrentDirectoryRoundTrip) {
    std::string before = platform::CurrentDirectory();
    std::string dir = MakeTempDir();
    ASSERT_EQ(platform::ChangeDirectory(dir), 0);
    // Both sides are made canonical because the temporary directory may be reached through a
    // symbolic link, and then the two spellings differ.
    EXPECT_EQ(std::filesystem::canonical(platform::CurrentDirectory()),
              std::filesystem::canonical(dir));
    EXPECT_EQ(platform::ChangeDirectory(dir + "/missing"), -1);
    // The current directory belongs to the process, so a later test with relative paths depends on
    // its being put back.
    ASSERT_EQ(platform::ChangeDirectory(before), 0);
}

TEST(DosFiles, StreamsAndHandlesAreClosedTogether) {
    std::string dir = MakeTempDir();
    // Opens are counted from here because earlier tests may have left files open. CloseAllFiles
    // takes those along too, which is why the count below must be 0 and not this value.
    int before = platform::OpenFileCount();
    std::FILE* a = platform::OpenStream((dir + "/a").c_str(), "wb");
    ASSERT_NE(a, nullptr);
    std::FILE* t = platform::OpenTempStream();
    ASSERT_NE(t, nullptr);
    int h = platform::CreateHandle((dir + "/h").c_str());
    ASSERT_GE(h, 0);
    EXPECT_EQ(platform::WriteHandle(h, "abcdef", 6), 6);
    // Seeking returns the new position. Offset 2 from the start of "abcdef" makes the next two
    // bytes "cd".
    EXPECT_EQ(platform::SeekHandle(h, 2, 0), 2);
    char two[2] = {};
    EXPECT_EQ(platform::ReadHandle(h, two, 2), 2);
    EXPECT_EQ(std::string(two, 2), "cd");
    EXPECT_EQ(platform::OpenFileCount(), before + 3);
    EXPECT_EQ(platform::OpenStream((dir + "/missing/x").c_str(), "rb"), nullptr);
    platform::CloseAllFiles();
    EXPECT_EQ(platform::OpenFileCount(), 0);
    EXPECT_EQ(platform::WriteHandle(h, "x", 1), -1) << "a closed handle is refused";
}

TEST(DosFiles, FullDiskShowsAsAShortWrite) {
    // Linux's /dev/full opens like a file and fails every write with ENOSPC, so no real disk has
    // to fill up. The failure comes back as -1, not as a count of 0.
    int h = platform::OpenHandle("/dev/full", true);
    ASSERT_GE(h, 0);
    EXPECT_EQ(platform::WriteHandle(h, "abc", 3), -1);
    platform::CloseHandle(h);
}

// A file written whole from more pieces than one gathered write takes, empty ones among them,
// lands byte for byte under its temporary name, which CommitReplacement then puts in place;
// permissions follow the file it replaces.
TEST(DosFiles, AFileOfManyPiecesIsWrittenWholeBesideItsTarget) {
    auto ReadFileText = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const std::string dir = MakeTempDir();
    const std::string target = dir + "/frame.tga";
    {
        std::FILE* old = std::fopen(target.c_str(), "wb");
        ASSERT_NE(old, nullptr);
        std::fputs("old", old);
        std::fclose(old);
        // Set explicitly because the umask decides what fopen creates; 0640 differs from the usual
        // 0644, so permissions that were not carried over show up.
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    }
    std::vector<std::string> texts;
    // Every seventh piece is empty, 358 of the 2500. The 2142 left still exceed twice the 1024
    // pieces that Linux's writev takes in one call.
    for (int i = 0; i < 2500; ++i) texts.push_back(i % 7 == 0 ? "" : std::to_string(i) + ",");
    std::vector<platform::FilePiece> pieces;
    std::string whole;
    for (const std::string& t : texts) {
        // The pieces point into texts, so texts must be complete before this loop: growing it
        // could move the short strings and leave earlier pointers dangling.
        pieces.push_back({t.data(), t.size()});
        whole += t;
    }
    std::string temp;
    bool made = false;
    ASSERT_TRUE(platform::WriteReplacement(target, pieces.data(), pieces.size(), temp, made));
    EXPECT_TRUE(made);
    // The temporary file lies in the target's own directory, so the rename stays within one file
    // system and can replace the target in one step.
    EXPECT_EQ(temp.rfind(dir + "/.frame.tga.", 0), 0u) << temp;
    EXPECT_EQ(ReadFileText(target), "old") << "the target is untouched until the rename";
    EXPECT_EQ(ReadFileText(temp), whole);
    ASSERT_TRUE(platform::CommitReplacement(temp, target));
    EXPECT_EQ(ReadFileText(target), whole);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A directory that is gone: nothing is made, and errno says why.
    errno = 0;
    EXPECT_FALSE(platform::WriteReplacement(dir + "/gone/frame.tga", pieces.data(), pieces.size(),
                                            temp, made));
    // The flag was true from the first call, so a failure must clear it and not just leave it
    // alone.
    EXPECT_FALSE(made);
    EXPECT_EQ(errno, ENOENT);
}
