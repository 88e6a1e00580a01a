// Fuzz target: a measurement file from outside. The reader, its information table and the CSV lines must
// take any bytes without a crash.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include <unistd.h>

#include "baselib/platform/WidePaths.h"
#include "c4flib/InmDump.h"
#include "c4flib/VInmReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("inm-fuzz-" + std::to_string(getpid()) + ".inm");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    VInmReader reader;
    reader.Load(platform::ToWide(path));
    std::wostringstream table;
    WriteInmFileInfoHtml(reader, VInfoTableForm::Html, table);
    for (std::size_t at = 0; at + 512 <= size; at += 512)
        MakeInmCsvLine(data + at, at / 512, std::locale::classic());
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return 0;
}
