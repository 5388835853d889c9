/*
 * Checks the expanded memory wrapper: how status bytes become error numbers, which text belongs to
 * a number, and how allocating, mapping and freeing behave. The wrapper holds one allocation at a
 * time and keeps its last error in emsError, so the steps within a test depend on their order.
 * FreshManager sets the number of pages a test starts with.
 */
#include "image/ems.h"

#include <gtest/gtest.h>

#include <string>

#include "store_fixture.h"

TEST(EmsWrapper, StatusToErrorNumber) {
    // Statuses without a number of their own, including 0x01, 0x7F and 0xFF outside the 0x80 to
    // 0x8F block, end at 15. Two statuses, 0x87 and 0x88, share number 7.
    const struct {
        int status;
        int number;
    } cases[] = {
        {0x00, 0},  {0x80, 3},  {0x81, 4},  {0x82, 15}, {0x83, 15}, {0x84, 15}, {0x85, 6},
        {0x86, 10}, {0x87, 7},  {0x88, 7},  {0x89, 8},  {0x8A, 11}, {0x8B, 15}, {0x8C, 12},
        {0x8D, 13}, {0x8E, 14}, {0x8F, 15}, {0x01, 15}, {0x7F, 15}, {0xFF, 15},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmsStatusToError(static_cast<uint8_t>(c.status)), c.number)
            << "status " << std::hex << c.status;
}

TEST(EmsWrapper, ErrorTexts) {
    // The position in this array is the error number, so the order must not change.
    const char* const texts[] = {
        "No error.",
        "Expanded memory not installed.",
        "No free expanded memory pages.",
        "Software malfunction.",
        "Hardware malfunction.",
        "EMS memory already allocated by this program.",
        "No EMM handles free.",
        "Insufficient EMS pages to fill request.",
        "Attempt to allocate 0 pages.",
        "EMS memory not allocated.",
        "'EmsSave' called without subsequent 'EmsRestore'.",
        "Logical page out of range allocated to process.",
        "No room in EMM save area.",
        "'EmsSave' already called by program.",
        "'EmsRestore' called without prior 'EmsSave'.",
        "General error.",
    };
    for (int n = 0; n < 16; ++n) {
        ASSERT_NE(EmsErrorText(n), nullptr) << n;
        EXPECT_STREQ(EmsErrorText(n), texts[n]) << n;
    }
    EXPECT_EQ(EmsErrorText(16), nullptr);
    EXPECT_EQ(EmsErrorText(-1), nullptr);
}

TEST(EmsWrapper, OperationsAndTheirErrorNumbers) {
    FreshManager(100);
    ASSERT_TRUE(EmsInstalled());
    EXPECT_EQ(EmsFreePages(), 100);
    EXPECT_EQ(emsError, 0);

    EXPECT_EQ(EmsFree(), 9) << "release while no pages are held";
    EXPECT_EQ(EmsMap(0, -1, -1, -1), 9) << "map while no pages are held";

    EXPECT_EQ(EmsAlloc(0), nullptr);
    EXPECT_EQ(emsError, 8) << "zero pages";
    // One page more than the 100 available, the smallest request that is too large.
    EXPECT_EQ(EmsAlloc(101), nullptr);
    EXPECT_EQ(emsError, 7) << "more than the manager has";

    uint8_t* const* frame = EmsAlloc(40);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(emsError, 0);
    EXPECT_EQ(EmsFreePages(), 60);
    // Ten pages would fit into the 60 still free, so error 5 comes from the pages already held,
    // not from a shortage.
    EXPECT_EQ(EmsAlloc(10), nullptr);
    EXPECT_EQ(emsError, 5) << "second allocation while pages are held";

    // The 40 pages are numbered 0 to 39, which makes 40 the first one out of range.
    EXPECT_EQ(EmsMap(40, -1, -1, -1), 11) << "logical page out of range";
    // Mapping copies nothing: a byte written through one physical page shows through another.
    ASSERT_EQ(EmsMap(7, 7, -1, -1), 0);
    frame[0][123] = 0x5A;
    EXPECT_EQ(frame[1][123], 0x5A);
    ASSERT_EQ(EmsMap(3, -1, -1, -1), 0);
    EXPECT_NE(frame[0][123], 0x5A);
    // Logical page 7 appears at a third position and still holds the byte written earlier.
    ASSERT_EQ(EmsMap(-1, -1, 7, -1), 0);
    EXPECT_EQ(frame[2][123], 0x5A);

    EXPECT_EQ(EmsFree(), 0);
    EXPECT_EQ(EmsFreePages(), 100);
    EXPECT_EQ(EmsFree(), 9);
}

TEST(EmsWrapper, NoManagerInstalled) {
    FreshManager(0);
    EXPECT_FALSE(EmsInstalled());
    EXPECT_EQ(EmsFreePages(), -1);
    EXPECT_EQ(emsError, 1);
    EXPECT_EQ(EmsAlloc(4), nullptr);
    EXPECT_EQ(emsError, 1);
    EXPECT_EQ(EmsMap(0, 1, 2, 3), 1);
    EXPECT_EQ(EmsFree(), 1);
    // Leaves a manager with pages installed, so that tests running later do not inherit the empty
    // one.
    FreshManager(2048);
}
