/*
 * Looks up three acceleration limits for a train category and a curve radius. Each public function
 * first asks whether the option rules the case and only then searches the table, so an option
 * value replaces the table row for all three limits alike.
 */
#include "calclib/norms/AnpNorms.h"

#include "calclib/options/VDetectOptions.h"

// clang-format off
extern constexpr std::array<VAnpNormRow, 16> AnpNorms{{
    // closeToUnsafe  horizontal  norm   radius (m)                              category
    {0.65,            0.9,        0.7,   ClosedNorm(0, DBL_MAX),                 0},  // пасс
    {0.65,            0.9,        0.7,   ClosedNorm(0, DBL_MAX),                 1},  // груз
    {0.65,            0.9,        0.7,   ClosedNorm(0, DBL_MAX),                 2},  // прж
    {0.3,             0.5,        0.3,   ClosedNorm(0, DBL_MAX),                 3},  // ср взв
    {0.67,            0.9,        0.7,   {0, 1600, true, false},                 4},  // сапсан
    {0.77,            1.0,        0.8,   {1600, 3000, true, false},              4},
    {0.87,            1.1,        0.9,   {3000, DBL_MAX, true, false},           4},
    {1.1,             1.4,        1.2,   ClosedNorm(0, DBL_MAX),                 5},  // стриж
    {0.67,            0.9,        0.7,   AboveUpToNorm(0, 400),                  6},  // ласточка
    {0.95,            1.2,        1.0,   ClosedNorm(0, DBL_MAX),                 7},  // аллегро
    {1.4,             1.7,        1.5,   ClosedNorm(0, DBL_MAX),                 8},  // аллегро с нк
    {0.65,            0.9,        0.7,   ClosedNorm(0, DBL_MAX),                 9},  // н.эксп.
    {0.95,            1.2,        1.0,   ClosedNorm(0, DBL_MAX),                 10}, // тальго
    {0.65,            0.9,        0.7,   ClosedNorm(0, DBL_MAX),                 11}, // груз. до 120
    {0.65,            0.9,        0.7,   ClosedNorm(0, DBL_MAX),                 12}, // груз. до 140
    {0.65,            0.9,        0.7,   ClosedNorm(0, DBL_MAX),                 13}, // эксперимент
}};
// clang-format on

namespace
{

constexpr VSpeedCategory LastochkaCategory = 6;
// Above this radius, m, the option gives the norm of category 6.
constexpr double LastochkaOptionRadius = 400;

// Stands outside the table and is returned only when the search fails, so its category 0 is not
// matched against anything.
constexpr VAnpNormRow DefaultAnpNorms{0.65, 0.9, 0.7, NoNormValues, 0};

bool UsesLastochkaOption(VSpeedCategory category, double radius)
{
    // Strictly above, to fit the table row of this category, which includes 400: at 400 m the row
    // answers, at 401 m the option.
    return category == LastochkaCategory && radius > LastochkaOptionRadius;
}

double LastochkaOption()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(L"LST_ANP_NORMA").GetValue<double>();
}

const VAnpNormRow& FindAnpRow(VSpeedCategory category, double radius)
{
    // The bands of category 4 include their lower end and not their upper one, so a radius of 1600
    // falls into the second band, with the norm 0.8. The reference returned points to static data
    // and stays valid.
    for (const VAnpNormRow& row : AnpNorms)
        if (row.category == category && row.radius.contains(radius))
            return row;
    return DefaultAnpNorms;
}

} // namespace

double GetAnpNorm(VSpeedCategory category, double radius)
{
    // This has to come before the search: the row of category 6 ends at 400 m, so a larger radius
    // would find no row and get the default.
    if (UsesLastochkaOption(category, radius))
        return LastochkaOption();
    return FindAnpRow(category, radius).norm;
}

double FindAnpCloseToUnsafeNorm(VSpeedCategory category, double radius)
{
    // An option of 1.0 gives 0.97, the same distance as between 0.7 and 0.67 in the table row of
    // this category.
    if (UsesLastochkaOption(category, radius))
        return LastochkaOption() - 0.03;
    return FindAnpRow(category, radius).closeToUnsafe;
}

double GetAnpNormWithMargin(VSpeedCategory category, double radius)
{
    // An option of 1.0 gives 1.2; the rows of the table also keep 0.2 between the norm and this
    // limit.
    if (UsesLastochkaOption(category, radius))
        return LastochkaOption() + 0.2;
    return FindAnpRow(category, radius).horizontal;
}
