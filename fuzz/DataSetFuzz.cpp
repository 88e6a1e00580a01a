// Fuzz target: a ride file from outside opened as a data set: every code loaded, then everything unloaded. A
// load may fail with its text or the suite's exception; an exception of the standard library, a crash, a
// read past the data or undefined behaviour is a finding.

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
    // The loads that read the options take the defaults, as a program does that has read no option file.
    VCalcOptions::SetInitialized();
    VDetectOptions::SetInitialized();
    const VFuzzTempFile input("ride.c4f", data, size);
    VDataSet dataSet;
    try
    {
        if (!dataSet.Open(platform::ToWide(input.Path()), VFileOpenMode::Read))
            return 0;
    }
    catch (const VException&)
    {
        return 0;
    }
    for (std::int32_t code = 1; code < PARAMETER_CODE_COUNT; ++code)
    {
        try
        {
            dataSet.Load(code);
        }
        catch (const VException&)
        {
        }
    }
    dataSet.UnloadParameter(VDataSet::ALL_CODES);
    return 0;
}
