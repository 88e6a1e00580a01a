/*
 * Answers which overstep interval of pit, distortion or level belongs to a degree, and which
 * degree a measured value reaches. The instruction in force picks one of two constant tables, and
 * the speeds of the place then pick one row per degree. Degrees 0 to 4 go through a per-thread
 * memory of the last speeds, so repeated questions about one place cost one scan; other degrees
 * are searched directly. The public functions check the length first, then read one column of the
 * row found. The references they return point into static tables, not into that memory, so they
 * stay valid after later lookups.
 */
#include "calclib/norms/GeometryNorms.h"

namespace
{
// Fills the freight column of rows that carry no freight band of their own.
constexpr VSpeedBand None = AbsentSpeedBand;
} // namespace

// clang-format off
extern constexpr std::array<VGeometryNormRow, 15> GeometryNorms617{{
    // pit                      distortion                 level                      freight          greatest         degree
    {AboveUpToNorm(10, 15),     AboveUpToNorm(8, 12),      AboveUpToNorm(6, 16),      {81, 90},        {121, 140},      2},
    {AboveUpToNorm(15, 20),     AboveUpToNorm(12, 16),     AboveUpToNorm(16, 20),     {81, 90},        {121, 140},      3},
    {AboveNorm(20),             AboveNorm(16),             AboveNorm(20),             {81, 90},        {121, 140},      4},
    {AboveUpToNorm(10, 20),     AboveUpToNorm(10, 16),     AboveUpToNorm(8, 20),      {61, 80},        {61, 120},       2},
    {AboveUpToNorm(20, 25),     AboveUpToNorm(16, 20),     AboveUpToNorm(20, 25),     {61, 80},        {61, 120},       3},
    {AboveNorm(25),             AboveNorm(20),             AboveNorm(25),             {61, 80},        {61, 120},       4},
    {AboveUpToNorm(12, 25),     AboveUpToNorm(12, 20),     AboveUpToNorm(10, 25),     {41, 60},        {41, 60},        2},
    {AboveUpToNorm(25, 30),     AboveUpToNorm(20, 25),     AboveUpToNorm(25, 30),     {41, 60},        {41, 60},        3},
    {AboveNorm(30),             AboveNorm(25),             AboveNorm(30),             {41, 60},        {41, 60},        4},
    {AboveUpToNorm(15, 30),     AboveUpToNorm(14, 25),     AboveUpToNorm(12, 30),     {16, 40},        {16, 40},        2},
    {AboveUpToNorm(30, 35),     AboveUpToNorm(25, 30),     AboveUpToNorm(30, 35),     {16, 40},        {16, 40},        3},
    {AboveNorm(35),             AboveNorm(30),             AboveNorm(35),             {16, 40},        {16, 40},        4},
    {AboveUpToNorm(18, 35),     AboveUpToNorm(16, 30),     AboveUpToNorm(15, 35),     {0, 15},         {0, 15},         2},
    {AboveUpToNorm(35, 45),     AboveUpToNorm(30, 50),     AboveUpToNorm(35, 50),     {0, 15},         {0, 15},         3},
    {AboveNorm(45),             AboveNorm(50),             AboveNorm(50),             {0, 15},         {0, 15},         4},
}};

