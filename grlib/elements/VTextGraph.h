#pragma once

// The points' labels written at their positions (see ShowPlacedText). Upright texts along an edge of the area
// are pushed right so that they keep 1 mm apart.

#include <cstdint>
#include <memory>

#include "grlib/drawing/VElement.h"
#include "grlib/elements/SeriesGraphFrame.h"

class VAxes;
class VDataProvider;

class VTextGraph : public VElement
{
public:
    // Orientation and placement as ShowPlacedText takes them.
    VTextGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, std::int32_t orientation,
               std::int32_t placement);

    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    std::int32_t orientation;
    std::int32_t placement;
};
