#pragma once

// The glyphs of the objects with a length and a side: stations, buildings and platforms. In the profile band each
// is a mast with a sign at its top; in the situation band a rectangle as long as the object on paper, above the
// middle line for the left side and below it for any other side.

#include "grlib/elements/VObjectGlyph.h"

// Stations, variants 0 to 7: the sign on the mast tells the variant, its filled half the side.
template <int Variant> class VStationGlyph final : public VObjectGlyph
{
public:
    VStationGlyph(int side, double length) : side(side), length(length) {}
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;

    const int side;
    // Metres along the track.
    const double length;
};

// Buildings, variants 1 to 4: grey boxes in the situation band.
template <int Variant> class VBuildingGlyph final : public VObjectGlyph
{
public:
    VBuildingGlyph(int side, double length) : side(side), length(length) {}
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;

    const int side;
    const double length;
};

// Platforms, variants 1 and 2 (the second with a dashed outline): a hatched band from the anchor over the length.
template <int Variant> class VPlatformGlyph final : public VObjectGlyph
{
public:
    VPlatformGlyph(int side, double length) : side(side), length(length) {}
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;

    const int side;
    const double length;
};

using VStation0 = VStationGlyph<0>;
using VStation1 = VStationGlyph<1>;
using VStation2 = VStationGlyph<2>;
using VStation3 = VStationGlyph<3>;
using VStation4 = VStationGlyph<4>;
using VStation5 = VStationGlyph<5>;
using VStation6 = VStationGlyph<6>;
using VStation7 = VStationGlyph<7>;
using VBuilding1 = VBuildingGlyph<1>;
using VBuilding2 = VBuildingGlyph<2>;
using VBuilding3 = VBuildingGlyph<3>;
using VBuilding4 = VBuildingGlyph<4>;
using VPlatform1 = VPlatformGlyph<1>;
using VPlatform2 = VPlatformGlyph<2>;

extern template class VStationGlyph<0>;
extern template class VStationGlyph<1>;
extern template class VStationGlyph<2>;
extern template class VStationGlyph<3>;
extern template class VStationGlyph<4>;
extern template class VStationGlyph<5>;
extern template class VStationGlyph<6>;
extern template class VStationGlyph<7>;
extern template class VBuildingGlyph<1>;
extern template class VBuildingGlyph<2>;
extern template class VBuildingGlyph<3>;
extern template class VBuildingGlyph<4>;
extern template class VPlatformGlyph<1>;
extern template class VPlatformGlyph<2>;
