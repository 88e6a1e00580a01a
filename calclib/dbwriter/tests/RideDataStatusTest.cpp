/*
 * Pins down that ride dates compare by whole seconds, an empty date counting as older than a set
 * one, and that the data kinds form one unbroken range.
 */
#include "calclib/dbwriter/RideDataStatus.h"

#include "baselib/time/VDateTime.h"

#include <gtest/gtest.h>

TEST(RideDataStatus, FileDateNewerToTheSecond)
{
    const VDateTime empty;
    const VDateTime a(2024, 3, 1, 10, 0, 5, 100);
    const VDateTime sameSecond(2024, 3, 1, 10, 0, 5, 900);
    const VDateTime later(2024, 3, 1, 10, 0, 6);
    EXPECT_TRUE(IsDateNewer(a, empty));
    EXPECT_FALSE(IsDateNewer(empty, a));
    EXPECT_FALSE(IsDateNewer(empty, empty));
    // 5.100 s against 5.900 s: the 800 ms between them count in neither direction.
    EXPECT_FALSE(IsDateNewer(sameSecond, a));
    EXPECT_FALSE(IsDateNewer(a, sameSecond));
    EXPECT_TRUE(IsDateNewer(later, a));
    EXPECT_FALSE(IsDateNewer(a, later));
}

TEST(RideDataStatus, AllKindsAreZeroToTwentyOne)
{
    const std::set<int> kinds = AllDataKinds();
    // Set elements are distinct integers, so 22 of them between 0 and 21 leave no number out.
    EXPECT_EQ(kinds.size(), 22u);
    EXPECT_EQ(*kinds.begin(), 0);
    EXPECT_EQ(*kinds.rbegin(), 21);
}
