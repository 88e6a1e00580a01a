/*
 * Draws one provider point and turns mouse events into edits of it. Drawing and events meet in the
 * hit box: Draw records it from the glyph's path, motion events test the mouse against it and set
 * hovered, and hovered decides how the next drawing looks and whether a press starts a drag. The
 * element keeps the point's index, not a copy of the point, and reads coordinates and label from
 * the provider at each use.
 */
#include "grlib/elements/VPointElement.h"

#include <algorithm>
#include <numbers>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/elements/PlacedText.h"
#include "grlib/providers/VDataProvider.h"

namespace
{
constexpr double CIRCLE_RADIUS_CM = 0.1;
constexpr double FLAG_SIZE_CM = 0.2;
constexpr double LABEL_OFFSET_CM = 0.2;
} // namespace

VPointElement::VPointElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes, std::uint64_t index,
                             VColour colour, VColour fillColour, std::int32_t clipSides, bool showLabels,
                             std::int32_t shape, std::int32_t labelOrientation, std::int32_t labelPlacement)
    : provider(std::move(provider)), axes(std::move(axes)), index(index), colour(colour), fillColour(fillColour),
      clipSides(clipSides), showLabels(showLabels), labelOrientation(labelOrientation), labelPlacement(labelPlacement),
      shape(shape)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VPointElement::Draw(cairo_t* context)
{
    if (index >= provider->GetCount())
        return;
    const double dataX = provider->GetX(index);
    // A point exactly on either limit is left out, and so is a NaN, for which both comparisons are
    // false.
    if (!(axes->GetMinX() < dataX && dataX < axes->GetMaxX()))
        return;
    axes->GetArea()->Clip(context, clipSides);
    SetLineWidthMm(context, *axes, lineWidth);
    const double x = axes->XToDevice(dataX);
    const double y = axes->YToDevice(provider->GetY(index));
    const bool hot = hovered && provider->IsActive();
    if (shape == POINT_CIRCLE)
        DrawCircle(context, x, y, hot);
    else if (shape == POINT_FLAG)
        DrawFlag(context, x, y, hot);
    cairo_restore(context);
}

// One path serves the background, the hit box and the final fill or stroke. The steps before the
// last must keep it, since a plain fill or stroke empties it.
void VPointElement::DrawCircle(cairo_t* context, double x, double y, bool hot)
{
    cairo_new_path(context);
    cairo_arc(context, x, y, axes->CmToDeviceX(CIRCLE_RADIUS_CM), 0, 2 * std::numbers::pi);
    SetSourceColour(context, fillColour);
    cairo_fill_preserve(context);
    SetSourceColour(context, colour);
    RecordHitBox(context);
    if (hot)
        cairo_fill(context);
    else
        cairo_stroke(context);
    if (showLabels)
    {
        cairo_save(context);
        SetSourceColour(context, BLACK_COLOUR);
        SetFont(context, GetFontArial(), axes->GetBaseFontSize());
        ShowPlacedText(context, *axes, x, y, provider->GetLabel(index), labelOrientation, labelPlacement,
                       LABEL_OFFSET_CM);
        cairo_restore(context);
    }
}

// The staff takes the first 0.2 cm above the point and the pennant the next 0.2 cm. The staff is
// stroked on its own first, so the hit box covers the pennant only.
void VPointElement::DrawFlag(cairo_t* context, double x, double y, bool hot)
{
    const double u = axes->CmToDeviceX(FLAG_SIZE_CM);
    SetSourceColour(context, colour);
    cairo_move_to(context, x, y - u);
    cairo_line_to(context, x, y);
    cairo_stroke(context);

    // The first of several points gets a pennant pointing right, the last one pointing left, every other point
    // a triangle pointing down at its staff.
    const std::uint64_t count = provider->GetCount();
    double left = x - u / 2;
    double right = x + u / 2;
    // With u = 10 and the point at x = 100, the top edge runs from 100 to 110 for the first point,
    // from 90 to 100 for the last and from 95 to 105 otherwise, also for a single point.
    if (count >= 2 && index == 0)
    {
        left = x;
        right = x + u;
    }
    else if (count >= 2 && index == count - 1)
    {
        left = x - u;
        right = x;
    }
    cairo_move_to(context, x, y - u);
    cairo_line_to(context, left, y - 2 * u);
    cairo_line_to(context, right, y - 2 * u);
    cairo_close_path(context);
    RecordHitBox(context);
    if (hot)
    {
        cairo_fill_preserve(context);
    }
    else if (provider->IsActive())
    {
        SetSourceColour(context, fillColour);
        cairo_fill_preserve(context);
        // The outline is stroked in the current colour, so the fill colour must not stay set.
        SetSourceColour(context, colour);
    }
    cairo_stroke(context);
}

// Must run while the glyph's path is still current. The corners are turned into device units,
// because HitTest works outside any drawing; sorting them keeps left below right and top below
// bottom if the transform mirrors an axis.
void VPointElement::RecordHitBox(cairo_t* context)
{
    double left, top, right, bottom;
    cairo_path_extents(context, &left, &top, &right, &bottom);
    cairo_user_to_device(context, &left, &top);
    cairo_user_to_device(context, &right, &bottom);
    hitLeft = std::min(left, right);
    hitRight = std::max(left, right);
    hitTop = std::min(top, bottom);
    hitBottom = std::max(top, bottom);
}

bool VPointElement::HitTest(double x, double y) const
{
    return hitLeft < x && x < hitRight && hitTop < y && y < hitBottom;
}

// The provider is told only of a change: false then true sets the current point, true then false
// clears it, and two equal values do nothing, so motion within the glyph does not repeat the call.
void VPointElement::Hover(double x, double y)
{
    hovered = HitTest(x, y);
    hoverHistory.push_back(hovered);
    while (hoverHistory.size() > 2)
        hoverHistory.pop_front();
    if (hoverHistory.size() == 2 && hoverHistory.front() != hoverHistory.back())
    {
        if (hovered)
            provider->SetCurrent(index);
        else
            provider->ClearCurrent();
    }
}

bool VPointElement::ProcessEvent(VEvent& event)
{
    // An element left over from before points were deleted waits for the graph to replace it.
    if (!provider->IsActive() || !IsActive() || index >= provider->GetCount())
        return false;
    const auto* mouse = dynamic_cast<const VMouseEvent*>(&event);
    if (!mouse)
        return false;
    switch (event.GetKind())
    {
    case EVENT_MOUSE_LEFT_DOWN:
        // hovered was set by the last motion event; returning false lets the graph offer the press
        // to its next point.
        if (!hovered)
            return false;
        lastX = mouse->GetX();
        lastY = mouse->GetY();
        dragging = true;
        return true;
    case EVENT_MOUSE_LEFT_UP:
        dragging = false;
        return true;
    case EVENT_MOUSE_MOTION:
        Hover(mouse->GetX(), mouse->GetY());
        if (dragging)
        {
            // Right is larger x and up larger y, as on paper at the axes' scales.
            const double dy = axes->CmToDataY(axes->DeviceToCmY(lastY - mouse->GetY()));
            // A mouse moved from 100 to 110 gives -10 before conversion, and subtracting the
            // result moves the point right.
            const double dx = axes->CmToDataX(axes->DeviceToCmX(lastX - mouse->GetX()));
            provider->MovePoint(index, provider->GetX(index) - dx, provider->GetY(index) + dy);
            // Each shift is counted from the previous motion and added to the provider's present
            // coordinates, so the steps must not overlap.
            lastX = mouse->GetX();
            lastY = mouse->GetY();
        }
        return true;
    default:
        return false;
    }
}
