// Fuzz target: an EKASUI entity file from outside, read in both field layouts. The reader is either valid with its
// rows or invalid; a crash, an exception, undefined behaviour, more rows than the file can hold, or a field of a row
// after the last one is a finding (the target aborts).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "baselib/platform/WidePaths.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "fuzz/VFuzzTempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile input("NAKL.xml", data, size);
    for (const VEkasuiFields fields : {VEkasuiFields::Attributes, VEkasuiFields::ChildElements})
    {
        VEkasuiXmlReader reader(platform::ToWide(input.Path()), L"NAKL_result", L"nakl", fields);
        std::size_t rows = reader.IsValid() ? 1 : 0;
        reader.GetAttribute(L"NOM");
        reader.GetNumberText(L"KM");
        while (reader.Next())
        {
            // A row is an element of at least three bytes ("<a/>").
            if (++rows > size / 3 + 1)
                std::abort();
            reader.GetAttribute(L"NOM");
        }
        if (!reader.IsValid() && rows != 0)
            std::abort();
        if (reader.GetAttribute(L"NOM"))
            std::abort();
    }
    return 0;
}
