// Fuzz target: a GORS XML export from outside, read as a persisted recordset and in the objects layout. A file that
// does not read throws VException "Ошибка разбора XML"; any other exception, a crash, undefined behaviour or more
// rows than the file can hold is a finding (the target aborts).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/VGorsXmlReader.h"
#include "fuzz/VFuzzTempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile input("kv_putgl.xml", data, size);
    for (const wchar_t* rowName : {L"", L"nod"})
    {
        try
        {
            VGorsXmlReader reader(platform::ToWide(input.Path()), rowName);
            std::size_t rows = reader.HasRow() ? 1 : 0;
            reader.GetAttribute(L"KOD");
            while (reader.Next())
                if (++rows > size / 3 + 1)
                    std::abort();
            if (reader.GetAttribute(L"KOD"))
                std::abort();
        }
        catch (const VException& error)
        {
            if (error.what() != L"Ошибка разбора XML")
                std::abort();
        }
    }
    return 0;
}
