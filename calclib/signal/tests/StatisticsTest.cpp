/*
 * Runs VStatistics::Load on synthetic rides whose means, deviations, scores and speeds can be
 * worked out by hand. Ride owns the channels and Input lends them to Load as pointers, so a test
 * shapes its case by refilling channels, marking points corrupt or clearing loaded flags before it
 * loads. Results come back as picket and km records, built from windows centred every 20 m that
 * reach 50 m to each side. The last test checks the record types alone, without a ride.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "baselib/geometry/RailwayFormulas.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VStatistics.h"

namespace
{

using VValueAt = std::function<float(double /*x*/, std::uint64_t /*i*/)>;

// The coordinates must be filled first: they set the length of the channel and the x handed to the
// function. Tests call this again to override the defaults of Ride, so the caches are reset after
// the new values are in.
void Fill(VParameter& p, const VAbsCoordData& coords, const VValueAt& value)
{
    p.Create(coords.GetCount(), 0, 0.0f);
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        p.GetItem(i) = value(coords.GetItem(i), i);
    p.loaded = true;
    p.ResetCaches();
}

// A ride over the given coordinates with a-priori kms of 1000 m from km 1 over [0, aprinfoEnd]. Level and
// its zero line are 0, the gauge 1525; the pits alternate +-2 from point to point, so that every window has
// an RMS deviation of the pits close to 2 and a geometry score of 4 / 2.1 / 4.
struct Ride
{
    VAprinfo aprinfo;
    VAbsCoordData coords;
    VParameter level, zline, pitLeft, pitRight, width, richLeft, richRight;
    VParameter podLeft, podRight, nakLeft, nakRight, ballastLeft, ballastRight;
    std::vector<VStatPlanElement> planElements;

    // The PPR and ballast channels stay unfilled and planElements empty. Load succeeds like that;
    // a test that needs them fills them itself.
    Ride(const std::vector<double>& points, double aprinfoEnd)
    {
        aprinfo.MakeDefaultRange(0, aprinfoEnd, 1);
        coords.Create(points.size(), 0, 0.0);
        for (std::uint64_t i = 0; i < points.size(); ++i)
            coords.GetItem(i) = points[i];
        coords.loaded = true;
        const auto zero = [](double, std::uint64_t) { return 0.0f; };
        // An even number of points has a mean of 0; an odd number leaves one over, so 401 points
        // have a mean of about 0.005. Hence the tolerances in the tests.
        const auto alternating = [](double, std::uint64_t i) { return i % 2 == 0 ? 2.0f : -2.0f; };
        Fill(level, coords, zero);
        Fill(zline, coords, zero);
        Fill(pitLeft, coords, alternating);
        Fill(pitRight, coords, alternating);
        Fill(width, coords, [](double, std::uint64_t) { return 1525.0f; });
        Fill(richLeft, coords, zero);
        Fill(richRight, coords, zero);
    }

    // The end is included only if the steps hit it exactly. A quarter metre has an exact binary
    // form, so Even(0, 2000) gives 8001 points; a step such as 0.1 could lose the last one.
    static std::vector<double> Even(double from, double to, double step = 0.25)
    {
        std::vector<double> points;
        for (double x = from; x <= to; x += step)
            points.push_back(x);
        return points;
    }

    // Left and right get the same values and so the same expected results. Corrupt marks are set
    // after this call, since Fill creates the channels anew.
    void WithPpr(const VValueAt& cant)
    {
        Fill(podLeft, coords, cant);
        Fill(podRight, coords, cant);
        Fill(nakLeft, coords, cant);
        Fill(nakRight, coords, cant);
    }

