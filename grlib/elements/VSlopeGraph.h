#pragma once

// The slope band of the longitudinal profile: one box per profile element across the area's height, with a level
// line, a rising or falling diagonal or the arc of a vertical curve, and the element's slope text and length in
// metres inside the box where they fit.

#include <cstdint>
#include <memory>

#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

// The element kinds of a profile-element provider's flags.
enum VSlopeKind : std::uint64_t
{
    SLOPE_LEVEL = 0,
    SLOPE_RISING = 1,
    SLOPE_FALLING = 2,
    SLOPE_CONVEX = 3,  // an arc standing on the bottom edge
    SLOPE_CONCAVE = 4, // an arc hanging from the top edge
};

class VSlopeGraph : public VElement
{
public:
    // Both required. The provider's points: x the start and x size the length of an element (m), the flags its
    // kind, the label its slope text.
    VSlopeGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes);

    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
};
