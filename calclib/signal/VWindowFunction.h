#pragma once

// Window functions that taper a FIR kernel towards its ends.

#include <cstddef>

class VWindowFunction
{
public:
    virtual ~VWindowFunction() = default;
    // The value for index n of a window of M points.
    virtual double GetValue(std::size_t n, std::size_t M) const = 0;
};

// 0 at both ends, 1 in the middle of an odd window.
class VBlackmanWindowFunction : public VWindowFunction
{
public:
    double GetValue(std::size_t n, std::size_t M) const override;
};
