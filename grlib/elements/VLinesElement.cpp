/*
 * Walks through all points of the provider and draws each one that reaches into the area as a
 * horizontal line with a tick at either end, at half the area's height. The label follows once its
 * width has been measured against the line. Line width and font are set once before the loop,
 * inside the state that the closing cairo_restore drops again.
 */
#include "grlib/elements/VLinesElement.h"

#include <algorithm>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/TrackBandFrame.h"
#include "grlib/providers/VDataProvider.h"

VLinesElement::VLinesElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes)
    : provider(std::move(provider)), axes(std::move(axes))
{
    // The parameters have the same names and are already moved from, so without "this->" the test
    // would find them null on every call.
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VLinesElement::Draw(cairo_t* context)
{
    const VArea& area = *axes->GetArea();
    area.Clip(context, CLIP_AREA);
    SetLineWidthCm(context, *axes, 0.02);
    SetBaseFont(context, *axes, GetFontArial());
    const double w = area.GetWidth();
    const double m = area.GetHeight() / 2;
    const double t = axes->CmToDeviceY(0.1);
    // The plan has few straights: every one is looked at, not only those of the visible range.
    for (std::uint64_t i = 0; i < provider->GetCount(); ++i)
    {
        const double x = provider->GetX(i);
        const double x1 = axes->XToDevice(x);
        const double x2 = axes->XToDevice(x + provider->GetSizeX(i));
        if (x1 > w || x2 < 0)
            continue;
        AddPolyline(context, {{x1, m + t}, {x1, m - t}});
        AddPolyline(context, {{x1, m}, {x2, m}});
        AddPolyline(context, {{x2, m + t}, {x2, m - t}});
        cairo_stroke(context);

        const std::wstring label = provider->GetLabel(i);
        cairo_text_extents_t extents;
        TextExtents(context, label, &extents);
        if (extents.width < x2 - x1)
        {
            // Centres the label on the visible part: with x1 = -40, x2 = 100 and w = 200 the
            // middle is 50, and a text 30 wide starts at 35.
            cairo_move_to(context, (std::max(0.0, x1) + std::min(w, x2)) / 2 - extents.width / 2,
                          m - axes->CmToDeviceX(0.1));
            ShowText(context, label);
        }
    }
    cairo_restore(context);
}
