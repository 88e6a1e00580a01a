// Fuzz target: a route file from outside read into a route list. A file that does not read is a
// std::runtime_error and leaves the list empty; any other exception, a crash or undefined behaviour is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "baselib/platform/WidePaths.h"
#include "fuzz/VFuzzTempFile.h"
#include "report/routes/VXMLRouteList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile input("route.xml", data, size);
    VXMLRouteList list;
    try
    {
        list.Load(platform::ToWide(input.Path()));
    }
    catch (const std::runtime_error&)
    {
        if (list.GetCount() != 0)
            std::abort();
    }
    return 0;
}
