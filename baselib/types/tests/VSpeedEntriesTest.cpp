#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "baselib/strlib/VException.h"
#include "baselib/types/VSpeeds.h"

namespace
{
using Pairs = std::vector<std::pair<VSpeedCategory, VSpeed>>;

Pairs Listed(const VSpeedEntries& entries)
{
    return Pairs(entries.begin(), entries.end());
}
} // namespace

TEST(SpeedEntries, PresentCategoriesInCodeOrderAsTheyWereWhenTaken)
{
    VSpeeds speeds;
    speeds.SetSpeed(13, 100);
    speeds.SetSpeed(0, 120);
    speeds.SetSpeed(4, 200);
    const VSpeedEntries entries = speeds.GetEntries();
    speeds.SetSpeed(4, UnsetSpeed);
    speeds.SetSpeed(1, 80);
    EXPECT_EQ(Listed(entries), (Pairs{{0, 120}, {4, 200}, {13, 100}}));
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(Listed(speeds.GetEntries()), (Pairs{{0, 120}, {1, 80}, {13, 100}}));
    // Entries that hold -1 are present; an empty set lists nothing.
    EXPECT_EQ(VSpeeds(UnsetSpeed).GetEntries().size(), 14u);
    EXPECT_TRUE(VSpeeds().GetEntries().empty());
    EXPECT_EQ(VSpeeds().GetEntries().begin(), VSpeeds().GetEntries().end());
}

TEST(SpeedEntries, SetsCompareByTheirEntriesWhateverTheirHistory)
{
    VSpeeds a;
    a.SetSpeed(2, 60);
    a.SetSpeed(5, 90);
    a.Erase(5);
    VSpeeds b;
    b.SetSpeed(2, 60);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(VSpeeds::Differs(a, b));
    VSpeeds unset(UnsetSpeed);
    EXPECT_NE(unset, VSpeeds());
    EXPECT_TRUE(VSpeeds::Differs(unset, VSpeeds()));
    unset.Clear();
    EXPECT_EQ(unset, VSpeeds());
}

TEST(SpeedEntries, UnknownCategoryIsRefused)
{
    VSpeeds speeds;
    EXPECT_THROW(speeds.SetSpeed(14, 100), std::runtime_error);
    EXPECT_EQ(speeds.GetSpeed(14), UnsetSpeed);
    EXPECT_NO_THROW(speeds.SetSpeed(14, UnsetSpeed));
    EXPECT_TRUE(speeds.IsEmpty());
}
