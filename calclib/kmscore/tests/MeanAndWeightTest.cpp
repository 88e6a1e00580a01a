#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "calclib/kmscore/VLevelWeightCalculator.h"
#include "calclib/kmscore/VMeanCalculator.h"
#include "calclib/kmscore/tests/KmTestSupport.h"

namespace
{
// Level (x / 10)² mm at x; its mean over a full ±15 m window of 1 m frames is (x² + 80) / 100.
double Level(double x)
{
    return x * x / 100;
}

VKespParameterPtr LevelFrame(double x, std::int32_t curveSign = 0)
{
    VKespParameterPtr frame = MakeFrame(x, false, 60, curveSign);
    frame->Slot(PRM_LEVEL).Check(static_cast<float>(Level(x)), false);
    frame->profile.Check(static_cast<float>(x), false);
    frame->Slot(PRM_WEAR_LEFT).Check(static_cast<float>(x) / 100, false);
    return frame;
}

// Frames every metre over [from, to]; with falling coordinates the same values in the same order.
std::vector<VKespParameterPtr> Ride(double from, double to, bool falling = false)
{
    std::vector<VKespParameterPtr> frames;
    for (int i = 0; i <= static_cast<int>(to - from); ++i)
    {
        frames.push_back(LevelFrame(from + i));
        if (falling)
            frames.back()->absCoord = 1000 - (from + i);
    }
    return frames;
}

class MeanCalculator : public testing::Test
{
protected:
    void SetUp() override { InstallKmTestSituation(); }
};
} // namespace

// A record's means are computed once the ride is past its widest window (here the profile's 30 m), and the
// record goes on at once, whichever mean calculator.
TEST_F(MeanCalculator, ARecordGoesOnOnceTheRideIsPastItsWidestWindow)
{
    VMeanCalculator plain;
    VMeanCalculatorExperiment experiment;
    for (VMeanCalculatorBase* stage : std::initializer_list<VMeanCalculatorBase*>{&plain, &experiment})
    {
        std::size_t released = 0;
        for (const VKespParameterPtr& frame : Ride(0, 200))
        {
            stage->Put(frame);
            for (; stage->HasData(); stage->Pop(), ++released)
            {
                const double x = stage->Front()->absCoord;
                EXPECT_DOUBLE_EQ(frame->absCoord - x, 31);
                // Its means are whole when it goes.
                if (x >= 15)
                {
                    EXPECT_NEAR(stage->Front()->means[0].level.value, (x * x + 80) / 100, 1e-3) << x;
                }
            }
        }
        EXPECT_EQ(released, 170u);
    }
}

TEST_F(MeanCalculator, MeansOverFullWindowsAndFlagsAtTheEnds)
{
    VMeanCalculator stage;
    const std::vector<VKespParameterPtr> frames = Ride(0, 200);
    for (const VKespParameterPtr& frame : frames)
        stage.Put(frame);
    // 169 m is more than 30 m behind the newest frame, 170 m exactly 30 m: not computed yet.
    EXPECT_NEAR(frames[169]->means[0].level.value, (169.0 * 169 + 80) / 100, 1e-3);
    EXPECT_FALSE(frames[169]->means[0].level.corrupt);
    EXPECT_FLOAT_EQ(frames[170]->means[0].level.value, static_cast<float>(Level(170)));
    // Within 15 m of the first frame the mid window holds it; within 30 m the profile keeps its own value.
    EXPECT_TRUE(frames[15]->means[0].level.corrupt);
    EXPECT_FALSE(frames[16]->means[0].level.corrupt);
    EXPECT_TRUE(frames[29]->meanProfile.corrupt);
    EXPECT_FLOAT_EQ(frames[29]->meanProfile.value, 29);
    EXPECT_FALSE(frames[31]->meanProfile.corrupt);
    EXPECT_FLOAT_EQ(frames[100]->evalWearLeft.value, frames[100]->Slot(PRM_WEAR_LEFT).value);
    // Without special categories in the passport the greatest-speed set keeps the raw values.
    EXPECT_FLOAT_EQ(frames[100]->means[2].level.value, static_cast<float>(Level(100)));

    const std::vector<VKespParameterPtr> out = Drain(stage, std::vector<VKespParameterPtr>());
    EXPECT_EQ(out.size(), frames.size());
    EXPECT_TRUE(frames[195]->means[0].level.corrupt);
    EXPECT_NEAR(frames[150]->means[0].level.value, (150.0 * 150 + 80) / 100, 1e-3);
}

