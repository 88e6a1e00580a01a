/*
 * Draws the slope band in one pass over the visible elements. The frame is stroked first; the
 * borders, diagonals and arcs of the elements then gather in a single path that is stroked after
 * the loop, while texts are shown at once. The flags of an element choose its figure and the
 * places of its texts. A text that does not fit is left out rather than shortened.
 */
#include "grlib/elements/VSlopeGraph.h"

#include <algorithm>
#include <numbers>

#include <boost/format.hpp>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/strlib/VException.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/providers/VDataProvider.h"

namespace
{
// The usual element lengths, whose length text SHOW_ALL_LENGTH may hide.
bool IsUsualLength(double metres)
{
    // Exact comparison works because Draw passes the rounded length: 99.7 m arrives as 100 and
    // counts as usual.
    return metres == 50 || metres == 100 || metres == 1000;
}

// Measures a text; shows it at a baseline start when it is narrower than the room.
struct VBoxText
{
    cairo_t* context;

    cairo_text_extents_t Measure(const std::wstring& text) const
    {
        cairo_text_extents_t extents;
        TextExtents(context, text, &extents);
        return extents;
    }
    void ShowIfFits(const std::wstring& text, const cairo_text_extents_t& extents, double room, double x,
                    double y) const
    {
        // A text exactly as wide as the room is left out too; its height is not tested.
        if (room <= extents.width)
            return;
        // A lone move adds nothing to the stroke of the figures.
        cairo_move_to(context, x, y);
        ShowText(context, text);
    }
};

// The full circle through the three points as a new sub-path; none when they lie on one line.
void AddCircle(cairo_t* context, const VPlanePoint& a, const VPlanePoint& b, const VPlanePoint& c)
{
    // Twice the signed area of the triangle, zero when the points are in line. This also catches
    // an element of zero width, whose three points coincide, before a circle is computed.
    const double turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (turn == 0)
        return;
    const VCircle circle = CircleByThreePoints(a, b, c);
    // Without a new sub-path cairo_arc would join the circle to the current point by a straight
    // line.
    cairo_new_sub_path(context);
    cairo_arc(context, circle.x, circle.y, circle.radius, 0, 2 * std::numbers::pi);
}
} // namespace

VSlopeGraph::VSlopeGraph(std::shared_ptr<VDataProvider> provider, std::shared_ptr<VAxes> axes)
    : provider(std::move(provider)), axes(std::move(axes))
{
    if (!this->provider || !this->axes)
        NULL_POINTER_ERROR;
}

void VSlopeGraph::Draw(cairo_t* context)
{
    const auto span = GetVisibleSpan(*provider, *axes);
    if (!span)
        return;
    const VArea& area = *axes->GetArea();
    area.Clip(context, CLIP_AREA);
    SetLineWidthCm(context, *axes, 0.02);
    SetSourceColour(context, BLACK_COLOUR);
    const double W = area.GetWidth();
    const double H = area.GetHeight();
    cairo_rectangle(context, 0, 0, W, H + 1);
    cairo_stroke(context);

    const double m = axes->CmToDeviceX(0.1);
    for (std::uint64_t i = span->first; i <= span->last; ++i)
    {
        const double f = axes->XToDevice(provider->GetX(i));
        const double l = axes->XToDevice(provider->GetX(i) + provider->GetSizeX(i));
        const double d = l - f;
        const double a = d / 2;
        const double b = f + a;
        const double room = d - m;
        // Rounded once, so that the text and the test for usual lengths work on the same value.
        const double length = RoundHalfUp(provider->GetSizeX(i));
        const std::wstring lengthText = (boost::wformat(L"%0.0f") % length).str();
        const std::wstring slopeText = provider->GetLabel(i);

        cairo_move_to(context, f, 0);
        cairo_line_to(context, f, H);
        // Each element draws its left border, which serves as the right border of the one
        // adjoining before it; only the provider's last element has to close itself. Three
        // elements give borders at three starts and one end.
        if (i == provider->GetCount() - 1)
        {
            cairo_move_to(context, l, 0);
            cairo_line_to(context, l, H);
        }
        SetFont(context, GetFontArial(), axes->GetBaseFontSize());
        const VBoxText box{context};
        const cairo_text_extents_t slope = box.Measure(slopeText);
        const cairo_text_extents_t len = box.Measure(lengthText);
        const std::uint64_t kind = provider->GetFlags(i);
        switch (kind)
        {
        case SLOPE_CONVEX:
            // The top point is half the width high, but no higher than the band. With f = 100, l =
            // 140 and H = 60 it is (120, 40), giving a half circle of radius 20 about (120, 60);
            // with l = 300 it is (200, 0) and the radius grows to about 113. The clip hides the
            // part of the circle below the band.
            AddCircle(context, {f, H}, {b, H - std::min(a, H)}, {l, H});
            box.ShowIfFits(slopeText, slope, room, b - slope.width / 2, H - m);
            box.ShowIfFits(lengthText, len, room, b - len.width / 2, H - len.height - 2 * m);
            break;
        case SLOPE_CONCAVE:
            // The convex case mirrored, with the texts stacked from the top: for a margin of 4 and
            // a text height of 10 the baselines lie at 14 and 28.
            AddCircle(context, {f, 0}, {b, std::min(a, H)}, {l, 0});
            box.ShowIfFits(slopeText, slope, d, b - slope.width / 2, m + slope.height);
            box.ShowIfFits(lengthText, len, d, b - len.width / 2, 2 * (m + len.height));
            break;
        default:
        {
            // Level (and any unknown kind), rising or falling.
            const bool falling = kind == SLOPE_FALLING;
            // Device y grows downwards, so a rising line starts at H on the left and ends at 0 on
            // the right.
            if (kind == SLOPE_RISING)
            {
                cairo_move_to(context, f, H);
                cairo_line_to(context, l, 0);
            }
            else if (falling)
            {
                cairo_move_to(context, f, 0);
                cairo_line_to(context, l, H);
            }
            else
            {
                cairo_move_to(context, f, H / 2);
                cairo_line_to(context, l, H / 2);
            }
            // The slope text takes the upper corner and the length the lower corner that the
            // diagonal leaves free: left and right when rising, right and left when falling. A
            // level element is laid out like a rising one.
            box.ShowIfFits(slopeText, slope, room, falling ? l - m - slope.width : f + m, m + slope.height);
            // With the option off a 100 m element shows no length but a 75 m one does; the two
            // curve kinds do not consult the option.
            if (VCalcOptions::Instance().GetVar(L"SHOW_ALL_LENGTH").IsYes() || !IsUsualLength(length))
                box.ShowIfFits(lengthText, len, room, falling ? f + m : l - m - len.width, H - m);
            break;
        }
        }
    }
    cairo_stroke(context);
    cairo_restore(context);
}
