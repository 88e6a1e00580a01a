/*
 * Evaluates a three-term cosine sum for one point per call, with no state kept between calls.
 */
#include "calclib/signal/VWindowFunction.h"

#include <cmath>

double VBlackmanWindowFunction::GetValue(std::size_t n, std::size_t M) const
{
    // 2π and 4π as their nearest doubles.
    constexpr double TWO_PI = 6.283185307179586;
    constexpr double FOUR_PI = 12.566370614359172;
    // Needs M of at least 2; n = 2 of M = 5 gives x = 0.5, so 0.42 + 0.5 + 0.08 = 1.
    const double x = static_cast<double>(n) / static_cast<double>(M - 1);
    return 0.42 - 0.5 * std::cos(TWO_PI * x) + 0.08 * std::cos(FOUR_PI * x);
}
