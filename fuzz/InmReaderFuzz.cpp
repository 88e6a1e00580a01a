// Fuzz target: a measurement file from outside. The reader, its information table and the CSV lines must
// take any bytes without a crash.

#include <cstddef>
#include <cstdint>
#include <locale>
#include <sstream>

#include "baselib/platform/WidePaths.h"
#include "c4flib/InmDump.h"
#include "c4flib/VInmReader.h"
#include "fuzz/VFuzzTempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile input("measurements.inm", data, size);
    VInmReader reader;
    reader.Load(platform::ToWide(input.Path()));
    std::wostringstream table;
    WriteInmFileInfoHtml(reader, VInfoTableForm::Html, table);
    for (std::size_t at = 0; at + 512 <= size; at += 512)
        MakeInmCsvLine(data + at, at / 512, std::locale::classic());
    return 0;
}
