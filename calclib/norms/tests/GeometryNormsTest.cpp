/*
 * Checks the norm lookups for track geometry, narrowing, insulated joints, passport level, bridges
 * and ANP. Tables of degree rows are walked in full through WalkDegreeTable, with small functions
 * that find a row, read its interval and give its key; lists of cases then pin the edges, the
 * misses and the choice of instruction. Lookups read the instruction from shared state, so a test
 * that depends on it holds a VScopedInstruction while it calls them. A geometry lookup that fails
 * returns a reference into one shared empty row, which lets some tests recognise a miss by
 * address.
 */
#include "calclib/norms/GeometryNorms.h"
#include "calclib/norms/AnpNorms.h"
#include "calclib/norms/JointLevelBridgeNorms.h"
#include "calclib/norms/NarrowNorms.h"
#include "calclib/norms/tests/NormTestSupport.h"

#include <cmath>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace
{

// Serves to compare addresses: a result is a miss when it is this very object, whatever values it
// holds.
const VNormInterval& Empty = EmptyNormRow<VGeometryNormRow>.pit;
// Pit and distortion are separate fields of the empty row, so a missed distortion has an address
// of its own.
const VNormInterval& EmptyDistortion = EmptyNormRow<VGeometryNormRow>.distortion;

// Length 1 passes the length gate of both pits and distortions, so a miss in the walk can come
// only from the degree or the speeds. The row parameter is unused but needed for the call made by
// the walk.
const VNormInterval& FindPitRow(VDegree degree, const VSpeeds& speeds, const VGeometryNormRow&)
{
    return FindPitNorm(degree, speeds, 1);
}
const VNormInterval& FindDistortionRow(VDegree degree, const VSpeeds& speeds, const VGeometryNormRow&)
{
    return FindDistortionNorm(degree, speeds, 1);
}
// Levels have no length gate, so only the degree and the speeds are passed on.
const VNormInterval& FindLevelRow(VDegree degree, const VSpeeds& speeds, const VGeometryNormRow&)
{
    return FindLevelNorm(degree, speeds);
}
// Rows that differ only in degree and intervals get equal keys.
auto GeometryKey(const VGeometryNormRow& row)
{
    return std::tuple(row.maxSpeedBand, row.freightBand);
}

// Each row carries three intervals with a lookup of their own, so the table is walked once for
// each of them.
void WalkGeometryTable(const auto& table)
{
    WalkDegreeTable(
        table, FindPitRow, [](const VGeometryNormRow& row) -> const VNormInterval& { return row.pit; }, GeometryKey);
    WalkDegreeTable(
        table, FindDistortionRow, [](const VGeometryNormRow& row) -> const VNormInterval& { return row.distortion; },
        GeometryKey);
    WalkDegreeTable(
        table, FindLevelRow, [](const VGeometryNormRow& row) -> const VNormInterval& { return row.level; },
        GeometryKey);
}

} // namespace

TEST(GeometryNorms, EveryRowOfTheMainTableIsFoundAndItsDegreesJoin)
{
    // Has to match the table walked: under the other instruction the lookups would answer from
    // different rows than those being compared.
    VScopedInstruction instruction(Instruction436);
    WalkGeometryTable(GeometryNorms436);
}

TEST(GeometryNorms, EveryRowOfTheCP617TableIsFoundAndItsDegreesJoin)
{
    VScopedInstruction instruction(Instruction617);
    WalkGeometryTable(GeometryNorms617);
}

