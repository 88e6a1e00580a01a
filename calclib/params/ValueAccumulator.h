#pragma once

// Count, sum, P² median, minimum, maximum and running variance of a stream of values, as the statistics
// of parameters and point steps report them.

#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/count.hpp>
#include <boost/accumulators/statistics/max.hpp>
#include <boost/accumulators/statistics/median.hpp>
#include <boost/accumulators/statistics/min.hpp>
#include <boost/accumulators/statistics/stats.hpp>
#include <boost/accumulators/statistics/sum.hpp>
#include <boost/accumulators/statistics/variance.hpp>

#include <cstdint>

class VValueAccumulator
{
public:
    void Add(double x) { set(x); }

    std::uint64_t Count() const { return boost::accumulators::count(set); }
    double Sum() const { return boost::accumulators::sum(set); }
    // Third marker of the P² estimate: the third value taken while fewer than five were, 0 below three.
    double Median() const { return boost::accumulators::median(set); }
    // Start at the largest and the lowest finite double.
    double Min() const { return boost::accumulators::min(set); }
    double Max() const { return boost::accumulators::max(set); }
    // Population variance, updated one value at a time around mean = sum / count.
    double Variance() const { return boost::accumulators::variance(set); }

private:
    boost::accumulators::accumulator_set<
        double, boost::accumulators::stats<
                    boost::accumulators::tag::count, boost::accumulators::tag::sum,
                    boost::accumulators::tag::median(boost::accumulators::with_p_square_quantile),
                    boost::accumulators::tag::min, boost::accumulators::tag::max, boost::accumulators::tag::variance>>
        set;
};
