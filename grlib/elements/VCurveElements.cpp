/*
 * Draws the curves of a ride as horizontal bands, taking the figures from a VCurvesInfo and the
 * positions from a VAxes, both held by the common base class. Each Draw clips to the area, sets
 * the font, walks the curve list past the invalid and out-of-area curves, and ends with the
 * cairo_restore that drops the clip. The font has to be set before the first text, since the
 * layout rests on measured text sizes. The two level tables give each span a clipped column of its
 * own and leave its lines to DrawColumn; the schematic leaves the texts of a part to
 * DrawPartTexts.
 */
#include "grlib/elements/VCurveElements.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <boost/format.hpp>

#include "baselib/geometry/Geodesy.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VAnpOverstep.h"
#include "calclib/params/SharedConstants.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveCondition.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/elements/ElementFonts.h"
#include "grlib/elements/ElementFrame.h"
#include "grlib/providers/VCurvesInfo.h"

namespace
{
constexpr VColour RED_COLOUR = 0xff0000ff;
constexpr double LINE_WIDTH_CM = 0.02;
// The gap around the texts, cm.
constexpr double GAP_CM = 0.1;

// Measures with the font currently set in the context, so the result holds only for text shown
// before the next SetFont.
cairo_text_extents_t Measure(cairo_t* context, const std::wstring& text)
{
    cairo_text_extents_t extents;
    TextExtents(context, text, &extents);
    return extents;
}

void ShowAt(cairo_t* context, double x, double y, const std::wstring& text)
{
    // The point is the start of the text's baseline. Callers therefore add the text height to y
    // when the text has to hang below a line, and leave it out when the text stands on one.
    cairo_move_to(context, x, y);
    ShowText(context, text);
}

// The text turned by the angle about its start.
void ShowTurned(cairo_t* context, double x, double y, double angle, const std::wstring& text)
{
    cairo_save(context);
    // The point is set before the rotation, while x and y still refer to the unturned axes; after
    // cairo_rotate the same numbers would name another place. The save and restore keep the
    // rotation from reaching later drawing.
    cairo_move_to(context, x, y);
    cairo_rotate(context, angle);
    ShowText(context, text);
    cairo_restore(context);
}

// Fills a boost pattern by a left fold, so the values go in from left to right. Their number must
// match the pattern's placeholders, because boost::format by default throws on too few or too many
// arguments.
template <typename... Values> std::wstring Format(const wchar_t* pattern, const Values&... values)
{
    return (boost::wformat(pattern) % ... % values).str();
}

// N marks bound N - 1 spans. The level tables take their column count from here too, although
// their columns lie between the level ends, so a span index k has to mean the same span in the
// plan and in the level.
std::uint64_t PlanMarkCount(const VCurvesInfo& source, std::uint64_t i)
{
    return source.GetCurve(i).GetPlanMarks().size();
}

// A column of the curve's level range per span, stroked over the whole area height and left as the clip of the
// column's texts; the caller restores.
void ClipColumn(cairo_t* context, double x, double width, double height)
{
    // The outline is stroked before the clip is set, as the clip would cut off the outer half of
    // the line. The preserved path then serves as the clip itself; cairo_save does not affect the
    // path, and cairo_clip consumes it.
    cairo_rectangle(context, x, 0, width, height);
    cairo_stroke_preserve(context);
    cairo_save(context);
    cairo_clip(context);
}
} // namespace

VCurveBand::VCurveBand(std::shared_ptr<VCurvesInfo> source, std::shared_ptr<VAxes> axes)
    : source(std::move(source)), axes(std::move(axes))
{
    // The members are tested through this-> because the parameters of the same names have been
    // moved from and are empty by now.
    if (!this->source || !this->axes)
        NULL_POINTER_ERROR;
}

bool VCurveBand::MeetsArea(double start, double end) const
{
    // Both edges count as meeting. With an area 500 wide, a curve from -50 to 0 is drawn and one
    // from 501 to 600 is not. The test expects start to be no greater than end.
    return start <= axes->GetArea()->GetWidth() && end >= 0;
}

VCurvesElement::VCurvesElement(std::shared_ptr<VCurvesInfo> source, std::shared_ptr<VAxes> axes)
    : VCurveBand(std::move(source), std::move(axes))
{
}