// At 0-15 km/h there are rows for degrees 3 and 4 only, while the faster bands start at degree 1.
// The slots of the absent degrees can therefore stay empty, and the lookups have to cope with
// that.
extern constexpr std::array<VGeometryNormRow, 30> GeometryNorms436{{
    // pit                      distortion                 level                      freight          greatest         degree
    {ClosedNorm(8, 8),          ClosedNorm(7, 8),          ClosedNorm(6, 7),          None,            {201, 250},      1},
    {AboveUpToNorm(8, 13),      AboveUpToNorm(8, 12),      AboveUpToNorm(7, 13),      None,            {201, 250},      2},
    {AboveUpToNorm(13, 18),     AboveUpToNorm(12, 14),     AboveUpToNorm(13, 16),     None,            {201, 250},      3},
    {AboveNorm(18),             AboveNorm(14),             AboveNorm(16),             None,            {201, 250},      4},
    {ClosedNorm(9, 10),         ClosedNorm(7, 9),          ClosedNorm(8, 9),          None,            {161, 200},      1},
    {AboveUpToNorm(10, 14),     AboveUpToNorm(9, 12),      AboveUpToNorm(9, 16),      None,            {161, 200},      2},
    {AboveUpToNorm(14, 18),     AboveUpToNorm(12, 15),     AboveUpToNorm(16, 18),     None,            {161, 200},      3},
    {AboveNorm(18),             AboveNorm(15),             AboveNorm(18),             None,            {161, 200},      4},
    {ClosedNorm(10, 11),        ClosedNorm(7, 9),          ClosedNorm(8, 9),          None,            {141, 160},      1},
    {AboveUpToNorm(11, 15),     AboveUpToNorm(9, 12),      AboveUpToNorm(9, 16),      None,            {141, 160},      2},
    {AboveUpToNorm(15, 18),     AboveUpToNorm(12, 16),     AboveUpToNorm(16, 18),     None,            {141, 160},      3},
    {AboveNorm(18),             AboveNorm(16),             AboveNorm(18),             None,            {141, 160},      4},
    {ClosedNorm(10, 11),        ClosedNorm(7, 9),          ClosedNorm(8, 10),         None,            {121, 140},      1},
    {AboveUpToNorm(11, 15),     AboveUpToNorm(9, 12),      AboveUpToNorm(10, 16),     None,            {121, 140},      2},
    {AboveUpToNorm(15, 20),     AboveUpToNorm(12, 16),     AboveUpToNorm(16, 20),     None,            {121, 140},      3},
    {AboveNorm(20),             AboveNorm(16),             AboveNorm(20),             None,            {121, 140},      4},
    {ClosedNorm(10, 12),        ClosedNorm(9, 10),         ClosedNorm(9, 12),         {61, 90},        {61, 120},       1},
    {AboveUpToNorm(12, 20),     AboveUpToNorm(10, 16),     AboveUpToNorm(12, 20),     {61, 90},        {61, 120},       2},
    {AboveUpToNorm(20, 25),     AboveUpToNorm(16, 20),     AboveUpToNorm(20, 25),     {61, 90},        {61, 120},       3},
    {AboveNorm(25),             AboveNorm(20),             AboveNorm(25),             {61, 90},        {61, 120},       4},
    {ClosedNorm(11, 14),        ClosedNorm(11, 14),        ClosedNorm(11, 14),        None,            {41, 60},        1},
    {AboveUpToNorm(14, 25),     AboveUpToNorm(14, 20),     AboveUpToNorm(14, 25),     None,            {41, 60},        2},
    {AboveUpToNorm(25, 30),     AboveUpToNorm(20, 25),     AboveUpToNorm(25, 30),     None,            {41, 60},        3},
    {AboveNorm(30),             AboveNorm(25),             AboveNorm(30),             None,            {41, 60},        4},
    {ClosedNorm(13, 16),        ClosedNorm(13, 16),        ClosedNorm(13, 16),        None,            {16, 40},        1},
    {AboveUpToNorm(16, 30),     AboveUpToNorm(16, 25),     AboveUpToNorm(16, 30),     None,            {16, 40},        2},
    {AboveUpToNorm(30, 35),     AboveUpToNorm(25, 30),     AboveUpToNorm(30, 35),     None,            {16, 40},        3},
    {AboveNorm(35),             AboveNorm(30),             AboveNorm(35),             None,            {16, 40},        4},
    {AboveUpToNorm(35, 45),     AboveUpToNorm(35, 50),     AboveUpToNorm(35, 50),     None,            {0, 15},         3},
    {AboveNorm(45),             AboveNorm(50),             AboveNorm(50),             None,            {0, 15},         4},
}};
// clang-format on

static_assert(IsOrderedBySpeedBand(GeometryNorms617));
// The lookups start their scan at a partition point of the greatest-speed bands, which is
// meaningful only while the rows keep this order. A row inserted in the wrong place stops the
// build here instead of shifting the start of the scan.
static_assert(IsOrderedBySpeedBand(GeometryNorms436));

