#pragma once

// The policy objects of zero-line fitting. A fitted zero line alternates ramps and flats: points 0–1 are a
// ramp, 1–2 a flat, and so on. Plan values are curvature (50000/R, or rich units when the plan traits say
// so); level values are millimetres. Traits are immutable after construction and are called from several
// fitting threads at once.

#include "calclib/profile/ZeroLinePoint.h"

class VSpeeds;

class VZeroLineTraits
{
public:
    virtual ~VZeroLineTraits() = default;

    // Cleans the fitted line at the end of a fit; true when the points changed.
    virtual bool Clean(VPointList& points, const VPointList& directions, const VSpeeds& speeds, bool passport) const;
    // Removes one element when a rule allows it; true when the points changed. A non-empty reference marks
    // the passport variant; the flag is set when a switch lies in the curve.
    virtual bool Reduce(VPointList& points, const VPointList& curvature, const VSpeeds& speeds,
                        const VPointList& reference, bool flag) const;
    // Plausibility warning of the fitted line against the series it was fitted to; true when warned.
    virtual bool CheckDeviation(const VPointList& points, const VPointList& series) const;
    // Weight of the squared deviations on ramps in the fit cost.
    virtual double GetTransitionWeight() const;
    virtual double GetMinRampSlope() const;
    virtual double GetMaxRampSlope() const;
    // Metres.
    virtual double GetMinRampLength() const;
    // Metres.
    virtual double GetMinFlatLength() const;
};

class VZeroLineTraitsPlan : public VZeroLineTraits
{
public:
    // Set when the plan values are in rich units (curvature divided by 1.4017381553125878).
    explicit VZeroLineTraitsPlan(bool rich);

    bool Clean(VPointList& points, const VPointList& directions, const VSpeeds& speeds, bool passport) const override;
    bool Reduce(VPointList& points, const VPointList& curvature, const VSpeeds& speeds, const VPointList& reference,
                bool flag) const override;
    bool CheckDeviation(const VPointList& points, const VPointList& series) const override;

    bool IsRich() const { return rich; }

private:
    bool rich;
};

class VZeroLineTraitsLevel : public VZeroLineTraits
{
public:
    VZeroLineTraitsLevel() = default;

    bool Clean(VPointList& points, const VPointList& directions, const VSpeeds& speeds, bool passport) const override;
    bool Reduce(VPointList& points, const VPointList& curvature, const VSpeeds& speeds, const VPointList& reference,
                bool flag) const override;
    // The developer option LEVEL_TRANSITION_SKO_WEIGHT.
    double GetTransitionWeight() const override;

    double GetMinLevel() const { return minLevel; }

private:
    // mm: plateaus at or below it are not joined by the small-step rule.
    double minLevel = 10.0;
};