// The base line is not drawn in one go: each visible curve continues it from the previous curve's
// end, draws its step and strokes. Curves that are skipped leave the path untouched, so the line
// runs straight through their place.
void VCurvesElement::Draw(cairo_t* context)
{
    const VArea& area = *axes->GetArea();
    area.Clip(context, CLIP_AREA);
    SetFont(context, GetFontArial(), axes->GetBaseFontSize());
    SetLineWidthCm(context, *axes, LINE_WIDTH_CM);
    const double b = area.GetHeight() / 2;
    // The step takes nine tenths of the half height, and the trapezoid stays 5 units inside it.
    // For an area 200 high b is 100, c is 90 and d is 85.
    const double c = b * 90 / 100;
    const double d = c - 5;
    cairo_move_to(context, -10, b);
    for (std::uint64_t i = 0; i < source->GetCount(); ++i)
    {
        if (!source->IsValid(i))
            continue;
        const double e = axes->XToDevice(source->GetStart(i));
        const double f = axes->XToDevice(source->GetEnd(i));
        if (!MeetsArea(e, f))
            continue;
        // The sign multiplies every height below: y grows downwards, so 1 puts the figure above
        // the base line and -1 below it.
        const int r = source->GetOrientation(i);
        // Set anew for each curve, because the trapezoids of the curve before have left the width
        // at 2.
        SetLineWidthCm(context, *axes, LINE_WIDTH_CM);
        cairo_line_to(context, e, b);
        cairo_line_to(context, e, b - r * c);
        cairo_line_to(context, f, b - r * c);
        cairo_line_to(context, f, b);
        cairo_stroke(context);
        for (std::uint64_t j = 0; j < source->GetRadiusCount(i); ++j)
        {
            const auto part = static_cast<std::int64_t>(j);
            const double m = axes->XToDevice(source->GetElementStart(i, part));
            const double l = axes->XToDevice(source->GetElementEnd(i, part));
            const double h = b - r * d;
            // The slope is at most a fifth of the part's width, so the flat top keeps at least
            // three fifths of it. With d at 85, a part 100 wide gets slopes of 20 and a top of 60,
            // while one 1000 wide gets slopes of 85.
            const double k = std::min(d, (l - m) / 5);
            SetLineWidth(context, 2);
            cairo_move_to(context, m, b);
            cairo_line_to(context, m + k, h);
            cairo_line_to(context, l - k, h);
            cairo_line_to(context, l, b);
            cairo_stroke(context);
            DrawPartTexts(context, i, part, m, l, k, b, r);
        }
        // The strokes above have used up the path, so the base line is taken up again at the
        // curve's end.
        cairo_move_to(context, f, b);
    }
    // Runs 10 units past the right edge, as the start does on the left, so the clip cuts the line
    // and its ends never show. If no curve was drawn, the path still starts at -10 and this is the
    // whole base line.
    SetLineWidthCm(context, *axes, LINE_WIDTH_CM);
    cairo_line_to(context, area.GetWidth() + 10, b);
    cairo_stroke(context);
    cairo_restore(context);
}

