/*
 * Checks norm lookups at their band edges, at misses and on odd input such as NaN or unset speeds,
 * and walks the rich and widening tables row by row. WalkRichTable and WalkWidenTable adapt their
 * row types to the common WalkDegreeTable by passing it a finder, a reader of the expected
 * interval and a key. The instruction is shared state that lookups read when called, so a
 * VScopedInstruction has to be alive around a lookup that depends on it.
 */
#include "calclib/norms/OtvodWidthNorms.h"
#include "calclib/norms/RichNorms.h"
#include "calclib/norms/TablelessNorms.h"
#include "calclib/norms/TapNorms.h"
#include "calclib/norms/WearNorms.h"
#include "calclib/norms/WidenNorms.h"
#include "calclib/norms/tests/NormTestSupport.h"

#include <cmath>
#include <tuple>

namespace
{

// Compares false with every number, so it shows which branch a lookup takes when no comparison
// holds.
const double NaN = std::nan("");

// Leaves out the degree and the amplitude, so rows that differ only in these have equal keys.
auto RichKey(const VRichNormRow& row)
{
    return std::tuple(row.maxSpeedBand, row.freightBand, row.length);
}

// Looks each row up with a length taken from its own length band, since the walk itself supplies
// only the degree and the speeds.
void WalkRichTable(const auto& table)
{
    // The return types are spelled out because a lambda would otherwise return the interval by
    // value and not as a reference to the row's field.
    WalkDegreeTable(
        table,
        [](VDegree degree, const VSpeeds& speeds, const VRichNormRow& row) -> const VNormInterval&
        { return FindRichNorm(degree, speeds, InsideOf(row.length)).amplitude; },
        [](const VRichNormRow& row) -> const VNormInterval& { return row.amplitude; }, RichKey);
}

// The nominal gauge and the radius belong to the key here, as several lines share one speed band:
// 161–200 km/h has two lines at 1520, split at 3000 m.
void WalkWidenTable(const auto& table)
{
    WalkDegreeTable(
        table,
        [](VDegree degree, const VSpeeds& speeds, const VWidenNormRow& row) -> const VNormInterval&
        { return FindWidenNorm(degree, speeds, row.nominalGauge, InsideOf(row.radius)).widening; },
        [](const VWidenNormRow& row) -> const VNormInterval& { return row.widening; },
        [](const VWidenNormRow& row)
        { return std::tuple(row.maxSpeedBand, row.freightBand, row.nominalGauge, row.radius); });
}

} // namespace

TEST(RichNorms, EveryRowIsFoundAndItsDegreesJoin)
{
    {
        // The inner block ends this setting before the next one is made, so the two scopes do not
        // overlap.
        VScopedInstruction instruction(Instruction436);
        WalkRichTable(RichNorms436);
    }
    VScopedInstruction instruction(Instruction617);
    WalkRichTable(RichNorms617);
}