TEST_F(MeanCalculator, FallingCoordinatesGiveTheSameMeans)
{
    VMeanCalculator rising, falling;
    const std::vector<VKespParameterPtr> up = Drain(rising, Ride(0, 200));
    const std::vector<VKespParameterPtr> down = Drain(falling, Ride(0, 200, true));
    for (int x : {10, 20, 60, 100, 150, 195})
    {
        EXPECT_FLOAT_EQ(up[x]->means[0].level.value, down[x]->means[0].level.value) << x;
        EXPECT_FLOAT_EQ(up[x]->means[1].level.value, down[x]->means[1].level.value) << x;
        EXPECT_FLOAT_EQ(up[x]->meanProfile.value, down[x]->meanProfile.value) << x;
        EXPECT_EQ(up[x]->means[0].level.corrupt, down[x]->means[0].level.corrupt) << x;
    }
}

TEST_F(MeanCalculator, RawCorruptRichSpoilsItsNeighbours)
{
    std::vector<VKespParameterPtr> frames = Ride(0, 300);
    frames[150]->Slot(PRM_RICH_LEFT).Check(0, true);
    VMeanCalculator stage;
    Drain(stage, frames);
    EXPECT_TRUE(frames[143]->Slot(PRM_RICH_LEFT).corrupt);
    EXPECT_TRUE(frames[157]->Slot(PRM_RICH_LEFT).corrupt);
    EXPECT_FALSE(frames[142]->Slot(PRM_RICH_LEFT).corrupt);
    EXPECT_FALSE(frames[157]->Slot(PRM_RICH_RIGHT).corrupt);
    // A frame's mid rich sees the spoiled rich of the frames computed before it, not of those ahead of it, which
    // are spoiled only when they are computed: 128 m (up to 143 m) is clear, 135 m holds the raw mark, 172 m
    // holds the spoiled 157 m, and 173 m none.
    EXPECT_FALSE(frames[128]->means[0].richLeft.corrupt);
    EXPECT_TRUE(frames[135]->means[0].richLeft.corrupt);
    EXPECT_TRUE(frames[172]->means[0].richLeft.corrupt);
    EXPECT_FALSE(frames[173]->means[0].richLeft.corrupt);
}

TEST_F(MeanCalculator, ExperimentNarrowsWindowsAndMatchesInside)
{
    VMeanCalculatorExperiment experiment;
    VMeanCalculator plain;
    std::vector<VKespParameterPtr> frames = Ride(0, 300);
    frames[150]->Slot(PRM_LEVEL).Check(static_cast<float>(Level(150)), true);
    const std::vector<VKespParameterPtr> reference = Drain(plain, Ride(0, 300));
    Drain(experiment, frames);
    // The oldest record: the window narrows to the record itself; only the ANP means are flagged.
    EXPECT_FLOAT_EQ(frames[0]->means[0].level.value, 0);
    EXPECT_FALSE(frames[0]->means[0].level.corrupt);
    EXPECT_TRUE(frames[0]->means[1].level.corrupt);
    // 10 m from the oldest: mid means over ±10 m.
    EXPECT_NEAR(frames[10]->means[0].level.value, (100.0 + 770.0 / 21) / 100, 1e-3);
    EXPECT_NEAR(frames[100]->means[0].level.value, reference[100]->means[0].level.value, 1e-2);
    // The corrupt level frame flags the windows that hold it (135 m to 165 m), and the flag clears behind them.
    // The end of data computes only the records not computed yet: no window of a record computed before narrows.
    EXPECT_TRUE(frames[135]->means[0].level.corrupt);
    EXPECT_TRUE(frames[165]->means[0].level.corrupt);
    EXPECT_FALSE(frames[134]->means[0].level.corrupt);
    EXPECT_FALSE(frames[166]->means[0].level.corrupt);
    EXPECT_NEAR(frames[250]->means[0].level.value, reference[250]->means[0].level.value, 1e-2);
    // No rich expansion.
    EXPECT_FALSE(frames[149]->Slot(PRM_RICH_LEFT).corrupt);
}

