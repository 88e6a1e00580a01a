/*
 * Shows and edits the x range held in a shared selection record. Mouse positions arrive in drawing
 * units, are moved into the area and converted to data x before they are stored, while Draw
 * converts the stored borders back. A press decides which border moves, motion then moves the end
 * border, and a release finishes the drag. The hit test leaves its findings in mutable flags that
 * event handling reads right afterwards.
 */
#include "grlib/elements/VSelectionElement.h"

#include <algorithm>
#include <cmath>

#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/providers/VSelectionInfo.h"

namespace
{
constexpr VColour BAND_COLOUR = 0x0000ff7f;
// Half the width of the band around a border that the mouse catches, device units.
constexpr double BORDER_CATCH = 3;
} // namespace

VSelectionElement::VSelectionElement(std::shared_ptr<VAxes> axes, std::shared_ptr<VSelectionInfo> selection)
    : axes(std::move(axes)), selection(std::move(selection))
{
}

void VSelectionElement::Draw(cairo_t* context)
{
    if (!selection->SpanAtLeastOne())
        return;
    const VArea& area = *axes->GetArea();
    area.Clip(context, CLIP_AREA);
    // The end may lie before the start after a drag across the fixed border, so the band is built
    // from the smaller x and the absolute width.
    const double a = axes->XToDevice(selection->GetStartX());
    const double b = axes->XToDevice(selection->GetEndX());
    cairo_rectangle(context, std::min(a, b), 0, std::abs(b - a), area.GetHeight());
    SetSourceColour(context, BAND_COLOUR);
    cairo_fill(context);
    if (selection->IsBorderHighlighted())
    {
        for (const double border : {a, b})
        {
            cairo_move_to(context, border, 0);
            cairo_line_to(context, border, area.GetHeight());
        }
        SetSourceColour(context, BLACK_COLOUR);
        cairo_set_line_width(context, 2);
        cairo_stroke(context);
    }
    cairo_restore(context);
}

// The result reports a change, not a hit: a mouse resting over a border gives false the second
// time. Callers that need the hit itself read overStart and overEnd.
bool VSelectionElement::HitTest(double x, double y) const
{
    const VArea& area = *axes->GetArea();
    startBorder = area.FromAreaX(axes->XToDevice(selection->GetStartX()));
    endBorder = area.FromAreaX(axes->XToDevice(selection->GetEndX()));
    const bool inHeight = area.GetY() < y && y < area.GetY() + area.GetHeight();
    const bool wasOverStart = overStart;
    const bool wasOverEnd = overEnd;
    // With a border at 200, x = 202 is caught and x = 203 is not.
    overStart = std::abs(x - startBorder) < BORDER_CATCH && inHeight;
    overEnd = std::abs(x - endBorder) < BORDER_CATCH && inHeight;
    return overStart != wasOverStart || overEnd != wasOverEnd;
}

bool VSelectionElement::ProcessEvent(VEvent& event)
{
    const auto* mouse = dynamic_cast<const VMouseEvent*>(&event);
    const VArea& area = *axes->GetArea();
    if (!selection->IsActive() || !mouse || !area.Contains(mouse->GetX(), mouse->GetY()))
        return false;
    const double mouseX = axes->DeviceToX(area.ToAreaX(mouse->GetX()));
    switch (event.GetKind())
    {
    case EVENT_MOUSE_LEFT_DOWN:
    {
        // Refreshes the flags for the point of the press; the returned change is of no interest
        // here.
        HitTest(mouse->GetX(), mouse->GetY());
        const double start = selection->GetStartX();
        const double end = selection->GetEndX();
        selection->SetDragging(true);
        // Motion moves only the end, so the borders trade places. Grabbing 10 in the range 10 to
        // 20 stores start 20 and end 10, and 20 stays fixed. The start wins when both borders are
        // within reach.
        if (overStart)
        {
            // The dragged border becomes the end.
            selection->SetStart(end, 0);
            selection->SetEnd(start, 0);
        }
        else if (overEnd)
        {
            selection->SetStart(start, mouse->GetY());
            selection->SetEnd(end, mouse->GetY());
        }
        else
        {
            // Both borders begin at the mouse, so a click without motion spans nothing and the
            // release clears it.
            selection->Clear();
            selection->SetStart(mouseX, 0);
            selection->SetEnd(mouseX, 0);
        }
        return false;
    }
    case EVENT_MOUSE_LEFT_UP:
        if (selection->IsDragging())
        {
            selection->SetDragging(false);
            if (!selection->SpanAtLeastOne())
                selection->Clear();
        }
        return true;
    case EVENT_MOUSE_MOTION:
    {
        if (selection->IsDragging())
        {
            selection->SetEnd(mouseX, 0);
            return true;
        }
        // Must run before the highlight is set, because it updates the two flags that the next
        // line reads.
        const bool changed = HitTest(mouse->GetX(), mouse->GetY());
        selection->SetBorderHighlight(overStart || overEnd);
        return changed;
    }
    default:
        return false;
    }
}
