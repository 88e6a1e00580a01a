// PR/NPK areas: the ride cut by rail type and fastening records of the a-priori data, and the cant and head
// tilt summarised per area over the valid points.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/signal/VPrNgrAreas.h"

using testkit::VSyntheticRide;

namespace
{

constexpr double STEP = 0.25; // m
constexpr double LENGTH = 1000;

VAprinfoRailRecord Rail(double base, double end, std::int32_t code, const std::wstring& name)
{
    VAprinfoRailRecord record;
    record.base = base;
    record.end = end;
    record.value = code;
    record.descr = name;
    return record;
}

VAprinfoIndexDescrRecord Brace(double base, double end, std::int32_t code, const std::wstring& name)
{
    VAprinfoIndexDescrRecord record;
    record.base = base;
    record.end = end;
    record.value = code;
    record.descr = name;
    return record;
}

// A 1 km ride, a frame every 0.25 m, the four series at a constant 5 (inside the cant range) and the test
// kit's passport of one kilometre (km 100) at 120/80 km/h, with or without a switch at 500 m.
struct Ride
{
    VAbsCoordData coords;
    VParameter podLeft;
    VParameter podRight;
    VParameter nakLeft;
    VParameter nakRight;
    VAprinfo aprinfo;

    explicit Ride(bool withSwitch = false)
    {
        const auto n = static_cast<std::uint64_t>(LENGTH / STEP);
        coords.Create(n, 0, 0.0);
        for (std::uint64_t i = 0; i < n; ++i)
            coords.GetItem(i) = static_cast<double>(i) * STEP;
        for (VParameter* p : {&podLeft, &podRight, &nakLeft, &nakRight})
            p->Create(n, 0, 5.0f);
        VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(100, {LENGTH});
        ride.AddSpeed({0, LENGTH, 120, 80});
        if (withSwitch)
            ride.AddSwitch({500, -1, L"1"});
        ride.FillAprinfo(aprinfo);
        // The container's defaults cover the passport; each test places its own records.
        aprinfo.railsType.Clear();
        aprinfo.railsBrace.Clear();
    }

    std::uint64_t Frame(double x) const { return static_cast<std::uint64_t>(x / STEP + 0.5); }

    bool Load(VPrNgrAreas& areas, const VIndexPredicate& onSideway = {}) const
    {
        return areas.Load(aprinfo, coords, podLeft, podRight, nakLeft, nakRight, onSideway);
    }
};

} // namespace

TEST(PrNgrAreas, OneRailAndFasteningGiveTheWholeRide)
{
    Ride ride;
    ride.aprinfo.railsType.Add(Rail(-100, 2000, 65, L"Р65"));
    ride.aprinfo.railsBrace.Add(Brace(-100, 2000, 3, L"КБ"));
    VPrNgrAreas areas;
    ASSERT_TRUE(ride.Load(areas));
    ASSERT_EQ(areas.GetCount(), 1u);
    const VPrNgrAreaDescr& area = areas.GetItem(0);
    EXPECT_DOUBLE_EQ(area.start, 0);
    EXPECT_DOUBLE_EQ(area.end, LENGTH - STEP);
    EXPECT_EQ(area.window_step, 20);
    EXPECT_EQ(area.start_way.km, 100);
    EXPECT_FLOAT_EQ(area.start_way.m, 0);
    EXPECT_FLOAT_EQ(area.end_way.m, static_cast<float>(LENGTH - STEP));
    EXPECT_EQ(area.rails_type, 65);
    EXPECT_EQ(area.rails_type_name, L"Р65");
    EXPECT_EQ(area.brace_type, 3);
    EXPECT_EQ(area.brace_type_name, L"КБ");
    EXPECT_EQ(area.max_speed, 120);
    for (const VPrNgrStatistics* s : {&area.pod_left, &area.pod_right, &area.nak_left, &area.nak_right})
    {
        EXPECT_DOUBLE_EQ(s->min, 5);
        EXPECT_DOUBLE_EQ(s->mean, 5);
        EXPECT_DOUBLE_EQ(s->max, 5);
        EXPECT_DOUBLE_EQ(s->corrupt_percent, 0);
        EXPECT_DOUBLE_EQ(s->len_over_1_11, 0);
        EXPECT_DOUBLE_EQ(s->len_under_1_61, 0);
    }
    EXPECT_TRUE(areas.loaded);
    EXPECT_TRUE(areas.message.empty());
}

