#pragma once

// The last mouse position over a drawing, in device units, as one point: the cross-hair follows it. The
// drawing registers it as the handler of its mouse-motion events.

#include "grlib/providers/VXOrderedDataProvider.h"

class VMousePositionData : public VXOrderedDataProvider
{
public:
    // A motion event stores its position and answers true; any other event changes nothing and answers false.
    bool ProcessEvent(VEvent& event) override;

    std::uint64_t GetCount() const override { return 1; }
    double GetX(std::uint64_t) const override { return x; }
    double GetY(std::uint64_t) const override { return y; }
    double GetMinX() const override { return x; }
    double GetMaxX() const override { return x; }
    double GetMinY() const override { return y; }
    double GetMaxY() const override { return y; }

private:
    double x = 0;
    double y = 0;
};
