// The largest slope changes: runs of the slope spread over 10 m and 25 m windows, on slope series with
// steps of known height and on the test kit's passports for the speed-dependent threshold.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VUklonList.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"

using testkit::VSyntheticRide;

namespace
{

constexpr double STEP = 0.25; // m

// A straight slope of 0 over [0, length) m with a step to `height` at coordinate `at`.
struct Slope
{
    VAbsCoordData coords;
    VParameter gradient;

    Slope(double length, double at, float height)
    {
        const auto n = static_cast<std::uint64_t>(length / STEP);
        coords.Create(n, 0, 0.0);
        gradient.Create(n, 0, 0.0f);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            coords.GetItem(i) = static_cast<double>(i) * STEP;
            gradient.GetItem(i) = coords.GetItem(i) >= at ? height : 0.0f;
        }
        gradient.ResetCaches();
    }

    void SetCorrupt(double from, double to)
    {
        for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
            if (coords.GetItem(i) >= from && coords.GetItem(i) <= to)
                gradient.SetCorrupt(i, true);
    }
};

// The test kit's passport over 1 km with one speed everywhere.
VAprinfo PassportWithSpeed(std::int32_t passenger)
{
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000});
    ride.AddSpeed({0, 1000, passenger, 80});
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    return aprinfo;
}

} // namespace

TEST(UklonList, FlatSlopeGivesAnEmptyLoadedList)
{
    Slope slope(400, 200, 4.9f);
    VUklonList list;
    EXPECT_TRUE(list.Calculate(slope.coords, slope.gradient, PassportWithSpeed(120)));
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_TRUE(list.loaded);
}

// A step of 6 at 100 m: the 10 m window [x - 5, x + 5) holds both levels for x from 95.25 to 104.75 m.
TEST(UklonList, StepGivesOneShortRunAroundIt)
{
    Slope slope(400, 100, 6);
    VUklonList list;
    ASSERT_TRUE(list.Calculate(slope.coords, slope.gradient, PassportWithSpeed(120)));
    ASSERT_EQ(list.GetCount(), 1u);
    const VUklon& run = list.GetItem(0);
    EXPECT_EQ(run.name_len, 10);
    EXPECT_EQ(run.porog, 5);
    EXPECT_DOUBLE_EQ(run.val, 6);
    EXPECT_NEAR(run.len, 9.5, 1e-9);
    EXPECT_NEAR(run.abscoord, 100, 1e-9);
}

// Every short run precedes every long one, whatever the coordinates; the long threshold is 8 only above
// 120 km/h, so at exactly 120 a step of 9 is not a long run.
TEST(UklonList, LongThresholdFollowsSpeedAndShortRunsComeFirst)
{
    struct Case
    {
        std::int32_t speed;
        float height;
        std::vector<std::int32_t> windows;
        std::int32_t longThreshold;
    };
    const std::vector<Case> cases = {
        {120, 9, {10}, 0},
        {140, 9, {10, 25}, 8},
        {120, 12, {10, 25}, 10},
        {140, 7, {10}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", step " << c.height);
        Slope slope(400, 100, c.height);
        VUklonList list;
        ASSERT_TRUE(list.Calculate(slope.coords, slope.gradient, PassportWithSpeed(c.speed)));
        ASSERT_EQ(list.GetCount(), c.windows.size());
        for (std::size_t k = 0; k < c.windows.size(); ++k)
            EXPECT_EQ(list.GetItem(k).name_len, c.windows[k]);
        if (c.windows.size() == 2)
        {
            const VUklon& run = list.GetItem(1);
            EXPECT_EQ(run.porog, c.longThreshold);
            EXPECT_NEAR(run.len, 24.5, 1e-9);
            EXPECT_NEAR(run.abscoord, 100, 1e-9);
        }
    }
}

// Windows that hold a corrupt point feed nothing: corruption around the step hides it from the short
// window, and a single corrupt point inside the run does not split it.
TEST(UklonList, CorruptWindowsFeedNothingAndEndNoRun)
{
    Slope hidden(400, 100, 6);
    hidden.SetCorrupt(99, 101);
    VUklonList none;
    ASSERT_TRUE(none.Calculate(hidden.coords, hidden.gradient, PassportWithSpeed(120)));
    EXPECT_EQ(none.GetCount(), 0u);

    Slope split(400, 100, 6);
    split.SetCorrupt(90, 90);
    VUklonList one;
    ASSERT_TRUE(one.Calculate(split.coords, split.gradient, PassportWithSpeed(120)));
    ASSERT_EQ(one.GetCount(), 1u);
    EXPECT_NEAR(one.GetItem(0).len, 9.5, 1e-9);
}

TEST(UklonList, SecondCallDoesNotAppendAgain)
{
    Slope slope(400, 100, 6);
    const VAprinfo aprinfo = PassportWithSpeed(120);
    VUklonList list;
    ASSERT_TRUE(list.Calculate(slope.coords, slope.gradient, aprinfo));
    ASSERT_TRUE(list.Calculate(slope.coords, slope.gradient, aprinfo));
    EXPECT_EQ(list.GetCount(), 1u);
}

// A ride file without the slope series: the load fails with the status text and appends nothing.
TEST(UklonList, MissingSlopeFailsWithText)
{
    TempFolder folder;
    VSyntheticRide ride;
    ride.SetStep(2.0);
    const auto path = folder.Path() / testkit::RideFileName;
    ride.Write(path);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read)) << data.GetLastError();
    VUklonList list;
    EXPECT_FALSE(list.Load(data));
    EXPECT_EQ(list.message, L"Необходимый параметр не загружен");
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_FALSE(list.loaded);
}
