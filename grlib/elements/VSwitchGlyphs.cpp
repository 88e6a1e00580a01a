/*
 * Draws the line figures of switches, kickers and track devices in centimetres, with the anchor at
 * (0, 0) and negative heights above it. The class members only wrap the cairo context and axes in
 * a VGlyphPen and pass their template argument, plus the side where the figure depends on it, to
 * the free functions above them. Those functions pick the figure, paint it and return its extents.
 * Kickers share figures with switches: the profile of the eighth switch and the branch choice of
 * switches 3 to 6. The templates are defined here, so the instantiations at the end supply their
 * code to the rest of the program.
 */
#include "grlib/elements/VSwitchGlyphs.h"

#include <numbers>

#include "baselib/settings/DeveloperSettings.h"
#include "grlib/elements/VGlyphPen.h"

namespace
{
// A mast from the anchor up to the given height and two strokes at its top, stroked at once.
VGlyphExtents MastWithStrokes(VGlyphPen& pen, double mast, std::initializer_list<VCmPoint> first,
                              std::initializer_list<VCmPoint> second)
{
    // All three lines go into one path before the single stroke, so the returned extents belong to
    // the whole figure. Callers with a single bent stroke pass an empty second list, which
    // Polyline therefore has to accept.
    pen.Polyline({{0, 0}, {0, mast}});
    pen.Polyline(first);
    pen.Polyline(second);
    return pen.StrokeFigure();
}

// In variants 1 to 6 the two strokes start from one point beside the mast and open towards the
// other side: odd variants open to the left, even ones to the right. Variants 1 and 2 spread
// evenly about -2.35, from -2.5 to -2.2; variants 3 to 6 keep one stroke level and incline the
// other. In variant 7 the strokes cross on the mast at -2.1, which is 0.15 below its top.
VGlyphExtents SwitchProfile(VGlyphPen& pen, int variant)
{
    switch (variant)
    {
    case 1:
        return MastWithStrokes(pen, -2.5, {{0.5, -2.35}, {-0.5, -2.5}}, {{0.5, -2.35}, {-0.5, -2.2}});
    case 2:
        return MastWithStrokes(pen, -2.5, {{-0.5, -2.35}, {0.5, -2.5}}, {{-0.5, -2.35}, {0.5, -2.2}});
    case 3:
        return MastWithStrokes(pen, -2.5, {{0.5, -2.35}, {-0.5, -2.35}}, {{0.5, -2.35}, {-0.5, -2.2}});
    case 4:
        return MastWithStrokes(pen, -2.5, {{-0.5, -2.35}, {0.5, -2.5}}, {{-0.5, -2.35}, {0.5, -2.35}});
    case 5:
        return MastWithStrokes(pen, -2.5, {{0.5, -2.35}, {-0.5, -2.5}}, {{0.5, -2.35}, {-0.5, -2.35}});
    case 6:
        return MastWithStrokes(pen, -2.5, {{-0.5, -2.35}, {0.5, -2.35}}, {{-0.5, -2.35}, {0.5, -2.2}});
    case 7:
        return MastWithStrokes(pen, -2.25, {{-0.5, -2.25}, {0.5, -1.95}}, {{-0.5, -1.95}, {0.5, -2.25}});
    default:
        // Variant 8 and the second kicker.
        return MastWithStrokes(pen, -1.75, {{-0.5, -1.75}, {0.25, -1.75}, {0.5, -2}}, {});
    }
}

// The stroke runs level across the mast and bends by 0.25 at one end: to the left for variants 1
// and 3, to the right for 2 and 4, upwards for 2 and 3 and downwards for 1 and 4. Variant 2 has no
// case of its own and takes the default.
VGlyphExtents KickerProfile(VGlyphPen& pen, int variant)
{
    switch (variant)
    {
    case 1:
        return MastWithStrokes(pen, -1.75, {{0.5, -1.75}, {-0.25, -1.75}, {-0.5, -1.5}}, {});
    case 3:
        return MastWithStrokes(pen, -1.75, {{0.5, -1.75}, {-0.25, -1.75}, {-0.5, -2}}, {});
    case 4:
        return MastWithStrokes(pen, -1.75, {{-0.5, -1.75}, {0.25, -1.75}, {0.5, -1.5}}, {});
    default:
        return SwitchProfile(pen, 8);
    }
}

// The four branch figures: a stroke of 1 cm along the track ending at the anchor and a branch of 1 cm leaving it
// by the spread across, to the left or right and down or up.
enum class VBranch
{
    LeftDown,  // to the left, the branch below the track
    RightUp,   // to the right, above
    LeftUp,    // to the left, above
    RightDown, // to the right, below
};

// The y axis points down, so a branch below the track has a positive offset. LeftUp with a spread
// of 0.25 gives the line (-1, 0), (0, 0), (-1, -0.25).
VGlyphExtents Branch(VGlyphPen& pen, VBranch branch, double spread)
{
    const double along = branch == VBranch::LeftDown || branch == VBranch::LeftUp ? -1 : 1;
    const double across = branch == VBranch::LeftDown || branch == VBranch::RightDown ? spread : -spread;
    pen.Polyline({{along, 0}, {0, 0}, {along, across}});
    return pen.StrokeFigure();
}

// Which branch a switch of variant 3 to 6 or a kicker of variant 1 to 4 draws for its side.
VBranch BranchOf(int variant, int side)
{
    // The variant fixes left (1 and 3) or right (2 and 4), and the side fixes up or down: side 1
    // goes up on the left and down on the right, side -1 the reverse. Variants 1 and 3 thus agree
    // for sides 1 and -1 and differ only for another value: side 0 gives LeftDown for 1 and LeftUp
    // for 3. The same holds for 2 and 4.
    switch (variant)
    {
    case 1:
        return side == 1 ? VBranch::LeftUp : VBranch::LeftDown;
    case 2:
        return side == 1 ? VBranch::RightDown : VBranch::RightUp;
    case 3:
        return side == -1 ? VBranch::LeftDown : VBranch::LeftUp;
    default:
        return side == -1 ? VBranch::RightUp : VBranch::RightDown;
    }
}

// Only variants 3 to 6 use the side; the other figures are fixed.
VGlyphExtents SwitchSituation(VGlyphPen& pen, int variant, int side)
{
    cairo_t* context = pen.Context();
    switch (variant)
    {
    case 1:
    case 2:
    {
        // A tick across the track and a narrow wedge 1 cm long, its tip at the anchor.
        const double end = variant == 1 ? -1 : 1;
        pen.Polyline({{0, 0.15}, {0, -0.15}});
        pen.Polyline({{0, 0}, {end, -0.15}, {end, 0.15}, {0, 0}});
        return pen.StrokeFigure();
    }
    case 7:
        // Two wedges meet at the anchor. Each cairo_fill closes its outline and clears the path,
        // so the final stroke draws just the surrounding rectangle, which also encloses both
        // wedges.
        pen.Polyline({{0, 0}, {-0.5, -0.15}, {-0.5, 0.15}, {0, 0}});
        cairo_fill(context);
        pen.Polyline({{0.5, -0.15}, {0.5, 0.15}, {0, 0}});
        cairo_fill(context);
        pen.Rectangle(-0.5, -0.15, 1, 0.3);
        return pen.StrokeFigure();
    case 8:
        pen.Polyline({{-1, 0}, {0, 0}, {-1, -0.5}});
        return pen.StrokeFigure();
    default:
        // BranchOf counts from 1, so switch variants 3 to 6 become 1 to 4. Variant 5 with side -1
        // is looked up as 3 and gives LeftDown.
        return Branch(pen, BranchOf(variant - 2, side), 0.15);
    }
}

// Each enumerator returns from its own case, so a new device needs a case here as well as an
// instantiation below.
VGlyphExtents DeviceSituation(VGlyphPen& pen, VTrackDevice device)
{
    cairo_t* context = pen.Context();
    switch (device)
    {
    case VTrackDevice::DeadEnd1:
        pen.Polyline({{0, 0.15}, {0, -0.15}});
        return pen.StrokeFigure();
    case VTrackDevice::DeadEnd2:
        pen.Rectangle(0, -0.15, 0.075, 0.3);
        pen.Polyline({{0, -0.15}, {0.15, -0.15}});
        pen.Polyline({{0, 0.15}, {0.15, 0.15}});
        return pen.StrokeFigure();
    case VTrackDevice::DeadEnd3:
        // A pointed body from the anchor to 0.4, followed by the figure of DeadEnd2 moved along by
        // 0.4.
        pen.Polyline({{0, 0}, {0.15, 0.125}, {0.4, 0.125}, {0.4, -0.125}, {0.15, -0.125}, {0, 0}});
        pen.Rectangle(0.4, -0.15, 0.075, 0.3);
        pen.Polyline({{0.4, -0.15}, {0.55, -0.15}});
        pen.Polyline({{0.4, 0.15}, {0.55, 0.15}});
        return pen.StrokeFigure();
    case VTrackDevice::StopBlock1:
    case VTrackDevice::StopBlock2:
        // The disc is filled first, which empties the path, so the lines added afterwards are
        // stroked without being filled.
        pen.Arc(0, 0, 0.1, 0, 2 * std::numbers::pi);
        cairo_fill(context);
        if (device == VTrackDevice::StopBlock1)
        {
            pen.Polyline({{0, 0}, {0, 0.2}});
            pen.Polyline({{0, 0}, {0.6, -0.2}, {0.8, -0.4}});
        }
        else
        {
            pen.Polyline({{0, 0}, {0, -0.2}});
        }
        return pen.StrokeFigure();
    case VTrackDevice::Hump1:
    case VTrackDevice::Hump2:
    {
        if (device == VTrackDevice::Hump1)
            pen.Polyline({{0, 0}, {-0.5, 0}, {0, -0.25}, {0.5, 0}, {0, 0}});
        else
            pen.Polyline({{-0.5, 0}, {0, -0.25}, {0.5, 0}, {0, 0.25}, {-0.5, 0}});
        // The extents must be read before the fill, because cairo_fill clears the path they are
        // taken from.
        const VGlyphExtents extents = pen.Extents();
        cairo_fill(context);
        return extents;
    }
    case VTrackDevice::Brake:
        pen.Polyline({{0, 0.05}, {0, 0.35}});
        pen.Polyline({{0, -0.05}, {0, -0.35}});
        return pen.StrokeFigure();
    case VTrackDevice::RailBrake:
    {
        pen.Rectangle(pen.H(-0.25), -0.1, pen.H(0.5), 0.2);
        const VGlyphExtents extents = pen.Extents();
        cairo_fill(context);
        return extents;
    }
    case VTrackDevice::WheelCounter:
        pen.Polyline({{0, 0.1}, {0, 0.3}});
        pen.Circle(0, 0.3, 0.05);
        // The preserving fill keeps the path, so the closing stroke covers both stems and the
        // outlines of both discs together.
        cairo_fill_preserve(context);
        pen.Polyline({{0, -0.1}, {0, -0.3}});
        pen.Circle(0, -0.3, 0.05);
        cairo_fill_preserve(context);
        return pen.StrokeFigure();
    }
    return pen.Extents();
}
} // namespace