namespace
{
// Frames at the coordinates of a walk that stands still, steps by a quarter metre, leaps and falls.
struct VWalkCase
{
    const char* name;
    double step;    // m per frame
    int standEvery; // a frame in so many repeats the coordinate before it; 0 never
    int leapEvery;  // a frame in so many steps 3 m at once; 0 never
    bool falling;
};

std::vector<VKespParameterPtr> Walk(const VWalkCase& walk)
{
    std::vector<VKespParameterPtr> frames;
    double x = 0;
    for (int i = 0; x <= 600; ++i)
    {
        if (i > 0 && !(walk.standEvery && i % walk.standEvery == 0))
            x += walk.leapEvery && i % walk.leapEvery == 0 ? 3 : walk.step;
        frames.push_back(LevelFrame(x));
        if (walk.falling)
            frames.back()->absCoord = 1000 - x;
    }
    return frames;
}
} // namespace

// The experimental calculator keeps its windows from one record to the next: wherever the ride stands, leaps or
// turns, its full windows hold the records the plain calculator's do, and so its means are theirs, and the windows
// that the end of data narrows hold the records as near as the newest.
TEST_F(MeanCalculator, ExperimentWindowsFollowTheRideAsThePlainOnes)
{
    const VWalkCase cases[] = {
        {"quarter metres", 0.25, 0, 0, false}, {"stands", 0.25, 3, 0, false}, {"leaps", 0.25, 0, 7, false},
        {"falls", 0.25, 5, 11, true},          {"metres", 1, 2, 0, true},
    };
    // The passenger speed drops and rises again, so the windows over its base narrow and widen on the way.
    VAprinfo aprinfo = KmTestPassport();
    std::vector<VAprinfoSpeedRecord>& speeds = aprinfo.speedList.GetRecords();
    ASSERT_FALSE(speeds.empty());
    const VAprinfoSpeedRecord model = speeds.front();
    speeds.clear();
    for (const auto& [from, to, speed] : {std::tuple{0.0, 350.0, 140}, {350.0, 700.0, 40}, {700.0, 20000.0, 140}})
    {
        VAprinfoSpeedRecord record = model;
        record.base = from;
        record.end = to;
        record.spd.SetSpeed(PassengerCategory, speed);
        speeds.push_back(record);
    }
    VSituation::Install(aprinfo);
    for (const VWalkCase& walk : cases)
    {
        VMeanCalculatorExperiment experiment;
        VMeanCalculator plain;
        const std::vector<VKespParameterPtr> frames = Drain(experiment, Walk(walk));
        const std::vector<VKespParameterPtr> reference = Drain(plain, Walk(walk));
        ASSERT_EQ(frames.size(), reference.size()) << walk.name;
        std::size_t compared = 0;
        std::size_t narrowed = 0;
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            const double x = frames[i]->absCoord;
            // The end of data narrows the mid window to the newest record: its mean is that of the records as near.
            const double edge = std::fabs(x - frames.back()->absCoord);
            if (edge < 15)
            {
                ++narrowed;
                double sum = 0;
                int count = 0;
                for (const VKespParameterPtr& frame : frames)
                    if (std::fabs(frame->absCoord - x) <= edge)
                    {
                        sum += frame->Slot(PRM_LEVEL).value;
                        ++count;
                    }
                EXPECT_NEAR(frames[i]->means[0].level.value, sum / count, 1e-3) << walk.name << " at " << x;
            }
            // Away from the ends, where the experiment's windows are whole.
            if (std::fabs(x - frames.front()->absCoord) < 90 || edge < 90)
                continue;
            ++compared;
            const VKespParameter& got = *frames[i];
            const VKespParameter& want = *reference[i];
            EXPECT_NEAR(got.means[0].level.value, want.means[0].level.value, 1e-3) << walk.name << " at " << x;
            EXPECT_NEAR(got.means[1].level.value, want.means[1].level.value, 1e-3) << walk.name << " at " << x;
            EXPECT_NEAR(got.meanProfile.value, want.meanProfile.value, 1e-4) << walk.name << " at " << x;
            EXPECT_EQ(got.means[0].level.corrupt, want.means[0].level.corrupt) << walk.name << " at " << x;
        }
        EXPECT_GT(compared, 100u) << walk.name;
        EXPECT_GT(narrowed, 10u) << walk.name;
    }
}

namespace
{
// A fixed-seed source of the generated rides: the engine's sequence is the same on every platform.
struct VRideDice
{
    std::mt19937_64 engine;
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(engine() % n); }
    bool OneIn(std::size_t n) { return Below(n) == 0; }
};

