/*
 * Checks how a frame number becomes a file name and how a directory is joined to it. The number is
 * padded to four digits and takes a fifth when it needs one, so 7 gives KIVO0007.tga and 12345
 * gives KIVO12345.tga. One test compares a table of names, one runs through the whole number range
 * to rule out clashes, and the last covers JoinPath on its own.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "image/frame_name.h"

TEST(ImageFrameName, DigitsOverwriteTheEndOfTheZerosAndWidenTheField) {
    struct Case {
        const char* dir;
        const char* prefix;
        int frame;
        const char* want;
    } cases[] = {
        {"/out", "KIVO", 7, "/out/KIVO0007.tga"},
        {"/out", "KIVO", 123, "/out/KIVO0123.tga"},
        {"/out", "KIVO", 1, "/out/KIVO0001.tga"},
        {"/out", "KIVO", 9999, "/out/KIVO9999.tga"},
        {"/out", "KIVO", 12345, "/out/KIVO12345.tga"},
        {"/out", "KIVO", 32767, "/out/KIVO32767.tga"},
        {"/out", "A1", 10001, "/out/A110001.tga"},
        {"/out", "AB", 42, "/out/AB0042.tga"},
        {"/out", "", 5, "/out/0005.tga"},
        {"/out", "MORPH", 10, "/out/MORPH0010.tga"},
        {"/out/", "KIVO", 7, "/out/KIVO0007.tga"},
        {"/", "KIVO", 7, "/KIVO0007.tga"},
        {"out/frames", "x", 20, "out/frames/x0020.tga"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameFileName(c.dir, c.prefix, c.frame), c.want)
            << c.dir << " " << c.prefix << " " << c.frame;
}

// Every frame number the panel allows (1..32767) gives a valid name of its own, whatever the
// prefix; a prefix ending in digits is where overwriting its end would collide.
TEST(ImageFrameName, EveryFrameNumberHasItsOwnName) {
    for (const char* prefix : {"KIVO", "A1", "", "SEQ9"}) {
        std::set<std::string> names;
        for (int frame = 1; frame <= 32767; ++frame) {
            std::string name = FrameFileName("", prefix, frame);
            ASSERT_TRUE(names.insert(name).second) << prefix << ": " << name << " twice";
            ASSERT_EQ(name.rfind(prefix, 0), 0u) << name;
            // Cuts off the prefix and the four characters of ".tga", leaving the number field.
            std::string digits = name.substr(std::string(prefix).size(),
                                             name.size() - 4 - std::string(prefix).size());
            ASSERT_EQ(std::stoi(digits), frame) << name;
            // stoi accepts leading zeros but also stops quietly at the first non-digit, so this
            // check is what rejects stray characters.
            ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << name;
        }
    }
}

TEST(ImageFrameName, JoinPathKeepsOneSeparator) {
    EXPECT_EQ(JoinPath("/a/b", "c.msh"), "/a/b/c.msh");
    EXPECT_EQ(JoinPath("/a/b/", "c.msh"), "/a/b/c.msh");
    EXPECT_EQ(JoinPath("/", "c.msh"), "/c.msh");
    // An empty directory adds no slash, since that would turn a relative name into one at the
    // root.
    EXPECT_EQ(JoinPath("", "c.msh"), "c.msh");
}
