/*
 * Draws the curve polygons directly from the provider's points and leaves the flags to one child
 * element per point. The children are created in Draw, so events reach only marks that an earlier
 * drawing has built. ProcessEvent sends mouse events on to them and writes a new point to the
 * provider itself when no child takes a press. The provider and axes are shared with the children,
 * which find their point by index.
 */
#include "grlib/elements/VCurveMarksGraph.h"

#include <algorithm>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/providers/VDataProvider.h"

namespace
{
// Colours are written red, green, blue, alpha: alpha 0x32 is 50 of 255, about a fifth opaque.
constexpr VColour POLYGON_FILL = 0x00ff0032;
} // namespace

VCurveMarksGraph::VCurveMarksGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                                   VColour fillColour, std::int32_t clipSides)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour), fillColour(fillColour), clipSides(clipSides)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VCurveMarksGraph::Draw(cairo_t* context)
{
    // This return comes before Clip, so no cairo_restore is owed on it.
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    const std::uint64_t count = provider->GetCount();
    if (marks.size() != count)
    {
        // While the count stays the same the elements live on between drawings, and with them
        // their hit boxes and a drag in progress; new elements start with neither.
        marks.clear();
        for (std::uint64_t i = 0; i < count; ++i)
            marks.push_back(
                std::make_shared<VCurveMarkElement>(provider, axes, i, colour, fillColour, clipSides, false));
    }

    // Clip saves the context state, and the cairo_restore after the loop pairs with it; a return
    // in between would leave the clip in force.
    axes->GetArea()->Clip(context, CLIP_AREA);
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        const double x = axes->XToDevice(provider->GetX(i));
        const double y = axes->YToDevice(provider->GetY(i));
        const std::uint32_t kind = CurveMarkKind(provider->GetFlags(i));
        if (kind == CURVE_MARK_FIRST || kind == CURVE_MARK_EDITED_FIRST)
        {
            cairo_move_to(context, x, y);
        }
        else if (kind == CURVE_MARK_LAST || kind == CURVE_MARK_EDITED_LAST)
        {
            // The fill closes the polygon back to the first mark; the outline runs along the marks only.
            cairo_line_to(context, x, y);
            SetLineWidthCm(context, *axes, 0.02);
            SetSourceColour(context, POLYGON_FILL);
            // The path is kept for the outline; cairo_stroke then clears it, so the next curve
            // starts with an empty one.
            cairo_fill_preserve(context);
            SetSourceColour(context, BLACK_COLOUR);
            cairo_stroke(context);
        }
        else
        {
            // Without a current point cairo treats this as a move, so a curve entered in its
            // middle starts its polygon at its first visible mark.
            cairo_line_to(context, x, y);
        }
    }
    // A curve whose last mark lies beyond the range is neither filled nor outlined. Its path is dropped here:
    // cairo_restore keeps the path, which would otherwise join the first mark's clip and cut holes into it.
    cairo_new_path(context);
    cairo_restore(context);

    // Rendered after the restore, so that the flags are not cut by the polygons' clip; the
    // elements were given clipSides for their own.
    for (std::uint64_t i = span->first; i <= span->last && i < marks.size(); ++i)
        marks[i]->Render(context);
}

bool VCurveMarksGraph::ProcessEvent(VEvent& event)
{
    if (!IsActive())
        return false;
    const auto passToAll = [&]
    {
        // The call stands before the || so that it is made even when an earlier mark has already
        // returned true.
        bool any = false;
        for (const auto& mark : marks)
            any = mark->ProcessEvent(event) || any;
        return any;
    };
    switch (event.GetKind())
    {
    case EVENT_MOUSE_LEFT_DOWN:
    {
        const auto* mouse = dynamic_cast<const VMouseEvent*>(&event);
        if (!mouse)
            return false;
        // One mark takes the press: of those whose flags overlap under it, the one whose point lies nearest.
        std::vector<VCurveMarkElement*> hit;
        for (const auto& mark : marks)
            if (mark->HitTest(mouse->GetX(), mouse->GetY()))
                hit.push_back(mark.get());
        // Equal distances keep provider order: marks 0, 1 and 2 at distances 7, 3 and 3 are tried
        // as 1, 2, 0. If the nearest declines, the next one is asked.
        std::stable_sort(hit.begin(), hit.end(),
                         [&](const VCurveMarkElement* a, const VCurveMarkElement* b)
                         {
                             return a->DistanceTo(mouse->GetX(), mouse->GetY()) <
                                    b->DistanceTo(mouse->GetX(), mouse->GetY());
                         });
        for (VCurveMarkElement* mark : hit)
            if (mark->ProcessEvent(event))
                return true;
        const VArea& area = *axes->GetArea();
        const double ax = area.ToAreaX(mouse->GetX());
        const double ay = area.ToAreaY(mouse->GetY());
        // Negated as a whole, the test also turns away NaN coordinates.
        if (!(0 < ax && ax < area.GetWidth() && 0 < ay && ay < area.GetHeight()))
            return false;
        // The press has gone from drawing units to area units and now to data units. The marks
        // vector is left alone; the next Draw compares it with the provider's count.
        provider->InsertPoint(0, axes->DeviceToX(ax), axes->DeviceToY(ay), 0, 0, L"", 0);
        return true;
    }
    case EVENT_MOUSE_LEFT_UP:
        return passToAll();
    case EVENT_MOUSE_MOTION:
        // Clearing after the marks had run would wipe a current point that one of them had just
        // set.
        provider->ClearCurrent();
        return passToAll();
    default:
        return false;
    }
}
