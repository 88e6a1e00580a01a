/*
 * Draws the vertical lines of kilometres and pickets, and the ticks with numbers that belong to
 * them. Both elements ask the provider for the visible points, take the kind from the flags and
 * apply the same two scale tests, so lines and numbers appear and vanish together. Neither keeps
 * anything between drawings: a change of scale or direction of the axes takes effect at the next
 * Draw.
 */
#include "grlib/elements/VCoordinatesElements.h"

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"

namespace
{
constexpr VColour PICKET_COLOUR = 0x808080ff;

// The picket points carry their position in the kilometre in the high half of the flags.
std::uint64_t CoordinateKind(std::uint64_t flags)
{
    // Flags of 0x500000002 give kind 2; comparing the whole value would miss every picket whose
    // high half is not zero.
    return flags & 0xFFFFFFFFu;
}

bool ShowsKilometres(const VAxes& axes)
{
    // At 500 m to the centimetre 1000 m take 2 cm and the answer is yes; at exactly 1 cm it is no.
    return axes.DataDistanceToCmX(1000) > 1;
}

bool ShowsPickets(const VAxes& axes)
{
    // At 500 m to the centimetre 100 m take 0.2 cm, so pickets are already hidden while kilometres
    // still show.
    return axes.DataDistanceToCmX(100) > 0.5;
}

std::vector<std::uint64_t> VisiblePoints(const VDataProvider& coordinates, const VAxes& axes)
{
    // On a reversed axis the minimum lies at the greater coordinate, so the two are put in order
    // for the query.
    const double left = std::min(axes.GetMinX(), axes.GetMaxX());
    const double right = std::max(axes.GetMinX(), axes.GetMaxX());
    return coordinates.GetVisibleRange(left, axes.GetMaxY(), right, axes.GetMinY());
}
} // namespace

VCoordinatesGridElement::VCoordinatesGridElement(std::shared_ptr<VDataProvider> coordinates,
                                                 std::shared_ptr<VAxes> axes)
    : coordinates(std::move(coordinates)), axes(std::move(axes))
{
    if (!this->coordinates || !this->axes)
        NULL_POINTER_ERROR;
}

void VCoordinatesGridElement::Draw(cairo_t* context)
{
    const VArea& area = *axes->GetArea();
    const double h = area.GetHeight();
    area.Clip(context, CLIP_HORIZONTAL);
    SetLineWidthCm(context, *axes, 0.02);
    const auto line = [&](double x, double dash, VColour colour)
    {
        SetDash(context, axes->CmToDeviceY(dash), axes->CmToDeviceY(dash));
        SetSourceColour(context, colour);
        // The line stops short of the area's top and bottom edges.
        cairo_move_to(context, x, 1);
        cairo_line_to(context, x, h - 2);
        cairo_stroke(context);
    };
    const std::vector<std::uint64_t> range = VisiblePoints(*coordinates, *axes);
    // Two entries are the first and the last visible index, both included; with any other size
    // nothing is drawn, but the restore at the end still runs.
    if (range.size() == 2)
    {
        const bool kilometres = ShowsKilometres(*axes);
        const bool pickets = ShowsPickets(*axes);
        for (std::uint64_t i = range[0]; i <= range[1]; ++i)
        {
            const double x = coordinates->GetX(i);
            const double s = axes->XToDevice(x);
            const double e = axes->XToDevice(x + coordinates->GetSizeX(i));
            switch (CoordinateKind(coordinates->GetFlags(i)))
            {
            // These lines ignore the scale tests, so some marks remain when ordinary kilometres
            // are too dense.
            case COORDINATE_KM_BY_FIVE:
                line(s, 0.25, BLACK_COLOUR);
                break;
            case COORDINATE_KM:
                if (kilometres)
                    line(s, 0.25, BLACK_COLOUR);
                break;
            // A picket is marked at its end, unlike a kilometre, which is marked at its start.
            case COORDINATE_PICKET:
                if (pickets)
                    line(e, 0.125, PICKET_COLOUR);
                break;
            case COORDINATE_FIRST_KM:
                line(s, 0, BLACK_COLOUR);
                break;
            // The last kilometre has two lines: its start follows the rule for ordinary
            // kilometres, while its end closes the track at any scale.
            case COORDINATE_LAST_KM:
                if (kilometres)
                    line(s, 0.25, BLACK_COLOUR);
                line(e, 0, BLACK_COLOUR);
                break;
            default:
                break;
            }
        }
    }
    cairo_restore(context);
}