// Coordinates of a generated ride in eighths of a metre, so that the distances between them are exact: steps of
// 1/8 to 2 m that change on the way, stands of up to 400 frames, leaps of up to 200 m; with turns the direction
// changes and the ride goes back up to 25 m at times, and non-finite coordinates come and go.
std::vector<double> DiceCoords(VRideDice& dice, std::size_t count, bool turns)
{
    const double steps[] = {0.125, 0.25, 0.5, 1, 2};
    std::vector<double> coords;
    double x = static_cast<double>(dice.Below(8000)) / 8;
    double direction = dice.OneIn(2) ? 1 : -1;
    double step = steps[dice.Below(5)];
    while (coords.size() < count)
    {
        const std::size_t roll = dice.Below(1000);
        if (roll < 40)
            coords.insert(coords.end(), std::min(1 + dice.Below(dice.OneIn(2) ? 10 : 400), count - coords.size()), x);
        else if (roll < 60)
            x += direction * static_cast<double>(dice.Below(1600)) / 8;
        else if (roll < 70)
            step = steps[dice.Below(5)];
        else if (turns && roll < 90)
            direction = -direction;
        else if (turns && roll < 105)
            x -= direction * static_cast<double>(dice.Below(200)) / 8;
        else if (turns && roll < 110)
        {
            const double odd[] = {std::nan(""), INFINITY, -INFINITY};
            coords.push_back(odd[dice.Below(3)]);
        }
        else
            coords.push_back(x += direction * step);
    }
    return coords;
}

// A passport whose passenger speed changes every 50 to 450 m, so that the windows over its base narrow and widen
// along the ride; with special categories for the means over the greatest speed's base.
VAprinfo DicePassport(VRideDice& dice, bool special)
{
    VAprinfo aprinfo = KmTestPassport();
    std::vector<VAprinfoSpeedRecord>& speeds = aprinfo.speedList.GetRecords();
    const VAprinfoSpeedRecord model = speeds.front();
    speeds.clear();
    for (double from = -1000; from < 20000;)
    {
        VAprinfoSpeedRecord record = model;
        record.base = from;
        record.end = from += static_cast<double>(50 + dice.Below(400));
        record.spd.SetSpeed(PassengerCategory, static_cast<int>(20 + 10 * dice.Below(14)));
        if (special)
            record.spd.SetSpeed(SpecialSpeedCategories.front(), static_cast<int>(100 + 10 * dice.Below(15)));
        speeds.push_back(record);
    }
    return aprinfo;
}

// Frames at the coordinates with whole values of the level, rich and gauges in [-50, 50] mm and the profile.
std::vector<VKespParameterPtr> DiceFrames(VRideDice& dice, const std::vector<double>& coords)
{
    std::vector<VKespParameterPtr> frames;
    for (const double x : coords)
    {
        VKespParameterPtr frame = MakeFrame(x);
        for (std::int32_t code : GeometryCodes())
            frame->Slot(code).Check(static_cast<float>(dice.Below(101)) - 50, dice.OneIn(40));
        frame->profile.Check(static_cast<float>(dice.Below(101)) - 50, dice.OneIn(40));
        frames.push_back(frame);
    }
    return frames;
}

// The values of the 17 means of a record in the calculators' order.
std::array<float, VMeanCalculatorBase::MEAN_COUNT> MeanValues(const VKespParameter& record)
{
    std::array<float, VMeanCalculatorBase::MEAN_COUNT> values{};
    for (std::size_t set = 0; set < 3; ++set)
    {
        const VKespMeanSet& means = record.means[set];
        for (std::size_t member = 0; member < 4; ++member)
            values[4 * set + member] = (member == 0   ? means.curv
                                        : member == 1 ? means.level
                                        : member == 2 ? means.richLeft
                                                      : means.richRight)
                                           .value;
    }
    const VConstValueChecker* others[] = {&record.meanProfile, &record.meanWidth, &record.meanWidthFront,
                                          &record.meanWidthBack, &record.meanWidthPpr};
    for (std::size_t other = 0; other < 5; ++other)
        values[12 + other] = others[other]->value;
    return values;
}

std::vector<VKespParameterPtr> Copies(const std::vector<VKespParameterPtr>& frames)
{
    std::vector<VKespParameterPtr> copies;
    for (const VKespParameterPtr& frame : frames)
        copies.push_back(std::make_shared<VKespParameter>(*frame));
    return copies;
}
} // namespace

