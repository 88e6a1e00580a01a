#pragma once

// The profile band of track-side objects: every object's profile pictogram at its point of the longitudinal
// profile, with its name and picket written upward beside it. Figures closer than 1 cm to the previous movable
// one are pushed right to 1 cm after it and lifted by 1 cm, joined to their point by a leader line. When the
// calculation option SHOW_STATION_OBJECTS_HEIGHT is "Да" the objects' heights run along the bottom edge, each
// distinct text once.

#include <cstdint>
#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VProfileObjectsElement : public VElement
{
public:
    // Both pointers required. The fill colour is kept and not drawn.
    VProfileObjectsElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                           VColour fillColour, std::int32_t clipSides);

    void Draw(cairo_t* context) override;

private:
    void DrawHeights(cairo_t* context, std::uint64_t first, std::uint64_t last) const;

    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
    VColour fillColour;
    std::int32_t clipSides;
};
