// The wear oversteps of a curve: built once per set of marks by the wear overstep builder of the detectors.

#include "calclib/situation/VCurveWearOverstepBuilder.h"

#include <algorithm>
#include <mutex>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VFrameRecordSource.h"
#include "calclib/situation/CurveRangeStatistics.h"
#include "calclib/situation/VSituation.h"

namespace
{

struct VBuilderHolder
{
    std::mutex lock;
    std::shared_ptr<const VCurveWearOverstepBuilder> builder;
};

VBuilderHolder& Holder()
{
    static VBuilderHolder holder;
    return holder;
}

} // namespace

void SetCurveWearOverstepBuilder(std::shared_ptr<const VCurveWearOverstepBuilder> builder)
{
    VBuilderHolder& holder = Holder();
    const std::lock_guard guard(holder.lock);
    holder.builder = std::move(builder);
}

std::shared_ptr<const VCurveWearOverstepBuilder> GetCurveWearOverstepBuilder()
{
    VBuilderHolder& holder = Holder();
    const std::lock_guard guard(holder.lock);
    return holder.builder;
}

const std::optional<VCurveWearOversteps>& VCurve::FillWearOverstepCache(VDataSet& dataSet) const
{
    if (wearOverstepCache)
        return wearOverstepCache;
    const std::shared_ptr<const VCurveWearOverstepBuilder> builder = GetCurveWearOverstepBuilder();
    if (!builder)
        return wearOverstepCache;

    EnsureParameterLoaded(dataSet, PRM_UNI_WEAR);
    EnsureParameterLoaded(dataSet, PRM_SUM_WEAR);
    EnsureParameterLoaded(dataSet, PRM_APRINFO);
    EnsureParameterLoaded(dataSet, PRM_SITUATION);
    const VSituation& situation = VSituation::CheckInstance(VSituation::Instance());
    const std::uint64_t first =
        levelMarks.empty() ? planMarks.at(0).index : std::min(planMarks.at(0).index, levelMarks.front().index);
    const std::uint64_t last =
        levelMarks.empty() ? planMarks.back().index : std::max(planMarks.back().index, levelMarks.back().index);
    const std::uint64_t end = std::min<std::uint64_t>(last + 1, dataSet.GetAbsCoord().GetCount());
    // Every frame of the curve lies in a curve of the curve's side, as the curve detector of the chain marks
    // it: the wear is read from the rail that the sign picks.
    const std::int32_t side = GetSide();
    std::deque<VKespParameterPtr> frames;
    const VFrameRecordSource records(dataSet);
    for (std::uint64_t i = first; i < end; ++i)
    {
        VKespParameterPtr frame = records.Make(dataSet.GetAprinfo(), i);
        frame->curveSign = side;
        frames.push_back(std::move(frame));
    }
    wearOverstepCache = builder->GetWearOversteps(frames, situation);
    return wearOverstepCache;
}

VCurveWearOversteps VCurve::GetWearOversteps(VDataSet& dataSet) const
{
    const std::optional<VCurveWearOversteps>& cache = FillWearOverstepCache(dataSet);
    if (!cache)
        LOCATION_ERROR(L"Не задан построитель отступлений износа для кривых");
    return *cache;
}
