/*
 * Draws one section's borders, flags and upright name, and tests the mouse against those borders.
 * Positions come from the provider through the axes at each call, so nothing is cached between
 * drawing and hit testing. Drawing works in the area's own coordinates, while the mouse arrives in
 * those of the whole drawing, and HitTest converts between the two. ProcessEvent turns a hit into
 * the provider's current index, which the next Draw reads back as a doubled line width.
 */
#include "grlib/elements/VActiveWaySectionElement.h"

#include <cmath>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/SeriesGraphFrame.h"
#include "grlib/providers/VDataProvider.h"

namespace
{
// Half the width of the band around a border that the mouse catches, device units.
constexpr double BORDER_CATCH = 3;
} // namespace

VActiveWaySectionElement::VActiveWaySectionElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                                   std::uint64_t index, VColour lineColour, VColour fillColour,
                                                   double width)
    : provider(std::move(provider)), axes(std::move(axes)), index(index), lineColour(lineColour),
      fillColour(fillColour), width(width)
{
    // The members must be tested here: the parameters of the same names have been moved from and
    // are empty by now.
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VActiveWaySectionElement::Draw(cairo_t* context)
{
    const auto& area = *axes->GetArea();
    // The state opened here is closed by cairo_restore, so each way out below this line needs that
    // call.
    area.Clip(context, CLIP_AREA);
    const double a = axes->CmToDeviceX(0.2);
    const double h = area.GetHeight();
    const double x = provider->GetX(index);
    const double b = axes->XToDevice(x);
    const double d = axes->XToDevice(x + provider->GetSizeX(index));
    if (b > area.GetWidth() || d < 0)
    {
        cairo_restore(context);
        return;
    }
    const auto flags = [&]
    {
        cairo_new_path(context);
        // The sign of the second value turns each flag into the section: with b = 100, d = 300 and
        // a = 8 the flags cover 100 to 108 and 292 to 300.
        for (const auto& [edge, inward] : {std::pair{b, a}, std::pair{d, -a}})
        {
            cairo_move_to(context, edge, 0);
            cairo_line_to(context, edge + inward, 0);
            cairo_line_to(context, edge, a);
            cairo_close_path(context);
            cairo_move_to(context, edge, h);
            cairo_line_to(context, edge + inward, h);
            cairo_line_to(context, edge, h - a);
            cairo_close_path(context);
        }
    };
    flags();
    SetSourceColour(context, fillColour);
    cairo_fill(context);

    // cairo_fill consumed the path, so the flags are built again, to be outlined in one stroke
    // with the border lines.
    flags();
    for (double edge : {b, d})
    {
        cairo_move_to(context, edge, 0);
        cairo_line_to(context, edge, h);
    }
    SetLineWidthMm(context, *axes, width * (provider->GetCurrent() == index ? 2 : 1));
    SetSourceColour(context, lineColour);
    cairo_stroke(context);

    const std::wstring label = provider->GetLabel(index);
    const cairo_text_extents_t extents = PrepareLabel(context, *axes, label);
    ShowTextTurnedUp(context, b + axes->CmToDeviceX(0.1) + extents.height, h - a, label);
    cairo_restore(context);
}

bool VActiveWaySectionElement::HitTest(double x, double y) const
{
    // The provider may have shrunk since this element was made, as the graph renews its elements
    // only while drawing.
    if (index >= provider->GetCount())
        return false;
    const auto& area = *axes->GetArea();
    const double start = provider->GetX(index);
    const double s = area.FromAreaX(axes->XToDevice(start));
    const double e = area.FromAreaX(axes->XToDevice(start + provider->GetSizeX(index)));
    // A border at 200 catches 198 but not 197, since the distance must be below 3.
    const bool onBorder = std::abs(x - s) < BORDER_CATCH || std::abs(x - e) < BORDER_CATCH;
    return onBorder && area.GetY() < y && y < area.GetY() + area.GetHeight();
}

bool VActiveWaySectionElement::ProcessEvent(VEvent& event)
{
    if (!IsActive() || !provider->IsActive() || event.GetKind() != EVENT_MOUSE_MOTION)
        return false;
    // The cast relies on the kind check above, which lets only mouse motion through.
    const auto& mouse = static_cast<const VMouseEvent&>(event);
    if (HitTest(mouse.GetX(), mouse.GetY()))
        provider->SetCurrent(index);
    return true;
}
