// Fuzz target: an XML file of the findings of the Радиоавионика trolley from outside (beacon shifts, sleepers, rail
// joints with their pictures), read into a ride of 500 m by each of the three bindings to its frames. The file is
// either read, every record it keeps bound to a frame of the ride, or refused with its reason; a crash, an
// exception, undefined behaviour, a long loop or a record outside the ride is a finding (the target aborts).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <wx/init.h>

#include "admin/commands/RaXmlImport.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/tests/VQuietProgress.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/VFeatureMark.h"
#include "fuzz/VFuzzTempFile.h"

namespace
{
// The system coordinate of the trolley at frame 0; one unit per frame.
constexpr std::uint32_t SysCoordBase = 70000;
constexpr std::uint64_t Frames = 1000;

// A frame every half metre from 0 m on made-up kilometres of 1000 m.
void MakeRide(VDataSet& ride)
{
    VAbsCoordData& coords = ride.GetAbsCoord();
    coords.Create(Frames, 0, 0.0);
    VUlongParameter& sys = ride.GetUlongParameter(PRM_RA_SYSCOORD);
    sys.Create(Frames, 0, 0);
    for (std::uint64_t i = 0; i < Frames; ++i)
    {
        coords.GetItem(i) = 0.5 * static_cast<double>(i);
        sys.GetItem(i) = SysCoordBase + static_cast<std::uint32_t>(i);
    }
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void RequireInside(VDataSet& ride, std::int32_t code)
{
    for (const VUgon& ugon : ride.GetUgonList(code).GetRecords())
        Require(ugon.index < Frames);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The joint pictures go through wxWidgets' image handlers.
    static wxInitializer wx;
    const VFuzzTempFile xml("ride.xml", data, size);
    VQuietProgress progress;
    // The joints bind as the others do; read once, by the binding that takes both coordinates, since their
    // pictures are slow to convert.
    const std::pair<VRaKind, VRaBinding> runs[] = {
        {VRaKind::Beacons, VRaBinding::Track},         {VRaKind::Beacons, VRaBinding::System},
        {VRaKind::Beacons, VRaBinding::SystemAfter120}, {VRaKind::Sleepers, VRaBinding::Track},
        {VRaKind::Sleepers, VRaBinding::System},        {VRaKind::Sleepers, VRaBinding::SystemAfter120},
        {VRaKind::Gaps, VRaBinding::SystemAfter120}};
    // One ride for the runs of an input: each run replaces what the ride held of its kind.
    VDataSet ride;
    MakeRide(ride);
    for (const auto& [kind, mode] : runs)
    {
        const VRaXmlRead read = ReadRaXml(kind, mode, platform::ToWide(xml.Path()), ride, progress);
        Require(read.failure.empty() ? read.stored <= read.records : read.stored == 0);
        for (std::int32_t code : {PRM_BEACONS_LEFT, PRM_BEACONS_RIGHT, PRM_SLEEPERS})
            RequireInside(ride, code);
        const VFeatureMarkList& gaps = ride.GetRaRailgapList();
        for (std::size_t i = 0; i < gaps.GetCount(); ++i)
            Require(gaps.GetItem(i).index >= 0 && static_cast<std::uint64_t>(gaps.GetItem(i).index) < Frames);
    }
    return 0;
}
