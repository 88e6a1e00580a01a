// The neighbour test of two numbers against its definition by the neighbours of the first.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "baselib/numeric/NumericFunctions.h"

namespace
{
// True when b is a itself or an adjacent double. Comparisons with NaN are false, so NaN neighbours
// nothing, not even itself, while infinity and DBL_MAX are neighbours.
bool ByNeighbours(double a, double b)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return std::nextafter(a, -infinity) <= b && b <= std::nextafter(a, infinity);
}
} // namespace

TEST(AlmostEqual, AgreesWithTheNeighboursOfTheFirstNumber)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    std::vector<double> values = {0.0,     -0.0,     DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN,
                                  1.0,     -1.0,     0.5,     1e-310,   infinity, -infinity,
                                  std::numeric_limits<double>::quiet_NaN()};
    // The fixed seed repeats the same numbers on each run; exponents below about -308 yield
    // subnormals.
    std::mt19937_64 random(19);
    std::uniform_real_distribution<double> exponent(-320, 308);
    for (int i = 0; i < 200; ++i)
        values.push_back((i % 2 ? -1 : 1) * std::pow(10.0, exponent(random)));
    // The count is taken before the vector grows, so the loop does not expand the neighbours it
    // appends.
    const std::size_t seeds = values.size();
    for (std::size_t i = 0; i < seeds; ++i)
    {
        // Each number with its neighbours one, two and three places off on either side.
        double down = values[i];
        double up = values[i];
        for (int step = 0; step < 3; ++step)
        {
            down = std::nextafter(down, -infinity);
            up = std::nextafter(up, infinity);
            values.push_back(down);
            values.push_back(up);
        }
    }
    // 214 seeds with six neighbours each make 1498 values, and each pair is tested in both orders,
    // so an asymmetric answer would show.
    for (double a : values)
        for (double b : values)
            ASSERT_EQ(AlmostEqual(a, b), ByNeighbours(a, b)) << a << " " << b;
}
