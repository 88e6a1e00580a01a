#pragma once

// The situation band: every track-side object's plan-view pictogram on the band's middle line, and beside
// switches, signals and kickers their number (the label before its first ";"), under the line from the object for
// an object on the right, above it ending at the object otherwise.

#include <cstdint>
#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

class VSituationObjectsElement : public VElement
{
public:
    // Both pointers required. The fill colour is kept and not drawn.
    VSituationObjectsElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                             VColour fillColour, std::int32_t clipSides);

    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
    VColour fillColour;
    std::int32_t clipSides;
};
