// Fuzz target: the cells of a GORS passport CSV table from outside (UTF-8 lines, ";" between cells) read by the
// cell parsers. A parser that throws, a "km.m" split that does not give back its cell, a number that is not
// finite or a date outside its ranges is a finding (the target aborts), as are crashes and undefined behaviour.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "baselib/strlib/Strings.h"
#include "brenk/gors/csv/GorsCsvCells.h"

namespace
{
void CheckCell(const std::wstring& cell)
{
    if (IsNonZeroDigits(cell) && !IsDigits(cell))
        std::abort();
    if (const auto parts = SplitKmDotM(cell))
    {
        const std::wstring km = !parts->km.empty() && parts->km.front() == L'-' ? parts->km.substr(1) : parts->km;
        if (parts->km + L"." + parts->m != cell || !IsDigits(km) || !IsDigits(parts->m))
            std::abort();
    }
    if (const auto value = ParseCommaDecimal(cell); value && !std::isfinite(*value))
        std::abort();
    if (!std::isfinite(CellToDouble(cell)))
        std::abort();
    if (const auto date = ParseDotDate(cell))
        if (date->day < 1 || date->day > 31 || date->month < 1 || date->month > 12 || date->year < 1900 ||
            date->year > 2100)
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::wstring text = Utf8ToWString(std::string(reinterpret_cast<const char*>(data), size));
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == L';' || text[i] == L'\n')
        {
            CheckCell(Trim(text.substr(start, i - start)));
            start = i + 1;
        }
    return 0;
}