// Picks the fullest set of texts that fits the flat top of the trapezoid. The slopes and one gap
// are taken off first: a part 100 wide with slopes of 20 and a gap of 4 leaves a room of 56.
void VCurvesElement::DrawPartTexts(cairo_t* context, std::uint64_t i, std::int64_t j, double left, double right,
                                   double slope, double base, int orientation) const
{
    const double room = right - left - 2 * slope - axes->CmToDeviceX(GAP_CM);
    const double middle = (left + right) / 2;
    const double gapY = axes->CmToDeviceY(GAP_CM);
    const double gapX = axes->CmToDeviceX(GAP_CM);
    const double radius = source->GetRadius(i, j);
    const double level = source->GetMeanLevel(i, j);

    // Three lines centred on the base line, else two, else the radius alone turned along the slope.
    const std::wstring t1 = Format(L"R=%0.0f H=%0.0f", radius, level);
    const std::wstring t2 =
        Format(L"K=%0.0f A=%s", source->GetCircleLength(i, j), AngleTextShort(source->GetAngle(i, j)));
    const std::wstring t3 = Format(L"L1=%0.0f L2=%0.0f", source->GetEntryLength(i, j), source->GetExitLength(i, j));
    const cairo_text_extents_t e1 = Measure(context, t1);
    const cairo_text_extents_t e2 = Measure(context, t2);
    const cairo_text_extents_t e3 = Measure(context, t3);
    // All three lines must fit; one that is too wide sends the whole part to the shorter form, and
    // the length, angle and transition lengths are then left out.
    if (e1.width < room && e2.width < room && e3.width < room)
    {
        ShowAt(context, middle - e1.width / 2, base - e2.height / 2 - gapY, t1);
        ShowAt(context, middle - e2.width / 2, base + e2.height / 2, t2);
        ShowAt(context, middle - e3.width / 2, base + 1.5 * e2.height + gapY, t3);
    }
    else
    {
        // The shorter form drops to two lines, one on each side of the base line.
        const std::wstring r1 = Format(L"R=%0.0f", radius);
        const std::wstring r2 = Format(L"H=%0.0f", level);
        const cairo_text_extents_t f1 = Measure(context, r1);
        const cairo_text_extents_t f2 = Measure(context, r2);
        if (f1.width < room && f2.width < room)
        {
            ShowAt(context, middle - f1.width / 2, base - gapY, r1);
            ShowAt(context, middle - f2.width / 2, base + gapY + f2.height, r2);
        }
        else if (f1.height < room)
        {
            // Once turned, the text needs only its height across the part. A quarter turn puts the
            // glyphs to the right of the start for orientation 1 and to the left for -1, hence the
            // sign on both half sizes: it keeps the text centred on the middle either way.
            ShowTurned(context, middle - orientation * f1.height / 2, base - gapX - orientation * f1.width / 2,
                       orientation * std::numbers::pi / 2, r1);
        }
    }

    // The metres of the part's ends on its slopes.
    const std::wstring t4 = Format(L"%0.0f", source->GetElementStartMetre(i, j));
    const std::wstring t5 = Format(L"%0.0f", source->GetElementEndMetre(i, j));
    const cairo_text_extents_t e4 = Measure(context, t4);
    const cairo_text_extents_t e5 = Measure(context, t5);
    // The turned metres need their height within the slope's width. Both have to fit, otherwise
    // neither is drawn.
    if (e4.height + gapX < slope && e5.height < slope)
    {
        const double turn = orientation * std::numbers::pi / 2;
        // Each part writes its start metre, and only the last part also writes its end, so a joint
        // between two parts is labelled once. The height is added or taken off according to the
        // side on which the turned glyphs stand, which keeps them inside the part.
        ShowTurned(context, left + gapX + (orientation < 0 ? e4.height : 0), base, turn, t4);
        if (static_cast<std::uint64_t>(j) + 1 == source->GetRadiusCount(i))
            ShowTurned(context, right - (orientation >= 0 ? e4.height : 0) - gapX, base, turn, t5);
    }
}

VCurvesInfoElement::VCurvesInfoElement(std::shared_ptr<VCurvesInfo> source, std::shared_ptr<VAxes> axes)
    : VCurveBand(std::move(source), std::move(axes))
{
}

void VCurvesInfoElement::Draw(cairo_t* context)
{
    const VArea& area = *axes->GetArea();
    area.Clip(context, CLIP_AREA);
    SetFont(context, GetFontArial(), axes->GetBaseFontSize());
    const double z = axes->YToDevice(0);
    for (std::uint64_t i = 0; i < source->GetCount(); ++i)
    {
        if (!source->IsValid(i))
            continue;
        const double e = axes->XToDevice(source->GetStart(i));
        const double f = axes->XToDevice(source->GetEnd(i));
        if (!MeetsArea(e, f))
            continue;
        const bool left = source->GetOrientation(i) == -1;
        SetLineWidthCm(context, *axes, LINE_WIDTH_CM);
        SetSourceColour(context, BLACK_COLOUR);
        // A curve to the left fills the area from its top to the zero line, any other from the
        // zero line to the bottom.
        const double top = left ? 0 : z;
        const double bottom = left ? z : area.GetHeight();
        cairo_rectangle(context, e, top, f - e, bottom - top);
        cairo_stroke(context);
        // The number is the place in the list, not a count of the boxes drawn. If the second of
        // three curves is skipped, the others still read № 1 and № 3, and the numbers agree with
        // those in the plan passport.
        const std::wstring label = Format(L"№ %d", i + 1);
        const cairo_text_extents_t extents = Measure(context, label);
        const double gap = axes->CmToDeviceY(GAP_CM);
        ShowAt(context, (e + f) / 2 - extents.width / 2, left ? z - gap : z + gap + extents.height, label);
    }
    cairo_restore(context);
}

