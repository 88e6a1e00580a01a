// Fuzz target: a measurement file from outside imported into a station ride. The import either writes a ride
// that opens as a data set with its coordinate and a-priori data, or says why not; an exception of the
// standard library, a crash, undefined behaviour or a long loop is a finding.

#include <cstddef>
#include <cstdint>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VStationRideImport.h"
#include "fuzz/VFuzzTempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile input("measurements.inm", data, size);
    const VFuzzTempFile output("station.s4f", nullptr, 0);
    VStationRideFileInfo info;
    info.measurementFile = VFileName(platform::ToWide(input.Path()));
    info.targetFile = VFileName(platform::ToWide(output.Path()));
    info.roadCode = L"17";
    info.stationCode = L"2000";
    info.stationName = L"Бологое";
    info.park = L"Чётный";
    info.way = L"3";
    try
    {
        // Without a ride written the target stays the empty file made here, which opens as no ride.
        ImportMeasurementsToS4F(info, L"ЦНИИ-2");
        VDataSet ride;
        if (ride.Open(platform::ToWide(output.Path()), VFileOpenMode::Read))
        {
            ride.Load(PRM_ABS_COORD);
            ride.Load(PRM_APRINFO);
        }
    }
    catch (const VException&)
    {
    }
    return 0;
}
