/*
 * Keeps one VPointElement per provider point and passes drawing and events on to them; two further
 * graphs join such a point graph with a line or stick graph on the same provider and axes. The
 * elements are made in Draw, so a point added by a mouse press gets its glyph at a later drawing,
 * and no glyph can be hit before the first one.
 */
#include "grlib/elements/VPointGraphs.h"

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/elements/PlacedText.h"
#include "grlib/elements/VLineGraph.h"
#include "grlib/elements/VStickGraph.h"
#include "grlib/providers/VDataProvider.h"

VPointGraph::VPointGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                         VColour fillColour, std::int32_t clipSides, bool showLabels, std::int32_t shape,
                         std::int32_t labelOrientation, std::int32_t labelPlacement)
    : provider(std::move(provider)), axes(std::move(axes)), colour(colour), fillColour(fillColour),
      clipSides(clipSides), shape(shape), showLabels(showLabels), labelOrientation(labelOrientation),
      labelPlacement(labelPlacement)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VPointGraph::Draw(cairo_t* context)
{
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    const std::uint64_t count = provider->GetCount();
    // The elements carry hover state, drag and hit box from one drawing to the next, and a rebuild
    // loses these, so it happens only when the count has changed. Points outside the span get an
    // element too, which keeps the place in the vector equal to the point's index.
    if (points.size() != count)
    {
        points.clear();
        for (std::uint64_t i = 0; i < count; ++i)
            points.push_back(std::make_shared<VPointElement>(provider, axes, i, colour, fillColour, clipSides,
                                                             showLabels, shape, labelOrientation, labelPlacement));
    }
    for (std::uint64_t i = span->first; i <= span->last && i < points.size(); ++i)
        points[i]->Render(context);
}

bool VPointGraph::HitTest(double x, double y) const
{
    for (const auto& point : points)
        if (point->HitTest(x, y))
            return true;
    return false;
}

bool VPointGraph::ProcessEvent(VEvent& event)
{
    if (!IsActive())
        return false;
    if (event.GetKind() != EVENT_MOUSE_LEFT_DOWN)
    {
        bool any = false;
        // The call stands left of "||", so every point gets the event even after another has taken
        // it: each needs the motion to notice that the mouse has left it, and the release to end
        // its drag.
        for (const auto& point : points)
            any = point->ProcessEvent(event) || any;
        return any;
    }
    // A press goes to the first point that takes it, so of two overlapping glyphs only one is
    // dragged.
    for (const auto& point : points)
        if (point->ProcessEvent(event))
            return true;
    const auto* mouse = dynamic_cast<const VMouseEvent*>(&event);
    if (!mouse)
        return false;
    const VArea& area = *axes->GetArea();
    const double ax = area.ToAreaX(mouse->GetX());
    const double ay = area.ToAreaY(mouse->GetY());
    // Only a press strictly inside the area adds a point, and the result is false all the same.
    if (0 < ax && ax < area.GetWidth() && 0 < ay && ay < area.GetHeight())
        provider->InsertPoint(0, axes->DeviceToX(ax), axes->DeviceToY(ay), 0, 0, L"", 0);
    return false;
}

// Both parts need the provider and the axes, so these are copied; moving them into one part would
// leave the other with null pointers. The line gets the same colour and dash twice, so the points'
// flags do not change its look.
VPointLineGraph::VPointLineGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                                 VColour fillColour, double width, std::int32_t clipSides, bool showLabels,
                                 std::int32_t shape)
    : pointPart(std::make_shared<VPointGraph>(provider, axes, colour, fillColour, clipSides, showLabels, shape,
                                              TEXT_VERTICAL, PLACE_BELOW)),
      linePart(std::make_shared<VLineGraph>(provider, axes, colour, colour, width, clipSides, VDash{}, VDash{}))
{
}

bool VPointLineGraph::ProcessEvent(VEvent& event)
{
    return pointPart->ProcessEvent(event);
}

void VPointLineGraph::Draw(cairo_t* context)
{
    // The line goes first so that the glyphs lie on top of it.
    linePart->Draw(context);
    pointPart->Draw(context);
}

bool VPointLineGraph::HitTest(double x, double y) const
{
    return pointPart->HitTest(x, y);
}

VPointStickGraph::VPointStickGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, VColour colour,
                                   VColour fillColour, double width, std::int32_t clipSides, bool showLabels)
    : pointPart(std::make_shared<VPointGraph>(provider, axes, colour, fillColour, clipSides, showLabels, POINT_CIRCLE,
                                              TEXT_VERTICAL, PLACE_RIGHT)),
      stickPart(std::make_shared<VStickGraph>(provider, axes, colour, fillColour, width, clipSides, false))
{
}

void VPointStickGraph::Draw(cairo_t* context)
{
    // The sticks go first, so that the filled circles cover them where they meet.
    stickPart->Draw(context);
    pointPart->Draw(context);
}