VCurvesPassportElement::VCurvesPassportElement(std::shared_ptr<VCurvesInfo> source, std::shared_ptr<VAxes> axes)
    : VCurveBand(std::move(source), std::move(axes))
{
}

void VCurvesPassportElement::Draw(cairo_t* context)
{
    const VArea& area = *axes->GetArea();
    area.Clip(context, CLIP_AREA);
    SetFont(context, GetFontArial(), axes->GetBaseFontSize());
    const double z = axes->YToDevice(0);
    const double gap = axes->CmToDeviceX(GAP_CM);
    for (std::uint64_t i = 0; i < source->GetCount(); ++i)
    {
        if (!source->IsValid(i))
            continue;
        const double b0 = axes->XToDevice(source->GetStart(i));
        const double c0 = axes->XToDevice(source->GetEnd(i));
        if (!MeetsArea(b0, c0))
            continue;
        const bool left = source->GetOrientation(i) == -1;
        const double y0 = left ? 0 : z;
        const double y1 = left ? z : area.GetHeight();
        SetLineWidthCm(context, *axes, LINE_WIDTH_CM);
        SetSourceColour(context, BLACK_COLOUR);

        // The upper two thirds hold the text lines and the lower third the span boxes: a half 90
        // high gives 60 and 30. The clip cuts off lines that do not fit, so they cannot run into
        // the boxes or the next curve.
        cairo_rectangle(context, b0, y0, c0 - b0, (y1 - y0) * 2 / 3);
        cairo_stroke_preserve(context);
        cairo_save(context);
        cairo_clip(context);
        const double offset = source->GetMaxPlanOffset(i);
        const std::vector<std::wstring> lines = {
            Format(L"№ %d %s", i + 1, source->GetModelText(i)),
            source->GetModelSpeeds(i).ToLongText(),
            Format(L"Угол %s", AngleTextShort(source->GetAngle(i, -1))),
            Format(L"Макс. откл. %0.2f", offset),
        };
        // One step, taken from the first line, serves all the lines.
        const double step = gap + Measure(context, lines.front()).height;
        for (std::size_t n = 0; n < lines.size(); ++n)
        {
            // Index 3 is the plan offset line above, so the test has to move with it when lines
            // are added or reordered. The offset is compared by magnitude, since it may have
            // either sign. The red lasts only until the cairo_restore below, and the span boxes
            // are black again.
            if (n == 3 && std::fabs(offset) > VCalcOptions::Instance().GetVar(L"MAX_PLAN_OFFSET").GetValue<double>())
                SetSourceColour(context, RED_COLOUR);
            ShowAt(context, b0 + gap, y0 + static_cast<double>(n + 1) * step, lines[n]);
        }
        cairo_restore(context);

        // The spans divide the curve's width evenly, not to scale.
        const std::uint64_t marks = PlanMarkCount(*source, i);
        // Four marks over a width of 300 give three boxes of 100. With fewer than two marks the
        // quotient means nothing, but the loop below then makes no pass and it is not used.
        const double width = (c0 - b0) / static_cast<double>(marks - 1);
        const double boxY = y0 + 2 * (y1 - y0) / 3;
        for (std::uint64_t k = 0; k + 1 < marks; ++k)
        {
            const double boxX = b0 + static_cast<double>(k) * width;
            cairo_rectangle(context, boxX, boxY, width, (y1 - y0) / 3);
            cairo_stroke_preserve(context);
            cairo_save(context);
            cairo_clip(context);
            const std::wstring length = Format(L"L=%0.1f", source->GetSpanLength(i, k));
            const cairo_text_extents_t extents = Measure(context, length);
            ShowAt(context, boxX + gap, boxY + gap + extents.height, length);
            if (VCurvesInfo::IsCircle(k))
                ShowAt(context, boxX + gap, boxY + 2 * (gap + extents.height),
                       Format(L"R=%0.0f", source->GetSpanRadius(i, k)));
            cairo_restore(context);
        }
    }
    cairo_restore(context);
}

