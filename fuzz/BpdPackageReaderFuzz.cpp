// Fuzz target: a GORS package from outside, the input being both its first and its second file (so that the step
// from one file to the next sees any header, a number that does not advance included). The reader ends every
// package; a crash, an exception, undefined behaviour or more rows than the two files can hold is a finding (the
// target aborts).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "baselib/platform/WidePaths.h"
#include "brenk/passport/VBpdPackageReader.h"
#include "fuzz/VFuzzTempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile folder("package");
    for (const char* name : {"way.00.xml", "way.01.xml"})
        std::ofstream(folder.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    VBpdPackageReader reader(platform::ToWide(folder.Path()), L"way");
    std::size_t rows = reader.IsValid() ? 1 : 0;
    while (reader.Next())
    {
        if (++rows > 2 * (size / 3 + 1))
            std::abort();
        reader.GetAttribute(L"NOM");
        reader.GetNumberText(L"KM");
    }
    if (reader.Rewind() != reader.IsValid())
        std::abort();
    return 0;
}
