/*
 * Finds the largest permitted ramp by choosing a speed column from the train category and then
 * binary-searching that column for the speed. All categories share the rows and norms but read
 * their speeds from different columns. The search runs from the table's end, where speeds are
 * lowest, and relies on the column order checked at compile time.
 */
#include "calclib/norms/TapNorms.h"

#include <algorithm>
#include <ranges>

// clang-format off
extern constexpr std::array<VTapNormRow, 20> TapNorms{{
    // cat. 12  cat. 11  other  passenger  norm
    {140,       120,     90,    250,       0.7},
    {140,       120,     90,    220,       0.8},
    {140,       120,     90,    200,       0.9},
    {140,       120,     90,    180,       1.0},
    {140,       120,     90,    160,       1.1},
    {140,       120,     90,    140,       1.2},
    {90,        90,      90,    120,       1.4},
    {90,        90,      90,    110,       1.5},
    {90,        90,      90,    100,       1.6},
    {90,        90,      90,    95,        1.7},
    {85,        85,      85,    90,        1.8},
    {80,        80,      80,    85,        1.9},
    {75,        75,      75,    80,        2.1},
    {70,        70,      70,    75,        2.3},
    {65,        65,      65,    70,        2.5},
    {60,        60,      60,    65,        2.7},
    {55,        55,      55,    55,        2.9},
    {50,        50,      50,    50,        3.0},
    {40,        40,      40,    40,        3.1},
    {25,        25,      25,    25,        3.2},
}};
// clang-format on

namespace
{

// Equal neighbours are allowed, since several columns repeat a speed over many rows; a rise in any
// column would break the binary search.
constexpr bool ColumnsNeverIncrease()
{
    for (std::size_t i = 1; i < TapNorms.size(); ++i)
    {
        const VTapNormRow& a = TapNorms[i - 1];
        const VTapNormRow& b = TapNorms[i];
        if (b.speedCategory12 > a.speedCategory12 || b.speedCategory11 > a.speedCategory11 ||
            b.speedOther > a.speedOther || b.speedPassenger > a.speedPassenger)
            return false;
    }
    return true;
}
static_assert(ColumnsNeverIncrease(), "the lookup searches the columns from the end as ascending");

using VTapColumn = std::int32_t VTapNormRow::*;

VTapColumn TapColumn(VSpeedCategory category)
{
    // The binary search needs the category list to stay ascending when a category is added.
    if (std::ranges::binary_search(TapPassengerCategories, category))
        return &VTapNormRow::speedPassenger;
    if (category == FastFreight120Category)
        return &VTapNormRow::speedCategory11;
    if (category == FastFreight140Category)
        return &VTapNormRow::speedCategory12;
    return &VTapNormRow::speedOther;
}

} // namespace

double FindTapNorm(VSpeedCategory category, VSpeed speed)
{
    const VTapColumn column = TapColumn(category);
    // Gives the first row from the end whose column speed is not below the given one. For a
    // category in the other column, 86 skips the 85 row and stops at the last of the rows with 90,
    // norm 1.7; a passenger category at 86 stops at its own 90 row, norm 1.8.
    const auto found = std::lower_bound(TapNorms.rbegin(), TapNorms.rend(), speed,
                                        [column](const VTapNormRow& row, VSpeed value)
                                        { return SpeedLess(VSpeed(row.*column), value); });
    // The end is reached when even the first row is too slow, such as 100 in the other column.
    return found == TapNorms.rend() ? 0.0 : found->norm;
}
