#include "calclib/signal/VConstantFilter.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"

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
    const double span = PointDequeSpan(run);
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
    Emit(PointDequeMiddlePoint(run));
    run.clear();
}
