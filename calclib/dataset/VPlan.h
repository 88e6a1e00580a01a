#pragma once

// The track of a ride in plan (PLAN): the (x, y) position of every frame, integrated from the corrected course
// along the absolute coordinate from (0, 0) at the first frame. Computed on demand, never stored.

#include <cstdint>
#include <vector>

#include "baselib/geometry/PlaneGeometry.h"
#include "calclib/params/VTemplateParameter.h"

class VDataSet;

class VPlan : public VParameterProto<VPlanePoint>
{
public:
    std::uint64_t GetCount() const override { return points.size(); }
    // Both raise std::out_of_range when i is not below the count.
    VPlanePoint& GetItem(std::uint64_t i) override { return points.at(i); }
    const VPlanePoint& GetItem(std::uint64_t i) const override { return points.at(i); }

    // True at once when loaded; false with the data set's last error text as the status when COURSE or
    // ABS_COORD does not load.
    bool Load(VDataSet& dataSet);
    void Unload();

    // The first and the last frame whose point has both coordinates non-zero, searched once; -1 when none.
    std::int64_t GetFirstValidIndex();
    std::int64_t GetLastValidIndex();

private:
    std::int64_t Search(bool fromStart) const;

    std::vector<VPlanePoint> points;
    // -2: not searched yet.
    std::int64_t firstValid = -2;
    std::int64_t lastValid = -2;
};
