#include <gtest/gtest.h>

#include "image/frame_name.h"

TEST(ImageFrameName, DigitsOverwriteTheEndOfTheZeros) {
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
        {"/out", "KIVO", 12345, "/out/KIV12345.tga"},
        {"/out", "KIVO", 123456, "/out/KI123456.tga"},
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

TEST(ImageFrameName, JoinPathKeepsOneSeparator) {
    EXPECT_EQ(JoinPath("/a/b", "c.msh"), "/a/b/c.msh");
    EXPECT_EQ(JoinPath("/a/b/", "c.msh"), "/a/b/c.msh");
    EXPECT_EQ(JoinPath("/", "c.msh"), "/c.msh");
    EXPECT_EQ(JoinPath("", "c.msh"), "c.msh");
}
