#pragma once

// The oversteps a derived computation of a ride finds, in the order found, with the loaded flag of the data
// set's members.

#include <cstdint>
#include <deque>
#include <functional>

#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/signal/VPoint.h"

struct VExcess;
class VFindExcess;

class VOverstepList
{
public:
    bool loaded = false;
    std::deque<VBasicOverstepPtr> oversteps;

    std::size_t GetCount() const { return oversteps.size(); }
    const VBasicOverstepPtr& GetItem(std::size_t i) const { return oversteps.at(i); }
    void Clear() { oversteps.clear(); }
    void Add(VBasicOverstepPtr overstep) { oversteps.push_back(std::move(overstep)); }
};

// The oversteps of one rail.
class VSideOverstepList : public VOverstepList
{
public:
    explicit VSideOverstepList(std::int32_t side = -1) : side(side) {}
    // -1 left, 1 right.
    std::int32_t side;
};

// The point of a series at a frame index, with the frame's counters and positions.
using VPointAt = std::function<VPoint(std::uint64_t)>;

// Takes every run the finder has finished and hands its points to make, in order.
void DrainExcesses(VFindExcess& finder, const std::function<void(const VPointSequence&)>& make);
