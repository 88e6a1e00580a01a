/*
 * Correlates two parameters at a chosen shift by feeding their valid point pairs to a running
 * statistic.
 */
#include "calclib/signal/ParameterCorrelation.h"

#include "baselib/numeric/RunningStatistics.h"
#include "calclib/params/VParameter.h"

double ParameterCorrelation(const VParameter& first, const VParameter& second, std::uint64_t j, std::uint64_t m)
{
    const std::uint64_t count = first.GetCount();
    if (!first.loaded || !second.loaded || second.GetCount() != count || count < 4 * m)
        return 0.0;
    VCorrelationStat statistics;
    for (std::uint64_t i = 2 * m; i + 2 * m < count; ++i)
    {
        // Starting i at 2m keeps this unsigned index from wrapping: with m = 10 and j = 0, i = 20
        // pairs with k = 10.
        const std::uint64_t k = i + j - m;
        if (k >= count || first.IsCorrupt(i) || second.IsCorrupt(k))
            continue;
        statistics.Add(first.GetItem(i), second.GetItem(k));
    }
    return CorrelationCoefficient(statistics);
}
