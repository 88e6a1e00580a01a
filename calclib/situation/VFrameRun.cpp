#include "calclib/situation/VFrameRun.h"

#include <memory>

namespace
{
// A copy of the frame (its measured values among them) at the coordinate mirrored about the pivot.
VKespParameterPtr Reflect(const VKespParameter& frame, double pivot)
{
    auto copy = std::make_shared<VKespParameter>(frame);
    copy->absCoord = 2 * pivot - frame.absCoord;
    copy->coordinate = copy->absCoord;
    copy->correctedCoord = copy->absCoord;
    copy->wayMarkers.clear();
    return copy;
}
} // namespace

void CompleteRunAtStart(VFrameRun& run)
{
    if (run.empty())
        return;
    const double pivot = run.front()->absCoord;
    const std::size_t count = run.size();
    // Each copy goes in front of the previous one, so the source frames are read by index from the original part.
    for (std::size_t i = 0; i < count; ++i)
        run.push_front(Reflect(*run[2 * i], pivot));
}

void CompleteRunAtEnd(VFrameRun& run)
{
    if (run.size() < 2)
        return;
    const double pivot = run.back()->absCoord;
    const std::size_t last = run.size() - 1;
    for (std::size_t i = last; i >= 1; --i)
        run.push_back(Reflect(*run[i], pivot));
}