    // The input holds pointers: the Ride must outlive the load, and a channel changed after this
    // call is still seen by it.
    VStatisticsInput Input()
    {
        VStatisticsInput in;
        in.aprinfo = &aprinfo;
        in.absCoord = &coords;
        in.level = &level;
        in.levelZline = &zline;
        in.pitLeft = &pitLeft;
        in.pitRight = &pitRight;
        in.width = &width;
        in.richLeft = &richLeft;
        in.richRight = &richRight;
        in.pprPodLeft = &podLeft;
        in.pprPodRight = &podRight;
        in.pprNakLeft = &nakLeft;
        in.pprNakRight = &nakRight;
        in.ballastLeft = &ballastLeft;
        in.ballastRight = &ballastRight;
        in.planElements = &planElements;
        return in;
    }
};

// Returns null for an absent picket, whereas VStatList::FindPicket gives a default record that
// could pass for a real one full of zeros. The pointer refers into the records of s and must not
// be used once they are rebuilt or cleared.
const VStatData* FindPicket(const VStatistics& s, int km, int picket)
{
    for (const VStatData& r : s.pickets.records)
        if (r.km == km && r.picket == picket)
            return &r;
    return nullptr;
}

// Feeds the check that results are finite numbers. A field left out of this list goes unchecked;
// the order has no effect.
std::vector<float> FloatFields(const VStatData& r)
{
    return {r.mo_width,
            r.sko_width,
            r.mo_lvl,
            r.sko_lvl,
            r.mo_lvl_diff,
            r.sko_lvl_diff,
            r.mo_pit_l,
            r.sko_pit_l,
            r.mo_pit_r,
            r.sko_pit_r,
            r.mo_rich_l,
            r.sko_rich_l,
            r.mo_rich_r,
            r.sko_rich_r,
            r.mo_pr_l,
            r.sko_pr_l,
            r.mo_pr_r,
            r.sko_pr_r,
            r.mo_ngr_l,
            r.sko_ngr_l,
            r.mo_ngr_r,
            r.sko_ngr_r,
            r.sigma,
            r.sssp,
            r.sigma_hs,
            r.sssp_hs,
            r.zl_dev_max,
            r.zl_dev_min,
            r.zl_len_over_4,
            r.zl_len_over_6,
            r.plecho_val_min_l,
            r.plecho_len_less400_l,
            r.plecho_val_min_r,
            r.plecho_len_less400_r,
            r.podukl_len_less_1_60_l,
            r.podukl_len_from_1_60_to_1_30_l,
            r.podukl_len_from_1_30_to_1_15_l,
            r.podukl_len_from_1_15_to_1_12_l,
            r.podukl_len_more_1_12_l,
            r.podukl_len_less_1_60_r,
            r.podukl_len_from_1_60_to_1_30_r,
            r.podukl_len_from_1_30_to_1_15_r,
            r.podukl_len_from_1_15_to_1_12_r,
            r.podukl_len_more_1_12_r};
}

} // namespace