// Wherever a window of the experimental calculator is whole (records farther than its half on both sides held),
// it holds the records that the plain calculator's window holds, whatever the ride does: it stands, leaps (also
// past every record held), changes its step and its speed. The sums of whole values are exact, so both give the
// same mean bit for bit.
TEST_F(MeanCalculator, ExperimentWholeWindowsGiveThePlainMeansBitForBit)
{
    VRideDice dice{std::mt19937_64(1231)};
    const VMeanBases bases = VMeanBases::Read();
    std::size_t compared = 0;
    for (int ride = 0; ride < 200; ++ride)
    {
        const bool special = ride % 3 == 0;
        VSituation::Install(DicePassport(dice, special));
        const VSituation& situation = VSituation::Instance();
        // Some rides long enough for the held records to be moved down to the front of their store.
        const std::vector<double> coords = DiceCoords(dice, ride % 50 == 0 ? 6000 : 50 + dice.Below(900), false);
        const std::vector<VKespParameterPtr> frames = DiceFrames(dice, coords);
        VMeanCalculatorExperiment experiment;
        VMeanCalculator plain;
        const std::vector<VKespParameterPtr> got = Drain(experiment, Copies(frames));
        const std::vector<VKespParameterPtr> want = Drain(plain, Copies(frames));
        ASSERT_EQ(got.size(), coords.size());
        ASSERT_EQ(want.size(), coords.size());
        for (std::size_t i = 0; i < coords.size(); ++i)
        {
            const double x = coords[i];
            // The held records up to 80 m behind are never dropped before the record is computed, and the ride
            // goes one way: the nearest record each side farther than the half tells.
            const auto whole = [&](double half)
            {
                std::size_t before = i;
                while (before > 0 && std::fabs(coords[before - 1] - x) <= half)
                    --before;
                std::size_t after = i + 1;
                while (after < coords.size() && std::fabs(coords[after] - x) <= half)
                    ++after;
                return before > 0 && std::fabs(coords[before - 1] - x) <= VMeanCalculatorBase::WINDOW / 2 &&
                       after < coords.size();
            };
            const double halves[] = {bases.mean / 2, situation.GetPassengerSpeedAnpHalf(x),
                                     special ? situation.GetMaxSpeedAnpHalf(x) : INFINITY, bases.profile / 2, 5};
            const std::array<float, VMeanCalculatorBase::MEAN_COUNT> gotMeans = MeanValues(*got[i]);
            const std::array<float, VMeanCalculatorBase::MEAN_COUNT> wantMeans = MeanValues(*want[i]);
            for (std::size_t group = 0; group < 5; ++group)
            {
                if (!whole(halves[group]))
                    continue;
                // The means of the group: four of each of the three sets, the profile, the four gauges.
                const std::size_t first = group < 3 ? 4 * group : group == 3 ? 12 : 13;
                for (std::size_t mean = first; mean < (group < 3 ? first + 4 : group == 3 ? 13 : 17); ++mean)
                {
                    ++compared;
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(gotMeans[mean]),
                              std::bit_cast<std::uint32_t>(wantMeans[mean]))
                        << "ride " << ride << ", record " << i << " at " << x << ", mean " << mean;
                }
            }
        }
    }
    EXPECT_GT(compared, 500000u);
}

namespace
{
// The holding of records of the mean calculators with a check at every record computed: the held coordinates are
// those put, at the positions the calculator gives them, and it knows whether they keep their order.
class VHeldOrderProbe : public VMeanCalculatorBase
{
public:
    void Take(VKespParameterPtr&& record) override
    {
        put.push_back(record->absCoord);
        VMeanCalculatorBase::Take(std::move(record));
    }
    std::size_t checked = 0;

private:
    void ComputeMeans(std::size_t) override
    {
        const VHeldSources* const sources = Held();
        bool falls = false;
        bool rises = false;
        for (std::size_t i = 0; i < HeldCount(); ++i)
        {
            ASSERT_LT(HeldBase() + i, put.size());
            ASSERT_EQ(std::bit_cast<std::uint64_t>(sources[i].coord), std::bit_cast<std::uint64_t>(put[HeldBase() + i]))
                << "held " << i << " of " << HeldCount();
            if (i > 0)
            {
                falls = falls || !(sources[i - 1].coord <= sources[i].coord);
                rises = rises || !(sources[i - 1].coord >= sources[i].coord);
            }
        }
        EXPECT_EQ(HeldMonotone(true), !falls) << "held " << HeldCount() << " from " << HeldBase();
        EXPECT_EQ(HeldMonotone(false), !rises) << "held " << HeldCount() << " from " << HeldBase();
        ++checked;
    }

    std::vector<double> put;
};
} // namespace

