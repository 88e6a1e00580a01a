// Fuzz target: a CSV file of the database grid from outside, read as the grid's load command reads it for a table
// of the columns ID, NAME and NOTE (and for a table of one column). A file the reader takes is written again by the
// grid's save and read back: the rows must come back the same. A crash, an exception, undefined behaviour, a long
// loop or rows that do not survive their save is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "fuzz/VFuzzTempFile.h"
#include "uilib/dbgrid/GridCsv.h"

namespace
{
void ReadAndSaveAgain(const std::wstring& path, const std::wstring& copy, const std::vector<std::wstring>& titles)
{
    const std::optional<VGridCsvRows> rows = LoadGridCsv(path, titles);
    if (!rows)
        return;
    if (!SaveGridCsv(copy, titles, *rows))
        std::abort();
    const std::optional<VGridCsvRows> back = LoadGridCsv(copy, titles);
    if (!back || *back != *rows)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile input("grid.csv", data, size);
    const VFuzzTempFile output("grid-copy.csv", nullptr, 0);
    const std::wstring path = platform::ToWide(input.Path());
    const std::wstring copy = platform::ToWide(output.Path());
    ReadAndSaveAgain(path, copy, {L"ID", L"NAME", L"NOTE"});
    ReadAndSaveAgain(path, copy, {L"ID"});
    return 0;
}