// A km has 50 window centres, 10 to 990 m from its start. The ride ends where the second km does,
// so each km loses two windows at its outer end and none at the border between them: 48 remain.
TEST(StatisticsTest, TwoKmRideGivesWindowCountsMeansAndScore)
{
    Ride ride(Ride::Even(0, 2000), 2000);
    VStatistics s;
    ASSERT_TRUE(s.Load(ride.Input()));
    EXPECT_TRUE(s.message.empty());
    ASSERT_EQ(s.kms.GetCount(), 2u);
    ASSERT_EQ(s.pickets.GetCount(), 20u);
    EXPECT_TRUE(s.kms.loaded && s.pickets.loaded);

    // The windows at 10 and 30 m of the first picket and at 1970 and 1990 m of the last reach past the ride.
    const VStatData& first = s.pickets.GetItem(0);
    EXPECT_EQ(first.km, 1);
    EXPECT_EQ(first.picket, 1);
    EXPECT_EQ(first.window_step, 20);
    EXPECT_EQ(first.all_points, 5u);
    // The window at 50 m starts at 0 and is full; those at 10 and 30 m would start before the
    // ride.
    EXPECT_EQ(first.calc_points, 3u);
    EXPECT_EQ(s.pickets.GetItem(1).calc_points, 5u);
    EXPECT_EQ(s.pickets.GetItem(19).calc_points, 3u);
    EXPECT_EQ(s.kms.GetItem(0).all_points, 50u);
    EXPECT_EQ(s.kms.GetItem(0).calc_points, 48u);
    EXPECT_EQ(s.kms.GetItem(1).calc_points, 48u);
    EXPECT_EQ(s.kms.GetItem(1).km, 2);
    // Picket 0 marks the record of a whole km.
    EXPECT_EQ(s.kms.GetItem(1).picket, 0);
    EXPECT_DOUBLE_EQ(s.kms.GetItem(1).start_abs, 1000);
    EXPECT_EQ(s.kms.GetItem(1).start_way.km, 2);

    // Four ratios are averaged, and only the two of the pits are not zero here. The speed is
    // interpolated between the two table points: 220 - 0.0362 / 0.07 * 20 is about 209.7 km/h.
    const double score = (2 / 2.1 + 2 / 2.1) / 4; // 0.476: between 0.44 (220 km/h) and 0.51 (200 km/h)
    const double speed = 220 - (score - 0.44) / (0.51 - 0.44) * 20;
    for (const VStatData& r : s.pickets.records)
    {
        SCOPED_TRACE("picket " + std::to_string(r.km) + "/" + std::to_string(r.picket));
        EXPECT_FLOAT_EQ(r.mo_width, 1525);
        EXPECT_FLOAT_EQ(r.sko_width, 0);
        EXPECT_NEAR(r.sko_pit_l, 2, 1e-3);
        EXPECT_NEAR(r.mo_pit_r, 0, 0.01);
        EXPECT_NEAR(r.sigma, score, 1e-3);
        EXPECT_FLOAT_EQ(r.sigma_hs, r.sigma);
        EXPECT_NEAR(r.sssp, speed, 0.05);
        EXPECT_FALSE(r.has_ppr);
        EXPECT_EQ(r.exclude_points, 0u);
    }
    // Equal picket speeds: nothing to lower the km's speed by.
    EXPECT_NEAR(s.kms.GetItem(0).sssp, speed, 0.05);
}

// A ride of 97 m has no room for one window of 100 m. That is a success without records, as is an
// aprinfo without kms; a null aprinfo, in contrast, makes Load fail.
TEST(StatisticsTest, ShortRideOrNoKmsGivesEmptyListsAndSuccess)
{
    Ride shortRide(Ride::Even(0, 97), 2000);
    VStatistics s;
    EXPECT_TRUE(s.Load(shortRide.Input()));
    EXPECT_EQ(s.pickets.GetCount(), 0u);
    EXPECT_EQ(s.kms.GetCount(), 0u);

    Ride noKms(Ride::Even(0, 500), 2000);
    VAprinfo empty;
    VStatisticsInput in = noKms.Input();
    in.aprinfo = &empty;
    VStatistics t;
    EXPECT_TRUE(t.Load(in));
    EXPECT_TRUE(t.message.empty());
    EXPECT_EQ(t.kms.GetCount(), 0u);
}

TEST(StatisticsTest, MissingRequiredInputFailsAndKeepsTheLists)
{
    Ride ride(Ride::Even(0, 1000), 1000);
    // The first case changes the ride after Input was called, which works because the input points
    // to the same channel. An empty plan list is accepted, a null pointer to one is not.
    const std::vector<std::function<void(VStatisticsInput&)>> breaks = {
        [&](VStatisticsInput&) { ride.pitLeft.loaded = false; },
        [](VStatisticsInput& in) { in.planElements = nullptr; },
        [](VStatisticsInput& in) { in.width = nullptr; },
        [](VStatisticsInput& in) { in.aprinfo = nullptr; },
    };
    for (std::size_t k = 0; k < breaks.size(); ++k)
    {
        SCOPED_TRACE("case " + std::to_string(k));
        VStatistics s;
        // A record put in beforehand shows that a failed load leaves the lists as they were.
        s.kms.records.resize(1);
        VStatisticsInput in = ride.Input();
        breaks[k](in);
        EXPECT_FALSE(s.Load(in));
        EXPECT_EQ(s.message, L"Необходимый параметр не загружен");
        EXPECT_EQ(s.kms.GetCount(), 1u);
        // The ride is shared by the cases: with the flag still cleared, the later ones would fail
        // for this reason and prove nothing about their own.
        ride.pitLeft.loaded = true;
    }
}

