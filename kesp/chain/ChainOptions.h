#pragma once

// The detection options as the chain reads them at every use: the loaded set, or the "not initialised" error when
// a ride runs before the options were read.

#include "calclib/options/VDetectOptions.h"

inline const VDetectOptions& DetectOptions()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance());
}

#include "calclib/options/VCalcOptions.h"

// The calculation options, in the same way.
inline const VCalcOptions& CalcOptions()
{
    return VCalcOptions::CheckInitialized(VCalcOptions::Instance());
}
