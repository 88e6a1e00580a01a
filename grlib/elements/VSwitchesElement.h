#pragma once

// The switch band: each switch as a stem across the zero line with arrowheads and a branch by its orientation
// (low code 1 to 4) and a rhombus for a listed frog mark (high code not 0).

#include <memory>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VElement.h"

class VAxes;
class VDataProvider;

// The switches of the provider's visible points as VSwitchesElement draws them; shared with the switch bands of
// other drawings. The line width is in millimetres on paper.
void DrawSwitchesBand(cairo_t* context, const VDataProvider& provider, const VAxes& axes, VColour colour,
                      double lineWidth, int clipSides);

class VSwitchesElement : public VElement
{
public:
    VSwitchesElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                     VColour fillColour, double lineWidth, int clipSides);
    void Draw(cairo_t* context) override;

private:
    std::shared_ptr<VDataProvider> provider;
    std::shared_ptr<VAxes> axes;
    VColour colour;
    // Kept as the graph description gives it; the figure is not filled.
    VColour fillColour;
    // Millimetres on paper.
    double lineWidth;
    // Sides of VArea::Clip.
    int clipSides;
};
