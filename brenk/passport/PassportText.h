#pragma once

// Small text services of the passport imports: names compared without regard to letter case (the Latin and
// Russian letters of entity, element and file names), whole decimal numbers (baselib/strlib/WholeNumbers.h) and
// decimal commas.

#include <string>

#include "baselib/strlib/WholeNumbers.h"

// The Latin and Russian capitals (Ё included) in lower case; every other character as it is.
std::wstring LowerCase(const std::wstring& text);
bool EqualIgnoringCase(const std::wstring& left, const std::wstring& right);
// The Latin letters in capitals; every other character as it is (the names of the schema, of package files).
std::wstring LatinUpperCase(std::wstring text);
// The first comma turned into a point (a decimal number written with a comma).
std::wstring CommaToPoint(std::wstring text);