namespace
{

// RowsAtSpeeds recognises a table by its address, so lookups must pass these two objects
// themselves. A temporary copy would defeat the memory, and a later copy at the same address could
// be taken for the earlier one.
constexpr VNormTable<VGeometryNormRow> Table617 = MakeNormTable(GeometryNorms617);
constexpr VNormTable<VGeometryNormRow> Table436 = MakeNormTable(GeometryNorms436);

// The degrees whose rows are kept per speeds looked up.
constexpr VDegree KEPT_DEGREES = 5;

// The least lower end of the member's intervals over the rows of degrees lowest to KEPT_DEGREES - 1.
constexpr double LeastLowerEnd(std::span<const VGeometryNormRow> rows, VNormInterval VGeometryNormRow::*member,
                               VDegree lowest)
{
    // Starting from DBL_MAX lets the first matching row replace it; with no matching row the
    // result stays DBL_MAX, a bound that all smaller values fall below.
    double least = DBL_MAX;
    for (const VGeometryNormRow& row : rows)
        if (row.degree >= lowest && row.degree < KEPT_DEGREES)
            least = std::min(least, (row.*member).left);
    // Whether the lower end is open is ignored, so the bound can be slightly generous: in the 617
    // table the least pit end is 10, yet a pit of exactly 10 mm lies outside the interval above 10
    // and up to 15.
    return least;
}

// The results are 10 and 8 mm for pits and 8 and 7 mm for distortions, 617 first. They are worked
// out at compile time, so a changed table row updates them by itself.
constexpr double LeastPit617 = LeastLowerEnd(Table617.rows, &VGeometryNormRow::pit, 0);
constexpr double LeastPit436 = LeastLowerEnd(Table436.rows, &VGeometryNormRow::pit, 0);
// The last argument must match the lowest degree that FindDistortionDegree passes on, as the 0
// above matches FindPitDegree. If the search went lower than the bound does, a value under the
// bound could still have a degree.
constexpr double LeastDistortion617 = LeastLowerEnd(Table617.rows, &VGeometryNormRow::distortion, 1);
constexpr double LeastDistortion436 = LeastLowerEnd(Table436.rows, &VGeometryNormRow::distortion, 1);

// The row of each degree for one table and pair of speeds: the checks of a wave ask for every degree in turn
// at the same speeds, and a ride has few speeds.
struct VRowsAtSpeeds
{
    // Null until the first fill. RowsAtSpeeds compares it before the speeds, so the members below
    // are not read while they hold nothing useful.
    const VNormTable<VGeometryNormRow>* table = nullptr;
    VSpeed max;
    VSpeed freight;
    // Indexed by degree; null means that no row of that degree holds the speeds. The pointers lead
    // to rows with static storage, so they do not dangle.
    std::array<const VGeometryNormRow*, KEPT_DEGREES> rows{};
    // The speeds last looked up, whose greatest and freight speeds are max and freight.
    VSpeeds speeds;
};

// The rows of degrees 0 to 4 at the speeds, kept for the speeds last looked up.
const std::array<const VGeometryNormRow*, KEPT_DEGREES>& RowsAtSpeeds(const VNormTable<VGeometryNormRow>& table,
                                                                       const VSpeeds& speeds)
{
    // One memory per thread needs no lock. The returned reference is to this object, so a later
    // call on the same thread with other speeds changes what it shows; callers should read it
    // before looking up again.
    thread_local VRowsAtSpeeds last;
    if (last.table == &table && last.speeds == speeds)
        return last.rows;
    // The rows depend on just the table and these two speeds, although a speed set may differ in
    // other categories.
    const VSpeed max = BandedMaxSpeed(table, speeds);
    const VSpeed freight = speeds.GetSpeed(FreightCategory);
    // Stored before the second test so that a set with the same greatest and freight speeds keeps
    // the rows already found, and its next lookup returns at the first test.
    last.speeds = speeds;
    if (last.table != &table || last.max != max || last.freight != freight)
    {
        // Resets all slots to null along with the keys. Without that, the loop below would take
        // rows of the former speeds for matches already found, since it fills only empty slots.
        last = VRowsAtSpeeds{&table, max, freight, {}, speeds};
        for (auto row = FirstRowAtOrBelow(table.rows, max); row != table.rows.end(); ++row)
        {
            // Must come before the cast to an unsigned index: a negative degree would turn into a
            // huge one.
            if (row->degree < 0 || row->degree >= KEPT_DEGREES)
                continue;
            const VGeometryNormRow*& kept = last.rows[static_cast<std::size_t>(row->degree)];
            // The first match in table order wins, as in the direct search of FindGeometryRow. In
            // the 617 table at 130 km/h the three rows of 121-140 fill slots 2 to 4, while slots 0
            // and 1 stay null.
            if (kept == nullptr && RowHoldsSpeeds(*row, max, freight))
                kept = &*row;
        }
    }
    return last.rows;
}

const VNormTable<VGeometryNormRow>& TableInForce()
{
    // Asked anew at each lookup, so a change of instruction takes effect at once; the table
    // address kept in RowsAtSpeeds then differs and forces a refill.
    return IsCP617InForce() ? Table617 : Table436;
}

// Partition on the greatest-speed bands, then the first row of the degree that holds the place's speeds.
const VGeometryNormRow& FindGeometryRow(VDegree degree, const VSpeeds& speeds)
{
    const VNormTable<VGeometryNormRow>& table = TableInForce();
    // These degrees have no slot in the kept array, and indexing it with them would run out of
    // bounds. The scan applies the same row test, so both paths follow one rule.
    if (degree < 0 || degree >= KEPT_DEGREES)
    {
        const VSpeed max = BandedMaxSpeed(table, speeds);
        const VSpeed freight = speeds.GetSpeed(FreightCategory);
        for (auto row = FirstRowAtOrBelow(table.rows, max); row != table.rows.end(); ++row)
            if (row->degree == degree && RowHoldsSpeeds(*row, max, freight))
                return *row;
        return EmptyNormRow<VGeometryNormRow>;
    }
    const VGeometryNormRow* row = RowsAtSpeeds(table, speeds)[static_cast<std::size_t>(degree)];
    return row != nullptr ? *row : EmptyNormRow<VGeometryNormRow>;
}

// The highest degree from 4 down to lowest whose interval of the member holds the value; -1 when none.
VDegree HighestDegreeHolding(VNormInterval VGeometryNormRow::*member, const VSpeeds& speeds, double value,
                             VDegree lowest)
{
    // Fetched once for all degrees, so the loop costs a few interval tests and no further table
    // scan.
    const auto& rows = RowsAtSpeeds(TableInForce(), speeds);
    for (VDegree degree = KEPT_DEGREES - 1; degree >= lowest; --degree)
    {
        const VGeometryNormRow* row = rows[static_cast<std::size_t>(degree)];
        // A missing degree is read as the empty row, which holds no value, so the search moves on
        // to the next lower degree.
        if (((row != nullptr ? *row : EmptyNormRow<VGeometryNormRow>).*member).contains(value))
            return degree;
    }
    return -1;
}

} // namespace

