/*
 * Passes DrawOutlineBand a callback that adds the two bent lines of one tunnel to the path.
 */
#include "grlib/elements/VTunnelElement.h"

#include "baselib/strlib/VException.h"
#include "grlib/elements/TrackBandFrame.h"

VTunnelElement::VTunnelElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VTunnelElement::Draw(cairo_t* context)
{
    DrawOutlineBand(context, *provider, *axes, colour,
                    [](cairo_t* cr, double a, double b, double d, std::uint64_t)
                    {
                        // With d = 50, e is 10: the upper line runs at 10 with its ends at 20, the
                        // lower at 40 with its ends at 30.
                        const double e = d / 5;
                        AddPolyline(cr, {{a - e, 2 * e}, {a, e}, {b, e}, {b + e, 2 * e}});
                        AddPolyline(cr, {{a - e, d - 2 * e}, {a, d - e}, {b, d - e}, {b + e, d - 2 * e}});
                    });
}