TEST(RichNorms, LookupsBySpeedsLengthAndDegree)
{
    struct Case
    {
        const wchar_t* instruction;
        VSpeeds speeds;
        double length;
        VDegree degree;
        VNormInterval amplitude;
    };
    // Length bands are open below and closed above: at 250 km/h a length of 20 still gives 9–10,
    // 20.5 gives 11–12, and 0 or 60.5 gives nothing. The longest length depends on the speed, as
    // 40.5 finds no row at 140. At 10 km/h the degrees start at 3.
    const Case cases[] = {
        {Instruction436, Speeds(250), 15, 1, ClosedNorm(9, 10)},
        {Instruction436, Speeds(250), 20, 1, ClosedNorm(9, 10)},
        {Instruction436, Speeds(250), 20.5, 1, ClosedNorm(11, 12)},
        {Instruction436, Speeds(250), 60, 4, AboveNorm(27)},
        {Instruction436, Speeds(250), 0, 1, NoNormValues},
        {Instruction436, Speeds(250), -1, 1, NoNormValues},
        {Instruction436, Speeds(250), 60.5, 1, NoNormValues},
        {Instruction436, Speeds(140), 40.5, 1, NoNormValues},
        {Instruction436, Speeds(250), NaN, 1, NoNormValues},
        {Instruction436, Speeds(250), 15, 0, NoNormValues},
        {Instruction436, Speeds(250), 15, 5, NoNormValues},
        {Instruction436, Speeds(10), 15, 1, NoNormValues},
        {Instruction436, Speeds(10), 15, 2, NoNormValues},
        {Instruction436, Speeds(10), 15, 3, AboveUpToNorm(50, 65)},
        {Instruction617, Speeds(100), 15, 1, NoNormValues},
        // The search starts at the first 61-120 line; the 121-140 lines, whose freight band holds 85, are skipped.
        {Instruction617, Speeds(100, 85), 15, 2, AboveUpToNorm(10, 25)},
        {Instruction617, Speeds(30), 30, 2, AboveUpToNorm(30, 50)},
        {Instruction617, Speeds(30), 10, 2, AboveUpToNorm(20, 40)},
        // Above every band or unset: the highest band.
        {Instruction436, Speeds(251), 15, 1, ClosedNorm(9, 10)},
        {Instruction436, VSpeeds(), 15, 2, AboveUpToNorm(10, 14)},
        {Instruction617, Speeds(150, 85), 15, 2, AboveUpToNorm(10, 15)},
        {Instruction617, Speeds(150), 15, 2, AboveUpToNorm(10, 15)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.speeds.GetMaxSpeed().GetValue() << " " << c.length << " " << c.degree);
        // Made anew for each case, because neighbouring cases may need different instructions.
        VScopedInstruction instruction(c.instruction);
        EXPECT_EQ(c.amplitude, FindRichNorm(c.degree, c.speeds, c.length).amplitude);
    }
}

// Lines with a dash join too, because the next cell starts where the last one ended: for nominal
// 1530 at 26–60 km/h degree 2 is 14–16 and degree 4 is above 16.
TEST(WidenNorms, EveryRowIsFoundAndItsDegreesJoin)
{
    {
        VScopedInstruction instruction(Instruction436);
        WalkWidenTable(WidenNorms436);
    }
    VScopedInstruction instruction(Instruction617);
    WalkWidenTable(WidenNorms617);
}

TEST(WidenNorms, LookupsBySpeedsGaugeRadiusAndDegree)
{
    struct Case
    {
        const wchar_t* instruction;
        VSpeeds speeds;
        double nominal;
        double radius;
        VDegree degree;
        VNormInterval widening;
    };
    // Some results come from a slower line reached through the freight speed. At 40 km/h with
    // nominal 1530 the 26–60 line has no degree 3, so freight 40 finds nothing, while freight 20
    // goes on to the 0–25 line and gets 16–18. The gauge must match almost exactly: the double
    // just below 1520 passes and 1520.0000001 does not.
    const Case cases[] = {
        {Instruction436, Speeds(180), 1520, 3000, 1, AboveUpToNorm(6, 7)},
        {Instruction436, Speeds(180), 1520, 2999.5, 1, AboveUpToNorm(8, 9)},
        {Instruction436, Speeds(220), 1524, 500, 1, NoNormValues},
        {Instruction436, Speeds(220, 85), 1524, 500, 1, AboveUpToNorm(9, 12)},
        {Instruction436, Speeds(40, 40), 1530, 500, 3, NoNormValues},
        {Instruction436, Speeds(40, 40), 1530, 500, 4, AboveNorm(16)},
        {Instruction436, Speeds(40, 20), 1530, 500, 3, AboveUpToNorm(16, 18)},
        {Instruction436, Speeds(130, 85), 1535, 500, 1, AboveUpToNorm(5, 9)},
        {Instruction436, Speeds(130, 70), 1535, 500, 2, AboveUpToNorm(9, 10)},
        {Instruction436, Speeds(130), 1535, 500, 1, NoNormValues},
        {Instruction436, Speeds(100), 1520.0000001, 500, 1, NoNormValues},
        {Instruction436, Speeds(100), std::nextafter(1520.0, 0.0), 500, 1, AboveUpToNorm(9, 18)},
        {Instruction436, Speeds(100), 1520, -1, 1, NoNormValues},
        {Instruction617, Speeds(100), 1520, 500, 1, NoNormValues},
        {Instruction617, Speeds(120), 1540, 500, 2, NoNormValues},
        {Instruction617, Speeds(120), 1540, 500, 4, AboveNorm(6)},
        {Instruction617, Speeds(100), 1540, 500, 2, AboveUpToNorm(6, 8)},
        {Instruction617, Speeds(100), 1540, 500, 3, NoNormValues},
        {Instruction617, Speeds(100), 1540, 500, 4, AboveNorm(8)},
        // Above every band or unset: the highest band.
        {Instruction436, Speeds(300), 1520, 500, 1, AboveUpToNorm(5, 6)},
        {Instruction436, VSpeeds(), 1520, 500, 2, AboveUpToNorm(6, 10)},
        {Instruction617, Speeds(150), 1520, 500, 2, AboveUpToNorm(8, 14)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.speeds.GetMaxSpeed().GetValue() << " " << c.nominal << " " << c.radius
                                        << " " << c.degree);
        VScopedInstruction instruction(c.instruction);
        // Compares the whole interval, so a wrong edge fails even where a probe value would still
        // fall inside.
        EXPECT_EQ(c.widening, FindWidenNorm(c.degree, c.speeds, c.nominal, c.radius).widening);
    }
}

