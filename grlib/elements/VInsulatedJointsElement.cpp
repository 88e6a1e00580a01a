#include "grlib/elements/VInsulatedJointsElement.h"

#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/TrackBandFrame.h"
#include "grlib/providers/VDataProvider.h"

VInsulatedJointsElement::VInsulatedJointsElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                                 VColour colour, VColour fillColour, double lineWidth, int clipSides)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour), fillColour(fillColour),
      lineWidth(lineWidth), clipSides(clipSides)
{
    CheckBandParts(this->provider, this->axes, __FILE__, __LINE__);
}

void VInsulatedJointsElement::Draw(cairo_t* context)
{
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    axes->GetArea()->Clip(context, clipSides);
    SetLineWidthMm(context, *axes, lineWidth);
    SetSourceColour(context, colour);
    // The figure of the insulated-joint glyph; all its distances are vertical centimetres.
    const double h = axes->CmToDeviceY(0.15);
    const double bar = axes->CmToDeviceY(0.1);
    const double y0 = axes->YToDevice(0);
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        cairo_save(context);
        cairo_translate(context, axes->XToDevice(provider->GetX(i)), y0);
        AddPolyline(context, {{0, -h}, {0, h}});
        AddPolyline(context, {{-bar, -h}, {bar, -h}});
        AddPolyline(context, {{-bar, h}, {bar, h}});
        cairo_stroke(context);
        cairo_restore(context);
    }
    cairo_restore(context);
}