template <int Variant>
VGlyphExtents VSwitchGlyph<Variant>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    return SwitchProfile(pen, Variant);
}

template <int Variant>
VGlyphExtents VSwitchGlyph<Variant>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    return SwitchSituation(pen, Variant, side);
}

template <int Variant>
VGlyphExtents VKickerGlyph<Variant>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    // The setting is read at each drawing and affects the profile only; the situation figure keeps
    // its own variant.
    return KickerProfile(pen, DRAW_KICKER_GLYPH_DEFAULT::Instance().GetValue() ? 2 : Variant);
}

template <int Variant>
VGlyphExtents VKickerGlyph<Variant>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    return Branch(pen, BranchOf(Variant, side), 0.25);
}

template <VTrackDevice Device>
VGlyphExtents VTrackDeviceGlyph<Device>::DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    // The profile does not depend on the device; the kinds differ only in their situation figures.
    return DrawStemDown(context, axes);
}

template <VTrackDevice Device>
VGlyphExtents VTrackDeviceGlyph<Device>::DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const
{
    VGlyphPen pen(context, *axes);
    return DeviceSituation(pen, Device);
}

// The header declares these instantiations extern and shows no member bodies, so a new variant or
// device has to be added in both places, or its members stay undefined at link time.
template class VSwitchGlyph<1>;
template class VSwitchGlyph<2>;
template class VSwitchGlyph<3>;
template class VSwitchGlyph<4>;
template class VSwitchGlyph<5>;
template class VSwitchGlyph<6>;
template class VSwitchGlyph<7>;
template class VSwitchGlyph<8>;
template class VKickerGlyph<1>;
template class VKickerGlyph<2>;
template class VKickerGlyph<3>;
template class VKickerGlyph<4>;
template class VTrackDeviceGlyph<VTrackDevice::DeadEnd1>;
template class VTrackDeviceGlyph<VTrackDevice::DeadEnd2>;
template class VTrackDeviceGlyph<VTrackDevice::DeadEnd3>;
template class VTrackDeviceGlyph<VTrackDevice::StopBlock1>;
template class VTrackDeviceGlyph<VTrackDevice::StopBlock2>;
template class VTrackDeviceGlyph<VTrackDevice::Hump1>;
template class VTrackDeviceGlyph<VTrackDevice::Hump2>;
template class VTrackDeviceGlyph<VTrackDevice::Brake>;
template class VTrackDeviceGlyph<VTrackDevice::RailBrake>;
template class VTrackDeviceGlyph<VTrackDevice::WheelCounter>;
