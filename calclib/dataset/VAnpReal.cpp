#include "calclib/dataset/VAnpReal.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/params/SharedConstants.h"
#include "calclib/situation/VPlanElemList.h"

namespace
{
const wchar_t* const MissingInputText = L"Необходимый параметр не загружен";

// Category 3 has no speeds of its own: it runs at 0.75 of the freight speed.
template <class Lookup> std::int32_t SpeedOfCategory(VSpeedCategory category, Lookup lookup)
{
    if (category != AverageWeightCategory)
        return lookup(category);
    const std::int32_t freight = lookup(FreightCategory);
    if (freight == -1)
        return -1;
    return static_cast<std::int32_t>(std::nearbyint(0.75 * freight));
}

bool WithRamps()
{
    return SPEED_CHANGE_ALGORITHM::Instance().GetValue() == 2;
}

// The curvature and level codes of the category.
std::pair<std::int32_t, std::int32_t> InputCodes(VSpeedCategory category)
{
    if (HIGH_SPEED_CATEGORIES.contains(category))
        return {PRM_AWMA_CURV, PRM_AWMA_LEVEL};
    return {PRM_AWMA_CURV_LOW, PRM_AWMA_LEVEL_LOW};
}

// The frames that lie on an incomplete curve or an exit to a side track.
std::vector<bool> SideFrames(const VPlanElemList& elements, const VAbsCoordData& coords)
{
    const std::uint64_t n = coords.GetCount();
    std::vector<bool> side(static_cast<std::size_t>(n), false);
    if (n == 0)
        return side;
    for (const VPlanElement& element : elements.GetRecords())
    {
        if (element.kind != PLAN_ELEM_INCOMPLETE_CURVE && element.kind != PLAN_ELEM_SIDEWAY)
            continue;
        std::uint64_t a = coords.FindIndex(element.absStart, VClamp::On);
        std::uint64_t b = coords.FindIndex(element.absEnd, VClamp::On);
        if (a > b)
            std::swap(a, b);
        // The search gives a neighbour of the coordinate: one frame more on each side is tested.
        a = a > 0 ? a - 1 : 0;
        b = std::min(b + 1, n - 1);
        for (std::uint64_t i = a; i <= b; ++i)
        {
            const double x = coords.GetItem(i);
            if (element.absStart <= x && x <= element.absEnd)
                side[static_cast<std::size_t>(i)] = true;
        }
    }
    return side;
}

// What both computations read of the ride.
struct VAnpInputs
{
    const VParameter& curv;
    const VParameter& level;
    const VAbsCoordData& coords;
    const VAprinfo& aprinfo;
    // Frames on an incomplete curve or an exit to a side track.
    std::vector<bool> side;
    // Frames where the coordinate and both series have values: all of them, but in a damaged file.
    std::uint64_t count;
};

// Loads the curvature and level of the category and creates the result with one 0 a frame; nothing, with the
// result's status text set, when an input does not load.
std::optional<VAnpInputs> PrepareInputs(VParameter& result, VDataSet& dataSet, VSpeedCategory category)
{
    const auto [curvCode, levelCode] = InputCodes(category);
    if (!dataSet.Load(curvCode) || !dataSet.Load(levelCode))
    {
        result.message = MissingInputText;
        return std::nullopt;
    }
    const VParameter& curv = dataSet.GetParameter(curvCode);
    const VParameter& level = dataSet.GetParameter(levelCode);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const std::uint64_t n = coords.GetCount();
    result.Create(n, 0, 0.0f);
    return VAnpInputs{curv,
                      level,
                      coords,
                      dataSet.GetAprinfo(),
                      SideFrames(dataSet.GetPlanElemList(PRM_PLAN_ELEM_LIST), coords),
                      std::min({n, curv.GetCount(), level.GetCount()})};
}
} // namespace

std::int32_t GetAnpSpeedAt(const VAprinfo& aprinfo, VSpeedCategory category, double x)
{
    const bool ramps = WithRamps();
    return SpeedOfCategory(category, [&](VSpeedCategory c)
                           { return ramps ? aprinfo.GetSpeedWithRamps(c, x) : aprinfo.GetSpeed(c, x).GetValue(); });
}

std::int32_t GetAnpMinSpeedIn(const VAprinfo& aprinfo, VSpeedCategory category, double x, double from, double to)
{
    const bool ramps = WithRamps();
    return SpeedOfCategory(category,
                           [&](VSpeedCategory c)
                           {
                               if (ramps)
                                   return aprinfo.GetSpeedWithRamps(c, x);
                               // A window inside one speed record, as nearly every one is, takes that record's
                               // speed without walking the whole list.
                               const std::int64_t k = aprinfo.speedList.FindIndex(from);
                               if (k >= 0)
                               {
                                   const VAprinfoSpeedRecord& record =
                                       aprinfo.speedList.GetRecords()[static_cast<std::size_t>(k)];
                                   if (to < record.end)
                                       return record.spd.GetSpeed(c).GetValue();
                               }
                               return aprinfo.GetMinSpeedForCategory(c, from, to).GetValue();
                           });
}

bool VAnpReal::Load(VDataSet& dataSet, VSpeedCategory category)
{
    if (loaded)
        return true;
    const std::optional<VAnpInputs> in = PrepareInputs(*this, dataSet, category);
    if (!in)
        return false;
    for (std::uint64_t i = 1; i < in->count; ++i)
    {
        const std::int32_t v = GetAnpSpeedAt(in->aprinfo, category, in->coords.GetItem(i));
        if (v == -1)
            continue;
        if (in->side[static_cast<std::size_t>(i)])
            SetCorrupt(i, true);
        else
            values[static_cast<std::size_t>(i)] =
                static_cast<float>(AnpByCurvature(v, in->curv.GetItem(i), in->level.GetItem(i)));
    }
    ResetCaches();
    return true;
}

bool VPsiReal::Load(VDataSet& dataSet, VSpeedCategory category)
{
    if (loaded)
        return true;
    const std::optional<VAnpInputs> in = PrepareInputs(*this, dataSet, category);
    if (!in)
        return false;
    const VAbsCoordData& coords = in->coords;
    const std::uint64_t n = coords.GetCount();
    const std::uint64_t m = in->count;
    for (std::uint64_t i = 1; i < n; ++i)
    {
        const double x = coords.GetItem(i);
        const std::uint64_t p = coords.FindIndex(x - Window / 2, VClamp::Off);
        const std::uint64_t q = coords.FindIndex(x + Window / 2, VClamp::Off);
        if (!(p < m && q < m))
            continue;
        if (in->side[static_cast<std::size_t>(i)])
        {
            SetCorrupt(i, true);
            continue;
        }
        const double xp = coords.GetItem(p);
        const double xq = coords.GetItem(q);
        const std::int32_t v = GetAnpMinSpeedIn(in->aprinfo, category, x, xp, xq);
        // A rate at speed -1 would be a number without meaning: the frame keeps 0, as in the acceleration.
        if (v == -1)
            continue;
        const double a1 = AnpByCurvature(v, in->curv.GetItem(p), in->level.GetItem(p));
        const double a2 = AnpByCurvature(v, in->curv.GetItem(q), in->level.GetItem(q));
        values[static_cast<std::size_t>(i)] = static_cast<float>(AnpRiseRate(v, a1, a2, xp, xq));
    }
    ResetCaches();
    return true;
}
