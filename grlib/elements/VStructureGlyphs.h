#pragma once

// The glyphs of the structures on and across the track: bridges, level crossings, pipes and pipelines, foot
// bridges, overpasses and underpasses, crane ways, viaducts, concourses, galleries, weighbridges and piers. The
// bridges' profile figures and the crane way's and viaduct's situation figures grow with the object's length on
// paper; the crossings of variants 2 and 4 mark their side; the piers stand off the middle line by their side.

#include "grlib/elements/VObjectGlyph.h"

// Bridges, variants 1 to 4: in the profile band a deck as wide as the bridge, rounded to a whole number of cells.
template <int Variant> class VBridgeGlyph final : public VObjectGlyph
{
public:
    explicit VBridgeGlyph(double length) : length(length) {}
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    bool CanShift() const override { return false; }

    // Metres along the track.
    const double length;
};

// Level crossings, variants 1 to 4: pennants on a mast; variants 2 and 4 add a half-filled circle on the side.
template <int Variant> class VCrossingGlyph final : public VObjectGlyph
{
public:
    explicit VCrossingGlyph(int side) : side(side) {}
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;

    // Drawn by variants 2 and 4 only.
    const int side;
};

// The structures without members.
enum class VStructure
{
    Tubing,
    FootBridge,
    Overpass,
    Underpass,
    Tube1,
    Tube2,
    Tube3,
    Tube4,
    Concourse,
    Gallery,
    WeightBridge1,
    WeightBridge2,
};

template <VStructure Kind> class VStructureGlyph final : public VObjectGlyph
{
public:
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    bool CanShift() const override { return Kind != VStructure::Underpass; }
};

// The crane way (false) and the viaduct (true): a band from the anchor over the length in the situation band.
template <bool Viaduct> class VLongStructureGlyph final : public VObjectGlyph
{
public:
    explicit VLongStructureGlyph(double length) : length(length) {}
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;

    const double length;
};

// Piers, variants 1 to 3: small plan figures 0.2 cm off the middle line on the side, on it for no side.
template <int Variant> class VPierGlyph final : public VObjectGlyph
{
public:
    explicit VPierGlyph(int side) : side(side) {}
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;

    const int side;
};

using VBridge1 = VBridgeGlyph<1>;
using VBridge2 = VBridgeGlyph<2>;
using VBridge3 = VBridgeGlyph<3>;
using VBridge4 = VBridgeGlyph<4>;
using VCrossing1 = VCrossingGlyph<1>;
using VCrossing2 = VCrossingGlyph<2>;
using VCrossing3 = VCrossingGlyph<3>;
using VCrossing4 = VCrossingGlyph<4>;
using VTubing = VStructureGlyph<VStructure::Tubing>;
using VFootBridge = VStructureGlyph<VStructure::FootBridge>;
using VOverpass = VStructureGlyph<VStructure::Overpass>;
using VUnderpass = VStructureGlyph<VStructure::Underpass>;
using VTube1 = VStructureGlyph<VStructure::Tube1>;
using VTube2 = VStructureGlyph<VStructure::Tube2>;
using VTube3 = VStructureGlyph<VStructure::Tube3>;
using VTube4 = VStructureGlyph<VStructure::Tube4>;
using VConcourse = VStructureGlyph<VStructure::Concourse>;
using VGallery = VStructureGlyph<VStructure::Gallery>;
using VWeightBridge1 = VStructureGlyph<VStructure::WeightBridge1>;
using VWeightBridge2 = VStructureGlyph<VStructure::WeightBridge2>;
using VCraneWay = VLongStructureGlyph<false>;
using VViaduct = VLongStructureGlyph<true>;
using VPier1 = VPierGlyph<1>;
using VPier2 = VPierGlyph<2>;
using VPier3 = VPierGlyph<3>;

extern template class VBridgeGlyph<1>;
extern template class VBridgeGlyph<2>;
extern template class VBridgeGlyph<3>;
extern template class VBridgeGlyph<4>;
extern template class VCrossingGlyph<1>;
extern template class VCrossingGlyph<2>;
extern template class VCrossingGlyph<3>;
extern template class VCrossingGlyph<4>;
extern template class VStructureGlyph<VStructure::Tubing>;
extern template class VStructureGlyph<VStructure::FootBridge>;
extern template class VStructureGlyph<VStructure::Overpass>;
extern template class VStructureGlyph<VStructure::Underpass>;
extern template class VStructureGlyph<VStructure::Tube1>;
extern template class VStructureGlyph<VStructure::Tube2>;
extern template class VStructureGlyph<VStructure::Tube3>;
extern template class VStructureGlyph<VStructure::Tube4>;
extern template class VStructureGlyph<VStructure::Concourse>;
extern template class VStructureGlyph<VStructure::Gallery>;
extern template class VStructureGlyph<VStructure::WeightBridge1>;
extern template class VStructureGlyph<VStructure::WeightBridge2>;
extern template class VLongStructureGlyph<false>;
extern template class VLongStructureGlyph<true>;
extern template class VPierGlyph<1>;
extern template class VPierGlyph<2>;
extern template class VPierGlyph<3>;
