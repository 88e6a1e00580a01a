/*
 * Draws dashed grid lines and their numbers for the x and y directions of an axes. Both draws
 * derive a step from the visible range and the scale, draw the zero line by itself, then walk the
 * other multiples of the step and drop those whose device position is outside the area. Numbers
 * are painted during the walk while the lines are only collected, and StrokeSegments then strokes
 * them together in the line colour. The axes are read anew at each draw, so a change of range or
 * scale shows the next time.
 */
#include "grlib/elements/VGridLinesElements.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cmath>
#include <string>
#include <vector>

#include "baselib/strlib/VException.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"

namespace
{
constexpr VColour Y_LINE_COLOUR = 0x00000040;
constexpr VColour X_ZERO_COLOUR = 0x00000064;
constexpr VColour X_LINE_COLOUR = 0x00000032;

// One line per centimetre of the scale while the range spans more than 2 cm, else one per half centimetre.
double GridStep(double rangeCm, double scale)
{
    return rangeCm > 2.0 ? scale : scale / 2.0;
}

// Narrow ranges need the second decimal to tell neighbouring lines apart; a range of exactly 10
// still gets two.
std::wstring GridNumber(double value, double range)
{
    return (boost::wformat(range > 10 ? L"%0.1f" : L"%0.2f") % value).str();
}

struct VSegment
{
    double x1, y1, x2, y2;
};

// The colour is set only here, just before the stroke, because painting the numbers leaves the
// source black. An empty list strokes nothing.
void StrokeSegments(cairo_t* context, const std::vector<VSegment>& segments, VColour colour)
{
    for (const VSegment& s : segments)
    {
        cairo_move_to(context, s.x1, s.y1);
        cairo_line_to(context, s.x2, s.y2);
    }
    SetSourceColour(context, colour);
    cairo_stroke(context);
}
} // namespace

VGridLinesXElement::VGridLinesXElement(std::shared_ptr<VAxes> axes, bool showNumbers)
    : axes(std::move(axes)), showNumbers(showNumbers)
{
    if (!this->axes)
        NULL_POINTER_ERROR;
}

void VGridLinesXElement::Draw(cairo_t* context)
{
    const VArea& area = *axes->GetArea();
    const double w = area.GetWidth();
    const double h = area.GetHeight();
    // The axes may run in either direction, so the walk below works on ordered limits.
    const double lo = std::min(axes->GetMinX(), axes->GetMaxX());
    const double hi = std::max(axes->GetMinX(), axes->GetMaxX());
    const double range = hi - lo;
    const double step = GridStep(axes->DataDistanceToCmX(range), axes->GetScaleX());

    // Clipping only left and right leaves room for the numbers, which stand below the area.
    area.Clip(context, CLIP_HORIZONTAL);
    SetLineWidth(context, axes->CmToDeviceY(0.02));
    SetBaseFont(context, *axes, GetFontArial());

    SetDash(context, axes->CmToDeviceX(0.25), axes->CmToDeviceX(0.25));
    const double x0 = axes->XToDevice(0);
    if (0 < x0 && x0 < w)
    {
        StrokeSegments(context, {{x0, 1, x0, h - 2}}, X_ZERO_COLOUR);
        if (showNumbers)
        {
            SetSourceColour(context, BLACK_COLOUR);
            ShowTextTurnedDown(context, x0, h + 2, L"0");
        }
    }

    // A step that is not a positive number gives no lines (a scale list without scales).
    if (step > 0 && std::isfinite(range))
    {
        SetDash(context, axes->CmToDeviceX(0.5), axes->CmToDeviceX(0.125));
        const double numberY = h + axes->CmToDeviceX(0.1);
        // The multiples of the step above zero, then those below it; the runs start at the first multiple
        // that can be visible, so a window far from zero does not walk all the multiples before it.
        for (const int sign : {1, -1})
        {
            // The negative side is walked as its mirror image. For limits -25 to 12 and a step of
            // 10, sign 1 gives 10, and sign -1 walks up to 25 and gives -10 and -20.
            std::vector<VSegment> segments;
            const double nearEdge = sign > 0 ? lo : -hi;
            const double farEdge = sign > 0 ? hi : -lo;
            // For limits 95 to 130 and a step of 10, k starts at 9; 90 is then dropped by the
            // device test and 100, 110 and 120 are drawn. The minimum of 1 keeps zero out of the
            // walk.
            double k = std::max(1.0, std::floor(nearEdge / step));
            // Each position is multiplied out from k rather than summed, so rounding errors do not
            // build up along the axis.
            for (double x = k * step; x < farEdge; x = ++k * step)
            {
                const double value = sign * x;
                const double d = axes->XToDevice(value);
                // Written as a negated range test so that a NaN position is dropped as well.
                if (!(0 < d && d < w))
                    continue;
                segments.push_back({d, 1, d, h - 2});
                if (showNumbers)
                {
                    SetSourceColour(context, BLACK_COLOUR);
                    ShowTextTurnedDown(context, d, numberY, GridNumber(value, range));
                }
            }
            StrokeSegments(context, segments, X_LINE_COLOUR);
        }
    }
    cairo_restore(context);
}