// The calculator keeps track of the order of the held coordinates and of where each record sits, whatever comes and
// goes: turns, going back, stands, non-finite coordinates, the front dropped in steps and the end of data between
// rides.
TEST_F(MeanCalculator, TheHeldRecordsKeepTheirPlacesAndTheirOrderIsKnown)
{
    VRideDice dice{std::mt19937_64(1231)};
    VHeldOrderProbe probe;
    std::size_t records = 0;
    for (int ride = 0; ride < 150; ++ride)
    {
        const std::vector<double> coords =
            DiceCoords(dice, ride % 50 == 0 ? 5000 : 1 + dice.Below(ride % 5 == 0 ? 30 : 700), ride % 5 != 1);
        records += Drain(probe, DiceFrames(dice, coords)).size();
        ASSERT_EQ(probe.checked, records);
    }
}

namespace
{
// A ride every metre over [0, 300] with a curve of the side over [from, to].
std::vector<VKespParameterPtr> CurveRide(std::int32_t side, double from, double to)
{
    std::vector<VKespParameterPtr> frames;
    for (int x = 0; x <= 300; ++x)
        frames.push_back(LevelFrame(x, x >= from && x <= to ? side : 0));
    return frames;
}
} // namespace

TEST_F(MeanCalculator, LevelWeightsOfOneSide)
{
    std::vector<VKespParameterPtr> frames = CurveRide(1, 150, 200);
    VLevelWeightCalculator right(1);
    VLevelWeightCalculator left(-1);
    Drain(right, frames);
    Drain(left, frames);
    EXPECT_FLOAT_EQ(frames[170]->levelWeightRight, 1);
    EXPECT_FLOAT_EQ(frames[170]->levelWeightLeft, 0);
    // 20 m before the curve: 32 curve frames among the 52 pending from it to the newest.
    EXPECT_NEAR(frames[130]->levelWeightRight, 32.0 / 52, 1e-6);
    EXPECT_FLOAT_EQ(frames[20]->levelWeightRight, 0);
}

// A record goes on as soon as the ride is 50 m past it, with the weight that the whole ride gives it, in either
// direction of travel; the end of data weights and sends on the rest.
TEST_F(MeanCalculator, ARecordGoesOnWithItsWeightOnceTheRideIs50MetresPastIt)
{
    for (const bool falling : {false, true})
    {
        SCOPED_TRACE(falling ? "falling" : "rising");
        const auto ride = [falling]
        {
            std::vector<VKespParameterPtr> frames = CurveRide(1, 150, 200);
            frames[120]->curveSign = 1;
            if (falling)
                for (VKespParameterPtr& frame : frames)
                    frame->absCoord = 1000 - frame->absCoord;
            return frames;
        };
        std::vector<VKespParameterPtr> reference = ride();
        VLevelWeightCalculator whole(1);
        Drain(whole, reference);
        VLevelWeightCalculator stage(1);
        std::size_t released = 0;
        for (const VKespParameterPtr& frame : ride())
        {
            stage.Put(frame);
            for (; stage.HasData(); stage.Pop(), ++released)
            {
                const VKespParameter& out = *stage.Front();
                EXPECT_DOUBLE_EQ(std::fabs(frame->absCoord - out.absCoord), 51);
                EXPECT_FLOAT_EQ(out.levelWeightRight, reference[released]->levelWeightRight) << released;
            }
        }
        EXPECT_EQ(released, 250u);
        EXPECT_EQ(Drain(stage, std::vector<VKespParameterPtr>()).size(), 51u);
        // At 110 m: the curve frame of 120 m and 12 of the curve among the 52 from it to the newest.
        EXPECT_NEAR(reference[110]->levelWeightRight, 13.0 / 52, 1e-6);
    }
}

