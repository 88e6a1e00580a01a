#pragma once

// Base lengths that depend on the permitted speed: the averaging and differencing bases of unbalanced
// acceleration, body accelerations, irregularities, ramps and ψ. Each class maps a speed (km/h, unset = -1)
// to a length in metres by a fixed table of speed bands; the classes hold no data and are made on the spot.

#include <functional>

#include "baselib/types/VSpeeds.h"

class SPEED_DEPENDED_BASE
{
public:
    virtual ~SPEED_DEPENDED_BASE() = default;
    // Base length, m.
    virtual double GetNorm(VSpeed speed) const = 0;
};

class ACCELERATION_BASE : public SPEED_DEPENDED_BASE
{
public:
    double GetNorm(VSpeed speed) const override;
};

class JAGGY_BASE : public SPEED_DEPENDED_BASE
{
public:
    double GetNorm(VSpeed speed) const override;
};

class JAGGY_OTVOD_BASE : public SPEED_DEPENDED_BASE
{
public:
    double GetNorm(VSpeed speed) const override;
};

class ANP_BASE : public SPEED_DEPENDED_BASE
{
public:
    double GetNorm(VSpeed speed) const override;
    // The fixed base of the curve calculations, m.
    double ConstantNorm() const { return 55; }
};

class PSI_BASE : public SPEED_DEPENDED_BASE
{
public:
    double GetNorm(VSpeed speed) const override;
    double ConstantNorm() const { return 35; }
};

class LEVEL_OTVOD_BASE : public SPEED_DEPENDED_BASE
{
public:
    double GetNorm(VSpeed speed) const override;
    double ConstantNorm() const { return 30; }
};

// The speed at an absolute coordinate (m); where it comes from is the caller's choice.
using VSpeedAtCoord = std::function<VSpeed(double)>;

// The base at coordinate x, smoothed across a speed change: GetNorm of the speed at x, unless the bases at
// x - 10 and x + 10 differ; then the mean of the bases at x - 10, x - 9, ..., x + 10 (21 values), m.
double SmoothedBase(const SPEED_DEPENDED_BASE& base, double x, const VSpeedAtCoord& speedAt);
