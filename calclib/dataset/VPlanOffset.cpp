/*
 * Compares the measured plan with the ideal one frame by frame, taking the ideal points before and
 * after a frame as the reference line. Load fetches both plans from the data set and hands them to
 * Build, which fills the whole ride once; UpdateRange recomputes a run of frames after a change.
 * Both write the values straight through GetItem, so they finish with ResetCaches.
 */
#include "calclib/dataset/VPlanOffset.h"

#include <cmath>

#include "baselib/geometry/PlaneGeometry.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VIdealPlan.h"
#include "calclib/dataset/VPlan.h"

bool VPlanOffset::Load(VDataSet& dataSet)
{
    return Build(dataSet.GetPlan(), dataSet.GetIdealPlan(model ? PRM_MODEL_IDEAL_PLAN : PRM_IDEAL_PLAN));
}

bool VPlanOffset::Build(VPlan& plan, const VIdealPlan& ideal)
{
    if (loaded)
        return true;
    // One index addresses both plans, so their lengths must agree.
    if (!plan.loaded || !ideal.loaded || ideal.GetCount() != plan.GetCount())
    {
        message = L"Необходимый параметр не загружен";
        return false;
    }
    Create(plan.GetCount(), 0, 0.0f);
    const std::int64_t b = plan.GetFirstValidIndex();
    const std::int64_t l = plan.GetLastValidIndex();
    // Rejects -1, the answer for no valid point. Stopping before l keeps i + 1 inside the plan,
    // and frame l keeps its 0.
    if (b >= 0 && b < l)
    {
        for (auto i = static_cast<std::uint64_t>(b); i < static_cast<std::uint64_t>(l); ++i)
        {
            if (i == 0)
                continue;
            const VLineEquation chord = LineByTwoPoints(ideal.GetItem(i - 1), ideal.GetItem(i + 1));
            // The factor scales the distance: 0.03 from the chord is stored as 3.
            GetItem(i) = static_cast<float>(100 * DistancePointToLine(plan.GetItem(i), chord));
        }
    }
    ResetCaches();
    message.clear();
    return true;
}

void VPlanOffset::UpdateRange(VDataSet& dataSet, std::uint64_t first, std::uint64_t last)
{
    const VPlan& plan = dataSet.GetPlan();
    const VIdealPlan& ideal = dataSet.GetIdealPlan(model ? PRM_MODEL_IDEAL_PLAN : PRM_IDEAL_PLAN);
    if (plan.GetCount() != GetCount())
        Create(plan.GetCount(), 0, 0.0f);
    if (first >= last || last >= GetCount() || ideal.GetCount() != plan.GetCount())
        return;
    for (std::uint64_t i = first; i <= last; ++i)
    {
        // The first and last frames lack a neighbour on one side, so no chord can be drawn there.
        if (i == 0 || i + 1 >= GetCount())
        {
            GetItem(i) = 0;
            continue;
        }
        const VLineEquation chord = LineByTwoPoints(ideal.GetItem(i - 1), ideal.GetItem(i + 1));
        GetItem(i) = static_cast<float>(100 * DistancePointToLine(plan.GetItem(i), chord));
    }
    ResetCaches();
    loaded = true;
}