// Side by side, the two calculators give every record the weights of both sides that they give it in series, also
// behind a gap in the coordinates where they fall behind the ride; yet a record goes on once the ride is 50 m past
// it, not 100 m.
TEST_F(MeanCalculator, BothSidesAreWeightedSideBySideAsInSeriesWithHalfTheHold)
{
    const auto side = [](int x)
    {
        if ((x >= 60 && x <= 110) || x == 130)
            return -1;
        return x >= 150 && x <= 260 ? 1 : 0;
    };
    const auto ride = [&side]
    {
        std::vector<VKespParameterPtr> frames;
        for (int x = 0; x <= 400; ++x)
            frames.push_back(LevelFrame(x < 250 ? x : x + 40, side(x)));
        return frames;
    };
    std::vector<VKespParameterPtr> reference = ride();
    VDataChain<VKespParameterPtr> series;
    series.AddProcessor(std::make_shared<VLevelWeightCalculator>(-1));
    series.AddProcessor(std::make_shared<VLevelWeightCalculator>(1));
    Drain(series, reference);

    VLevelWeightCalculatorPair pair;
    std::vector<VKespParameterPtr> released;
    for (const VKespParameterPtr& frame : ride())
    {
        pair.Put(frame);
        for (; pair.HasData(); pair.Pop())
        {
            released.push_back(pair.Front());
            if (frame->absCoord < 250)
            {
                EXPECT_DOUBLE_EQ(frame->absCoord - released.back()->absCoord, 51);
            }
        }
    }
    EXPECT_EQ(released.size(), 350u);
    for (const VKespParameterPtr& frame : Drain(pair, std::vector<VKespParameterPtr>()))
        released.push_back(frame);
    ASSERT_EQ(released.size(), reference.size());
    for (std::size_t i = 0; i < released.size(); ++i)
    {
        EXPECT_EQ(released[i]->absCoord, reference[i]->absCoord) << i;
        EXPECT_EQ(released[i]->levelWeightLeft, reference[i]->levelWeightLeft) << i;
        EXPECT_EQ(released[i]->levelWeightRight, reference[i]->levelWeightRight) << i;
    }
    EXPECT_GT(reference[130]->levelWeightRight, 0);
    EXPECT_GT(reference[140]->levelWeightLeft, 0);
}

TEST_F(MeanCalculator, LevelWeightsBetweenCurvesOfOneSide)
{
    std::vector<VKespParameterPtr> frames;
    for (int x = 0; x <= 300; ++x)
        frames.push_back(LevelFrame(x, (x >= 120 && x < 140) || (x > 160 && x <= 180) ? 1 : 0));
    VLevelWeightCalculator right(1);
    Drain(right, frames);
    // Midway the frames outside the curves are as many before as after.
    EXPECT_FLOAT_EQ(frames[150]->levelWeightRight, 0);
    EXPECT_FLOAT_EQ(frames[141]->levelWeightRight, 0);

    // Curves at [100, 140) and from 143 m: at 141 m, 12 frames outside them before and 2 after.
    std::vector<VKespParameterPtr> near;
    for (int x = 0; x <= 300; ++x)
        near.push_back(LevelFrame(x, (x >= 100 && x < 140) || x >= 143 ? 1 : 0));
    VLevelWeightCalculator again(1);
    Drain(again, near);
    EXPECT_NEAR(near[141]->levelWeightRight, 10.0 / 14, 1e-6);
}

TEST_F(MeanCalculator, ExperimentalLevelWeightsByShareAndByDistance)
{
    std::vector<VKespParameterPtr> frames = CurveRide(-1, 100, 135);
    VLevelWeightCalculatorExperiment share(0);
    Drain(share, frames);
    // At 117 m: 36 of the 103 held frames (51 behind, 52 from it on) are in the curve: 36 × 3 / 103 > 1.
    EXPECT_FLOAT_EQ(frames[117]->levelWeightLeft, 1);
    EXPECT_FLOAT_EQ(frames[117]->levelWeightRight, 0);
    EXPECT_FLOAT_EQ(frames[40]->levelWeightLeft, 0);
    // At 59 m: 11 curve frames (100 to 110 m) among the 103.
    EXPECT_NEAR(frames[59]->levelWeightLeft, 11.0 * 3 / 103, 1e-5);
    // The first frames are weighted as if the track behind them mirrored the track ahead.
    EXPECT_FLOAT_EQ(frames[0]->levelWeightLeft, 0);

    std::vector<VKespParameterPtr> between;
    for (int x = 0; x <= 300; ++x)
        between.push_back(LevelFrame(x, (x >= 100 && x < 140) || (x >= 160 && x <= 200) ? 1 : 0));
    between[151]->means[0].level.Check(20, false);
    VLevelWeightCalculatorExperiment2 distance;
    Drain(distance, between);
    // Midway between the curves with a mean level below 15 mm: 10 frames behind, 10 ahead.
    EXPECT_FLOAT_EQ(between[150]->levelWeightRight, 0);
    EXPECT_NEAR(between[145]->levelWeightRight, 2.0 * 10 / 20, 1e-6);
    // A mean level of 15 mm or more between them keeps the weight 1.
    EXPECT_FLOAT_EQ(between[151]->levelWeightRight, 1);
    EXPECT_FLOAT_EQ(between[120]->levelWeightRight, 1);
    // No curve of the side within 50 m.
    EXPECT_FLOAT_EQ(between[30]->levelWeightRight, 0);
    EXPECT_FLOAT_EQ(between[150]->levelWeightLeft, 0);
}

