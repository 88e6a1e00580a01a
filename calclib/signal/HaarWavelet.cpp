/*
 * Splits a series into half-differences and pair means, level by level, and rebuilds it by the
 * reverse recursion. Both functions call themselves on the coarser half and stop at one value or
 * none, which they return as it is.
 */
#include "calclib/signal/HaarWavelet.h"

#include <cstddef>

std::deque<double> HaarForward(std::deque<double> values)
{
    if (values.size() <= 1)
        return values;
    std::deque<double> details;
    std::deque<double> approximations;
    for (std::size_t j = 0; j + 1 < values.size(); j += 2)
    {
        details.push_back((values[j] - values[j + 1]) * 0.5);
        approximations.push_back((values[j + 1] + values[j]) * 0.5);
    }
    // For 8, 4, 2, 0 the details are 2, 1 and the means 6, 1; the means transform to 2.5, 3.5, so
    // the result is 2, 1, 2.5, 3.5.
    const std::deque<double> coarser = HaarForward(std::move(approximations));
    details.insert(details.end(), coarser.begin(), coarser.end());
    return details;
}

std::deque<double> HaarInverse(std::deque<double> coefficients)
{
    if (coefficients.size() <= 1)
        return coefficients;
    const std::size_t m = coefficients.size() / 2;
    const std::deque<double> a =
        HaarInverse(std::deque<double>(coefficients.begin() + static_cast<std::ptrdiff_t>(m), coefficients.end()));
    std::deque<double> values;
    // Where the tail came back longer than the details, a missing detail reads as 0.
    for (std::size_t j = 0; j < a.size(); ++j)
    {
        const double d = j < coefficients.size() ? coefficients[j] : 0.0;
        // A mean of 6 with detail 2 gives back 8 and 4; the sum comes first because the forward
        // detail is first minus second.
        values.push_back(d + a[j]);
        values.push_back(a[j] - d);
    }
    return values;
}