VLevelPassportElement::VLevelPassportElement(std::shared_ptr<VCurvesInfo> source, std::shared_ptr<VAxes> axes)
    : VCurveBand(std::move(source), std::move(axes))
{
}

void VLevelPassportElement::Draw(cairo_t* context)
{
    const VArea& area = *axes->GetArea();
    area.Clip(context, CLIP_AREA);
    SetFont(context, GetFontArial(), axes->GetBaseFontSize());
    const double z = axes->YToDevice(0);
    for (std::uint64_t i = 0; i < source->GetCount(); ++i)
    {
        if (!source->IsValid(i))
            continue;
        const double d0 = axes->XToDevice(source->GetLevelStart(i));
        const double e0 = axes->XToDevice(source->GetLevelEnd(i));
        // Visibility is judged by the plan ends, as in the other bands, although the columns are
        // spread between the level ends. A curve thus appears in all the bands or in none.
        if (!MeetsArea(axes->XToDevice(source->GetStart(i)), axes->XToDevice(source->GetEnd(i))))
            continue;
        const double top = source->GetOrientation(i) == -1 ? 0 : z;
        SetLineWidthCm(context, *axes, LINE_WIDTH_CM);
        SetSourceColour(context, BLACK_COLOUR);
        const std::uint64_t marks = PlanMarkCount(*source, i);
        const double width = (e0 - d0) / static_cast<double>(marks - 1);
        for (std::uint64_t k = 0; k + 1 < marks; ++k)
        {
            const double x = d0 + static_cast<double>(k) * width;
            // ClipColumn leaves a cairo_save open, and the restore after DrawColumn closes it.
            // That drops the column's clip and its last text colour, so the next outline is black.
            ClipColumn(context, x, width, area.GetHeight());
            DrawColumn(context, i, k, x, top);
            cairo_restore(context);
        }
    }
    cairo_restore(context);
}

// Writes the lines downwards from top, which is the upper edge for a curve to the left and the
// zero line otherwise. A circular part stops after the speeds by unbalanced acceleration; a
// transition goes on with the speeds by ramp and by rate of change, then the ramp and the
// mismatches.
void VLevelPassportElement::DrawColumn(cairo_t* context, std::uint64_t i, std::uint64_t k, double x, double top) const
{
    const double gap = axes->CmToDeviceX(GAP_CM);
    const bool circle = VCurvesInfo::IsCircle(k);
    const std::wstring first =
        circle ? Format(L"L=%0.1f H=%0.0f", source->GetLevelSpanLength(i, k), source->GetSpanLevel(i, k))
               : Format(L"L=%0.1f", source->GetLevelSpanLength(i, k));
    const double step = gap + Measure(context, first).height;
    int line = 0;
    const auto show = [&](const std::wstring& text, VColour colour)
    {
        SetSourceColour(context, colour);
        // The counter is raised before use, so the first baseline lies one step below top and the
        // order of the calls to show is the order of the lines.
        ShowAt(context, x + gap, top + ++line * step, text);
    };
    show(first, BLACK_COLOUR);

    // A model speed of -1 means that the model gives none for the category. Filtering once here
    // keeps the same categories in the same order in every group of lines below.
    std::vector<VSpeedCategory> categories;
    for (const VSpeedCategory c : PASSENGER_SPEED_CATEGORIES)
        if (source->GetModelSpeed(i, c) != -1)
            categories.push_back(c);
    // A speed the span permits, red below the model's.
    const auto speedLine = [&](const wchar_t* pattern, VSpeedCategory c, std::int32_t speed)
    {
        // With a model speed of 140, a permitted 120 is red and a permitted 140 is black.
        show((boost::wformat(pattern) % SpeedCategoryText(c) % speed).str(),
             speed < source->GetModelSpeed(i, c) ? RED_COLOUR : BLACK_COLOUR);
    };
    if (circle)
    {
        for (const VSpeedCategory c : categories)
            speedLine(L"Vкр %1%=%2%", c, source->GetSpeedByAnp(i, k, c));
        return;
    }
    for (const VSpeedCategory c : categories)
        speedLine(L"Vпр %1%=%2%", c, source->GetSpeedByRamp(i, k, c));
    for (const VSpeedCategory c : categories)
        speedLine(L"Vиз %1%=%2%", c, source->GetSpeedByPsi(i, k, c));
    const auto [offsetStart, offsetEnd] = source->GetMarkMismatch(i, k);
    show((boost::wformat(L"Отв.=%1% dОтв.=%2%/%3%") % source->GetSpanRamp(i, k) % offsetStart % offsetEnd).str(),
         BLACK_COLOUR);
    for (const VSpeedCategory c : categories)
    {
        const auto [mismatchStart, mismatchEnd] = source->GetAnpMismatch(i, k, c);
        show((boost::wformat(L"dAнп.%1%=%2%/%3%") % SpeedCategoryText(c) % mismatchStart % mismatchEnd).str(),
             BLACK_COLOUR);
    }
}

