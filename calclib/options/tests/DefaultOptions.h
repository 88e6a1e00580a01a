#pragma once

// The processing and calculation options at their defaults and marked read, as a program has them after its start.

#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

inline void UseDefaultOptions()
{
    VDetectOptions::Instance().SetDefaults();
    VDetectOptions::SetInitialized();
    VCalcOptions::Instance().SetDefaults();
    VCalcOptions::SetInitialized();
}