// Rail types meeting at 400 m split the ride there; an unnamed rail type and a stretch of two fastening
// records are left out.
TEST(PrNgrAreas, AreasSplitAtRecordBoundariesAndNeedUniqueNames)
{
    Ride ride;
    ride.aprinfo.railsType.Add(Rail(-100, 400, 65, L"Р65"));
    ride.aprinfo.railsType.Add(Rail(400, 700, 50, L"Р50"));
    ride.aprinfo.railsType.Add(Rail(700, 2000, 75, L""));
    ride.aprinfo.railsBrace.Add(Brace(-100, 2000, 3, L"КБ"));
    VPrNgrAreas areas;
    ASSERT_TRUE(ride.Load(areas));
    ASSERT_EQ(areas.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(areas.GetItem(0).start, 0);
    EXPECT_DOUBLE_EQ(areas.GetItem(0).end, 400);
    EXPECT_EQ(areas.GetItem(0).rails_type, 65);
    EXPECT_DOUBLE_EQ(areas.GetItem(1).start, 400);
    EXPECT_DOUBLE_EQ(areas.GetItem(1).end, 700);
    EXPECT_EQ(areas.GetItem(1).rails_type, 50);

    Ride unnamed;
    unnamed.aprinfo.railsType.Add(Rail(-100, 2000, 65, L"Р65"));
    unnamed.aprinfo.railsBrace.Add(Brace(-100, 300, 3, L""));
    unnamed.aprinfo.railsBrace.Add(Brace(300, 2000, 4, L"ЖБР"));
    VPrNgrAreas kept;
    ASSERT_TRUE(unnamed.Load(kept));
    ASSERT_EQ(kept.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(kept.GetItem(0).start, 300);
    EXPECT_EQ(kept.GetItem(0).brace_type_name, L"ЖБР");
}

// Lengths outside the cant range count valid points strictly beyond 1/11 and 1/61 at the mean step; the
// bounds themselves count in neither. Corrupt points count in the share only.
TEST(PrNgrAreas, LengthsOutsideTheCantRangeAndCorruptShare)
{
    Ride ride;
    ride.aprinfo.railsType.Add(Rail(-100, 2000, 65, L"Р65"));
    ride.aprinfo.railsBrace.Add(Brace(-100, 2000, 3, L"КБ"));
    const std::uint64_t n = ride.coords.GetCount();
    struct Run
    {
        double from;
        std::uint64_t count;
        float value;
        bool corrupt;
    };
    const std::vector<Run> runs = {
        {100, 40, 10.0f, false},                            // 10 m above 1/11
        {200, 8, static_cast<float>(100.0 / 11.0), false},  // on the bound
        {300, 20, 1.0f, false},                             // 5 m below 1/61
        {400, 12, static_cast<float>(100.0 / 61.0), false}, // on the bound
        {500, 100, 50.0f, true},                            // corrupt: 2.5 % of the points
    };
    for (const Run& run : runs)
        for (std::uint64_t k = 0; k < run.count; ++k)
        {
            const std::uint64_t i = ride.Frame(run.from) + k;
            ride.podRight.GetItem(i) = run.value;
            ride.podRight.SetCorrupt(i, run.corrupt);
        }
    ride.podRight.ResetCaches();
    VPrNgrAreas areas;
    ASSERT_TRUE(ride.Load(areas));
    ASSERT_EQ(areas.GetCount(), 1u);
    const VPrNgrStatistics& s = areas.GetItem(0).pod_right;
    EXPECT_NEAR(s.len_over_1_11, 10, 1e-9);
    EXPECT_NEAR(s.len_under_1_61, 5, 1e-9);
    EXPECT_NEAR(s.corrupt_percent, 100.0 * 100 / static_cast<double>(n), 1e-9);
    EXPECT_DOUBLE_EQ(s.min, 1);
    EXPECT_DOUBLE_EQ(s.max, 10);
    EXPECT_DOUBLE_EQ(areas.GetItem(0).pod_left.max, 5);
}

// Points on a switch or on an exit to a side track are not valid: an area made only of them has zeros.
TEST(PrNgrAreas, SwitchAndSidewayPointsAreNotValid)
{
    struct Case
    {
        bool withSwitch;
        bool allOnSideway;
    };
    for (const Case c : {Case{true, false}, Case{false, true}})
    {
        SCOPED_TRACE(testing::Message() << "switch " << c.withSwitch << ", sideway " << c.allOnSideway);
        Ride ride(c.withSwitch);
        double from = 0;
        double to = LENGTH - STEP;
        if (c.withSwitch)
        {
            const auto switches = ride.aprinfo.GetAllSwitches();
            ASSERT_EQ(switches.size(), 1u);
            from = switches[0].base + 1;
            to = switches[0].end - 1;
            ASSERT_LT(from, to);
        }
        ride.aprinfo.railsType.Add(Rail(from, to, 65, L"Р65"));
        ride.aprinfo.railsBrace.Add(Brace(-100, 2000, 3, L"КБ"));
        for (std::uint64_t i = ride.Frame(from); i <= ride.Frame(to); ++i)
            ride.nakLeft.GetItem(i) = 20;
        ride.nakLeft.ResetCaches();
        VPrNgrAreas areas;
        ASSERT_TRUE(ride.Load(areas, [&](std::uint64_t) { return c.allOnSideway; }));
        ASSERT_EQ(areas.GetCount(), 1u);
        const VPrNgrStatistics& s = areas.GetItem(0).nak_left;
        EXPECT_DOUBLE_EQ(s.min, 0);
        EXPECT_DOUBLE_EQ(s.mean, 0);
        EXPECT_DOUBLE_EQ(s.max, 0);
        EXPECT_DOUBLE_EQ(s.len_over_1_11, 0);
        EXPECT_DOUBLE_EQ(s.len_under_1_61, 0);
    }
}

TEST(PrNgrAreas, MissingInputFailsAndAppendsNothing)
{
    Ride ride;
    ride.aprinfo.railsType.Add(Rail(-100, 2000, 65, L"Р65"));
    ride.aprinfo.railsBrace.Add(Brace(-100, 2000, 3, L"КБ"));
    ride.nakRight.loaded = false;
    VPrNgrAreas areas;
    EXPECT_FALSE(ride.Load(areas));
    EXPECT_EQ(areas.message, L"Необходимый параметр не загружен");
    EXPECT_EQ(areas.GetCount(), 0u);
    EXPECT_FALSE(areas.loaded);
}
