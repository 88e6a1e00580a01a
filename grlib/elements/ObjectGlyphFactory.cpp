/*
 * Turns one object point into the glyph that draws it. CreateObjectGlyph reads the point's flags
 * and x size and splits the flags into a type code and a side; Glyph then switches on the code,
 * and the signal codes go on to Sign. Each call makes a new glyph, nothing is shared between
 * points. The case numbers are matched against codes held in the points' flags, so renumbering a
 * case changes what existing points show.
 */
#include "grlib/elements/ObjectGlyphFactory.h"

#include "grlib/elements/VSignalGlyphs.h"
#include "grlib/elements/VStationGlyphs.h"
#include "grlib/elements/VStructureGlyphs.h"
#include "grlib/elements/VSwitchGlyphs.h"
#include "grlib/providers/VDataProvider.h"

namespace
{
// Signals turned the other way along the track carry their type code plus this.
constexpr std::int32_t ReversedSign = 1000;

// Both calls in Glyph pass 1 to 5, so the default branch stands for 5 and not for an error. A
// larger number would also end in VSign5 without notice, so a new signal code needs a case of its
// own here.
std::shared_ptr<VObjectGlyph> Sign(int lights, std::int32_t side, bool reversed)
{
    switch (lights)
    {
    case 1:
        return std::make_shared<VSign1>(side, reversed);
    case 2:
        return std::make_shared<VSign2>(side, reversed);
    case 3:
        return std::make_shared<VSign3>(side, reversed);
    case 4:
        return std::make_shared<VSign4>(side, reversed);
    default:
        return std::make_shared<VSign5>(side, reversed);
    }
}

// The codes with a case run without gaps from 1 to 74, then 1011 to 1014 and 1017 to 1021. Each
// case passes on just what its glyph's constructor takes: the side, the length, both or neither.
std::shared_ptr<VObjectGlyph> Glyph(std::int32_t type, std::int32_t side, double length)
{
    switch (type)
    {
    // The class numbers here start at 0, one below the code: 1 gives VStation0 and 8 gives
    // VStation7.
    case 1:
        return std::make_shared<VStation0>(side, length);
    case 2:
        return std::make_shared<VStation1>(side, length);
    case 3:
        return std::make_shared<VStation2>(side, length);
    case 4:
        return std::make_shared<VStation3>(side, length);
    case 5:
        return std::make_shared<VStation4>(side, length);
    case 6:
        return std::make_shared<VStation5>(side, length);
    case 7:
        return std::make_shared<VStation6>(side, length);
    case 8:
        return std::make_shared<VStation7>(side, length);
    // Here the class number is the code minus 8: 9 gives VSwitch1 and 16 gives VSwitch8.
    case 9:
        return std::make_shared<VSwitch1>(side);
    case 10:
        return std::make_shared<VSwitch2>(side);
    case 11:
        return std::make_shared<VSwitch3>(side);
    case 12:
        return std::make_shared<VSwitch4>(side);
    case 13:
        return std::make_shared<VSwitch5>(side);
    case 14:
        return std::make_shared<VSwitch6>(side);
    case 15:
        return std::make_shared<VSwitch7>(side);
    case 16:
        return std::make_shared<VSwitch8>(side);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        // Subtracting 16 maps the codes 17 to 21 to 1 to 5, so 19 gives VSign3.
        return Sign(type - 16, side, false);
    case 22:
        return std::make_shared<VBuilding1>(side, length);
    case 23:
        return std::make_shared<VBuilding2>(side, length);
    case 24:
        return std::make_shared<VBuilding3>(side, length);
    case 25:
        return std::make_shared<VBuilding4>(side, length);
    case 26:
        // No side is passed, so the high half of the flags has no effect on this glyph.
        return std::make_shared<VIzostyk1>();
    case 27:
        return std::make_shared<VIzostyk2>();
    case 28:
        return std::make_shared<VStolbik1>(side);
    case 29:
        return std::make_shared<VStolbik2>(side);
    case 30:
        return std::make_shared<VDeadEnd1>();
    case 31:
        return std::make_shared<VDeadEnd2>();
    case 32:
        return std::make_shared<VDeadEnd3>();
    case 33:
        // Takes the length but not the side, unlike the stations and buildings, which take both.
        return std::make_shared<VBridge1>(length);
    case 34:
        return std::make_shared<VBridge2>(length);
    case 35:
        return std::make_shared<VBridge3>(length);
    case 36:
        return std::make_shared<VBridge4>(length);
    case 37:
        return std::make_shared<VBrake>();
    case 38:
        return std::make_shared<VCrossing1>(side);
    case 39:
        return std::make_shared<VCrossing2>(side);
    case 40:
        return std::make_shared<VCrossing3>(side);
    case 41:
        return std::make_shared<VCrossing4>(side);
    case 42:
        return std::make_shared<VTubing>();
    case 43:
        return std::make_shared<VFootBridge>();
    case 44:
        return std::make_shared<VOverpass>();
    case 45:
        return std::make_shared<VUnderpass>();
    case 46:
        return std::make_shared<VTube1>();
    case 47:
        return std::make_shared<VTube2>();
    case 48:
        return std::make_shared<VTube3>();
    case 49:
        return std::make_shared<VTube4>();
    case 50:
        return std::make_shared<VCraneWay>(length);
    case 51:
        return std::make_shared<VViaduct>(length);
    case 52:
        return std::make_shared<VPowerLine>(side);
    case 53:
        return std::make_shared<VCommunicationLine>();
    case 54:
        return std::make_shared<VConcourse>();
    case 55:
        return std::make_shared<VGallery>();
    case 56:
        return std::make_shared<VPlatform1>(side, length);
    case 57:
        return std::make_shared<VPlatform2>(side, length);
    case 58:
        return std::make_shared<VStopBlock1>();
    case 59:
        return std::make_shared<VStopBlock2>();
    case 60:
        return std::make_shared<VHump1>();
    case 61:
        return std::make_shared<VHump2>();
    case 62:
        return std::make_shared<VGate>();
    case 63:
        return std::make_shared<VBorder1>();
    case 64:
        return std::make_shared<VWeightBridge1>();
    case 65:
        return std::make_shared<VWeightBridge2>();
    case 66:
        return std::make_shared<VRailBrake>();
    case 67:
        return std::make_shared<VInstrumentColumn>(side);
    case 68:
        return std::make_shared<VGuide1>(side);
    case 69:
        return std::make_shared<VBorder2>();
    case 70:
        return std::make_shared<VGuide2>(side);
    case 71:
        return std::make_shared<VWheelCounter>();
    case 72:
        return std::make_shared<VPier1>(side);
    case 73:
        return std::make_shared<VPier2>(side);
    case 74:
        return std::make_shared<VPier3>(side);
    // 1011 to 1014 lie 1000 above the switch codes 11 to 14 but give classes of their own, not a
    // switch with a reversed argument. 1009, 1010, 1015 and 1016 have no case and get the default
    // glyph.
    case 1011:
        return std::make_shared<VKicker1>(side);
    case 1012:
        return std::make_shared<VKicker2>(side);
    case 1013:
        return std::make_shared<VKicker3>(side);
    case 1014:
        return std::make_shared<VKicker4>(side);
    case 1017:
    case 1018:
    case 1019:
    case 1020:
    case 1021:
        // Code 1019 gives 1019 - 1000 - 16 = 3, so it makes the same VSign3 as code 19, but with
        // reversed set to true.
        return Sign(type - ReversedSign - 16, side, true);
    default:
        // Code 0, negative codes and unknown ones end here; returning a glyph instead of null
        // spares callers a check.
        return std::make_shared<VDefaultGlyph>();
    }
}
} // namespace

std::shared_ptr<VObjectGlyph> CreateObjectGlyph(std::shared_ptr<VDataProvider> provider, std::uint64_t index)
{
    const std::uint64_t flags = provider->GetFlags(index);
    const double length = provider->GetSizeX(index);
    // Flags and size are all that is needed from the provider, so this call's reference to it is
    // dropped before the glyph is made.
    provider.reset();
    // Going through the unsigned 32-bit type keeps the bit pattern: a low half of 0xFFFFFFFF
    // becomes -1. Flags of 0x0000000100000013 split into type 19 and side 1.
    const auto type = static_cast<std::int32_t>(static_cast<std::uint32_t>(flags & 0xFFFFFFFFu));
    const auto side = static_cast<std::int32_t>(static_cast<std::uint32_t>(flags >> 32));
    return Glyph(type, side, length);
}
