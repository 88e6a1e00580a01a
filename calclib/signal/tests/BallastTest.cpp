/*
 * Checks the ballast calculations on a synthetic ride: the filling percentage from two depth
 * channels, the runs of narrow shoulder and low filling that become oversteps, and the records
 * built per sleeper. Each test makes its own Ride, adds parameters defined as functions of the
 * coordinate, and then spoils single points where needed. The percentage and sleeper calculations
 * take the parameters themselves, while the overstep loaders read points through a callback.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VBallast.h"

namespace
{

// The ride ends at 550 m, and a coordinate x has index (x - 500) × 4, so 510 m is index 40 and 540
// m is index 160.
constexpr std::uint64_t N = 201; // 0.25 m apart from 500 m

struct Ride
{
    VAbsCoordData coords;
    std::vector<std::unique_ptr<VParameter>> series;
    // The constants can be recognised in the results: 600 as the radius before 520 m, 2 as the
    // sleeper kind, 3 as the rail type, while 180 and 50 enter the filling percentage.
    VBallastPlace place{[](double x) { return x < 520 ? 600.0 : 50000.0; }, [](double) { return 2; },
                        [](double) { return 1; },  [](double) { return 180.0; },
                        [](double) { return 50.0; }, [](double) { return 3; }};

    Ride()
    {
        coords.Create(N, 0, 0.0);
        for (std::uint64_t i = 0; i < N; ++i)
            coords.GetItem(i) = 500 + 0.25 * static_cast<double>(i);
    }

    // The parameters are held by pointer, so a reference returned here stays valid when later
    // calls make the vector grow.
    VParameter& Add(const std::function<float(double)>& f)
    {
        auto p = std::make_unique<VParameter>();
        p->Create(N, 0, 0.0f);
        for (std::uint64_t i = 0; i < N; ++i)
            p->GetItem(i) = f(coords.GetItem(i));
        p->ResetCaches();
        series.push_back(std::move(p));
        return *series.back();
    }

    // The callback refers to this ride and to p and reads them when called, so both must outlive
    // it, and changes made to p afterwards are seen.
    VPointAt PointsOf(const VParameter& p) const
    {
        return [this, &p](std::uint64_t i)
        {
            VPoint point;
            point.InitFlagged(coords.GetItem(i), p.GetItem(i), p.IsCorrupt(i) ? 1 : 0);
            return point;
        };
    }
};

} // namespace

TEST(Ballast, BoxFillingPercentFromTheValidDepths)
{
    Ride ride;
    VParameter& left = ride.Add([](double) { return 300.0f; });
    VParameter& right = ride.Add([](double x) { return x < 540 ? 340.0f : 0.0f; });
    left.SetCorrupt(10, true);
    // Index 180 is 545 m, where the right depth is already 0, so from here on neither side has a
    // depth.
    for (std::uint64_t i = 180; i < N; ++i)
        left.GetItem(i) = 0;
    VParameter percent;
    ASSERT_TRUE(CalcBallastDepthPercent(&left, &right, ride.coords, ride.place, percent));
    // (180 + 50) × 100 / 320 = 71.9; with the left point corrupt, / 340 = 67.6.
    EXPECT_EQ(percent.GetItem(0), 72.0f);
    // The corrupt left depth of 300 drops out of the mean, leaving 340 alone; 67.6 is rounded to
    // 68 and the point stays valid.
    EXPECT_EQ(percent.GetItem(10), 68.0f);
    EXPECT_FALSE(percent.IsCorrupt(10));
    // Both depths 0: no filling.
    EXPECT_EQ(percent.GetItem(190), 0.0f);
    EXPECT_TRUE(percent.IsCorrupt(190));
    // One side alone is enough; none is not.
    VParameter oneSide;
    ASSERT_TRUE(CalcBallastDepthPercent(&left, nullptr, ride.coords, ride.place, oneSide));
    // 230 × 100 / 300 = 76.7, rounded to 77.
    EXPECT_EQ(oneSide.GetItem(0), 77.0f);
    VParameter none;
    EXPECT_FALSE(CalcBallastDepthPercent(nullptr, nullptr, ride.coords, ride.place, none));
}

TEST(Ballast, ShoulderRunsSplitByInvalidPointsAndKeptAtTheEnd)
{
    Ride ride;
    // Narrow 505..515 with a corrupt point at 510, exactly 1 m at 520..521, and narrow again from 540 to the end.
    VParameter& arm = ride.Add(
        [](double x)
        {
            if ((x >= 505 && x < 515.2) || (x >= 520 && x <= 521) || x >= 540)
                return 350.0f;
            return 600.0f;
        });
    arm.GetItem(50) = 320;
    arm.SetCorrupt(40, true);
    VFixedSituation situation;
    VSideOverstepList list(1);
    ASSERT_TRUE(LoadBallastArmOversteps(list, N, ride.PointsOf(arm), 400, ride.place, situation));
    // The limit is 400, so the points at 350 are narrow. Four stretches are narrow, but the one of
    // exactly 1 m is not reported.
    ASSERT_EQ(list.GetCount(), 3u);
    const auto& first = dynamic_cast<const VBallastArmOverstep&>(*list.GetItem(0));
    EXPECT_EQ(first.GetTypeCode(), static_cast<int>(BALLAST_ARM_RIGHT_TYPE));
    // The corrupt point at 510 ends the first run at 509.75, and the coordinate is the middle
    // between its first and last points.
    EXPECT_DOUBLE_EQ(first.GetExactCoord(), (505 + 509.75) / 2);
    EXPECT_EQ(first.GetThread(), 1);
    EXPECT_EQ(first.GetSleeperKind(), 2);
    EXPECT_DOUBLE_EQ(first.GetRadius(), 600);
    const VBasicOverstep& second = *list.GetItem(1);
    // The value is the smallest width of the run, the 320 set at index 50 (512.5 m). The run goes
    // from 510.25 to 515 and its length is 5, one 0.25 m step more than the distance between its
    // end points.
    EXPECT_DOUBLE_EQ(second.GetValue(), 320);
    EXPECT_DOUBLE_EQ(second.GetMinValue(), 320);
    EXPECT_DOUBLE_EQ(second.GetLength(), 5);
    const VBasicOverstep& last = *list.GetItem(2);
    // No wide point follows this run; it is closed by the end of the data, and its middle is (540
    // + 550) / 2.
    EXPECT_DOUBLE_EQ(last.GetExactCoord(), 545);
}

TEST(Ballast, FillingRunsBelowTheNorm)
{
    Ride ride;
    VParameter& fill = ride.Add([](double x) { return x >= 510 && x < 520 ? (x < 515 ? 60.0f : 70.0f) : 90.0f; });
    VFixedSituation situation;
    VOverstepList list;
    ASSERT_TRUE(LoadBallastDepthOversteps(list, N, ride.PointsOf(fill), ride.place, situation));
    ASSERT_EQ(list.GetCount(), 1u);
    const auto& o = dynamic_cast<const VBallastDepthOverstep&>(*list.GetItem(0));
    EXPECT_EQ(o.GetTypeCode(), static_cast<int>(BALLAST_DEPTH_TYPE));
    // 60 and 70 both lie below the norm of 75, so they form one run. Its value is the mean of 20
    // points at 60 and 20 at 70, not the minimum as for the shoulder.
    EXPECT_DOUBLE_EQ(o.GetValue(), 65);
    EXPECT_DOUBLE_EQ(o.GetNorma(), 75);
    EXPECT_TRUE(list.loaded);
}

TEST(Ballast, SleeperRecordsBetweenTheFirstAndTheLastSleeper)
{
    Ride ride;
    // The percentage is linear in the coordinate, so the mean over a box equals the mean of the
    // values at its two sleepers: 2.5 at frame 10, 5 at frame 20 and 10 at frame 40.
    VParameter& percent = ride.Add([](double x) { return static_cast<float>(x - 500); });
    VParameter& armLeft = ride.Add([](double) { return 450.0f; });
    VParameter& zshp = ride.Add([](double) { return -3.4f; });
    const std::vector<std::uint64_t> frames{30, 10, 20, 40};
    auto dppAt = [](std::uint64_t i) { return static_cast<std::uint32_t>(i * 2); };
    auto wayAt = [](double x) { return VWayCoord(7, static_cast<float>(x - 400)); };
    VSleeperInputs inputs{&percent, true, &armLeft, nullptr, &zshp};
    const auto records = BuildSleeperList(frames, ride.coords, dppAt, wayAt, ride.place, inputs);
    ASSERT_EQ(records.size(), 2u);
    // Sorted by coordinate: the sleepers at frames 20 (between 10 and 40) and 10 (between 30 and 20) swap.
    const VSleeperRecord& a = records[0];
    EXPECT_EQ(a.dpp, 20u);
    EXPECT_DOUBLE_EQ(a.coord, 502.5);
    // The neighbours are those of the list: 30 comes before 10, so there is no box before it.
    EXPECT_DOUBLE_EQ(a.Zap_shpal1, 250);
    EXPECT_NEAR(a.Zap_shpal2, (2.5 + 5) / 2, 1e-9);
    EXPECT_DOUBLE_EQ(a.Ball_l, 450);
    // No right shoulder was passed in, so the record keeps its default of 600.
    EXPECT_DOUBLE_EQ(a.Ball_r, 600);
    EXPECT_NEAR(a.Zshp, 3.4, 1e-6);
    EXPECT_EQ(a.GetZshp(), 3);
    EXPECT_EQ(a.sleeperKind, 2);
    EXPECT_EQ(a.railType, 3);
    // The way coordinate is 502.5 - 400 = 102.5, that is metre 102 and 50 cm.
    EXPECT_EQ(a.GetMetre(), 102);
    EXPECT_EQ(a.GetCentimetres(), 50);
    EXPECT_DOUBLE_EQ(a.GetSideValue(-1), 450);
    const VSleeperRecord& b = records[1];
    EXPECT_EQ(b.dpp, 40u);
    EXPECT_NEAR(b.Zap_shpal1, (2.5 + 5) / 2, 1e-9);
    EXPECT_NEAR(b.Zap_shpal2, 7.5, 1e-9);

    // The first and last sleepers get no record, so two frames leave nothing to build.
    EXPECT_TRUE(BuildSleeperList({10, 20}, ride.coords, dppAt, wayAt, ride.place, inputs).empty());
    // Without the box depths the fillings keep their defaults.
    inputs.boxDepthsLoaded = false;
    EXPECT_DOUBLE_EQ(BuildSleeperList(frames, ride.coords, dppAt, wayAt, ride.place, inputs)[1].Zap_shpal2, 250);
}
