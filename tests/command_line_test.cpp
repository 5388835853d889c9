#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/settings.h"

TEST(CommandLine, PlaceholderDefaults) {
    std::vector<std::string> words = {"A.TGA", "B.TGA"};
    ASSERT_TRUE(ParseCommandWords(words, nullptr, nullptr));
    EXPECT_EQ(settings.splinePrecision, 3);
}
