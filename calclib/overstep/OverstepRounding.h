#pragma once

// The rounding of overstep values and lengths. Half-up rounding is floor(x + 0.5) everywhere (-2.5 rounds to
// -2); the developer setting OVERSTEP_VALUE_ROUND_TO_LESS, read on every call, switches the value functions to
// directed rounding. RoundHalfUp itself is the shared one of the numeric helpers.

#include "baselib/numeric/NumericFunctions.h"

// max(1, floor(|b - a| + 0.5)), m: the length of the impulse, comfort-indicator and summary-acceleration oversteps.
double OverstepLengthMetres(double a, double b);
// floor(x) when rounding to less, else half up.
double RoundOverstepValue(double x);
// Toward zero when rounding to less, else half up.
double RoundOverstepValueTowardZero(double x);
// ceil(x) when rounding to less, else half up.
double RoundOverstepValueUp(double x);