TEST(GeometryNorms, LookupsByInstructionSpeedsAndDegree)
{
    struct Case
    {
        const wchar_t* instruction;
        std::int32_t passenger;
        // -1 stands for no freight speed.
        std::int32_t freight;
        VDegree degree;
        VNormInterval pit, distortion, level;
    };
    // The first degree depends on the table and the speed: 617 has no degree 1, and under 436 the
    // rows for 10 km/h start at degree 3. ClosedNorm(8, 8) holds the single value 8, so the pit of
    // degree 1 at 250 km/h is exactly 8.
    const Case cases[] = {
        {Instruction617, 100, 70, 3, AboveUpToNorm(20, 25), AboveUpToNorm(16, 20), AboveUpToNorm(20, 25)},
        {Instruction617, 130, 85, 2, AboveUpToNorm(10, 15), AboveUpToNorm(8, 12), AboveUpToNorm(6, 16)},
        {Instruction436, 250, -1, 1, ClosedNorm(8, 8), ClosedNorm(7, 8), ClosedNorm(6, 7)},
        {Instruction436, 100, -1, 2, AboveUpToNorm(12, 20), AboveUpToNorm(10, 16), AboveUpToNorm(12, 20)},
        // The partition skips the bands from 121 km/h up, so the freight band of the 61-120 rows does not matter.
        {Instruction436, 90, 85, 2, AboveUpToNorm(12, 20), AboveUpToNorm(10, 16), AboveUpToNorm(12, 20)},
        {Instruction436, 10, -1, 3, AboveUpToNorm(35, 45), AboveUpToNorm(35, 50), AboveUpToNorm(35, 50)},
        {Instruction436, 10, -1, 2, NoNormValues, NoNormValues, NoNormValues},
        {Instruction436, 10, -1, 1, NoNormValues, NoNormValues, NoNormValues},
        {Instruction617, 100, 70, 1, NoNormValues, NoNormValues, NoNormValues},
        {Instruction617, 10, -1, 1, NoNormValues, NoNormValues, NoNormValues},
        {Instruction436, 100, -1, 5, NoNormValues, NoNormValues, NoNormValues},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.passenger << "/" << c.freight << " degree " << c.degree);
        VScopedInstruction instruction(c.instruction);
        const VSpeeds speeds = Speeds(c.passenger, c.freight);
        // A length of 3 lies within the gates of both pits and distortions, so it does not affect
        // the result.
        EXPECT_EQ(c.pit, FindPitNorm(c.degree, speeds, 3));
        EXPECT_EQ(c.distortion, FindDistortionNorm(c.degree, speeds, 3));
        EXPECT_EQ(c.level, FindLevelNorm(c.degree, speeds));
    }
}

// A greatest speed above every band, or none at all, is judged by the rows of the highest band: neither the first
// freight row that happens to match nor no row at all.
TEST(GeometryNorms, SpeedAboveEveryBandOrUnsetTakesTheHighestBand)
{
    // Only the freight speed is known here. The expected row is still that of the highest band,
    // not the one whose freight band holds 85.
    VSpeeds withUnset(UnsetSpeed);
    withUnset.SetSpeed(FreightCategory, 85);
    struct Case
    {
        const wchar_t* instruction;
        VSpeeds speeds;
        VNormInterval pit;
    };
    // The expected interval is the degree 2 pit of the highest band: 8–13 under 436 and 10–15
    // under 617, whatever the freight speed.
    const Case cases[] = {
        {Instruction436, Speeds(300, 85), AboveUpToNorm(8, 13)},  {Instruction436, Speeds(300), AboveUpToNorm(8, 13)},
        {Instruction436, VSpeeds(), AboveUpToNorm(8, 13)},        {Instruction436, withUnset, AboveUpToNorm(8, 13)},
        {Instruction617, Speeds(150, 85), AboveUpToNorm(10, 15)}, {Instruction617, Speeds(150), AboveUpToNorm(10, 15)},
        {Instruction617, VSpeeds(), AboveUpToNorm(10, 15)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.speeds.GetMaxSpeed().GetValue());
        VScopedInstruction instruction(c.instruction);
        EXPECT_EQ(c.pit, FindPitNorm(2, c.speeds, 3));
        // For level and distortion it is enough that some row is found; the pit above already
        // shows which band was taken.
        EXPECT_NE(NoNormValues, FindLevelNorm(2, c.speeds));
        EXPECT_NE(NoNormValues, FindDistortionNorm(2, c.speeds, 3));
    }
}