VAnpPassportElement::VAnpPassportElement(std::shared_ptr<VCurvesInfo> source, std::shared_ptr<VAxes> axes)
    : VCurveBand(std::move(source), std::move(axes))
{
}

void VAnpPassportElement::Draw(cairo_t* context)
{
    const VArea& area = *axes->GetArea();
    area.Clip(context, CLIP_AREA);
    SetFont(context, GetFontArial(), axes->GetBaseFontSize());
    for (std::uint64_t i = 0; i < source->GetCount(); ++i)
    {
        if (!source->IsValid(i))
            continue;
        if (!MeetsArea(axes->XToDevice(source->GetStart(i)), axes->XToDevice(source->GetEnd(i))))
            continue;
        const double d0 = axes->XToDevice(source->GetLevelStart(i));
        const double e0 = axes->XToDevice(source->GetLevelEnd(i));
        SetLineWidthCm(context, *axes, LINE_WIDTH_CM);
        SetSourceColour(context, BLACK_COLOUR);
        const std::uint64_t marks = PlanMarkCount(*source, i);
        const double width = (e0 - d0) / static_cast<double>(marks - 1);
        for (std::uint64_t k = 0; k + 1 < marks; ++k)
        {
            const double x = d0 + static_cast<double>(k) * width;
            ClipColumn(context, x, width, area.GetHeight());
            DrawColumn(context, i, k, x);
            cairo_restore(context);
        }
    }
    cairo_restore(context);
}

// Lines start at the top of the area whatever the curve's orientation, and categories without a
// model speed take up no line.
void VAnpPassportElement::DrawColumn(cairo_t* context, std::uint64_t i, std::uint64_t k, double x) const
{
    const double gap = axes->CmToDeviceX(GAP_CM);
    const bool circle = VCurvesInfo::IsCircle(k);
    int line = 0;
    for (const VSpeedCategory c : SPEED_CATEGORIES_WITHOUT_EMPTY)
    {
        if (source->GetModelSpeed(i, c) == -1)
            continue;
        // The value and its norm are chosen by the same flag and must stay paired: the
        // acceleration norm depends on the category and the span's radius, the norm of the rate of
        // change on neither.
        const double value = circle ? source->GetSpanMaxAnp(i, k, c) : source->GetSpanMaxPsi(i, k, c);
        const bool beyond = circle ? VModelAnpCondition(c, source->GetSpanRadius(i, k)).Test(value, 0)
                                   : VModelPsiCondition().Test(value, 0);
        const std::wstring text =
            (boost::wformat(circle ? L"Aнп мод. %1%=%2%" : L"Пси %1%=%2%") % SpeedCategoryText(c) % value).str();
        SetSourceColour(context, beyond ? RED_COLOUR : BLACK_COLOUR);
        ShowAt(context, x + gap, ++line * (gap + Measure(context, text).height), text);
    }
}
