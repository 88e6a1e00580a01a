// Draining finished runs of an excess finder.

#include "calclib/signal/VOverstepList.h"

#include "calclib/signal/VExcess.h"

void DrainExcesses(VFindExcess& finder, const std::function<void(const VPointSequence&)>& make)
{
    while (finder.HasData())
    {
        // The local pointer is taken before Pop, so the excess can still be reached while make
        // reads its points.
        const VExcessPtr excess = finder.Front();
        finder.Pop();
        if (excess && !excess->points.empty())
            make(excess->points);
    }
}
