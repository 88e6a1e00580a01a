/*
 * Hands DrawOutlineBand a callback that draws one section between a and b in a band of height d:
 * first the bracket chosen by the low code, then the label. The label sets its colour, font and
 * clip between a save and a restore, so none of them reaches the next section.
 */
#include "grlib/elements/VLongRailsElement.h"

#include <algorithm>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/TrackBandFrame.h"
#include "grlib/providers/VDataProvider.h"

VLongRailsElement::VLongRailsElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                     VColour colour)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VLongRailsElement::Draw(cairo_t* context)
{
    const double w = axes->GetArea()->GetWidth();
    DrawOutlineBand(context, *provider, *axes, colour,
                    [this, w](cairo_t* cr, double a, double b, double d, std::uint64_t index)
                    {
                        // With d = 50 the step e is 10: code -1 runs from y = 20 up to 10, along
                        // and back to 20, code 1 from 30 down to 40, along and back to 30. Other
                        // codes add no line.
                        const double e = d / 5;
                        const std::int32_t code = LowCode(provider->GetFlags(index));
                        if (code == -1)
                            AddPolyline(cr, {{a, 2 * e}, {a, e}, {b, e}, {b, 2 * e}});
                        else if (code == 1)
                            AddPolyline(cr, {{a, d - 2 * e}, {a, d - e}, {b, d - e}, {b, d - 2 * e}});
                        // The stroke also empties the path; a bracket left in it would become part
                        // of the clip region set below.
                        cairo_stroke(cr);

                        // The label is cut off at the section's ends and centred on its visible part.
                        cairo_save(cr);
                        cairo_rectangle(cr, a, 0, b - a, d);
                        cairo_clip(cr);
                        SetSourceColour(cr, BLACK_COLOUR);
                        SetBaseFont(cr, *axes, GetFontArial());
                        const std::wstring label = provider->GetLabel(index);
                        cairo_text_extents_t extents;
                        TextExtents(cr, label, &extents);
                        cairo_move_to(cr, (std::max(0.0, a) + std::min(w, b)) / 2 - extents.width / 2,
                                      d / 2 + extents.height / 2);
                        ShowText(cr, label);
                        cairo_restore(cr);
                    });
}
