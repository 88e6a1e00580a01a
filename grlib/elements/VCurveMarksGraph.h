#pragma once

// The graph on which the user marks a ride's curves: the marks of each curve joined into a translucent green
// polygon, and a flag per mark (VCurveMarkElement) to point at and drag. A press on free graph adds a mark; the
// provider's current point follows the mouse.

#include <cstdint>
#include <memory>
#include <vector>

#include "grlib/elements/VCurveMarkElement.h"

class VCurveMarksGraph : public VElement
{
public:
    // Both pointers required.
    VCurveMarksGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                     VColour fillColour, std::int32_t clipSides);

    // A press goes to the one mark under it whose point lies nearest; every mark sees the release and each motion
    // (after the current point has been cleared); a press that no mark takes, strictly inside the area, inserts a
    // mark there.
    bool ProcessEvent(VEvent& event) override;
    // The curves' polygons, then the visible marks; a changed number of marks rebuilds every mark element.
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
    VColour fillColour;
    std::int32_t clipSides;
    // One per provider point, index i at position i.
    std::vector<std::shared_ptr<VCurveMarkElement>> marks;
};
