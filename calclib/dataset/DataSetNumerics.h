#pragma once

// Small numeric helpers of the data set's computations.

// +1 for x >= 0 (zero included), else -1.
inline int SignOf(float x)
{
    return x >= 0 ? 1 : -1;
}

// A long running sum with compensated (Neumaier) summation: the rounding error of every addition is collected
// apart and added back, so that the sum at the end of a ride of millions of small steps stays exact to the
// last digits.
struct CompensatedSum
{
    double sum = 0;
    double compensation = 0;

    // Adds x; the compensated sum after it.
    double Add(double x)
    {
        const double t = sum + x;
        compensation += (sum >= 0 ? sum : -sum) >= (x >= 0 ? x : -x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
        return sum + compensation;
    }
};
