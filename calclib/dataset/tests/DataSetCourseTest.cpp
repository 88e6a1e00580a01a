// The corrected course, the courses from the rich and the plan, computed by the data set from a test-kit ride.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/geometry/Geodesy.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/DataSetNumerics.h"
#include "calclib/dataset/VCourse.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"

using testkit::VSyntheticRide;

namespace
{
// Derives course and plan series from a synthetic ride and compares them with values the tests
// work out for themselves. The fixture writes the ride, opens it and loads the measured KURS, but
// nothing computed from it. A test can therefore change KURS, the rich or the convergence option
// first and then load the derived code, so the edits are in place when it is computed. The last
// test needs no ride and checks the numeric helpers alone.
class DataSetCourse : public testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        ASSERT_TRUE(dataSet.Load(PRM_KURS)) << dataSet.GetLastError();
    }
    // The options object is shared by the whole process, so the convergence switched on by one
    // test would otherwise reach the tests after it. This runs even when the test body fails.
    void TearDown() override { VCalcOptions::Instance().GetVar(L"USE_CONVERGENCE").SetValue(L"Нет"); }

    // KURS in memory, before the course is computed from it.
    VParameter& Kurs() { return dataSet.GetParameter(PRM_KURS); }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    // Declared last and so destroyed first: the data set is gone before the folder that holds its
    // ride.
    VDataSet dataSet;
};

TEST_F(DataSetCourse, CourseWithoutConvergenceIsTheMeasuredCourse)
{
    ASSERT_TRUE(dataSet.Load(PRM_COURSE)) << dataSet.GetLastError();
    const VParameter& course = dataSet.GetParameter(PRM_COURSE);
    ASSERT_EQ(course.GetCount(), ride.GetFrameCount());
    // One frame next to each end and one at 2100 m. The count check above comes first because the
    // last index is derived from the count.
    for (std::uint64_t i : {std::uint64_t{1}, ride.GetFrame(2100), ride.GetFrameCount() - 2})
        EXPECT_FLOAT_EQ(course.GetItem(i), Kurs().GetItem(i)) << i;
}

TEST_F(DataSetCourse, SingleFrameJumpIsSmoothedAndATwoFrameJumpKept)
{
    const std::uint64_t one = 1000;
    const std::uint64_t two = 3000;
    const float before = Kurs().GetItem(one);
    Kurs().GetItem(one) += static_cast<float>(std::numbers::pi);
    Kurs().GetItem(two) += static_cast<float>(std::numbers::pi);
    Kurs().GetItem(two + 1) += static_cast<float>(std::numbers::pi);
    // The values were changed through references, so whatever the series has cached from the old
    // ones is dropped before the course is computed.
    Kurs().ResetCaches();
    ASSERT_TRUE(dataSet.Load(PRM_COURSE));
    const VParameter& course = dataSet.GetParameter(PRM_COURSE);
    // A lone outlier is replaced by the mean of its two neighbours. In an undisturbed ride that
    // mean is close to the value before the jump, hence the looser tolerance of the next check.
    EXPECT_NEAR(course.GetItem(one), (Kurs().GetItem(one - 1) + Kurs().GetItem(one + 1)) / 2, 1e-6);
    EXPECT_NEAR(course.GetItem(one), before, 1e-4);
    EXPECT_FLOAT_EQ(course.GetItem(two), Kurs().GetItem(two));
    EXPECT_FLOAT_EQ(course.GetItem(two + 1), Kurs().GetItem(two + 1));
}

TEST_F(DataSetCourse, ConvergenceIsAddedFromTheGpsPosition)
{
    VCalcOptions::Instance().GetVar(L"USE_CONVERGENCE").SetValue(L"Да");
    ASSERT_TRUE(dataSet.Load(PRM_COURSE)) << dataSet.GetLastError();
    ASSERT_NE(dataSet.GetStartLongitude(), 0.0);
    const std::uint64_t i = ride.GetFrame(6000);
    const double latitude = dataSet.GetDoubleParameter(PRM_GPS_LATITUDE).GetItem(i);
    const double longitude = dataSet.GetDoubleParameter(PRM_GPS_LONGITUDE).GetItem(i);
    const double gamma = std::sin(latitude) * (longitude - dataSet.GetStartLongitude());
    // With a zero angle the comparison below would also hold for a course without convergence.
    EXPECT_NE(gamma, 0.0);
    EXPECT_NEAR(dataSet.GetParameter(PRM_COURSE).GetItem(i), Kurs().GetItem(i) + gamma * std::numbers::pi / 180,
                1e-6);
}

TEST(MeridianConvergence, HeaderWithoutStartLongitudeUsesTheZoneMeridian)
{
    // No ride is opened, so no start longitude is set. 0.7 rad is about 40.1 degrees.
    VDataSet fresh;
    // 0.7 rad lies in the zone of 36 to 42 degrees: its middle meridian is 39 degrees.
    EXPECT_NEAR(GetCentralMeridian(fresh, 0.7), DegMinSecToRadians(39, 0, 0), 1e-12);
}

