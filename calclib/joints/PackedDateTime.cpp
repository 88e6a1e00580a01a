/*
 * Cuts the packed code into five bit fields and prints them zero-padded, joined by underscores.
 */
#include "calclib/joints/PackedDateTime.h"

#include <boost/format.hpp>

#include <locale>

std::wstring PackedDateTimeText(std::uint32_t code)
{
    const auto field = [code](int shift, std::uint32_t mask) { return static_cast<int>((code >> shift) & mask); };
    // The classic locale keeps digit grouping out of the year, whatever the global locale is.
    return boost::str(boost::wformat(L"%4i_%02i_%02i_%02i_%02i", std::locale::classic()) % field(20, 0xfff) %
                      field(16, 0xf) % field(11, 0x1f) % field(6, 0x1f) % field(0, 0x3f));
}
