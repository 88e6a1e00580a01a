#pragma once

// The glyphs of switches, kickers and the devices on the track (dead ends, stop blocks, humps, brakes, wheel
// counters). Switches and kickers are a branch symbol on a mast in the profile band and a branch along the track in
// the situation band, its direction chosen by the side; the devices hang a stem below the leader end in the profile
// band and have small plan symbols on the middle line of the situation band.

#include "grlib/elements/VObjectGlyph.h"

// Switches, variants 1 to 8.
template <int Variant> class VSwitchGlyph final : public VObjectGlyph
{
public:
    explicit VSwitchGlyph(int side) : side(side) {}
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    bool ShowSituationLabel() const override { return true; }

    const int side;
};

// Kickers, variants 1 to 4. The developer setting DRAW_KICKER_GLYPH_DEFAULT gives all four the profile figure of
// the second.
template <int Variant> class VKickerGlyph final : public VObjectGlyph
{
public:
    explicit VKickerGlyph(int side) : side(side) {}
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    bool ShowSituationLabel() const override { return true; }

    const int side;
};

// The devices on the track, without members. Dead ends and brakes keep their leader end at the object.
enum class VTrackDevice
{
    DeadEnd1,
    DeadEnd2,
    DeadEnd3,
    StopBlock1,
    StopBlock2,
    Hump1,
    Hump2,
    Brake,
    RailBrake,
    WheelCounter,
};

template <VTrackDevice Device> class VTrackDeviceGlyph final : public VObjectGlyph
{
public:
    VGlyphExtents DrawProfile(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    VGlyphExtents DrawSituation(cairo_t* context, std::shared_ptr<VAxes> axes) const override;
    bool CanShift() const override
    {
        return Device != VTrackDevice::DeadEnd1 && Device != VTrackDevice::DeadEnd2 &&
               Device != VTrackDevice::DeadEnd3 && Device != VTrackDevice::Brake;
    }
};

using VSwitch1 = VSwitchGlyph<1>;
using VSwitch2 = VSwitchGlyph<2>;
using VSwitch3 = VSwitchGlyph<3>;
using VSwitch4 = VSwitchGlyph<4>;
using VSwitch5 = VSwitchGlyph<5>;
using VSwitch6 = VSwitchGlyph<6>;
using VSwitch7 = VSwitchGlyph<7>;
using VSwitch8 = VSwitchGlyph<8>;
using VKicker1 = VKickerGlyph<1>;
using VKicker2 = VKickerGlyph<2>;
using VKicker3 = VKickerGlyph<3>;
using VKicker4 = VKickerGlyph<4>;
using VDeadEnd1 = VTrackDeviceGlyph<VTrackDevice::DeadEnd1>;
using VDeadEnd2 = VTrackDeviceGlyph<VTrackDevice::DeadEnd2>;
using VDeadEnd3 = VTrackDeviceGlyph<VTrackDevice::DeadEnd3>;
using VStopBlock1 = VTrackDeviceGlyph<VTrackDevice::StopBlock1>;
using VStopBlock2 = VTrackDeviceGlyph<VTrackDevice::StopBlock2>;
using VHump1 = VTrackDeviceGlyph<VTrackDevice::Hump1>;
using VHump2 = VTrackDeviceGlyph<VTrackDevice::Hump2>;
using VBrake = VTrackDeviceGlyph<VTrackDevice::Brake>;
using VRailBrake = VTrackDeviceGlyph<VTrackDevice::RailBrake>;
using VWheelCounter = VTrackDeviceGlyph<VTrackDevice::WheelCounter>;

extern template class VSwitchGlyph<1>;
extern template class VSwitchGlyph<2>;
extern template class VSwitchGlyph<3>;
extern template class VSwitchGlyph<4>;
extern template class VSwitchGlyph<5>;
extern template class VSwitchGlyph<6>;
extern template class VSwitchGlyph<7>;
extern template class VSwitchGlyph<8>;
extern template class VKickerGlyph<1>;
extern template class VKickerGlyph<2>;
extern template class VKickerGlyph<3>;
extern template class VKickerGlyph<4>;
extern template class VTrackDeviceGlyph<VTrackDevice::DeadEnd1>;
extern template class VTrackDeviceGlyph<VTrackDevice::DeadEnd2>;
extern template class VTrackDeviceGlyph<VTrackDevice::DeadEnd3>;
extern template class VTrackDeviceGlyph<VTrackDevice::StopBlock1>;
extern template class VTrackDeviceGlyph<VTrackDevice::StopBlock2>;
extern template class VTrackDeviceGlyph<VTrackDevice::Hump1>;
extern template class VTrackDeviceGlyph<VTrackDevice::Hump2>;
extern template class VTrackDeviceGlyph<VTrackDevice::Brake>;
extern template class VTrackDeviceGlyph<VTrackDevice::RailBrake>;
extern template class VTrackDeviceGlyph<VTrackDevice::WheelCounter>;