VCoordinatesTextElement::VCoordinatesTextElement(std::shared_ptr<VDataProvider> coordinates,
                                                 std::shared_ptr<VAxes> axes, int textPosition)
    : coordinates(std::move(coordinates)), axes(std::move(axes)), textPosition(textPosition)
{
    if (!this->coordinates || !this->axes)
        NULL_POINTER_ERROR;
}

void VCoordinatesTextElement::Draw(cairo_t* context)
{
    const VArea& area = *axes->GetArea();
    area.Clip(context, CLIP_HORIZONTAL);
    const std::vector<std::uint64_t> range = VisiblePoints(*coordinates, *axes);
    if (range.size() == 2)
    {
        // Measured from the area's top edge, so the bottom edge is its height.
        const double base = textPosition == COORD_TEXT_BELOW ? area.GetHeight() : 0;
        const double gap = axes->CmToDeviceX(0.1);
        const bool reversed = axes->IsReversedX();
        const bool kilometres = ShowsKilometres(*axes);
        const bool pickets = ShowsPickets(*axes);
        SetSourceColour(context, BLACK_COLOUR);
        // The texts hang down from the base line; below an area that ends at the picture's bottom edge they
        // would be lost, so there they stand on the base line, inside the area.
        SetBaseFont(context, *axes, GetFontArialBold());
        // The height of a bold zero stands for that of the numbers, so one test decides the
        // direction for the whole row.
        cairo_text_extents_t digit;
        TextExtents(context, L"0", &digit);
        const bool upwards =
            textPosition == COORD_TEXT_BELOW && !PictureReachesDownTo(context, base + digit.height + gap);
        // A tick from the base line at x, and the text beside it: starting gap after x, or ending gap before it.
        const auto mark = [&](double x, double tick, cairo_font_face_t* face, const std::wstring& text, bool textAfter)
        {
            const double length = axes->CmToDeviceY(tick);
            cairo_move_to(context, x, base);
            cairo_line_to(context, x, upwards ? base - length : base + length);
            cairo_stroke(context);
            // The font has to be set before measuring, because the extents depend on it and the
            // face differs between kilometres and pickets.
            SetBaseFont(context, *axes, face);
            cairo_text_extents_t extents;
            TextExtents(context, text, &extents);
            // With x = 100, gap = 4 and a text 30 wide, it starts at 104 when after the tick and
            // at 66 when before it.
            cairo_move_to(context, textAfter ? x + gap : x - gap - extents.width,
                          upwards ? base - gap : base + extents.height + gap);
            ShowText(context, text);
        };
        for (std::uint64_t i = range[0]; i <= range[1]; ++i)
        {
            const double x = coordinates->GetX(i);
            const std::uint64_t kind = CoordinateKind(coordinates->GetFlags(i));
            // The same choice as in the grid: every fifth and the first kilometre show at any
            // scale, the ordinary and the last one only when there is room.
            const bool kilometre = kind == COORDINATE_KM_BY_FIVE || kind == COORDINATE_FIRST_KM ||
                                   (kilometres && (kind == COORDINATE_KM || kind == COORDINATE_LAST_KM));
            // The number goes on the side where the coordinate grows, inside its own kilometre:
            // right of the tick normally, left of it on a reversed axis. A picket's tick stands at
            // its end, so its text takes the opposite side to stay inside the picket.
            if (kilometre)
                mark(axes->XToDevice(x), 0.4, GetFontArialBold(), coordinates->GetLabel(i), !reversed);
            else if (kind == COORDINATE_PICKET && pickets)
                mark(axes->XToDevice(x + coordinates->GetSizeX(i)), 0.2, GetFontArial(), coordinates->GetLabel(i),
                     reversed);
        }
    }
    cairo_restore(context);
}