TEST_F(DataSetCourse, CourseFromTheRichIntegratesTheCurvature)
{
    // 0.7134 mm of rich is a curvature of 1: each 0.25 m frame turns by 2 x 0.25 / 100000.
    ASSERT_TRUE(dataSet.Load(PRM_RICH_LEFT));
    VParameter& rich = dataSet.GetParameter(PRM_RICH_LEFT);
    for (std::uint64_t i = 0; i < rich.GetCount(); ++i)
        rich.GetItem(i) = 0.7134f;
    ASSERT_TRUE(dataSet.Load(PRM_COURSE_LEFT)) << dataSet.GetLastError();
    const VParameter& course = dataSet.GetParameter(PRM_COURSE_LEFT);
    const std::uint64_t n = course.GetCount();
    ASSERT_EQ(n, ride.GetFrameCount());
    EXPECT_FLOAT_EQ(course.GetItem(0), Kurs().GetItem(0));
    // The long factor scales 0.7134 to about 1, which leaves 5e-6 rad a frame, or 0.005 rad over
    // 1000 frames.
    const double perFrame = 2 * 0.7134 * 1.4017381553125878 * 0.25 / 100000;
    // The first frame holds the starting course taken from KURS, so only n - 1 frames add a turn.
    EXPECT_NEAR(course.GetItem(n - 1), Kurs().GetItem(0) + perFrame * static_cast<double>(n - 1), 1e-6);
    // The right side is its own channel.
    ASSERT_TRUE(dataSet.Load(PRM_COURSE_RIGHT));
    EXPECT_NE(dataSet.GetParameter(PRM_COURSE_RIGHT).GetItem(n - 1), course.GetItem(n - 1));
}

TEST_F(DataSetCourse, PlanOfAConstantCourseIsAStraightLine)
{
    for (std::uint64_t i = 0; i < Kurs().GetCount(); ++i)
        Kurs().GetItem(i) = 0.3f;
    Kurs().ResetCaches();
    ASSERT_TRUE(dataSet.Load(PRM_PLAN)) << dataSet.GetLastError();
    VPlan& plan = dataSet.GetPlan();
    const std::uint64_t n = plan.GetCount();
    ASSERT_EQ(n, ride.GetFrameCount());
    const double length = ride.GetCoord(n - 1) - ride.GetCoord(0);
    // The angle must be the float's own value: 0.3f is about 1.2e-8 above 0.3, which over 1000 m
    // would shift the end by some 1e-5, beyond the tolerance of 1e-6.
    const double angle = static_cast<double>(0.3f);
    EXPECT_NEAR(plan.GetItem(n - 1).x, length * std::sin(angle), 1e-6);
    EXPECT_NEAR(plan.GetItem(n - 1).y, length * std::cos(angle), 1e-6);
    // Point 0 does not count as valid; the first valid one is the next.
    EXPECT_EQ(plan.GetFirstValidIndex(), 1);
    EXPECT_EQ(plan.GetLastValidIndex(), static_cast<std::int64_t>(n - 1));
}

TEST_F(DataSetCourse, PlanOfAZeroCourseHasNoValidPoint)
{
    for (std::uint64_t i = 0; i < Kurs().GetCount(); ++i)
        Kurs().GetItem(i) = 0.0f;
    Kurs().ResetCaches();
    ASSERT_TRUE(dataSet.Load(PRM_PLAN)) << dataSet.GetLastError();
    VPlan& plan = dataSet.GetPlan();
    // By the straight-line formula y would grow by the full length, as cos 0 is 1. A course of
    // zeros instead leaves the end at the origin, and -1 reports that no point is valid.
    EXPECT_EQ(plan.GetItem(plan.GetCount() - 1).x, 0.0);
    EXPECT_EQ(plan.GetItem(plan.GetCount() - 1).y, 0.0);
    EXPECT_EQ(plan.GetFirstValidIndex(), -1);
}

TEST_F(DataSetCourse, UnloadingTheMeasuredCourseUnloadsWhatWasComputedFromIt)
{
    ASSERT_TRUE(dataSet.Load(PRM_PLAN));
    ASSERT_TRUE(dataSet.Load(PRM_COURSE_LEFT));
    // COURSE was never loaded by name; it is in the set because PLAN is computed through it.
    const std::set<std::int32_t> unloaded = dataSet.UnloadParameter(PRM_KURS);
    for (std::int32_t code : {PRM_KURS, PRM_COURSE, PRM_PLAN, PRM_COURSE_LEFT})
    {
        EXPECT_TRUE(unloaded.contains(code)) << code;
        EXPECT_FALSE(dataSet.IsLoaded(code)) << code;
    }
    EXPECT_EQ(dataSet.GetPlan().GetCount(), 0u);
    // And they compute again.
    ASSERT_TRUE(dataSet.Load(PRM_PLAN)) << dataSet.GetLastError();
    EXPECT_EQ(dataSet.GetPlan().GetCount(), ride.GetFrameCount());
}

TEST(DataSetNumerics, SignAndCompensatedSum)
{
    EXPECT_EQ(SignOf(0.0f), 1);
    EXPECT_EQ(SignOf(-0.5f), -1);
    // A large start and many tiny steps: the plain sum loses them, the compensated one keeps them.
    CompensatedSum sum{1e8, 0};
    double total = 0;
    // Doubles near 1e8 lie about 1.49e-8 apart, so a step of 1e-8 cannot be added exactly. Plain
    // addition would round each step to that spacing and gain about 0.0149 instead of 0.01; the
    // second member carries the rounding error on to the next step.
    for (int i = 0; i < 1000000; ++i)
        total = sum.Add(1e-8);
    EXPECT_NEAR(total - 1e8, 1e-2, 1e-7);
}
} // namespace