TEST(GeometryNorms, LengthGatesComeFirst)
{
    VScopedInstruction instruction(Instruction436);
    const VSpeeds speeds = Speeds(100);
    const double nan = std::nan("");
    // The pit gate includes both ends, 0 and 6. Addresses are compared, so the check is whether a
    // table row was reached and not what it holds.
    for (double length : {0.0, 3.0, 6.0})
        EXPECT_NE(&Empty, &FindPitNorm(2, speeds, length)) << length;
    // NaN has to be refused like a length out of range, though it is neither below 0 nor above 6.
    for (double length : {-1.0, 6.5, nan})
        EXPECT_EQ(&Empty, &FindPitNorm(2, speeds, length)) << length;
    // The distortion gate differs at the lower end: 0 is refused here but accepted for pits. The
    // upper end, 20, is included.
    for (double length : {0.5, 20.0})
        EXPECT_NE(&EmptyDistortion, &FindDistortionNorm(2, speeds, length)) << length;
    for (double length : {0.0, -1.0, 20.5, nan})
        EXPECT_EQ(&EmptyDistortion, &FindDistortionNorm(2, speeds, length)) << length;
}

TEST(GeometryNorms, EmptyRowHoldsNoValue)
{
    // 0 is the telling value, since a closed interval with both ends at zero would hold it.
    for (double value : {0.0, -1.0, 1.0, std::nan("")})
        EXPECT_FALSE(Empty.contains(value)) << value;
}

TEST(GeometryNorms, InstructionIsReadAtEveryLookup)
{
    const VSpeeds speeds = Speeds(250);
    {
        VScopedInstruction instruction(Instruction436);
        EXPECT_EQ(ClosedNorm(8, 8), FindPitNorm(1, speeds, 1));
    }
    // The speeds are the same as before and only the instruction has changed. A table remembered
    // from the first lookup would give 8 again, while 617 has no degree 1 and must miss.
    VScopedInstruction instruction(Instruction617);
    EXPECT_EQ(&Empty, &FindPitNorm(1, speeds, 1));
}

TEST(GeometryNorms, NoSpeedsGiveADegreeBelowTheLeastNorm)
{
    // Every greatest speed from 0 to past the highest band, with and without a freight speed.
    std::vector<VSpeeds> speedSets{VSpeeds()};
    // Each greatest speed is tried with no freight speed, with half of it and with up to 90: for
    // 200 these are -1, 100 and 90. Small speeds repeat some sets, which does no harm.
    for (std::int32_t max = 0; max <= 260; ++max)
        for (std::int32_t freight : {-1, max / 2, std::min(max, 90)})
            speedSets.push_back(Speeds(max, freight));
    struct Case
    {
        const wchar_t* instruction;
        double pit, distortion;
    };
    // The least norms are the lowest edges in each table, 8 and 7 under 436 and 10 and 8 under
    // 617. A change to the lowest cells of a table has to be carried over here.
    for (const Case& c : {Case{Instruction436, 8, 7}, Case{Instruction617, 10, 8}})
    {
        // Comparing pointers is enough, as the case stores the constant itself.
        SCOPED_TRACE(c.instruction == Instruction436 ? "436" : "617");
        VScopedInstruction instruction(c.instruction);
        EXPECT_EQ(c.pit, LeastPitNorm());
        EXPECT_EQ(c.distortion, LeastDistortionNorm());
        // Without these flags the test would also pass if the lookups returned -1 for everything.
        // They prove that some speeds do give a degree at or just above the least norm.
        bool pitReached = false, distortionReached = false;
        // Length 20 is past the pit gate but within the distortion gate, so it reaches a degree
        // only for distortions.
        for (const VSpeeds& speeds : speedSets)
            for (double length : {1.0, 6.0, 20.0})
            {
                // The offsets run from just under the edge to far into negative values; -1 means
                // that no degree was found.
                for (double below : {0.01, 0.5, 1.0, 7.0, 1e9})
                {
                    EXPECT_EQ(-1, FindPitDegree(speeds, length, LeastPitNorm() - below));
                    EXPECT_EQ(-1, FindDistortionDegree(speeds, length, LeastDistortionNorm() - below));
                }
                // Both the edge and a value just above it are tried, because the lowest cell may
                // or may not include its edge: under 436 exactly 8 is a degree, while under 617
                // the cell is open at 10 and only 10.5 counts.
                pitReached |= FindPitDegree(speeds, length, LeastPitNorm() + 0.5) >= 0 ||
                              FindPitDegree(speeds, length, LeastPitNorm()) >= 0;
                distortionReached |= FindDistortionDegree(speeds, length, LeastDistortionNorm() + 0.5) >= 0 ||
                                     FindDistortionDegree(speeds, length, LeastDistortionNorm()) >= 0;
            }
        EXPECT_TRUE(pitReached);
        EXPECT_TRUE(distortionReached);
    }
}

