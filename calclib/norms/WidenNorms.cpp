/*
 * Expands two compact tables of gauge widening into rows of one degree each while compiling, and
 * looks a row up by degree, speeds, nominal gauge and curve radius. ToRows keeps the order of the
 * lines and, within a line, rising degrees, so the rows stay sorted from the fastest band down.
 * The lookup picks a table by the instruction in force, jumps to the first row at or below the
 * greatest speed and returns the first match from there on. Row order is therefore part of the
 * result, and the static assertions guard it.
 */
#include "calclib/norms/WidenNorms.h"

#include "baselib/numeric/NumericFunctions.h"

namespace
{

// Fills the freight column of the Lines436 lines from 121 km/h up, which list no freight speeds.
constexpr VSpeedBand None = AbsentSpeedBand;

// Radius bands, m.
constexpr VNormInterval AnyRadius = ClosedNorm(0, DBL_MAX);
// Exactly 3000 m belongs here and not to Below3000, whose upper end is open. At 180 km/h a radius
// of 3000 gives degree 1 the widenings 6–7, and 2999.5 gives 8–9.
constexpr VNormInterval From3000 = ClosedNorm(3000, DBL_MAX);
constexpr VNormInterval Below3000{0, 3000, true, false};

// A cell "a–b" holds widenings above a up to b; "above a" runs up to DBL_MAX.
constexpr VNormInterval W(double a, double b)
{
    // Open below and closed above, so neighbouring cells share an edge without overlapping: with
    // W(5, 6) and W(6, 10) a widening of exactly 6 mm is degree 1.
    return AboveUpToNorm(a, b);
}
constexpr VNormInterval Above(double a)
{
    // Open below as well: a widening equal to a stays in the cell before.
    return AboveNorm(a);
}
// A dash: the line has no row of that degree.
constexpr VNormInterval Dash = NoNormValues;

// One line of the instruction's table: the degree cells from firstDegree on.
template <std::size_t Degrees> struct VWidenNormLine
{
    VSpeedBand maxSpeedBand;
    VSpeedBand freightBand;
    double nominalGauge;
    VNormInterval radius;
    // Cell i belongs to degree FirstDegree + i. A skipped degree needs a Dash to hold its place,
    // or the later cells would move down one degree.
    std::array<VNormInterval, Degrees> widening;
};

// Rows must equal the number of cells that are not dashes. It can't be deduced from the lines, so
// it is passed in and checked during the expansion.
template <std::size_t Rows, VDegree FirstDegree, std::size_t Degrees, std::size_t Lines>
constexpr std::array<VWidenNormRow, Rows> ToRows(const std::array<VWidenNormLine<Degrees>, Lines>& lines)
{
    std::array<VWidenNormRow, Rows> rows{};
    std::size_t next = 0;
    // Too many cells make rows.at throw, which is not allowed in a constant expression, so the
    // build stops instead of writing past the array.
    for (const auto& line : lines)
        for (std::size_t i = 0; i < Degrees; ++i)
            if (!(line.widening[i] == Dash))
                rows.at(next++) = VWidenNormRow(FirstDegree + static_cast<VDegree>(i), line.maxSpeedBand,
                                                line.freightBand, line.nominalGauge, line.radius, line.widening[i]);
    // Too few cells would leave default rows of degree 0 at the end; the throw stops the build
    // here too.
    if (next != Rows)
        throw "row count differs from the lines";
    return rows;
}

// clang-format off
constexpr std::array<VWidenNormLine<4>, 26> Lines436{{
    // greatest     freight     nominal  radius      degree 1    degree 2    degree 3    degree 4
    {{201, 250},    None,       1520,    AnyRadius,  {{W(5, 6),  W(6, 10),   W(10, 14),  Above(14)}}},
    {{161, 200},    None,       1520,    From3000,   {{W(6, 7),  W(7, 12),   W(12, 14),  Above(14)}}},
    {{161, 200},    None,       1520,    Below3000,  {{W(8, 9),  W(9, 14),   W(14, 16),  Above(16)}}},
    {{141, 160},    None,       1520,    From3000,   {{W(7, 8),  W(8, 13),   W(13, 16),  Above(16)}}},
    {{141, 160},    None,       1520,    Below3000,  {{W(8, 10), W(10, 16),  W(16, 18),  Above(18)}}},
    {{121, 140},    None,       1520,    AnyRadius,  {{W(9, 14), W(14, 16),  W(16, 20),  Above(20)}}},
    {{121, 140},    None,       1524,    AnyRadius,  {{W(9, 10), W(10, 14),  W(14, 16),  Above(16)}}},
    {{121, 140},    None,       1530,    AnyRadius,  {{W(9, 10), W(10, 11),  W(11, 12),  Above(12)}}},
    {{101, 120},    {81, 90},   1535,    AnyRadius,  {{W(5, 9),  W(9, 10),   W(10, 11),  Above(11)}}},
    {{101, 120},    {81, 90},   1520,    AnyRadius,  {{W(9, 16), W(16, 18),  W(18, 22),  Above(22)}}},
    {{101, 120},    {81, 90},   1524,    AnyRadius,  {{W(9, 12), W(12, 14),  W(14, 18),  Above(18)}}},
    {{101, 120},    {81, 90},   1530,    AnyRadius,  {{W(9, 12), W(12, 14),  W(14, 16),  Above(16)}}},
    {{61, 100},     {61, 80},   1520,    AnyRadius,  {{W(9, 18), W(18, 20),  W(20, 24),  Above(24)}}},
    {{61, 100},     {61, 80},   1524,    AnyRadius,  {{W(9, 14), W(14, 16),  W(16, 20),  Above(20)}}},
    {{61, 100},     {61, 80},   1530,    AnyRadius,  {{W(9, 12), W(12, 14),  W(14, 16),  Above(16)}}},
    {{61, 100},     {61, 80},   1535,    AnyRadius,  {{W(5, 9),  W(9, 10),   W(10, 11),  Above(11)}}},
    {{26, 60},      {26, 60},   1520,    AnyRadius,  {{W(9, 18), W(18, 22),  W(22, 26),  Above(26)}}},
    {{26, 60},      {26, 60},   1524,    AnyRadius,  {{W(9, 14), W(14, 16),  W(16, 22),  Above(22)}}},
    {{26, 60},      {26, 60},   1530,    AnyRadius,  {{W(9, 14), W(14, 16),  Dash,       Above(16)}}},
    {{26, 60},      {26, 60},   1535,    AnyRadius,  {{W(5, 10), W(10, 11),  W(11, 13),  Above(13)}}},
    {{26, 60},      {26, 60},   1540,    AnyRadius,  {{W(5, 7),  W(7, 8),    Dash,       Above(8)}}},
    {{0, 25},       {0, 25},    1520,    AnyRadius,  {{W(9, 18), W(18, 26),  W(26, 28),  Above(28)}}},
    {{0, 25},       {0, 25},    1524,    AnyRadius,  {{W(9, 14), W(14, 22),  W(22, 24),  Above(24)}}},
    {{0, 25},       {0, 25},    1530,    AnyRadius,  {{W(9, 14), W(14, 16),  W(16, 18),  Above(18)}}},
    {{0, 25},       {0, 25},    1535,    AnyRadius,  {{W(5, 10), W(10, 11),  W(11, 13),  Above(13)}}},
    {{0, 25},       {0, 25},    1540,    AnyRadius,  {{W(5, 7),  W(7, 8),    Dash,       Above(8)}}},
}};

// Degrees start at 2, so each line has three cells. Nominal 1540 at 101 to 140 km/h has two dashes
// and yields a single row, degree 4 above 6 mm.
constexpr std::array<VWidenNormLine<3>, 20> Lines617{{
    // greatest     freight     nominal  radius      degree 2    degree 3    degree 4
    {{101, 140},    {81, 90},   1520,    AnyRadius,  {{W(8, 14),  W(14, 16), Above(16)}}},
    {{101, 140},    {81, 90},   1524,    AnyRadius,  {{W(8, 14),  W(14, 16), Above(16)}}},
    {{101, 140},    {81, 90},   1530,    AnyRadius,  {{W(8, 14),  W(14, 16), Above(16)}}},
    {{101, 140},    {81, 90},   1535,    AnyRadius,  {{W(6, 9),   W(9, 11),  Above(11)}}},
    {{101, 140},    {81, 90},   1540,    AnyRadius,  {{Dash,      Dash,      Above(6)}}},
    {{61, 100},     {61, 80},   1520,    AnyRadius,  {{W(8, 18),  W(18, 22), Above(22)}}},
    {{61, 100},     {61, 80},   1524,    AnyRadius,  {{W(8, 16),  W(16, 20), Above(20)}}},
    {{61, 100},     {61, 80},   1530,    AnyRadius,  {{W(8, 14),  W(14, 16), Above(16)}}},
    {{61, 100},     {61, 80},   1535,    AnyRadius,  {{W(6, 9),   W(9, 11),  Above(11)}}},
    {{61, 100},     {61, 80},   1540,    AnyRadius,  {{W(6, 8),   Dash,      Above(8)}}},
    {{26, 60},      {26, 60},   1520,    AnyRadius,  {{W(8, 20),  W(20, 26), Above(26)}}},
    {{26, 60},      {26, 60},   1524,    AnyRadius,  {{W(8, 16),  W(16, 22), Above(22)}}},
    {{26, 60},      {26, 60},   1530,    AnyRadius,  {{W(8, 14),  W(14, 16), Above(16)}}},
    {{26, 60},      {26, 60},   1535,    AnyRadius,  {{W(8, 11),  W(11, 13), Above(13)}}},
    {{26, 60},      {26, 60},   1540,    AnyRadius,  {{W(6, 8),   Dash,      Above(8)}}},
    {{0, 25},       {0, 25},    1520,    AnyRadius,  {{W(10, 26), W(26, 28), Above(28)}}},
    {{0, 25},       {0, 25},    1524,    AnyRadius,  {{W(10, 22), W(22, 24), Above(24)}}},
    {{0, 25},       {0, 25},    1530,    AnyRadius,  {{W(10, 16), W(16, 18), Above(18)}}},
    {{0, 25},       {0, 25},    1535,    AnyRadius,  {{W(10, 11), W(11, 13), Above(13)}}},
    {{0, 25},       {0, 25},    1540,    AnyRadius,  {{Dash,      Dash,      Above(8)}}},
}};
// clang-format on

} // namespace

