/*
 * Candidates gather in a cluster until one arrives that is too far from all of them; SelectWorst
 * then moves the cluster's survivors to the output, and the newcomer starts the next cluster.
 * Flush and Clear close the last cluster the same way. A disabled selector skips the clustering
 * and queues each candidate directly.
 */
#include "calclib/kmscore/VWorstOverstepSelector.h"

#include <algorithm>

#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "calclib/detectors/VDetectorNode.h"

VWorstOverstepSelector::VWorstOverstepSelector(double distance, bool enabled) : distance(distance), enabled(enabled) {}

VWorstOverstepSelector::~VWorstOverstepSelector()
{
    if (!input.empty())
        GetProgramLog().Write(VLogRecord(L"VWorstOverstepSelector: input buffer is not empty", LogLevelError));
    if (!output.empty())
        GetProgramLog().Write(VLogRecord(L"VWorstOverstepSelector: output buffer is not empty", LogLevelError));
}

void VWorstOverstepSelector::Put(const VBasicOverstepPtr& overstep)
{
    if (!overstep)
        NULL_POINTER_ERROR;
    if (!enabled)
    {
        output.push_back(overstep);
        return;
    }
    // Nearness to one member is enough, so a cluster can grow past the distance: with a distance
    // of 50, point-like candidates at 0, 40 and 80 m form one cluster although its ends are 80 m
    // apart.
    const bool joins = std::any_of(input.begin(), input.end(),
                                   [&](const VBasicOverstepPtr& candidate)
                                   { return candidate->GetMinDistance(*overstep) < distance; });
    if (!joins)
        SelectWorst();
    lastCoord = overstep->GetCoord();
    // The input is empty here exactly when a new cluster begins, as SelectWorst leaves nothing in
    // it.
    if (input.empty())
        firstCoord = lastCoord;
    input.push_back(overstep);
}

VBasicOverstepPtr& VWorstOverstepSelector::Front()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    return output.front();
}

void VWorstOverstepSelector::Pop()
{
    if (output.empty())
        OUT_OF_BOUNDS_ERROR;
    output.pop_front();
}

// The closing sort covers the whole output, earlier selections included. Direction -1 gives rising
// coordinates and +1 falling ones; at the initial 0 all keys are equal and the order of selection
// stays.
void VWorstOverstepSelector::SelectWorst()
{
    // Candidates this close to the worst of a round are its duplicates; the others go round again.
    const double near = WAVE_SELECTOR_DISTANCE::Instance().GetValue();
    while (!input.empty())
    {
        // Held by value, because erasing from the deque would invalidate a reference into it.
        const VBasicOverstepPtr worst = *WorstInRange(input.begin(), input.end());
        output.push_back(worst);
        // With a limit of 20, a worst at 100 m removes a candidate at 110 m, while one at 140 m
        // stays for the next round. Comparing the pointers removes the worst itself whatever the
        // limit, so each round shrinks the input and the loop ends.
        std::erase_if(input, [&](const VBasicOverstepPtr& candidate)
                      { return candidate == worst || candidate->GetMinDistance(*worst) <= near; });
    }
    // Stable: oversteps of one coordinate keep the order of selection.
    std::stable_sort(output.begin(), output.end(),
                     [&](const VBasicOverstepPtr& a, const VBasicOverstepPtr& b)
                     { return -direction * a->GetCoord() < -direction * b->GetCoord(); });
}
