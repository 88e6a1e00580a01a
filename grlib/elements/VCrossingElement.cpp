/*
 * Supplies the bracket shapes of a crossing, while DrawOutlineBand provides the positions and the
 * drawing around them.
 */
#include "grlib/elements/VCrossingElement.h"

#include "baselib/strlib/VException.h"
#include "grlib/elements/TrackBandFrame.h"

VCrossingElement::VCrossingElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VCrossingElement::Draw(cairo_t* context)
{
    DrawOutlineBand(context, *provider, *axes, colour,
                    [](cairo_t* cr, double a, double b, double d, std::uint64_t)
                    {
                        // With d = 50 and a = 100 the left bracket runs (90, 0), (100, 10), (100,
                        // 40), (90, 50); the right one mirrors it.
                        const double e = d / 5;
                        AddPolyline(cr, {{a - e, 0}, {a, e}, {a, d - e}, {a - e, d}});
                        AddPolyline(cr, {{b + e, 0}, {b, e}, {b, d - e}, {b + e, d}});
                    });
}
