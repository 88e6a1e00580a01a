// Fuzz target: a comparison result text turned into its page by the shipped stylesheet. The page is the
// transformation's HTML, or the text is refused with a VSimpleException; a crash, any other exception or undefined
// behaviour is a finding.

#include <cstddef>
#include <cstdint>
#include <string>

#include "baselib/strlib/VException.h"
#include "brenk/ekasui/compare/ComparisonHtml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try
    {
        ComparisonPage(text, TG_COMPARISON_STYLESHEET);
    }
    catch (const VSimpleException&)
    {
        // A text that does not parse, or that the stylesheet cannot turn into a page.
    }
    return 0;
}