namespace
{
// The weighting walked anew for every record: the curve marks of the records behind and of those pending counted one
// by one, the way the weights were first computed.
class VWalkedLevelWeights
{
public:
    explicit VWalkedLevelWeights(std::int32_t side) : side(side), window(LevelWeightWindow()) {}

    // The records weighted on the way, in order.
    std::vector<VKespParameterPtr> Put(const VKespParameterPtr& record)
    {
        std::vector<VKespParameterPtr> out;
        pending.push_back(record);
        LevelWeight(*record, side) = 1.0f;
        const double centre = pending.front()->absCoord;
        if (std::fabs(pending.back()->absCoord - pending.front()->absCoord) > window / 2)
            out.push_back(WeightNext());
        while (!behind.empty() && std::fabs(behind.front().first - centre) > window / 2)
            behind.pop_front();
        return out;
    }

    std::vector<VKespParameterPtr> Flush()
    {
        std::vector<VKespParameterPtr> out;
        while (!pending.empty() || !behind.empty())
        {
            if (!pending.empty())
                out.push_back(WeightNext());
            behind.pop_front();
        }
        return out;
    }

private:
    VKespParameterPtr WeightNext()
    {
        const VKespParameterPtr d = pending.front();
        double w = 1;
        if (d->curveSign != side)
        {
            double sameBefore = 0, otherBefore = 1, sameAfter = 0, otherAfter = 0;
            for (const std::pair<double, bool>& b : behind)
                (b.second ? sameBefore : otherBefore) += 1;
            for (const VKespParameterPtr& p : pending)
                (p->curveSign == side ? sameAfter : otherAfter) += 1;
            if (sameBefore > 0 && sameAfter > 0)
                w = std::fabs(otherBefore - otherAfter) / (otherBefore + otherAfter);
            else
                w = std::max(sameAfter / (sameAfter + otherAfter), sameBefore / (sameBefore + otherBefore));
        }
        LevelWeight(*d, side) = static_cast<float>(w);
        behind.emplace_back(d->absCoord, d->curveSign == side);
        pending.pop_front();
        return d;
    }

    std::int32_t side;
    double window;
    std::deque<VKespParameterPtr> pending;
    std::deque<std::pair<double, bool>> behind;
};
} // namespace

// Over generated rides (stands, leaps, turns, odd coordinates) with curves of either side that begin and end
// anywhere, also a frame long, the running counts give every record of each side the weight the walk over the
// neighbourhood gives it, bit for bit, and send it on at the same record.
TEST_F(MeanCalculator, RunningCountsGiveTheWalkedLevelWeightsBitForBit)
{
    VRideDice dice{std::mt19937_64(4711)};
    for (int ride = 0; ride < 120; ++ride)
    {
        SCOPED_TRACE(ride);
        const std::vector<double> coords =
            DiceCoords(dice, ride % 40 == 0 ? 4000 : 1 + dice.Below(ride % 5 == 0 ? 30 : 900), ride % 3 != 0);
        std::vector<VKespParameterPtr> frames;
        std::int32_t sign = 0;
        for (const double x : coords)
        {
            if (dice.OneIn(dice.OneIn(4) ? 2 : 60))
                sign = static_cast<std::int32_t>(dice.Below(3)) - 1;
            frames.push_back(MakeFrame(x, false, 60, sign));
        }
        for (const std::int32_t side : {-1, 1, 0})
        {
            SCOPED_TRACE(side);
            VLevelWeightCalculator running(side);
            VWalkedLevelWeights walked(side);
            std::vector<float> expected;
            std::vector<float> got;
            for (std::size_t i = 0; i <= frames.size(); ++i)
            {
                const bool end = i == frames.size();
                const VKespParameterPtr copy = end ? nullptr : std::make_shared<VKespParameter>(*frames[i]);
                for (const VKespParameterPtr& out : end ? walked.Flush() : walked.Put(frames[i]))
                    expected.push_back(LevelWeight(*out, side));
                if (end)
                    running.Flush();
                else
                    running.Put(copy);
                for (; running.HasData(); running.Pop())
                    got.push_back(LevelWeight(*running.Front(), side));
                ASSERT_EQ(got.size(), expected.size()) << i;
            }
            ASSERT_EQ(got.size(), frames.size());
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(expected[i])) << i;
        }
    }
}