TEST(NarrowNorms, EveryRowIsFoundAndItsDegreesJoin)
{
    // Takes the gauge from the row, as the walk passes only the degree and the speeds. Both tables
    // use the same three functions.
    const auto find = [](VDegree degree, const VSpeeds& speeds, const VNarrowNormRow& row) -> const VNormInterval&
    { return FindNarrowNorm(degree, speeds, row.nominalGauge); };
    const auto value = [](const VNarrowNormRow& row) -> const VNormInterval& { return row.narrowing; };
    // The gauge is part of the key, so rows of different gauges are not taken for degrees of one
    // group.
    const auto key = [](const VNarrowNormRow& row)
    { return std::tuple(row.nominalGauge, row.maxSpeedBand, row.freightBand); };
    {
        VScopedInstruction instruction(Instruction436);
        WalkDegreeTable(NarrowNorms436, find, value, key);
    }
    VScopedInstruction instruction(Instruction617);
    WalkDegreeTable(NarrowNorms617, find, value, key);
}

TEST(NarrowNorms, LookupsByGaugeSpeedsAndDegree)
{
    struct Case
    {
        const wchar_t* instruction;
        double nominal;
        std::int32_t passenger;
        std::int32_t freight;
        VDegree degree;
        VNormInterval narrowing;
    };
    // The gauge may be off by one unit in the last place, as the double just above 1520 shows, but
    // 1520.5 finds nothing: there is no rounding to the nearest listed gauge.
    const Case cases[] = {
        {Instruction436, 1520, 120, -1, 3, AboveUpToNorm(7, 8)},
        {Instruction436, 1520, 180, -1, 1, AboveUpToNorm(3, 4)},
        // The 121-140 group comes first and its freight band holds 85.
        {Instruction436, 1535, 110, 85, 2, AboveUpToNorm(8, 12)},
        {Instruction436, 1530, 130, 95, 1, NoNormValues},
        {Instruction436, 1530, 130, 95, 4, NoNormValues},
        {Instruction617, 1540, 120, 85, 2, NoNormValues},
        {Instruction617, 1520, 100, -1, 1, NoNormValues},
        {Instruction436, std::nextafter(1520.0, 2000.0), 120, -1, 3, AboveUpToNorm(7, 8)},
        {Instruction436, 1520.5, 120, -1, 3, NoNormValues},
        {Instruction436, 1522, 120, -1, 3, NoNormValues},
        // Above every band: the 1520 group of the highest speeds.
        {Instruction436, 1520, 300, 85, 2, AboveUpToNorm(3, 5)},
        {Instruction617, 1520, 150, -1, 2, AboveUpToNorm(4, 6)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nominal << " " << c.passenger << "/" << c.freight << " " << c.degree);
        VScopedInstruction instruction(c.instruction);
        EXPECT_EQ(c.narrowing, FindNarrowNorm(c.degree, Speeds(c.passenger, c.freight), c.nominal));
    }
}

TEST(InsulatedJointPitNorms, EveryRowIsFoundAndItsDegreesJoin)
{
    // The row is not needed by the finder, since this lookup depends on the degree and the speeds
    // alone.
    WalkDegreeTable(
        InsulatedJointPitNorms,
        [](VDegree degree, const VSpeeds& speeds, const VInsulatedJointPitNormRow&) -> const VNormInterval&
        { return FindInsulatedJointPitNorm(degree, speeds); },
        [](const VInsulatedJointPitNormRow& row) -> const VNormInterval& { return row.pit; },
        [](const VInsulatedJointPitNormRow& row) { return std::tuple(row.maxSpeedBand, row.freightBand); }, false);
}

