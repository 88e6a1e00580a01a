#pragma once

// The oversteps of one band of a ride graph sheet, in the order the sheet adds them: each a box from its start
// along its length, as high as its degree.

#include <cstdint>
#include <deque>
#include <string>

#include "calclib/overstep/VBasicOverstep.h"
#include "grlib/providers/VDataProvider.h"

class VKESPOverstepData : public VDataProvider
{
public:
    // Every index accessor raises std::out_of_range at or past the count.
    std::uint64_t GetCount() const override { return oversteps.size(); }
    // The smaller of start and end.
    double GetX(std::uint64_t index) const override;
    double GetY(std::uint64_t index) const override;
    double GetSizeX(std::uint64_t index) const override;
    // The degree; 4 for a restricting overstep of degree 0.
    double GetSizeY(std::uint64_t index) const override;
    // 1 for an excluded overstep.
    std::uint64_t GetFlags(std::uint64_t index) const override;
    std::wstring GetLabel(std::uint64_t index) const override;
    // x of the first and of the last overstep; 0 when empty.
    double GetMinX() const override;
    double GetMaxX() const override;

    void AddOverstep(const VBasicOverstepPtr& overstep) { oversteps.push_back(overstep); }
    void Clear() { oversteps.clear(); }

private:
    const VBasicOverstep& Overstep(std::uint64_t index) const { return *oversteps.at(index); }

    std::deque<VBasicOverstepPtr> oversteps;
};
