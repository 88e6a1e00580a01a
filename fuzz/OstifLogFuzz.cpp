// Fuzz target: a log file from outside read by the log manager, as a file of its log folder and line by
// line; the records are then filtered and searched for a word. A crash, an exception or undefined behaviour
// is a finding.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "baselib/platform/WidePaths.h"
#include "fuzz/VFuzzTempFile.h"
#include "ostif/VLogData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile folder("logs");
    std::ofstream(folder.Path() / "admin[20240229.131415.77].log", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    VLogData logs;
    logs.LoadFolder(platform::ToWide(folder.Path()), nullptr);
    logs.Filter(true, true, false, true, true);
    logs.Search(L"ошибка", nullptr);
    logs.FindShownPosition(L"admin", L"20240229.131415.77", 1);
    return 0;
}
