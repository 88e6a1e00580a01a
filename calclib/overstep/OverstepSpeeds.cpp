/*
 * Lowers a set of speeds by one step of a scale and looks up the permitted speed at a place. A
 * step searches a table, ordered from high to low, for the first row below the speeds in some
 * category, then lowers only the categories above that row. The instruction in force selects
 * between two tables, each built once.
 */
#include "calclib/overstep/OverstepSpeeds.h"

#include <algorithm>
#include <vector>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"

namespace
{
struct VStepRow
{
    int passenger, freight, emptyFreight, highSpeed;
    // Marks a row left out for the other instructions: from a high speed of 200 the next step is
    // 180 under ЦП-617 and 160 otherwise.
    bool inCP617Only;
};

// From the highest row to the lowest.
constexpr VStepRow StepRows[] = {
    {140, 90, 90, 250, false}, {140, 90, 90, 200, false}, {140, 90, 90, 180, true},  {140, 90, 90, 160, false},
    {140, 90, 90, 140, false}, {120, 80, 80, 120, false}, {100, 80, 80, 100, false}, {60, 60, 60, 60, false},
    {40, 40, 40, 40, false},   {25, 25, 25, 25, false},   {15, 15, 15, 15, false},   {0, 0, 0, 0, false},
};

std::vector<VSpeeds> BuildTable(bool cp617)
{
    std::vector<VSpeeds> table;
    for (const VStepRow& row : StepRows)
        if (cp617 || !row.inCP617Only)
            table.emplace_back(VSpeed(row.passenger), VSpeed(row.freight), VSpeed(row.emptyFreight),
                               VSpeed(row.highSpeed));
    return table;
}

const std::vector<VSpeeds>& StepTable(bool cp617)
{
    static const std::vector<VSpeeds> cp617Table = BuildTable(true);
    static const std::vector<VSpeeds> otherTable = BuildTable(false);
    return cp617 ? cp617Table : otherTable;
}

// One lower category is enough; a category unset on either side is ignored.
bool RowLiesBelow(const VSpeeds& row, const VSpeeds& speeds)
{
    return std::any_of(AllSpeedCategories.begin(), AllSpeedCategories.end(),
                       [&](VSpeedCategory c)
                       {
                           const VSpeed r = row.GetSpeed(c);
                           const VSpeed s = speeds.GetSpeed(c);
                           return r.IsSet() && s.IsSet() && r.GetValue() < s.GetValue();
                       });
}
} // namespace

VSpeeds StepDownSpeeds(const VSpeeds& speeds)
{
    return StepDownSpeedsOnTable(speeds, StepTable(IsInstructionCP617()));
}

VSpeeds StepDownSpeedsOnTable(const VSpeeds& speeds, const std::vector<VSpeeds>& table)
{
    // The first match is the nearest step only because the table runs from high to low. Passenger
    // 120 with freight 80 skips the row 120/80 and stops at 100/80.
    const auto row = std::find_if(table.begin(), table.end(),
                                  [&](const VSpeeds& candidate) { return RowLiesBelow(candidate, speeds); });
    // Reached when all speeds are unset or already at the bottom of the table. StepDownWhile
    // recognises the unchanged result and ends its loop.
    if (row == table.end())
        return speeds;
    VSpeeds result;
    for (VSpeedCategory c : AllSpeedCategories)
    {
        const VSpeed s = speeds.GetSpeed(c);
        if (!s.IsSet())
            continue;
        const VSpeed r = row->GetSpeed(c);
        // The row may be higher in some categories, so each takes the lower value: passenger 60
        // with freight 80 meets the row 60/60 and only freight drops.
        result.SetSpeed(c, r.IsSet() && r.GetValue() < s.GetValue() ? r : s);
    }
    return result;
}

VSpeed GetSpeedsAtCoord(double coord, VSpeedCategory category, const VOverstepSituation& situation)
{
    switch (SPEED_CHANGE_ALGORITHM::Instance().GetValue())
    {
    case 1:
        return situation.GetSpeeds(coord).GetSpeed(category);
    case 2:
        return situation.GetAprioriSpeeds(coord).GetSpeed(category);
    default:
        return situation.GetPlanElementSpeeds(coord).GetSpeed(category);
    }
}
