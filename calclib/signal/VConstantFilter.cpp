/*
 * Holds back points while their value repeats and passes on one point per run. Put ends a run when
 * the value changes, so a point leaves only after a later Put or a Flush, and the caller must
 * flush after the last point.
 */
#include "calclib/signal/VConstantFilter.h"

#include <cmath>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "calclib/signal/VPointSpan.h"

VConstantFilter::VConstantFilter(double maxConstantLength, VConstantFilterState state)
    : maxConstantLength(maxConstantLength), state(state)
{
}

void VConstantFilter::Put(const VPoint& point)
{
    if (!IsActive())
    {
        Emit(point);
        return;
    }
    // Exact comparison on purpose: NaN always differs, so it never joins a run.
    if (!run.empty() && !(point.value == run.back().value))
        Flush();
    run.push_back(point);
    const double span = std::fabs(run.back().coord - run.front().coord);
    // The run is flushed before the state changes, so its middle point still goes out ahead of the
    // unfiltered ones. Nothing sets the state back to Active.
    if (span > maxConstantLength)
    {
        VLogStream(LogLevelWarn) << L"Значение параметра не менялось на длине " << span << L" м";
        Flush();
        state = VConstantFilterState::Inactive;
    }
}

void VConstantFilter::Flush()
{
    if (run.empty())
        return;
    if (run.size() == 1)
        Emit(run.front());
    else
    {
        const double middle = (run.front().coord + run.back().coord) / 2;
        Emit(PointDequeNearestPoint(VPointSpan({}, run.data(), run.size()), middle));
    }
    run.clear();
}
