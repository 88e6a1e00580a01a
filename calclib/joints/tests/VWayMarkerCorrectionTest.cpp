/*
 * Binds measured kilometre posts to reference posts and checks the deviations, labels and
 * correction lines that result. The fixture fills a VAprinfo with passport posts for km 0 to 19
 * and one further post for km 20, and each test calls Reset with these references and a minimum
 * number of points before it binds anything. Measured gives the odometer coordinate of a post, and
 * the expected deviations follow from it: km 3 is measured at 3011 and so deviates by 11. The
 * detection options are one shared instance, so SetUp restores them before each test.
 */
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/joints/VWayMarkerCorrection.h"
#include "calclib/options/VDetectOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
VWayMarker Post(double abscoord, std::int64_t km, const wchar_t* source)
{
    VWayMarker marker;
    marker.type = 1;
    marker.abscoord = abscoord;
    marker.id = km;
    marker.source = source;
    return marker;
}

class WayMarkerCorrection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Options(L"Нет");
        // Passport posts every kilometre; one post (km 20) known only from a reference ride.
        for (int km = 0; km < 20; ++km)
            aprinfo.markers_passport.AddUnique(Post(km * 1000.0, km, L"паспорт"));
        aprinfo.markers.AddUnique(Post(20000, 20, L"факт"));
    }
    static void Options(const wchar_t* noDelay)
    {
        VDetectOptions& options = VDetectOptions::Instance();
        options.SetDefaults();
        options.GetVar(L"NO_CORRECTION_DELAY").SetValue(noDelay);
        VDetectOptions::SetInitialized();
    }
    // The odometer counts 2 m per kilometre too much and starts 5 m ahead.
    static double Measured(int km) { return km * 1002.0 + 5; }

    VAprinfo aprinfo{1};
    VWayMarkerCorrection correction;
};
} // namespace

TEST_F(WayMarkerCorrection, BindsToPassportThenDatabaseMarkersOnce)
{
    correction.Reset(aprinfo, 100, VWayMarkerCorrection::Unlimited);
    correction.BindMarker(Post(Measured(3), 3, L"измерения"));
    correction.BindMarker(Post(Measured(3) + 1, 3, L"измерения")); // the same post again: already used
    // Km 20 is not among the passport posts, so the reference has to come from aprinfo.markers:
    // 20045 - 20000 = 45.
    correction.BindMarker(Post(Measured(20), 20, L"измерения"));
    correction.BindMarker(Post(Measured(30), 30, L"измерения")); // no reference
    ASSERT_EQ(correction.GetBindingCount(), 2u);
    EXPECT_DOUBLE_EQ(correction.GetBinding(0).y, 11);
    EXPECT_DOUBLE_EQ(correction.GetBinding(1).y, 45);
    EXPECT_EQ(correction.GetBindingCode(0), L"КМ");
    EXPECT_EQ(correction.GetBindingSource(0), L"паспорт");
    EXPECT_EQ(correction.GetBindingSource(1), L"факт");
    ASSERT_EQ(correction.GetLabelCount(), 2u);
    EXPECT_EQ(correction.GetLabel(0).second, L"Привязка Км: 11 м");
    EXPECT_FALSE(correction.HasDeviations()); // fewer points than the minimum
    EXPECT_EQ(correction.GetCorrection(5000), 0);
    EXPECT_EQ(correction.GetDeviationRange().left, 11);
    EXPECT_EQ(correction.GetDeviationRange().right, 45);
    EXPECT_THROW(correction.GetBinding(2), std::out_of_range);
    EXPECT_THROW(correction.GetLabel(2), std::out_of_range);
}

TEST_F(WayMarkerCorrection, WithoutDelayTheFirstPostGivesAConstantCorrection)
{
    // Overrides the value set by SetUp, and does so before Reset. A single point, 2009 against
    // 2000, then gives the correction of 9 although the minimum is 100.
    Options(L"Да");
    correction.Reset(aprinfo, 100, VWayMarkerCorrection::Unlimited);
    correction.BindMarker(Post(Measured(2), 2, L"измерения"));
    ASSERT_TRUE(correction.HasDeviations());
    EXPECT_DOUBLE_EQ(correction.GetCorrection(0), 9);
    EXPECT_DOUBLE_EQ(correction.GetCorrection(50000), 9);
    // A constant correction has no slope, hence no scale error.
    EXPECT_DOUBLE_EQ(correction.GetMeanDeviation(), 0);
}

TEST_F(WayMarkerCorrection, FittedLinesJoinWithoutAJumpAndGiveTheScaleError)
{
    correction.Reset(aprinfo, 3, VWayMarkerCorrection::Unlimited);
    for (int km = 1; km <= 3; ++km)
        correction.BindMarker(Post(Measured(km), km, L"измерения"));
    ASSERT_TRUE(correction.HasDeviations());
    EXPECT_NEAR(correction.GetCorrection(Measured(3)), 11, 1e-6); // 5 m and 2 m per kilometre
    // The points (1007, 7), (2009, 9) and (3011, 11) rise by 2 m over 1002 m of odometer, which is
    // about 1.996 m per 1000 m.
    EXPECT_NEAR(correction.GetMeanDeviation(), 1000.0 * 2 / 1002, 1e-9);

    // A post 4 m off the line: the new line starts where the old correction was.
    const double before = correction.GetCorrection(Measured(4) + 4);
    // This post is measured at 4017 and deviates by 17, while the old line gives about 13.008
    // there. The correction at 4017 has to stay at the old value, and the new line may leave it
    // only from there on.
    correction.BindMarker(Post(Measured(4) + 4, 4, L"измерения"));
    EXPECT_NEAR(correction.GetCorrection(Measured(4) + 4), before, 1e-9);

    // Finish fits the window without a jump once it holds more than 8 points.
    for (int km = 5; km <= 9; ++km)
        correction.BindMarker(Post(Measured(km), km, L"измерения"));
    correction.Finish();
    EXPECT_NEAR(correction.GetCorrection(Measured(9)),
                LineYAtX(correction.GetLastDeviation(), Measured(9)), 1e-12);
}

TEST_F(WayMarkerCorrection, ClearKeepsTheLimitsAndDropsTheReferences)
{
    correction.Reset(aprinfo, 1, VWayMarkerCorrection::Unlimited);
    correction.BindMarker(Post(Measured(1), 1, L"измерения"));
    ASSERT_TRUE(correction.HasDeviations());
    correction.Clear();
    EXPECT_FALSE(correction.HasDeviations());
    EXPECT_EQ(correction.GetBindingCount(), 0u);
    correction.BindMarker(Post(Measured(1), 1, L"измерения"));
    EXPECT_EQ(correction.GetBindingCount(), 0u); // no reference lists any more
}
