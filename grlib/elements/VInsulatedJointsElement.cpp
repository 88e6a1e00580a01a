/*
 * Supplies the joint figure for a band and leaves the walk over the objects to DrawFigureBand,
 * which gets the colour, line width and clip sides. The callback only adds sub-paths for one
 * object and does no stroking itself.
 */
#include "grlib/elements/VInsulatedJointsElement.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/TrackBandFrame.h"
#include "grlib/providers/VDataProvider.h"

VInsulatedJointsElement::VInsulatedJointsElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                                 VColour colour, VColour fillColour, double lineWidth, int clipSides)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour), fillColour(fillColour),
      lineWidth(lineWidth), clipSides(clipSides)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VInsulatedJointsElement::Draw(cairo_t* context)
{
    // The figure of the insulated-joint glyph; all its distances are vertical centimetres.
    const double h = axes->CmToDeviceY(0.15);
    const double bar = axes->CmToDeviceY(0.1);
    const double y0 = axes->YToDevice(0);
    DrawFigureBand(context, *provider, *axes, colour, lineWidth, clipSides,
                   [&](cairo_t* context, std::uint64_t i)
                   {
                       // The translation puts the joint at the origin and is undone for the next
                       // one. Cairo's restore does not touch the current path, so the figure stays
                       // in it at its translated place.
                       cairo_save(context);
                       cairo_translate(context, axes->XToDevice(provider->GetX(i)), y0);
                       AddPolyline(context, {{0, -h}, {0, h}});
                       AddPolyline(context, {{-bar, -h}, {bar, -h}});
                       AddPolyline(context, {{-bar, h}, {bar, h}});
                       cairo_restore(context);
                   });
}
