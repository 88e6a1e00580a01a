// Fuzz target: the way markers of a ride file from outside: the markers the ride measured (curves, kilometre
// posts of the operator marks, RFID tags, crossings of whole degrees by the GPS position) and their binding to
// the a-priori data. A load may fail with its text or the suite's exception; an exception of the standard
// library, a crash, a cast of a value that does not fit or other undefined behaviour is a finding.

#include <cstddef>
#include <cstdint>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "fuzz/VFuzzTempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The default options: the GPS position is the source whose crossings make markers.
    VCalcOptions::SetInitialized();
    VDetectOptions::SetInitialized();
    const VFuzzTempFile input("ride.c4f", data, size);
    try
    {
        VDataSet dataSet;
        if (dataSet.Open(platform::ToWide(input.Path()), VFileOpenMode::Read))
            dataSet.Load(PRM_WAY_MARKERS_DEVIATION);
    }
    catch (const VException&)
    {
    }
    return 0;
}