// While results are loaded, Load returns true and keeps them: the mean gauge stays 1525 although
// the channel now holds 1530. New input takes effect only after Unload.
TEST(StatisticsTest, SecondLoadKeepsTheResultsUntilUnloaded)
{
    Ride ride(Ride::Even(0, 1000), 1000);
    VStatistics s;
    ASSERT_TRUE(s.Load(ride.Input()));
    ASSERT_EQ(s.pickets.GetCount(), 10u);
    Fill(ride.width, ride.coords, [](double, std::uint64_t) { return 1530.0f; });
    ASSERT_TRUE(s.Load(ride.Input()));
    EXPECT_EQ(s.pickets.GetCount(), 10u);
    EXPECT_EQ(s.kms.GetCount(), 1u);
    EXPECT_FLOAT_EQ(s.kms.GetItem(0).mo_width, 1525);
    s.Unload();
    EXPECT_FALSE(s.kms.loaded);
    ASSERT_TRUE(s.Load(ride.Input()));
    EXPECT_FLOAT_EQ(s.kms.GetItem(0).mo_width, 1530);
}

TEST(StatisticsTest, WindowsOverIncompleteCurveOrSidewayAreCountedAndStillUsed)
{
    Ride ride(Ride::Even(0, 1000), 1000);
    // Windows whose [P, Q] meets (300, 320): centres 270 to 350. Kind 3 is not excluded.
    ride.planElements = {{4, 300, 320}, {3, 600, 700}, {5, 900.5, 901}};
    VStatistics s;
    ASSERT_TRUE(s.Load(ride.Input()));
    ASSERT_NE(FindPicket(s, 1, 3), nullptr);
    // The window centred at 250 m ends at 300 and is not counted: touching the end of an element
    // is not enough. The same holds for the one at 370 m, which starts at 320.
    EXPECT_EQ(FindPicket(s, 1, 3)->exclude_points, 2u);
    EXPECT_EQ(FindPicket(s, 1, 4)->exclude_points, 3u);
    EXPECT_EQ(FindPicket(s, 1, 4)->calc_points, 5u);
    EXPECT_EQ(FindPicket(s, 1, 7)->exclude_points, 0u);
    // 900.5..901: centres 870 to 950 (the last one does not enter the means).
    EXPECT_EQ(FindPicket(s, 1, 9)->exclude_points, 2u);
    EXPECT_EQ(FindPicket(s, 1, 10)->exclude_points, 3u);
    EXPECT_EQ(FindPicket(s, 1, 10)->calc_points, 3u);
    EXPECT_EQ(s.kms.GetItem(0).exclude_points, 10u);
}

