/*
 * Draws the provider's sections in index order, so a later band paints over an earlier one where
 * they overlap. For a section that reaches into the area, Draw fills and outlines the rectangle
 * and then fits the label into the part of it that can be seen. Skipping a label leaves its band
 * in place.
 */
#include "grlib/elements/VWaySectionGraph.h"

#include <algorithm>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/SeriesGraphFrame.h"
#include "grlib/providers/VDataProvider.h"

VWaySectionGraph::VWaySectionGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                   VColour lineColour, VColour fillColour, double width, bool showLabels,
                                   bool shortLabelFallback)
    : provider(std::move(provider)), axes(std::move(axes)), lineColour(lineColour), fillColour(fillColour),
      width(width), showLabels(showLabels), shortLabelFallback(shortLabelFallback)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VWaySectionGraph::Draw(cairo_t* context)
{
    const auto& area = *axes->GetArea();
    area.Clip(context, CLIP_AREA);
    const double areaWidth = area.GetWidth();
    const double areaHeight = area.GetHeight();
    for (std::uint64_t i = 0; i < provider->GetCount(); ++i)
    {
        const double x = provider->GetX(i);
        const double b = axes->XToDevice(x);
        const double d = axes->XToDevice(x + provider->GetSizeX(i));
        // Skips a section with both ends beyond the same side; one that covers the whole area has
        // its ends on different sides and is kept.
        if ((b < 0 && d < 0) || (b > areaWidth && d > areaWidth))
            continue;
        cairo_rectangle(context, b, 0, d - b, areaHeight);
        SetLineWidthMm(context, *axes, width);
        FillAndOutline(context, fillColour, lineColour);
        if (!showLabels)
            continue;
        // A band from -50 to 80 in an area 200 wide gives 0 and 80, so the name is centred at 40
        // rather than at 15.
        const double left = std::max(0.0, b);
        const double right = std::min(areaWidth, d);
        std::wstring text = provider->GetLabel(i);
        cairo_text_extents_t extents = PrepareLabel(context, *axes, text);
        if (shortLabelFallback && extents.width > right - left)
        {
            text = provider->GetShortLabel(i);
            if (text.empty())
                continue;
            // The extents must be those of the short name from here on, as the centring below uses
            // them.
            TextExtents(context, text, &extents);
            if (extents.width > right - left)
                continue;
        }
        cairo_move_to(context, (left + right - extents.width) / 2, areaHeight / 2 + extents.height / 2);
        ShowText(context, text);
    }
    cairo_restore(context);
}