TEST(OtvodWidthNorms, BandsByInstruction)
{
    struct Case
    {
        const wchar_t* instruction;
        VSpeeds speeds;
        VNormInterval value;
    };
    // The instructions part at 141 km/h, with 2.0 under 436 and 2.5 under 617. Unlike the widening
    // lookup, a speed of 251 or an unset one finds no row and is not moved to the highest band.
    const Case cases[] = {
        {Instruction436, Speeds(250), FromNorm(2.0)}, {Instruction436, Speeds(141), FromNorm(2.0)},
        {Instruction617, Speeds(141), FromNorm(2.5)}, {Instruction436, Speeds(140), FromNorm(2.5)},
        {Instruction617, Speeds(140), FromNorm(2.5)}, {Instruction617, Speeds(120), FromNorm(3.0)},
        {Instruction436, Speeds(25), FromNorm(5.0)},  {Instruction617, Speeds(1), FromNorm(5.0)},
        {Instruction436, Speeds(0), NoNormValues},    {Instruction436, Speeds(251), NoNormValues},
        {Instruction617, VSpeeds(), NoNormValues},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.speeds.GetMaxSpeed().GetValue());
        VScopedInstruction instruction(c.instruction);
        EXPECT_EQ(c.value, FindOtvodWidthNorm(c.speeds).value);
    }
    VScopedInstruction instruction(Instruction436);
    // Probes membership, where the cases above compare intervals.
    EXPECT_TRUE(FindOtvodWidthNorm(Speeds(100)).value.contains(3.5));
}

TEST(WearNorms, BySpeedAndRadius)
{
    struct Case
    {
        VSpeeds speeds;
        double radius;
        double norm;
    };
    // Radius bands are closed above: at 70 km/h a radius of 350 gives 18 and 351 gives 20. DBL_MAX
    // is expected both where wear is not limited and where no row fits, so a caller can't tell the
    // two apart by the result.
    const Case cases[] = {
        {Speeds(70), 350, 18},       {Speeds(70), 351, 20},     {Speeds(90), 400, 18},       {Speeds(250), 300, 4},
        {Speeds(150), 1000, 6},      {Speeds(101), 350, 15},    {Speeds(55), 200, 20},       {Speeds(45), 100, DBL_MAX},
        {Speeds(45), 5000, DBL_MAX}, {Speeds(100), 0, DBL_MAX}, {Speeds(100), NaN, DBL_MAX}, {VSpeeds(), 300, DBL_MAX},
        {Speeds(251), 300, DBL_MAX},
    };
    // No instruction is set for these cases, since the norm does not depend on it.
    for (const Case& c : cases)
        EXPECT_EQ(c.norm, FindWearNorm(c.speeds, c.radius)) << c.speeds.GetMaxSpeed().GetValue() << " " << c.radius;
    // The instruction does not change the norm.
    VScopedInstruction instruction(Instruction617);
    EXPECT_EQ(18, FindWearNorm(Speeds(70), 350));
}

