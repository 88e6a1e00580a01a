/*
 * Checks the ideal profile computed from marks, its deviation from the measured profile, and the
 * fitting of a single mark. Marks on a synthetic profile give slopes, the slopes give ideal
 * heights, and these are compared with the profile to give the deviation, so the three are rebuilt
 * in that order. The fixture shares one set of series: Build computes them in full, while the
 * callback from FitData refreshes them around one mark.
 */
#include "calclib/profile/VIdealProfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "calclib/aprinfo/VAprinfo.h"

namespace
{

// Points 1 m apart over [0, 1500] m; the profile rises 5 per mille to 1000 m and falls 10 per mille after.
class IdealProfile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Heights are in centimetres. Five per mille is 0.5 cm per metre, so the profile reaches
        // 500 at 1000 m and is back at 0 at 1500 m.
        const std::uint64_t n = 1501;
        coords.Create(n, 0, 0.0);
        profile.Create(n, 0, 0.0f);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            const double x = static_cast<double>(i);
            coords.GetItem(i) = x;
            profile.GetItem(i) = static_cast<float>(x <= 1000 ? x / 2 : 500 - (x - 1000));
        }
    }
    // The coordinate doubles as the point index, which holds only because the points lie 1 m apart
    // from 0; x has to be a whole metre inside the ride.
    void Mark(double x, double height) { marks.Add({static_cast<std::uint64_t>(x), x, height, false}); }
    void Build()
    {
        ASSERT_TRUE(slopes.Rebuild(profile, marks, coords, aprinfo, VSlopeCode::Element));
        // Both flags are cleared so that the series are computed anew from the slopes just
        // rebuilt.
        ideal.loaded = false;
        deviation.loaded = false;
        ASSERT_TRUE(ComputeIdealProfile(ideal, profile, coords, slopes));
        ASSERT_TRUE(ComputeProfileDeviation(deviation, profile, ideal));
    }
    VProfileMarkFitData FitData()
    {
        return VProfileMarkFitData{marks, coords, profile, deviation, [this](std::uint64_t k)
                                   {
                                       // Counts real evaluations, so a test can tell a computed
                                       // cost from a cached one.
                                       ++rebuilds;
                                       ASSERT_TRUE(slopes.Rebuild(profile, marks, coords, aprinfo, VSlopeCode::Element));
                                       // The updates take the mark number k and rely on the slopes
                                       // already holding the moved mark; the deviation comes last
                                       // because it reads the new ideal heights.
                                       ASSERT_TRUE(UpdateIdealProfile(ideal, profile, coords, slopes,
                                                                      static_cast<std::int64_t>(k)));
                                       ASSERT_TRUE(UpdateProfileDeviation(deviation, profile, ideal, slopes,
                                                                          static_cast<std::int64_t>(k)));
                                   }};
    }

    VAbsCoordData coords;
    VParameter profile;
    VAprinfo aprinfo;
    VProfileMarkList marks;
    VSlopeList slopes;
    VParameter ideal;
    VParameter deviation;
    int rebuilds = 0;
};

TEST_F(IdealProfile, BreakIsRoundedBetweenTheBlendEnds)
{
    Mark(600, 300);
    Mark(1000, 500);
    Mark(1040, 460);
    Build();
    // 35 m before the break, half of the 40 m element after it: 965 m to 1020 m.
    const double a = 965, b = 1020, m = 1000;
    EXPECT_NEAR(ideal.GetItem(965), slopes.GetHeight(a), 1e-4);
    EXPECT_NEAR(ideal.GetItem(1020), slopes.GetHeight(b), 1e-4);
    EXPECT_NEAR(ideal.GetItem(964), 482, 1e-4) << "outside the blend: the slope";
    // The expected height is a quadratic Bezier curve over the blend ends with the corner as
    // control point. Here t = 35 / 55 = 0.636, which gives about 489.6 cm at the break, some 10 cm
    // below the corner.
    const double t = (m - a) / (b - a);
    const double ha = 482.5, hm = 500, hb = 480;
    EXPECT_NEAR(ideal.GetItem(1000), ((1 - t) * hm + t * hb) * t + ((1 - t) * ha + t * hm) * (1 - t), 1e-3);
    EXPECT_LT(ideal.GetItem(1000), 500) << "on the parabola, below the corner";
}

TEST_F(IdealProfile, OutsideTheMarksBothAreZeroAndTheDeviationIsInMillimetres)
{
    Mark(100, 50);
    Mark(1000, 500);
    Mark(1400, 100);
    Build();
    // The profile itself is 49.5 cm at 99 m and 50 cm at 1450 m, so these zeros come from the
    // range of the marks and not from a profile that happens to match.
    EXPECT_EQ(ideal.GetItem(99), 0.0f);
    EXPECT_EQ(deviation.GetItem(99), 0.0f);
    EXPECT_EQ(ideal.GetItem(1401), 0.0f);
    EXPECT_EQ(deviation.GetItem(1450), 0.0f);
    EXPECT_NEAR(deviation.GetItem(500), 0.0, 1e-3) << "the profile on the slope";
    // One centimetre added to the profile has to show as 10 mm of deviation, with the sign of
    // profile minus ideal.
    profile.GetItem(500) += 1;
    deviation.loaded = false;
    ASSERT_TRUE(ComputeProfileDeviation(deviation, profile, ideal));
    EXPECT_NEAR(deviation.GetItem(500), 10.0, 1e-3);
}

