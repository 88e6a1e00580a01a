/*
 * Draws the switches of a provider as small line symbols around the zero line of the axes.
 * DrawSwitchesBand prepares the sizes once and gives DrawFigureBand a callback that adds the path
 * of one switch; colour, line width and clipping are handed on with it. VSwitchesElement holds the
 * provider, axes and style and calls the same function, so other drawings get identical symbols.
 */
#include "grlib/elements/VSwitchesElement.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/TrackBandFrame.h"
#include "grlib/providers/VDataProvider.h"

void DrawSwitchesBand(cairo_t* context, const VDataProvider& provider, const VAxes& axes, VColour colour,
                      double lineWidth, int clipSides)
{
    // The sizes are fixed on paper, whatever the axis scale: the stem reaches 0.2 cm to each side
    // of zero, and 0.05 cm is the half width of an arrowhead and of the rhombus.
    const double y0 = axes.YToDevice(0);
    const double f = axes.CmToDeviceX(0.05);
    const double g = axes.CmToDeviceY(0.2);
    // The stem, the frog mark and the arrows of one switch.
    const auto figure = [&](cairo_t* context, std::uint64_t i)
    {
        const double x = axes.XToDevice(provider.GetX(i));
        const std::uint64_t flags = provider.GetFlags(i);
        AddPolyline(context, {{x, y0 + g}, {x, y0 - g}});
        // A listed frog mark.
        if (HighCode(flags) != 0)
            AddPolyline(context, {{x - f, y0}, {x, y0 - f}, {x + f, y0}, {x, y0 + f}, {x - f, y0}});

        const auto topArrow = [&]
        {
            AddPolyline(context, {{x, y0 - g}, {x + f, y0 - g / 2}});
            AddPolyline(context, {{x, y0 - g}, {x - f, y0 - g / 2}});
        };
        const auto bottomArrow = [&]
        {
            AddPolyline(context, {{x, y0 + g}, {x + f, y0 + g / 2}});
            AddPolyline(context, {{x, y0 + g}, {x - f, y0 + g / 2}});
        };
        // The orientation from the switch's side and direction.
        switch (LowCode(flags))
        {
        // In the four oriented cases the arrowhead sits at one end of the stem and the branch
        // leaves the other, going 0.15 cm sideways and 0.1 cm beyond the stem. Code 1 points up
        // with the branch at the lower right; 2 is that figure turned by half a turn, 3 is its
        // mirror image top to bottom and 4 left to right.
        case 1:
            topArrow();
            AddPolyline(context, {{x, y0 + g}, {x + 3 * f, y0 + 1.5 * g}});
            break;
        case 2:
            bottomArrow();
            AddPolyline(context, {{x, y0 - g}, {x - 3 * f, y0 - 1.5 * g}});
            break;
        case 3:
            bottomArrow();
            AddPolyline(context, {{x, y0 - g}, {x + 3 * f, y0 - 1.5 * g}});
            break;
        case 4:
            topArrow();
            AddPolyline(context, {{x, y0 + g}, {x - 3 * f, y0 + 1.5 * g}});
            break;
        default:
            // Any other code shows both arrowheads and no branch.
            topArrow();
            bottomArrow();
            break;
        }
    };
    DrawFigureBand(context, provider, axes, colour, lineWidth, clipSides, figure);
}

VSwitchesElement::VSwitchesElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                                   VColour fillColour, double lineWidth, int clipSides)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour), fillColour(fillColour),
      lineWidth(lineWidth), clipSides(clipSides)
{
    // The parameters hide the members of the same name and have been moved from, so the test must
    // go through this.
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VSwitchesElement::Draw(cairo_t* context)
{
    DrawSwitchesBand(context, *provider, *axes, colour, lineWidth, clipSides);
}
