/*
 * Draws one mark of a curve as a stem with a triangular flag, and lets the mouse highlight and
 * drag it. Draw turns the provider's point and flags into the picture and stores the flag's
 * bounding box and the mark's point in device coordinates. HitTest and DistanceTo work from these
 * stored values, so they describe the mark as last drawn. ProcessEvent turns the pointer back into
 * data coordinates and passes each change to the provider; the picture follows at the next Draw.
 */
#include "grlib/elements/VCurveMarkElement.h"

#include <algorithm>
#include <cmath>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VEvent.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/providers/VDataProvider.h"

namespace
{
constexpr VColour EDITED_FILL = 0xff0000ff;
// The high half of the flags for a curve whose flags hang below its marks.
constexpr std::uint32_t SIDE_BELOW = 0xFFFFFFFFu;
} // namespace

std::uint32_t CurveMarkKind(std::uint64_t flags)
{
    // The low half of the flags is the kind and the high half the side: 0xFFFFFFFF00000002 is kind
    // 2 with the flag hanging below.
    return static_cast<std::uint32_t>(flags & 0xFFFFFFFFu);
}

VCurveMarkElement::VCurveMarkElement(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes,
                                     std::uint64_t index, VColour colour, VColour fillColour, std::int32_t clipSides,
                                     bool showLabels)
    : provider(std::move(provider)), axes(std::move(axes)), index(index), colour(colour), fillColour(fillColour),
      clipSides(clipSides), showLabels(showLabels)
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VCurveMarkElement::Draw(cairo_t* context)
{
    if (index >= provider->GetCount())
        return;
    const double dataX = provider->GetX(index);
    // A mark exactly on the edge of the range is left out too. Both early returns come before
    // Clip, so they owe no cairo_restore.
    if (!(axes->GetMinX() < dataX && dataX < axes->GetMaxX()))
        return;
    axes->GetArea()->Clip(context, clipSides);
    SetLineWidthMm(context, *axes, lineWidth);
    const double x = axes->XToDevice(dataX);
    const double y = axes->YToDevice(provider->GetY(index));
    const double s = axes->GetBaseGlyphSize();
    const std::uint64_t flags = provider->GetFlags(index);
    const std::uint32_t kind = CurveMarkKind(flags);

    // Later assignments win: the current mark is filled with the line colour even if it belongs to
    // the edited kinds.
    VColour flagFill = fillColour;
    if (kind >= CURVE_MARK_EDITED_FIRST && kind <= CURVE_MARK_EDITED_LAST)
        flagFill = EDITED_FILL;
    if (index == provider->GetCurrent())
        flagFill = colour;
    // The sign turns the whole figure over. For y = 100 and s = 10 the stem ends at 90 and the
    // flag at 80, or at 110 and 120 when it hangs below.
    const double b = static_cast<std::uint32_t>(flags >> 32) == SIDE_BELOW ? -s : s;

    SetSourceColour(context, colour);
    cairo_move_to(context, x, y - b);
    cairo_line_to(context, x, y);
    cairo_stroke(context);

    // The flag of a first mark leans right and that of a last mark left, both into their curve.
    // For x = 50 and s = 10 it spans 50 to 60 for a first mark, 40 to 50 for a last one and 45 to
    // 55 for the others.
    double left = x - s / 2;
    double right = x + s / 2;
    if (kind == CURVE_MARK_FIRST || kind == CURVE_MARK_EDITED_FIRST)
    {
        left = x;
        right = x + s;
    }
    else if (kind == CURVE_MARK_LAST || kind == CURVE_MARK_EDITED_LAST)
    {
        left = x - s;
        right = x;
    }
    cairo_move_to(context, x, y - b);
    cairo_line_to(context, left, y - 2 * b);
    cairo_line_to(context, right, y - 2 * b);
    cairo_close_path(context);

    // Taken while the triangle is still the current path, since the final stroke clears it. The
    // corners go to device coordinates to be comparable with the mouse position, and are sorted
    // because the transformation may swap them.
    double boxLeft, boxTop, boxRight, boxBottom;
    cairo_path_extents(context, &boxLeft, &boxTop, &boxRight, &boxBottom);
    cairo_user_to_device(context, &boxLeft, &boxTop);
    cairo_user_to_device(context, &boxRight, &boxBottom);
    hitLeft = std::min(boxLeft, boxRight);
    hitRight = std::max(boxLeft, boxRight);
    hitTop = std::min(boxTop, boxBottom);
    hitBottom = std::max(boxTop, boxBottom);
    pointX = x;
    pointY = y;
    cairo_user_to_device(context, &pointX, &pointY);

    SetSourceColour(context, flagFill);
    cairo_fill_preserve(context);
    SetSourceColour(context, colour);
    cairo_stroke(context);

    if (showLabels)
    {
        SetSourceColour(context, BLACK_COLOUR);
        SetFont(context, GetFontArial(), axes->GetBaseFontSize());
        cairo_move_to(context, x + 5, y - 5);
        ShowText(context, provider->GetLabel(index));
    }
    cairo_restore(context);
}

bool VCurveMarkElement::HitTest(double x, double y) const
{
    // Tests the rectangle around the flag, so the corners beside the triangle count as hits and
    // the stem does not.
    return hitLeft < x && x < hitRight && hitTop < y && y < hitBottom;
}

double VCurveMarkElement::DistanceTo(double x, double y) const
{
    // Measured in device units to the marked point itself, not to the flag.
    return std::hypot(x - pointX, y - pointY);
}

bool VCurveMarkElement::ProcessEvent(VEvent& event)
{
    // An element left over from before marks were deleted waits for the graph to replace it.
    if (!provider->IsActive() || !IsActive() || index >= provider->GetCount())
        return false;
    const auto* mouse = dynamic_cast<const VMouseEvent*>(&event);
    if (!mouse)
        return false;
    const VArea& area = *axes->GetArea();
    const double dataX = axes->DeviceToX(area.ToAreaX(mouse->GetX()));
    const double dataY = axes->DeviceToY(area.ToAreaY(mouse->GetY()));
    switch (event.GetKind())
    {
    case EVENT_MOUSE_LEFT_DOWN:
        if (!HitTest(mouse->GetX(), mouse->GetY()))
            return false;
        // The curve-marks provider makes the mark's curve the one being edited.
        provider->SelectRange(index, index);
        // Remembers how far from the point the mark was grabbed, as the flag stands off the point
        // and it would otherwise jump to the pointer. Grabbed at 100.3 with the point at 100, it
        // moves to 105 when the pointer reaches 105.3.
        grabX = dataX - provider->GetX(index);
        grabY = dataY - provider->GetY(index);
        dragging = true;
        return true;
    case EVENT_MOUSE_LEFT_UP:
        // No hit test here: the button may be released away from the flag, and the drag has to end
        // all the same.
        dragging = false;
        return true;
    case EVENT_MOUSE_MOTION:
        // Hovering makes the mark current even without a drag, which changes its fill at the next
        // Draw.
        if (HitTest(mouse->GetX(), mouse->GetY()))
            provider->SetCurrent(index);
        if (!dragging)
            return false;
        provider->MovePoint(index, dataX - grabX, dataY - grabY);
        return true;
    default:
        return false;
    }
}