TEST_F(IdealProfile, MissingInputsFail)
{
    // Never created, so it stands for a parameter that is not loaded.
    VParameter none;
    EXPECT_FALSE(ComputeIdealProfile(ideal, none, coords, slopes));
    EXPECT_EQ(ideal.message, L"Необходимый параметр не загружен");
    EXPECT_FALSE(ComputeProfileDeviation(deviation, profile, none));
    EXPECT_EQ(deviation.message, L"Необходимый параметр не загружен");
    // The ideal profile was not computed above, so the partial updates have nothing to refresh and
    // must fail as well.
    EXPECT_FALSE(UpdateIdealProfile(ideal, profile, coords, slopes, 1));
    EXPECT_FALSE(UpdateProfileDeviation(deviation, profile, ideal, slopes, 1));
}

TEST_F(IdealProfile, ZeroLengthElementsLeaveACornerWithoutNaN)
{
    Mark(500, 250);
    Mark(1000, 500);
    // Three marks at one place give two elements of zero length. At the middle mark both blend
    // halves are 0 m, so a fraction such as (m - a) / (b - a) would be 0 / 0.
    Mark(1000, 500);
    Mark(1000, 500);
    Mark(1300, 200);
    Build();
    for (std::uint64_t i = 0; i < ideal.GetCount(); ++i)
        ASSERT_FALSE(std::isnan(ideal.GetItem(i))) << i;
    EXPECT_NEAR(ideal.GetItem(1000), 500, 1e-3);
}

TEST_F(IdealProfile, UpdatingOneMarkEqualsTheFullComputation)
{
    for (double x : {0.0, 300.0, 600.0, 900.0, 1200.0, 1500.0})
        Mark(x, profile.GetItem(static_cast<std::uint64_t>(x)));
    Build();
    // Index, coordinate and height are replaced together, since they describe the same point.
    marks.GetItem(3) = {950, 950, profile.GetItem(950), false};
    FitData().buildProfileSlopes(3);
    // Fresh parameters force a full computation from the same slopes, to compare with the partial
    // update.
    VParameter fullIdeal;
    VParameter fullDeviation;
    ASSERT_TRUE(ComputeIdealProfile(fullIdeal, profile, coords, slopes));
    ASSERT_TRUE(ComputeProfileDeviation(fullDeviation, profile, fullIdeal));
    for (std::uint64_t i = 0; i < ideal.GetCount(); ++i)
    {
        ASSERT_NEAR(ideal.GetItem(i), fullIdeal.GetItem(i), 1e-3) << i;
        // The tolerance is the same length as for the ideal profile: 1e-2 mm is 1e-3 cm.
        ASSERT_NEAR(deviation.GetItem(i), fullDeviation.GetItem(i), 1e-2) << i;
    }
}

TEST_F(IdealProfile, MarkFitStaysStrictlyBetweenTheNeighboursAndCachesCosts)
{
    Mark(0, 0);
    Mark(900, 450);
    Mark(1500, 0);
    Build();
    VProfileMarkFit fit(1, FitData());
    EXPECT_EQ(rebuilds, 1) << "the current position is evaluated";
    EXPECT_EQ(fit.GetStart(), std::vector<double>{900});
    // With the mark at 900 m the second slope passes 1000 m at 375 cm, 125 cm under the profile,
    // hence the higher cost.
    const double costAway = fit.cost;

    fit.Evaluate({1500});
    EXPECT_EQ(marks.GetItem(1).index, 900u) << "the neighbour's point is outside the open range";
    EXPECT_EQ(rebuilds, 1);

    fit.Evaluate({1000});
    EXPECT_EQ(marks.GetItem(1).index, 1000u);
    // The height is taken from the profile at the new point, not carried over from 450.
    EXPECT_DOUBLE_EQ(marks.GetItem(1).height, 500);
    EXPECT_LT(fit.cost, costAway) << "the mark on the break fits best";
    EXPECT_EQ(rebuilds, 2);
    fit.Evaluate({1499});
    EXPECT_EQ(rebuilds, 3) << "one point before the neighbour is evaluated";
    fit.Evaluate({1000});
    EXPECT_EQ(rebuilds, 3) << "a cached cost";
    EXPECT_EQ(marks.GetItem(1).index, 1000u);

    // The first and last marks lack a neighbour on one side, so there is no open range to move
    // them in.
    EXPECT_THROW(VProfileMarkFit(0, FitData()), std::runtime_error);
    EXPECT_THROW(VProfileMarkFit(2, FitData()), std::runtime_error);
}

} // namespace