TEST(InsulatedJointPitNorms, Lookups)
{
    // The lower edge is closed, so 11 belongs to degree 3 and 10 does not. The next two checks pin
    // this apart from the comparison of intervals.
    EXPECT_EQ(ClosedNorm(11, 20), FindInsulatedJointPitNorm(3, Speeds(100)));
    EXPECT_TRUE(FindInsulatedJointPitNorm(3, Speeds(100)).contains(11));
    EXPECT_FALSE(FindInsulatedJointPitNorm(3, Speeds(100)).contains(10));
    EXPECT_EQ(AboveNorm(15), FindInsulatedJointPitNorm(4, Speeds(130, 70)));
    EXPECT_EQ(NoNormValues, FindInsulatedJointPitNorm(1, Speeds(100)));
    EXPECT_EQ(NoNormValues, FindInsulatedJointPitNorm(2, Speeds(100)));
    // The rows end at 140 km/h: above it a freight speed of a band still finds that band's row, none finds nothing.
    struct Case
    {
        std::int32_t passenger, freight;
        VDegree degree;
        VNormInterval pit;
    };
    // Unlike the geometry lookups, a greatest speed above the table is not moved to the highest
    // band. At 160 km/h the freight speed alone decides: 85 and 70 find a row, 95 lies in no
    // freight band and finds none.
    const std::vector<Case> cases{
        {140, -1, 3, ClosedNorm(11, 15)}, {141, -1, 3, NoNormValues}, {160, -1, 4, NoNormValues},
        {160, 95, 4, NoNormValues},       {160, 85, 4, AboveNorm(15)}, {160, 70, 3, ClosedNorm(11, 20)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.passenger << "/" << c.freight << " degree " << c.degree);
        EXPECT_EQ(c.pit, FindInsulatedJointPitNorm(c.degree, Speeds(c.passenger, c.freight)));
    }
}

TEST(PassportLevelNorms, BandsAndEdges)
{
    struct Case
    {
        VSpeeds speeds;
        VNormInterval value;
    };
    // Values come in pairs on either side of each band edge, such as 141 and 140. Speeds of 251
    // and unset ones have no norm, but 0 belongs to the lowest band.
    const Case cases[] = {
        {Speeds(250), AboveNorm(10)}, {Speeds(141), AboveNorm(10)}, {Speeds(140), AboveNorm(15)},
        {Speeds(101), AboveNorm(15)}, {Speeds(100), AboveNorm(20)}, {Speeds(61), AboveNorm(20)},
        {Speeds(60), AboveNorm(25)},  {Speeds(0), AboveNorm(25)},   {Speeds(251), NoNormValues},
        {VSpeeds(), NoNormValues},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, FindPassportLevelNorm(c.speeds)) << c.speeds.GetMaxSpeed().GetValue();
}