TEST(StatisticsTest, CantClassBoundsFallAsDocumented)
{
    struct Case
    {
        double value;
        int cls;
    };
    const double max = std::numeric_limits<double>::max();
    // A slope of 1:n is the value 100 / n. The bounds are uneven: 100 / 61 and 100 / 31 already
    // belong to the steeper class, while 100 / 11 = 9.09 is still in class 3 and 9.1 in class 4.
    // Both extreme doubles must find a class too.
    const std::vector<Case> cases = {{-max, 0},       {0, 0},          {100.0 / 61, 1}, {100.0 / 60, 1},
                                     {100.0 / 31, 2}, {100.0 / 30, 2}, {100.0 / 15, 2}, {100.0 / 12, 3},
                                     {100.0 / 11, 3}, {9.1, 4},        {max, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Checking every class, not just the expected one, proves that the intervals do not
        // overlap.
        for (int k = 0; k < CANT_CLASS_COUNT; ++k)
            EXPECT_EQ(CantClassInterval(k).contains(c.value), k == c.cls) << "class " << k;
    }
}

TEST(StatisticsTest, PprStatisticsAndCantClassesSkipCorruptPoints)
{
    Ride ride(Ride::Even(0, 1000), 1000);
    // 2 (class 2) before 500 m, 8 (class 4) from there; every fourth point corrupt with a class-5 value.
    ride.WithPpr([](double x, std::uint64_t i) { return i % 4 == 3 ? 50.0f : (x < 500 ? 2.0f : 8.0f); });
    for (VParameter* p : {&ride.podLeft, &ride.podRight, &ride.nakLeft, &ride.nakRight})
    {
        for (std::uint64_t i = 3; i < p->GetCount(); i += 4)
            p->SetCorrupt(i, true);
        p->ResetCaches();
    }
    VStatistics s;
    ASSERT_TRUE(s.Load(ride.Input()));
    const VStatData* p2 = FindPicket(s, 1, 2);
    ASSERT_NE(p2, nullptr);
    EXPECT_TRUE(p2->has_ppr);
    // The corrupt points hold 50, so letting them in would raise the mean above 2 and put a share
    // into the steepest class.
    EXPECT_FLOAT_EQ(p2->mo_pr_l, 2);
    EXPECT_FLOAT_EQ(p2->sko_ngr_r, 0);
    // 2 is a slope of 1:50 and 8 one of 1:12.5, which decides the fields they fall in.
    EXPECT_FLOAT_EQ(p2->podukl_len_from_1_60_to_1_30_l, 100);
    EXPECT_FLOAT_EQ(p2->podukl_len_more_1_12_r, 0);
    const VStatData* p8 = FindPicket(s, 1, 8);
    EXPECT_FLOAT_EQ(p8->podukl_len_from_1_15_to_1_12_r, 100);
    const VStatData& km = s.kms.GetItem(0);
    EXPECT_TRUE(km.has_ppr);
    // The class fields are shares in percent, not metres: each half of the 1000 m gives 50.
    EXPECT_NEAR(km.podukl_len_from_1_60_to_1_30_l + km.podukl_len_from_1_15_to_1_12_l, 100, 1e-3);
    EXPECT_NEAR(km.podukl_len_from_1_60_to_1_30_l, 50, 0.1);
}

TEST(StatisticsTest, SidewayPointsLeaveTheKmCantClassesOnly)
{
    Ride ride(Ride::Even(0, 1000), 1000);
    ride.WithPpr([](double x, std::uint64_t) { return x < 500 ? 2.0f : 8.0f; });
    VStatisticsInput in = ride.Input();
    // The callback gets a point index, not a coordinate.
    in.onSideway = [&ride](std::uint64_t i) { return ride.coords.GetItem(i) >= 500; };
    VStatistics s;
    ASSERT_TRUE(s.Load(in));
    // The second half of the km drops out and the share is taken over the rest, so 2 fills all
    // 100. Picket 8 lies on the sideway and still reports its own class.
    EXPECT_FLOAT_EQ(s.kms.GetItem(0).podukl_len_from_1_60_to_1_30_l, 100);
    EXPECT_FLOAT_EQ(FindPicket(s, 1, 8)->podukl_len_from_1_15_to_1_12_l, 100);
}

TEST(StatisticsTest, WithoutPprTheFieldsAndClassesStayZero)
{
    Ride ride(Ride::Even(0, 1000), 1000);
    ride.WithPpr([](double, std::uint64_t) { return 2.0f; });
    // One unloaded channel of the four is enough to switch off the PPR means of the whole ride.
    ride.nakRight.loaded = false;
    VStatistics s;
    ASSERT_TRUE(s.Load(ride.Input()));
    for (const VStatData& r : s.pickets.records)
    {
        EXPECT_FALSE(r.has_ppr);
        EXPECT_FLOAT_EQ(r.mo_pr_l, 0);
    }
    // The cant classes need only the cant itself.
    EXPECT_FLOAT_EQ(s.kms.GetItem(0).podukl_len_from_1_60_to_1_30_l, 100);

    ride.podLeft.loaded = false;
    ride.podRight.loaded = false;
    // A new object is needed, as s would keep its earlier results.
    VStatistics t;
    ASSERT_TRUE(t.Load(ride.Input()));
    EXPECT_FLOAT_EQ(t.kms.GetItem(0).podukl_len_from_1_60_to_1_30_l, 0);
}

// A window without a valid PPR point adds 0 to the PPR means and still counts in their divisor.
TEST(StatisticsTest, WindowsWithoutValidPprPointsCountInThePprMeansAsZero)
{
    Ride ride(Ride::Even(0, 1000), 1000);
    ride.WithPpr([](double, std::uint64_t) { return 5.0f; });
    for (VParameter* p : {&ride.podLeft, &ride.podRight, &ride.nakLeft, &ride.nakRight})
    {
        // 300 m itself must be corrupt, as the window centred at 250 m ends there. The loop relies
        // on the ride going on past 300 m.
        for (std::uint64_t i = 0; ride.coords.GetItem(i) <= 300; ++i)
            p->SetCorrupt(i, true);
        p->ResetCaches();
    }
    VStatistics s;
    ASSERT_TRUE(s.Load(ride.Input()));
    // Picket 3: of its five windows only those at 270 and 290 m reach past 300 m.
    const VStatData* p3 = FindPicket(s, 1, 3);
    ASSERT_NE(p3, nullptr);
    ASSERT_EQ(p3->calc_points, 5u);
    EXPECT_FLOAT_EQ(p3->mo_pr_l, 5.0f * 2 / 5);
    EXPECT_FLOAT_EQ(p3->mo_ngr_r, 5.0f * 2 / 5);
    EXPECT_FLOAT_EQ(FindPicket(s, 1, 2)->mo_pr_l, 0);
    EXPECT_FLOAT_EQ(FindPicket(s, 1, 4)->mo_pr_l, 5);
    // The km's full windows from 50 m up to 250 m (eleven) have no valid PPR point.
    const VStatData& km = s.kms.GetItem(0);
    // 46 of the 50 windows are full, so this is 5 * 35 / 46, about 3.80.
    EXPECT_FLOAT_EQ(km.mo_pr_r, static_cast<float>(5.0 * static_cast<double>(km.calc_points - 11) /
                                                   static_cast<double>(km.calc_points)));
}

// A picket whose both ends fall on one point of the ride still gets a full window through the gap around it;
// its lengths must be numbers.
TEST(StatisticsTest, OnePointPicketGetsNoNotANumber)
{
    // The lookups of 1800 and 1900 m both land on the point at 1761 m; the window at 1810 m still reaches
    // from 1760.25 to 1960 m.
    std::vector<double> points = Ride::Even(0, 1761);
    points.push_back(1901);
    for (double x = 1960; x <= 2100; x += 0.25)
        points.push_back(x);
    Ride ride(points, 2000);
    // Guards the setup. The lookup takes the last point not beyond the coordinate, so 1900 goes
    // back to 1761 although 1901 is nearer.
    ASSERT_EQ(ride.coords.FindIndex(1800, VClamp::On), ride.coords.FindIndex(1900, VClamp::On));
    Fill(ride.zline, ride.coords, [](double, std::uint64_t) { return -10.0f; });
    Fill(ride.ballastLeft, ride.coords, [](double, std::uint64_t) { return 100.0f; });
    VStatistics s;
    ASSERT_TRUE(s.Load(ride.Input()));
    const VStatData* last = FindPicket(s, 2, 9);
    ASSERT_NE(last, nullptr);
    EXPECT_GT(last->calc_points, 0u);
    // A zero line of -10 and a shoulder of 100 pass the limits of 4 and 400 everywhere, so these
    // zeros come from a picket without length.
    EXPECT_FLOAT_EQ(last->zl_len_over_4, 0);
    EXPECT_FLOAT_EQ(last->plecho_len_less400_l, 0);
    for (const VStatData& r : s.pickets.records)
    {
        for (float v : FloatFields(r))
            EXPECT_TRUE(std::isfinite(v));
    }
    for (const VStatData& r : s.kms.records)
    {
        for (float v : FloatFields(r))
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(StatisticsTest, ZeroLineAndBallastShoulderOfAPicket)
{
    Ride ride(Ride::Even(0, 1000), 1000);
    // Level 0 against a zero line of -5 from 200 to 250 m and +7 from 600 to 625 m: the running mean of the
    // level is 0, so the deviation is -zline.
    Fill(ride.zline, ride.coords,
         [](double x, std::uint64_t) { return x >= 200 && x < 250 ? -5.0f : (x >= 600 && x < 625 ? 7.0f : 0.0f); });
    Fill(ride.ballastLeft, ride.coords, [](double x, std::uint64_t) { return x < 120 ? 500.0f : 300.4f; });
    VStatistics s;
    ASSERT_TRUE(s.Load(ride.Input()));
    const VStatData* p3 = FindPicket(s, 1, 3);
    ASSERT_NE(p3, nullptr);
    EXPECT_FLOAT_EQ(p3->zl_dev_max, 5);
    EXPECT_FLOAT_EQ(p3->zl_dev_min, 0);
    EXPECT_NEAR(p3->zl_len_over_4, 50, 0.01);
    EXPECT_FLOAT_EQ(p3->zl_len_over_6, 0);
    const VStatData* p7 = FindPicket(s, 1, 7);
    EXPECT_FLOAT_EQ(p7->zl_dev_min, -7);
    EXPECT_NEAR(p7->zl_len_over_6, 25, 0.01);
    const VStatData& km = s.kms.GetItem(0);
    EXPECT_FLOAT_EQ(km.zl_dev_max, 5);
    EXPECT_FLOAT_EQ(km.zl_dev_min, -7);
    // The limit applies to the size of the deviation, whatever its sign: 50 m at 5 and 25 m at -7.
    // Unlike the cant classes, these lengths are in metres.
    EXPECT_NEAR(km.zl_len_over_4, 75, 0.05);

    const VStatData* p2 = FindPicket(s, 1, 2);
    // 300.4 is reported as a whole number.
    EXPECT_FLOAT_EQ(p2->plecho_val_min_l, 300);
    // 100 m less the 20 m below 120 m, where the shoulder is 500.
    EXPECT_FLOAT_EQ(p2->plecho_len_less400_l, 80);
    // The right shoulder was never filled, so its field stays 0.
    EXPECT_FLOAT_EQ(p2->plecho_val_min_r, 0);
    EXPECT_FLOAT_EQ(km.plecho_val_min_l, 300);
}

// Picket speeds of 120, 100 and 80 km/h about a km mean of 100 give a standard deviation of 20: the km's
// speed is lowered by half of it.
TEST(StatisticsTest, KmSpeedIsLoweredByHalfTheSpreadOfItsPickets)
{
    Ride ride(Ride::Even(0, 1000), 1000);
    // Pit amplitudes that step every 100 m make picket speeds differ.
    Fill(ride.pitLeft, ride.coords,
         [](double x, std::uint64_t i)
         {
             // The amplitudes run 1, 2, 3, 1 and so on. Windows reach into the neighbouring
             // pickets and mix them, so the expected speed is worked out from the picket records,
             // not written as a constant.
             const float amplitude = 1.0f + static_cast<float>(static_cast<int>(x / 100) % 3);
             return i % 2 == 0 ? amplitude : -amplitude;
         });
    VStatistics s;
    ASSERT_TRUE(s.Load(ride.Input()));
    const VStatData& km = s.kms.GetItem(0);
    // The mean is weighted by full windows, 3 in the end pickets and 5 in the others. The spread
    // below counts each picket once and divides by 10 - 1.
    double weighted = 0;
    for (const VStatData& r : s.pickets.records)
        weighted += static_cast<double>(r.sssp) * static_cast<double>(r.calc_points);
    const double mean = weighted / static_cast<double>(km.calc_points);
    double squares = 0;
    for (const VStatData& r : s.pickets.records)
        squares += (r.sssp - mean) * (r.sssp - mean);
    const double spread = std::sqrt(squares / static_cast<double>(s.pickets.GetCount() - 1));
    // With a spread near 0 the next check would pass even if nothing were subtracted.
    ASSERT_GT(spread, 1);
    EXPECT_NEAR(km.sssp, mean - spread / 2, 0.01);
    EXPECT_FLOAT_EQ(km.sssp_hs, km.sssp);
}

TEST(StatisticsTest, LevelSeriesAreTakenAgainstTheZeroLineAndTheRunningMean)
{
    Ride ride(Ride::Even(0, 1000), 1000);
    // A level step of 10 mm every other 2 m about a mean of 5: its running mean over 48 m is 5.
    Fill(ride.level, ride.coords,
         [](double x, std::uint64_t) { return static_cast<int>(x / 2) % 2 == 0 ? 0.0f : 10.0f; });
    Fill(ride.zline, ride.coords, [](double, std::uint64_t) { return 1.0f; });
    VStatistics s;
    ASSERT_TRUE(s.Load(ride.Input()));
    const VStatData* p = FindPicket(s, 1, 5);
    ASSERT_NE(p, nullptr);
    // Level less zero line swings between -1 and 9: mean 4, deviation 5. Less its running mean it
    // swings between -5 and 5: mean 0, deviation 5.
    EXPECT_NEAR(p->mo_lvl, 4, 0.05);
    EXPECT_NEAR(p->sko_lvl, 5, 0.05);
    EXPECT_NEAR(p->mo_lvl_diff, 0, 0.05);
    EXPECT_NEAR(p->sko_lvl_diff, 5, 0.05);
    // The running mean of 5 less the zero line of 1, not the peak of 9.
    EXPECT_NEAR(p->zl_dev_max, 4, 0.15);
    // The level fills the other two ratios: (2.5 + 1.67 + 0.95 + 0.95) / 4 is about 1.52.
    const double score = (5 / 2.0 + 5 / 3.0 + 2 / 2.1 + 2 / 2.1) / 4;
    EXPECT_NEAR(p->sigma, score, 0.02);
    EXPECT_NEAR(p->sssp, SpeedByQualityScore(score), 1);
}

TEST(StatRecords, FindPicketAndStatus)
{
    VStatList list;
    VStatData a;
    a.km = 12;
    a.picket = 3;
    a.all_points = 10;
    a.calc_points = 10;
    a.start_abs = 5;
    VStatData b = a;
    b.start_abs = 7;
    list.records = {a, b};
    // Both records have the key 12/3; the first one wins.
    EXPECT_EQ(list.FindPicket(12, 3).start_abs, 5);
    // An absent picket gives a default record, not an error; its km of 0 tells it apart.
    const VStatData none = list.FindPicket(12, 4);
    EXPECT_EQ(none.start_abs, 0);
    EXPECT_EQ(none.end_abs, 0);
    EXPECT_EQ(none.window_step, 20);
    EXPECT_EQ(none.km, 0);

    struct Case
    {
        std::uint64_t all, calc, excluded;
        int status;
    };
    // Status 1 stands for windows that were not full or for no windows at all, 2 for full windows
    // of which some are excluded, 0 for neither.
    for (const Case c : {Case{10, 10, 0, 0}, Case{10, 9, 0, 1}, Case{0, 0, 0, 1}, Case{10, 10, 1, 2}})
    {
        VStatData record;
        record.all_points = c.all;
        record.calc_points = c.calc;
        record.exclude_points = c.excluded;
        EXPECT_EQ(record.GetStatus(), c.status) << c.all << " " << c.calc << " " << c.excluded;
    }
}
