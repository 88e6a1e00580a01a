// Fuzz target: a graph description (XML) from outside read, written and read back. A file that is no
// well-formed XML leaves the description as it was, and a value that does not convert throws
// boost::bad_lexical_cast, as the reader states; any other exception, a crash or undefined behaviour is a
// finding.

#include <cstddef>
#include <cstdint>

#include <boost/lexical_cast.hpp>

#include "baselib/platform/WidePaths.h"
#include "fuzz/VFuzzTempFile.h"
#include "grlib/drawing/VGraphDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const VFuzzTempFile input("graph.xml", data, size);
    VGraphDescription description;
    try
    {
        ReadGraphDescription(description, platform::ToWide(input.Path()));
    }
    catch (const boost::bad_lexical_cast&)
    {
        return 0;
    }
    const VFuzzTempFile written("graph-written.xml", nullptr, 0);
    WriteGraphDescription(description, platform::ToWide(written.Path()));
    VGraphDescription again;
    ReadGraphDescription(again, platform::ToWide(written.Path()));
    return 0;
}
