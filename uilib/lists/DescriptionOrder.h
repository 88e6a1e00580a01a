#pragma once

// The comparisons the keys of the ride-list columns are made of; each is a strict comes-before order.

#include "baselib/time/VDateTime.h"

#include <string>

// By UTF-16 code units, case-sensitive; a prefix comes first. Characters beyond U+FFFF (surrogate pairs)
// sort before U+E000..U+FFFF, as in the lists' original text form.
bool TextComesBefore(const std::wstring& a, const std::wstring& b);
// The later date-time first; equal to the second counts as equal.
inline bool DateComesBefore(const VDateTime& a, const VDateTime& b)
{
    return a.CompareGreater(b);
}
// An item with the flag set comes first.
inline bool FlagComesBefore(bool a, bool b)
{
    return a && !b;
}
