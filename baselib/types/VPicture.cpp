/*
 * Computes a picture's block size and compares pictures by value.
 */
#include "baselib/types/VPicture.h"

#include <tuple>

#include "baselib/strlib/Strings.h"

std::uint64_t VPicture::GetFieldSize() const
{
    // The comment counts in UTF-8 bytes, not characters; an empty picture gives 52.
    return 16 + (8 + WStringToUtf8(comment).size()) + 20 + (8 + data.size());
}

bool operator==(const VPicture& a, const VPicture& b)
{
    auto fields = [](const VDateTime& t)
    { return std::make_tuple(t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.millisecond); };
    // A NaN coordinate makes a picture unequal even to itself.
    return a.index == b.index && a.type == b.type && fields(a.time) == fields(b.time) && a.coordinate == b.coordinate && a.dpp == b.dpp &&
           a.data == b.data && a.comment == b.comment;
}