TEST(TapNorms, ByCategoryAndSpeed)
{
    struct Case
    {
        VSpeedCategory category;
        VSpeed speed;
        double norm;
    };
    // A result of 0.0 marks a speed outside the category's bands, not a norm of zero: category 1
    // gives 1.7 at 90 and 0.0 at 91. The norm falls as speed rises, as category 2 shows with 1.8
    // at 85 and 1.7 at 86.
    const Case cases[] = {
        {0, 250, 0.7},  {0, 251, 0.0},  {0, 96, 1.6},   {0, 0, 3.2},   {13, 95, 1.7}, {12, 100, 1.2},
        {12, 141, 0.0}, {11, 100, 1.2}, {11, 121, 0.0}, {1, 90, 1.7},  {1, 91, 0.0},  {2, 86, 1.7},
        {2, 85, 1.8},   {3, 26, 3.1},   {0, -1, 0.0},   {12, -1, 0.0}, {1, 25, 3.2},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.norm, FindTapNorm(c.category, c.speed)) << c.category << " at " << c.speed.GetValue();
}

TEST(TablelessNorms, PsiZazorAndCreep)
{
    EXPECT_EQ(0.9, GetPsiNorm(8));
    // The neighbours of 8 and two far values share the common norm, so 8 is shown to be a single
    // exception and not the edge of a range.
    for (VSpeedCategory category : {0, 7, 9, 65535})
        EXPECT_EQ(0.6, GetPsiNorm(category)) << category;

    // One category has 120 and the others stay unset. The expected norm is 36, as with no speeds
    // at all, and not the 25 that 101 km/h gives.
    VSpeeds withUnset(UnsetSpeed);
    withUnset.SetSpeed(PassengerCategory, 120);
    const std::pair<VSpeeds, double> zazor[] = {{Speeds(101), 25}, {Speeds(100), 27}, {Speeds(61), 27},
                                                {Speeds(60), 31},  {Speeds(26), 31},  {Speeds(25), 36},
                                                {withUnset, 36},   {VSpeeds(), 36}};
    for (const auto& [speeds, norm] : zazor)
        EXPECT_EQ(norm, GetZazorNorm(speeds)) << speeds.GetMaxSpeed().GetValue();

    // Bands are closed below: 299.9 gives 20 and 300 gives 25. A negative radius falls in the
    // lowest band, while NaN ends with the 40 of the largest radii.
    const std::pair<double, double> creep[] = {{299.9, 20}, {300, 25},  {349.9, 25}, {350, 30}, {399.99, 30},
                                               {400, 35},   {1999, 35}, {2000, 40},  {-5, 20},  {NaN, 40}};
    for (const auto& [radius, norm] : creep)
        EXPECT_EQ(norm, GetCreepNorm(radius)) << radius;
}

TEST(TablelessNorms, IntervalConstructorsAreClosedBelowAndOpenAbove)
{
    EXPECT_EQ(VNormInterval(7, 8, true, false), MakeValueInterval(7));
    // The ends may come in either order, and the upper one is extended by one unit: 5 and 3 give
    // the interval from 3 up to but not including 6, so 5.5 is inside.
    const VNormInterval range = MakeValueRangeInterval(5, 3);
    for (double x : {3.0, 4.0, 5.0, 5.5})
        EXPECT_TRUE(range.contains(x)) << x;
    EXPECT_FALSE(range.contains(6));
    EXPECT_FALSE(range.contains(2.9));
    EXPECT_EQ(MakeValueRangeInterval(3, 5), range);
    EXPECT_EQ(VNormInterval(12, DBL_MAX, true, false), MakeValueAndAboveInterval(12));
}