const VNormInterval& FindPitNorm(VDegree degree, const VSpeeds& speeds, double length)
{
    // Written as a negated range because comparisons with NaN are false: a NaN length fails the
    // range and gets the empty interval. A length of 0 is accepted here, unlike for distortions.
    if (!(length >= 0 && length <= 6))
        return EmptyNormRow<VGeometryNormRow>.pit;
    return FindGeometryRow(degree, speeds).pit;
}

const VNormInterval& FindDistortionNorm(VDegree degree, const VSpeeds& speeds, double length)
{
    // Zero is excluded, so a distortion without length has no norm, whatever its degree.
    if (!(length > 0 && length <= 20))
        return EmptyNormRow<VGeometryNormRow>.distortion;
    return FindGeometryRow(degree, speeds).distortion;
}

const VNormInterval& FindLevelNorm(VDegree degree, const VSpeeds& speeds)
{
    // Level norms do not depend on length, so there is no length check to pass.
    return FindGeometryRow(degree, speeds).level;
}

VDegree FindPitDegree(const VSpeeds& speeds, double length, double value)
{
    // Has to stay the same range as in FindPitNorm, or the two functions would disagree about one
    // overstep.
    if (!(length >= 0 && length <= 6))
        return -1;
    // With the 617 table at 100 km/h greatest and 70 km/h freight, a pit of 22 mm is not above 25,
    // so degree 4 fails; it lies between 20 and 25, so the result is 3.
    return HighestDegreeHolding(&VGeometryNormRow::pit, speeds, value, 0);
}

VDegree FindDistortionDegree(const VSpeeds& speeds, double length, double value)
{
    if (!(length > 0 && length <= 20))
        return -1;
    // Stops at degree 1, so a result of 0 is possible for pits but not for distortions.
    return HighestDegreeHolding(&VGeometryNormRow::distortion, speeds, value, 1);
}

double LeastPitNorm()
{
    // Reads a ready constant, which makes it a cheap test to run before a full degree search.
    return IsCP617InForce() ? LeastPit617 : LeastPit436;
}

double LeastDistortionNorm()
{
    return IsCP617InForce() ? LeastDistortion617 : LeastDistortion436;
}
