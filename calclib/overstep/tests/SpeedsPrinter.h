#pragma once

// Speed sets in the test failure messages as their long text.

#include <ostream>

#include "baselib/strlib/Strings.h"
#include "baselib/types/VSpeeds.h"

inline void PrintTo(const VSpeeds& speeds, std::ostream* os)
{
    *os << WStringToString(speeds.ToLongText());
}
