// Fuzz target: a CSV measurement file of another recording system from outside, converted into a measurement file
// in each of the four layouts, and the REZOZ file's short-wave page. A conversion either replaces the measurement
// file by whole frames, as many as it counts, or says why not (VException) and leaves the file that was there; a
// wave page either is written or names a field that is not a number (boost::bad_lexical_cast). A crash, another
// exception, undefined behaviour, a long loop or a broken measurement file is a finding (the target aborts).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <boost/lexical_cast.hpp>

#include "admin/commands/CsvToInm.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/VInmFrame.h"
#include "calclib/dataset/VRailJaggyKm.h"
#include "calclib/options/VCalcOptions.h"
#include "fuzz/VFuzzTempFile.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The wave page reads the options: the defaults, as a program has that has read no option file.
    VCalcOptions::SetInitialized();
    const VFuzzTempFile csv("ride.csv", data, size);
    const VFuzzTempFile inm("ride.inm", nullptr, 0);
    const VFuzzTempFile page("ride.html", nullptr, 0);
    if (InmPathOf(platform::ToWide(csv.Path())) != platform::ToWide(inm.Path()))
        std::abort();
    for (VCsvLayout layout : {VCsvLayout::Rezoz, VCsvLayout::Infotrans, VCsvLayout::Trolley, VCsvLayout::Vniizht})
    {
        // A file of an earlier conversion, not a whole frame.
        std::ofstream(inm.Path(), std::ios::binary | std::ios::trunc) << "old";
        try
        {
            const std::uint64_t frames = ConvertCsvToInm(platform::ToWide(csv.Path()), layout);
            if (fs::file_size(inm.Path()) != frames * InmFrame::Size)
                std::abort();
        }
        catch (const VException&)
        {
            if (fs::file_size(inm.Path()) != 3)
                std::abort();
        }
    }
    try
    {
        WriteWaveTableHtml(platform::ToWide(csv.Path()), platform::ToWide(page.Path()));
    }
    catch (const boost::bad_lexical_cast&)
    {
    }
    return 0;
}
