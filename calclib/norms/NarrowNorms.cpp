/*
 * Finds the interval of gauge narrowing that belongs to a degree at a nominal gauge and the speeds
 * of the place. The norms are written as compact lines with one interval per degree, and ToRows
 * unfolds them at compile time into rows of a single degree. FindNarrowNorm takes the table of the
 * instruction in force and returns the first row that fits, so the order of the lines decides
 * between overlapping speed bands.
 */
#include "calclib/norms/NarrowNorms.h"

#include "baselib/numeric/NumericFunctions.h"

namespace
{

// Marks lines without a freight band in the compact table.
constexpr VSpeedBand None = AbsentSpeedBand;

// One line of the instruction's table: a nominal gauge, its two speed bands and the intervals of consecutive
// degrees starting at firstDegree.
template <std::size_t Degrees> struct VNarrowNormLine
{
    double nominalGauge;
    VSpeedBand maxSpeedBand;
    VSpeedBand freightBand;
    // The position gives the degree: entry i belongs to the first degree plus i. The line does not
    // store that first degree; it is supplied to ToRows.
    std::array<VNormInterval, Degrees> narrowing;
};

// The first degree is given by the caller, while the numbers of degrees and lines are deduced from
// the array, so the result size follows from the table.
template <VDegree FirstDegree, std::size_t Degrees, std::size_t Lines>
constexpr std::array<VNarrowNormRow, Lines * Degrees> ToRows(const std::array<VNarrowNormLine<Degrees>, Lines>& lines)
{
    std::array<VNarrowNormRow, Lines * Degrees> rows{};
    std::size_t next = 0;
    // Rows come out line by line with rising degrees, which preserves the order of the lines for
    // the first-match search.
    for (const auto& line : lines)
        for (std::size_t i = 0; i < Degrees; ++i)
            rows[next++] = VNarrowNormRow(FirstDegree + static_cast<VDegree>(i), line.maxSpeedBand, line.freightBand,
                                          line.nominalGauge, line.narrowing[i]);
    return rows;
}

// clang-format off
constexpr std::array<VNarrowNormLine<4>, 21> Lines436{{
    // nominal  greatest      freight      degree 1                  degree 2                degree 3                degree 4
    {1520,      {201, 250},   None,        {{AboveUpToNorm(3, 3),    AboveUpToNorm(3, 5),    AboveUpToNorm(5, 6),    AboveNorm(6)}}},
    {1520,      {161, 200},   None,        {{AboveUpToNorm(3, 4),    AboveUpToNorm(4, 6),    AboveUpToNorm(6, 8),    AboveNorm(8)}}},
    {1520,      {141, 160},   None,        {{AboveUpToNorm(4, 5),    AboveUpToNorm(5, 7),    AboveUpToNorm(7, 8),    AboveNorm(8)}}},
    {1520,      {0, 140},     {0, 90},     {{ClosedNorm(4, 6),       AboveUpToNorm(6, 7),    AboveUpToNorm(7, 8),    AboveNorm(8)}}},
    {1524,      {121, 140},   None,        {{ClosedNorm(4, 8),       AboveUpToNorm(8, 10),   AboveUpToNorm(10, 12),  AboveNorm(12)}}},
    {1524,      {61, 120},    {61, 90},    {{ClosedNorm(4, 10),      AboveUpToNorm(10, 11),  AboveUpToNorm(11, 12),  AboveNorm(12)}}},
    {1524,      {0, 60},      {0, 60},     {{ClosedNorm(4, 10),      AboveUpToNorm(10, 11),  AboveUpToNorm(11, 12),  AboveNorm(12)}}},
    {1530,      {101, 120},   {81, 90},    {{ClosedNorm(4, 10),      AboveUpToNorm(10, 14),  AboveUpToNorm(14, 15),  AboveNorm(15)}}},
    {1530,      {61, 100},    {61, 80},    {{ClosedNorm(4, 10),      AboveUpToNorm(10, 14),  AboveUpToNorm(14, 15),  AboveNorm(15)}}},
    {1530,      {26, 60},     {26, 60},    {{ClosedNorm(4, 10),      AboveUpToNorm(10, 14),  AboveUpToNorm(14, 15),  AboveNorm(15)}}},
    {1530,      {0, 25},      {0, 25},     {{ClosedNorm(4, 12),      AboveUpToNorm(12, 16),  AboveUpToNorm(16, 18),  AboveNorm(18)}}},
    {1535,      {121, 140},   {81, 90},    {{ClosedNorm(4, 8),       AboveUpToNorm(8, 12),   AboveUpToNorm(12, 15),  AboveNorm(15)}}},
    {1535,      {101, 120},   {81, 90},    {{ClosedNorm(4, 12),      AboveUpToNorm(12, 16),  AboveUpToNorm(16, 18),  AboveNorm(18)}}},
    {1535,      {61, 100},    {61, 80},    {{ClosedNorm(4, 12),      AboveUpToNorm(12, 16),  AboveUpToNorm(16, 18),  AboveNorm(18)}}},
    {1535,      {26, 60},     {26, 60},    {{ClosedNorm(4, 14),      AboveUpToNorm(14, 16),  AboveUpToNorm(16, 18),  AboveNorm(18)}}},
    {1535,      {0, 25},      {0, 25},     {{ClosedNorm(4, 14),      AboveUpToNorm(14, 16),  AboveUpToNorm(16, 23),  AboveNorm(23)}}},
    {1540,      {121, 140},   {81, 90},    {{ClosedNorm(4, 16),      AboveUpToNorm(16, 18),  AboveUpToNorm(18, 20),  AboveNorm(20)}}},
    {1540,      {101, 120},   {81, 90},    {{ClosedNorm(4, 16),      AboveUpToNorm(16, 18),  AboveUpToNorm(18, 20),  AboveNorm(20)}}},
    {1540,      {61, 100},    {61, 80},    {{ClosedNorm(4, 16),      AboveUpToNorm(16, 18),  AboveUpToNorm(18, 20),  AboveNorm(20)}}},
    {1540,      {26, 60},     {26, 60},    {{ClosedNorm(4, 16),      AboveUpToNorm(16, 18),  AboveUpToNorm(18, 20),  AboveNorm(20)}}},
    {1540,      {0, 25},      {0, 25},     {{ClosedNorm(4, 16),      AboveUpToNorm(16, 20),  AboveUpToNorm(20, 28),  AboveNorm(28)}}},
}};

// There is no column for degree 1 here, so that degree finds no row under this instruction. For
// 1540 mm the greatest-speed bands end at 100 km/h.
constexpr std::array<VNarrowNormLine<3>, 13> Lines617{{
    // nominal  greatest      freight      degree 2                  degree 3                degree 4
    {1520,      {0, 140},     {0, 90},     {{AboveUpToNorm(4, 6),    AboveUpToNorm(6, 8),    AboveNorm(8)}}},
    {1524,      {0, 140},     {0, 90},     {{AboveUpToNorm(4, 10),   AboveUpToNorm(10, 12),  AboveNorm(12)}}},
    {1530,      {101, 140},   {81, 90},    {{AboveUpToNorm(4, 10),   AboveUpToNorm(10, 12),  AboveNorm(12)}}},
    {1530,      {61, 100},    {61, 80},    {{AboveUpToNorm(4, 10),   AboveUpToNorm(10, 15),  AboveNorm(15)}}},
    {1530,      {26, 60},     {26, 60},    {{AboveUpToNorm(4, 10),   AboveUpToNorm(10, 15),  AboveNorm(15)}}},
    {1530,      {0, 25},      {0, 25},     {{AboveUpToNorm(4, 10),   AboveUpToNorm(10, 15),  AboveNorm(15)}}},
    {1535,      {101, 140},   {81, 90},    {{AboveUpToNorm(4, 12),   AboveUpToNorm(12, 15),  AboveNorm(15)}}},
    {1535,      {61, 100},    {61, 80},    {{AboveUpToNorm(4, 12),   AboveUpToNorm(12, 18),  AboveNorm(18)}}},
    {1535,      {26, 60},     {26, 60},    {{AboveUpToNorm(4, 12),   AboveUpToNorm(12, 18),  AboveNorm(18)}}},
    {1535,      {0, 25},      {0, 25},     {{AboveUpToNorm(4, 12),   AboveUpToNorm(12, 18),  AboveNorm(18)}}},
    {1540,      {61, 100},    {61, 80},    {{AboveUpToNorm(4, 15),   AboveUpToNorm(15, 20),  AboveNorm(20)}}},
    {1540,      {26, 60},     {26, 60},    {{AboveUpToNorm(4, 15),   AboveUpToNorm(15, 20),  AboveNorm(20)}}},
    {1540,      {0, 25},      {0, 25},     {{AboveUpToNorm(4, 15),   AboveUpToNorm(15, 20),  AboveNorm(20)}}},
}};
// clang-format on

} // namespace