// 20 lines of 3 cells less 6 dashes make 54 rows. The 2 is the degree of the first cell.
extern constexpr std::array<VWidenNormRow, 54> WidenNorms617 = ToRows<54, 2>(Lines617);
// 26 lines of 4 cells less 3 dashes make 101 rows, with degrees from 1.
extern constexpr std::array<VWidenNormRow, 101> WidenNorms436 = ToRows<101, 1>(Lines436);

// The lookup jumps into the rows by speed, which works only while the bands are in order; a line
// put in the wrong place fails here.
static_assert(IsOrderedBySpeedBand(WidenNorms617));
static_assert(IsOrderedBySpeedBand(WidenNorms436));

namespace
{

// Both tables have one type whatever their row count, so the lookup can choose between them
// through a single reference.
constexpr VNormTable<VWidenNormRow> Table617 = MakeNormTable(WidenNorms617);
constexpr VNormTable<VWidenNormRow> Table436 = MakeNormTable(WidenNorms436);

} // namespace

// Returns a reference to a table row or to the shared empty row, so a miss shows as an empty
// widening interval.
const VWidenNormRow& FindWidenNorm(VDegree degree, const VSpeeds& speeds, double nominalGauge, double radius)
{
    const VNormTable<VWidenNormRow>& table = IsCP617InForce() ? Table617 : Table436;
    // A greatest speed above every band, or an unset one, is judged as the highest band: 300 km/h
    // uses the 201–250 rows.
    const VSpeed max = BandedMaxSpeed(table, speeds);
    const VSpeed freight = speeds.GetSpeed(FreightCategory);
    // Faster bands are skipped even if their freight band holds the freight speed, but slower ones
    // are still tried. At 220 km/h with freight 85 and nominal 1524 no faster line fits, and the
    // 101–120 line matches through its freight band 81–90.
    for (auto row = FirstRowAtOrBelow(table.rows, max); row != table.rows.end(); ++row)
        if (row->degree == degree && RowHoldsSpeeds(*row, max, freight) &&
            AlmostEqual(row->nominalGauge, nominalGauge) && row->radius.contains(radius))
            return *row;
    return EmptyNormRow<VWidenNormRow>;
}