VGridLinesYElement::VGridLinesYElement(std::shared_ptr<VAxes> axes, bool showNumbers, int numberSide)
    : axes(std::move(axes)), showNumbers(showNumbers), numberSide(numberSide)
{
    if (!this->axes)
        NULL_POINTER_ERROR;
}

void VGridLinesYElement::Draw(cairo_t* context)
{
    const VArea& area = *axes->GetArea();
    const double w = area.GetWidth();
    const double h = area.GetHeight();
    const double minY = axes->GetMinY();
    const double maxY = axes->GetMaxY();
    const double range = std::fabs(maxY - minY);
    const double step = GridStep(axes->DataDistanceToCmY(range), axes->GetScaleY());

    // No clipping, as the numbers stand to the left or right of the area.
    area.Clip(context, CLIP_NONE);
    SetLineWidthCm(context, *axes, 0.02);
    SetBaseFont(context, *axes, GetFontArial());
    SetDash(context, axes->CmToDeviceY(0.5), axes->CmToDeviceY(0.15));

    // Left numbers end 0.1 cm before the area and right ones start 0.1 cm after it. Half the text
    // height is added to the baseline to centre the number on its line.
    const auto showNumber = [&](double d, const std::wstring& text)
    {
        cairo_text_extents_t extents;
        TextExtents(context, text, &extents);
        const double x =
            numberSide == GRID_NUMBERS_LEFT ? -(axes->CmToDeviceX(0.1) + extents.width) : w + axes->CmToDeviceX(0.1);
        SetSourceColour(context, BLACK_COLOUR);
        cairo_move_to(context, x, d + extents.height / 2);
        ShowText(context, text);
    };

    const double y0 = axes->YToDevice(0);
    if (0 < y0 && y0 < h)
    {
        StrokeSegments(context, {{1, y0, w - 2, y0}}, Y_LINE_COLOUR);
        if (showNumbers)
            showNumber(y0, (boost::wformat(L"%0.0f") % 0.0).str());
    }

    std::vector<VSegment> segments;
    if (step > 0 && std::isfinite(range))
    {
        // Both limits are rounded to the nearest multiple, which misses no visible line but may
        // add one outside. For -12 to 13 and a step of 5, k runs from -2 to 3, and the line at 15
        // is dropped by the device test.
        const double first = std::floor(std::min(minY, maxY) / step + 0.5);
        const double last = std::floor(std::max(minY, maxY) / step + 0.5);
        for (double k = first; k <= last; ++k)
        {
            const double value = k * step;
            // The zero line was drawn above; a multiple within half a step of zero is that line.
            if (std::fabs(value) <= step / 2)
                continue;
            const double d = axes->YToDevice(value);
            if (!(0 <= d && d <= h))
                continue;
            segments.push_back({1, d, w - 2, d});
            if (showNumbers)
                showNumber(d, GridNumber(value, range));
        }
    }
    StrokeSegments(context, segments, Y_LINE_COLOUR);
    cairo_restore(context);
}