// The argument 2 must name the degree of the first column of Lines617. The 13 lines of 3 intervals
// give 39 rows; row index 3 is the first of the 1524 mm line, with degree 2 and the interval 4 to
// 10.
extern constexpr std::array<VNarrowNormRow, 39> NarrowNorms617 = ToRows<2>(Lines617);
// The 21 lines of 4 intervals give 84 rows, starting at degree 1. Adding a line changes the size,
// which must also be changed here and in the declaration.
extern constexpr std::array<VNarrowNormRow, 84> NarrowNorms436 = ToRows<1>(Lines436);

namespace
{

// Built from the unfolded rows, so these definitions have to follow the two arrays above.
constexpr VNormTable<VNarrowNormRow> Table617 = MakeNormTable(NarrowNorms617);
constexpr VNormTable<VNarrowNormRow> Table436 = MakeNormTable(NarrowNorms436);

} // namespace

const VNormInterval& FindNarrowNorm(VDegree degree, const VSpeeds& speeds, double nominalGauge)
{
    // Chosen at each call, so no state is kept between lookups.
    const VNormTable<VNarrowNormRow>& table = IsCP617InForce() ? Table617 : Table436;
    const VSpeed max = BandedMaxSpeed(table, speeds);
    const VSpeed freight = speeds.GetSpeed(FreightCategory);
    // All rows are scanned because the speed bands start again at each gauge. The gauge is a
    // double and is compared with a tolerance. Either speed can select a row: under 617, for 1535
    // mm at 90 km/h greatest and 85 km/h freight, the 101-140 line is met first and fits through
    // its freight band, so degree 3 is 12 to 15 mm and not 12 to 18.
    for (const VNarrowNormRow& row : table.rows)
        if (row.degree == degree && AlmostEqual(row.nominalGauge, nominalGauge) && RowHoldsSpeeds(row, max, freight))
            return row.narrowing;
    // Reached for a gauge, degree or pair of speeds without a row. The caller gets a reference to
    // an empty interval rather than an error, so such a narrowing matches no degree.
    return EmptyNormRow<VNarrowNormRow>.narrowing;
}
