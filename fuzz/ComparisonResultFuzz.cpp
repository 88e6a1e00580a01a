// Fuzz target: a comparison result text turned into its page by the shipped stylesheet. The page is the
// transformation's HTML or the text itself; a crash, an exception or undefined behaviour is a finding.

#include <cstddef>
#include <cstdint>
#include <string>

#include "brenk/ekasui/ComparisonHtml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ComparisonPage(text, TG_COMPARISON_STYLESHEET);
    return 0;
}
