#pragma once

// The glyphs of signals, insulated joints, clearance posts, power and communication lines, gates, borders,
// instrument columns and guides. Signals are signal heads with their lights, upright on a mast in the profile band
// and lying along the track in the situation band, turned by their side and direction.

#include "grlib/elements/VObjectGlyph.h"

// Signals with 1, 2, 3, 4 lights and the five-light signal of three heads. A reversed signal points the other way
// along the track in the situation band.
template <int Variant> class VSignGlyph final : public VObjectGlyph
{
public:
    VSignGlyph(int side, bool reversed) : side(side), reversed(reversed) {}
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    bool ShowSituationLabel() const override { return true; }

    const int side;
    const bool reversed;
};

// Insulated joints, variants 1 and 2; their names show in the profile band only when the calculation option
// STATION_PROFILE_SHOW_IZOSTYK_NAME is "Да".
template <int Variant> class VIzostykGlyph final : public VObjectGlyph
{
public:
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    bool ShowName() const override;
};

// Clearance posts, variants 1 and 2, 0.3 cm off the middle line (below it unless left); their names show only when
// STATION_PROFILE_SHOW_STOLBIK_NAME is "Да".
template <int Variant> class VStolbikGlyph final : public VObjectGlyph
{
public:
    explicit VStolbikGlyph(int side) : side(side) {}
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    bool CanShift() const override { return Variant != 2; }
    bool ShowName() const override;

    const int side;
};

// The objects beside the track that a side turns: the power line slants, the instrument column and the guides
// hang away from the middle line.
enum class VSidePost
{
    PowerLine,
    InstrumentColumn,
    Guide1,
    Guide2,
};

template <VSidePost Kind> class VSidePostGlyph final : public VObjectGlyph
{
public:
    explicit VSidePostGlyph(int side) : side(side) {}
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    bool ShowName() const override { return Kind != VSidePost::Guide2; }

    const int side;
};

// The objects without members.
enum class VTrackSideObject
{
    CommunicationLine,
    Gate,
    Border1,
    Border2,
};

template <VTrackSideObject Kind> class VTrackSideGlyph final : public VObjectGlyph
{
public:
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
};

using VSign1 = VSignGlyph<1>;
using VSign2 = VSignGlyph<2>;
using VSign3 = VSignGlyph<3>;
using VSign4 = VSignGlyph<4>;
using VSign5 = VSignGlyph<5>;
using VIzostyk1 = VIzostykGlyph<1>;
using VIzostyk2 = VIzostykGlyph<2>;
using VStolbik1 = VStolbikGlyph<1>;
using VStolbik2 = VStolbikGlyph<2>;
using VPowerLine = VSidePostGlyph<VSidePost::PowerLine>;
using VInstrumentColumn = VSidePostGlyph<VSidePost::InstrumentColumn>;
using VGuide1 = VSidePostGlyph<VSidePost::Guide1>;
using VGuide2 = VSidePostGlyph<VSidePost::Guide2>;
using VCommunicationLine = VTrackSideGlyph<VTrackSideObject::CommunicationLine>;
using VGate = VTrackSideGlyph<VTrackSideObject::Gate>;
using VBorder1 = VTrackSideGlyph<VTrackSideObject::Border1>;
using VBorder2 = VTrackSideGlyph<VTrackSideObject::Border2>;

extern template class VSignGlyph<1>;
extern template class VSignGlyph<2>;
extern template class VSignGlyph<3>;
extern template class VSignGlyph<4>;
extern template class VSignGlyph<5>;
extern template class VIzostykGlyph<1>;
extern template class VIzostykGlyph<2>;
extern template class VStolbikGlyph<1>;
extern template class VStolbikGlyph<2>;
extern template class VSidePostGlyph<VSidePost::PowerLine>;
extern template class VSidePostGlyph<VSidePost::InstrumentColumn>;
extern template class VSidePostGlyph<VSidePost::Guide1>;
extern template class VSidePostGlyph<VSidePost::Guide2>;
extern template class VTrackSideGlyph<VTrackSideObject::CommunicationLine>;
extern template class VTrackSideGlyph<VTrackSideObject::Gate>;
extern template class VTrackSideGlyph<VTrackSideObject::Border1>;
extern template class VTrackSideGlyph<VTrackSideObject::Border2>;
