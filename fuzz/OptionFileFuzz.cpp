// Fuzz target: an option file from outside read by each of the four option sets, then written out as text.
// Lines the sets cannot use are passed over; an exception, a crash or undefined behaviour is a finding.

#include <cstddef>
#include <cstdint>

#include "baselib/platform/WidePaths.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "fuzz/VFuzzTempFile.h"

namespace
{
template <class T> void ReadInto(const std::wstring& file)
{
    // Load reads the file without making it the set's own: nothing is written back when the set goes.
    T options;
    options.Load(file);
    options.GetText(VLineEnd::CrLf);
    options.ExpandVariables(L"%SAVE_FOLDER%");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile input("options", data, size);
    const std::wstring file = platform::ToWide(input.Path());
    ReadInto<VCalcOptions>(file);
    ReadInto<VDetectOptions>(file);
    ReadInto<VExportOptions>(file);
    ReadInto<VBuildReportOptions>(file);
    return 0;
}
