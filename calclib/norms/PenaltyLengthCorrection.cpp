/*
 * Raises the base penalty points of an overstep by its length. Both public functions hand their
 * own table and length steps to one shared template, which finds the row by its base points and
 * then the column by the length. The result is read from the table, not computed, so the growth
 * need not be even from column to column.
 */
#include "calclib/norms/PenaltyLengthCorrection.h"

#include "baselib/strlib/VException.h"

#include <span>
#include <string>

// clang-format off
extern constexpr std::array<std::array<std::int32_t, 7>, 11> LevelPenaltyByLength{{
    // base  >30  >40  >50  >60  >80  >100 m
    {1,      2,   3,   4,   5,   6,   8},
    {2,      3,   4,   5,   6,   7,   9},
    {3,      4,   5,   6,   7,   8,   11},
    {4,      5,   6,   7,   8,   9,   13},
    {6,      7,   8,   9,   10,  11,  15},
    {18,     20,  22,  24,  26,  28,  34},
    {20,     22,  24,  26,  28,  30,  40},
    {24,     26,  28,  30,  32,  34,  50},
    {32,     34,  36,  38,  40,  42,  58},
    {50,     54,  58,  62,  66,  70,  80},
    {100,    110, 120, 130, 140, 150, 150},
}};

// The keys differ from the level table's: 5 and 10 are keys only here, 4 and 6 only there, so
// points of one family can't be passed to the other's function.
extern constexpr std::array<std::array<std::int32_t, 11>, 10> GaugePenaltyByLength{{
    // base  >4   >8   >12  >16  >20  >24  >28  >32  >36  >40 m
    {1,      2,   3,   4,   5,   6,   7,   8,   9,   10,  11},
    {2,      3,   4,   5,   6,   7,   8,   9,   10,  11,  12},
    {3,      4,   5,   6,   7,   8,   9,   10,  11,  12,  13},
    {5,      6,   7,   8,   9,   10,  11,  12,  13,  14,  15},
    {10,     11,  12,  13,  14,  15,  16,  17,  18,  20,  22},
    {18,     20,  22,  24,  26,  28,  30,  32,  34,  36,  38},
    {24,     26,  28,  30,  32,  34,  36,  38,  40,  42,  44},
    {32,     34,  36,  38,  40,  42,  44,  46,  48,  50,  52},
    {50,     53,  56,  60,  64,  68,  72,  76,  80,  85,  90},
    {100,    105, 110, 115, 120, 125, 130, 135, 140, 145, 150},
}};
// clang-format on

namespace
{

// Upper ends of the length steps of the columns before the last, m; a length above all of them takes the last.
constexpr std::array<double, 6> LevelLengthSteps{30, 40, 50, 60, 80, 100};
constexpr std::array<double, 10> GaugeLengthSteps{4, 8, 12, 16, 20, 24, 28, 32, 36, 40};
// A length above every step gives a column equal to the number of steps, so each row needs one
// column more than there are steps, or the lookup would read past its end.
static_assert(LevelLengthSteps.size() + 1 == LevelPenaltyByLength[0].size());
static_assert(GaugeLengthSteps.size() + 1 == GaugePenaltyByLength[0].size());

// The number of steps the length lies above; NaN lies above none.
std::size_t LengthColumn(std::span<const double> steps, double length)
{
    std::size_t column = 0;
    // The strict comparison keeps a length equal to a step in the lower column: a level length of
    // 30 stays in column 0, while 45 passes 30 and 40 and gives column 2, turning 6 base points
    // into 8.
    while (column < steps.size() && length > steps[column])
        ++column;
    return column;
}

template <std::size_t Columns, std::size_t Rows>
std::int32_t AdjustByLength(const std::array<std::array<std::int32_t, Columns>, Rows>& table,
                            std::span<const double> steps, double length, std::int32_t points, const char* file,
                            int line)
{
    // 0 is no key of either table, so without this early return an overstep without points would
    // end in the error below.
    if (points == 0)
        return 0;
    for (const auto& row : table)
        if (row[0] == points)
            return row[LengthColumn(steps, length)];
    // The file and line come from the public function, so the error tells which of the two tables
    // lacked the key.
    ThrowLocationError(L"Нет поправки на длину для " + std::to_wstring(points) + L" баллов", file, line);
}

} // namespace

std::int32_t AdjustLevelPenaltyByLength(double length, std::int32_t points)
{
    return AdjustByLength(LevelPenaltyByLength, LevelLengthSteps, length, points, __FILE__, __LINE__);
}

std::int32_t AdjustGaugePenaltyByLength(double length, std::int32_t points)
{
    return AdjustByLength(GaugePenaltyByLength, GaugeLengthSteps, length, points, __FILE__, __LINE__);
}