TEST(BridgeSpeedLimits, FirstExceededThresholdOfTheColumn)
{
    struct Case
    {
        // A function pointer lets one list cover the five lookups, which all turn a measured value
        // into a speed.
        VSpeed (*lookup)(double);
        double value;
        std::int32_t limit;
    };
    // A threshold must be exceeded, not just reached: a pit of 34 still allows 15 and 34.5 gives
    // 0. The limit 0 is the strictest, while -1 means that no threshold was exceeded, which is
    // also the result for NaN. The same value may weigh differently by column: 36 gives 60 for
    // RichLong and 40 for RichShort.
    const Case cases[] = {
        {GetBridgeSpeedLimitPit, 34, 15},
        {GetBridgeSpeedLimitPit, 34.5, 0},
        {GetBridgeSpeedLimitPit, 35, 0},
        {GetBridgeSpeedLimitPit, 15, -1},
        {GetBridgeSpeedLimitPit, 15.5, 120},
        {GetBridgeSpeedLimitPit, std::nan(""), -1},
        {GetBridgeSpeedLimitDistortion, 12.5, 120},
        {GetBridgeSpeedLimitDistortion, 25, 40},
        {GetBridgeSpeedLimitLevel, 16, -1},
        {GetBridgeSpeedLimitLevel, 16.5, 120},
        {GetBridgeSpeedLimitLevel, 21, 60},
        {GetBridgeSpeedLimitRichLong, 64, 15},
        {GetBridgeSpeedLimitRichLong, 64.5, 0},
        {GetBridgeSpeedLimitRichLong, 36, 60},
        {GetBridgeSpeedLimitRichShort, 49, 15},
        {GetBridgeSpeedLimitRichShort, 36, 40},
        {GetBridgeSpeedLimitRichShort, 15, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VSpeed(c.limit), c.lookup(c.value)) << c.value;
}

TEST(AnpNorms, TableRowsAndDefaults)
{
    VScopedInstruction instruction(Instruction436);
    struct Case
    {
        VSpeedCategory category;
        double radius;
        double norm, closeToUnsafe, horizontal;
    };
    // The norm alone can't show whether a table row or the default was used, as both may be 0.7;
    // the second value can, with 0.67 for the row and 0.65 for the default. So category 6 has a
    // row at radius 400 and none at 0. Radius bands are closed below, as category 4 changes at
    // exactly 1600. The last value is the norm plus 0.2 in each case.
    const Case cases[] = {
        {4, 1599.9, 0.7, 0.67, 0.9},
        {4, 1600, 0.8, 0.77, 1.0},
        {4, 3000, 0.9, 0.87, 1.1},
        {6, 400, 0.7, 0.67, 0.9},
        {3, 0, 0.3, 0.3, 0.5},
        {3, 1e6, 0.3, 0.3, 0.5},
        {8, 500, 1.5, 1.4, 1.7},
        {0, -1, 0.7, 0.65, 0.9},
        {6, 0, 0.7, 0.65, 0.9},
        {14, 500, 0.7, 0.65, 0.9},
        {5, std::nan(""), 0.7, 0.65, 0.9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.category << " at " << c.radius);
        // These comparisons allow for rounding, which matters for sums such as 0.7 + 0.2.
        EXPECT_DOUBLE_EQ(c.norm, GetAnpNorm(c.category, c.radius));
        EXPECT_DOUBLE_EQ(c.closeToUnsafe, FindAnpCloseToUnsafeNorm(c.category, c.radius));
        EXPECT_DOUBLE_EQ(c.horizontal, GetAnpNormWithMargin(c.category, c.radius));
    }
}

TEST(AnpNorms, LastochkaAbove400MetresReadsTheOptionAtEveryCall)
{
    VScopedInstruction instruction(Instruction436);
    // A reference to the option held by the single VDetectOptions instance, so setting it changes
    // what later lookups read.
    VOptionVar& option = VDetectOptions::Instance().GetVar(L"LST_ANP_NORMA");
    // The radius is just past 400, where the norm of category 6 comes from the option.
    EXPECT_DOUBLE_EQ(0.7, GetAnpNorm(6, 400.5));
    EXPECT_DOUBLE_EQ(0.67, FindAnpCloseToUnsafeNorm(6, 400.5));
    // Stops the test if the value is refused, since all the checks below rely on it.
    ASSERT_TRUE(option.SetValue(L"0.9"));
    EXPECT_DOUBLE_EQ(0.9, GetAnpNorm(6, 401));
    // The second norm follows the option too, 0.03 below it, and the one with margin lies 0.2
    // above.
    EXPECT_DOUBLE_EQ(0.87, FindAnpCloseToUnsafeNorm(6, 401));
    EXPECT_DOUBLE_EQ(1.1, GetAnpNormWithMargin(6, 401));
    // The option outlives the test, so a value left at 0.9 would change the result of later
    // lookups for this category.
    option.ResetToDefault();
}
