#pragma once

// Correctors of a rich value for the length of its wave: the measuring chord passes waves of different lengths
// with different gain, so the value is corrected before it is tested against a degree's norm.

#include <memory>
#include <optional>
#include <vector>

#include "baselib/types/VSpeeds.h"
#include "calclib/norms/DegreeNormModel.h"

class VRichCorrector
{
public:
    // degree under test; speeds at the wave; value the rounded rich value (mm); length the rich length (m,
    // twice the distance of the wave's extremums). No value when the correction does not apply, and then the
    // degree is not given.
    virtual std::optional<double> Correct(VDegree degree, const VSpeeds& speeds, double value, double length) const = 0;
    virtual ~VRichCorrector() = default;
};

// The value as it is, rounded.
class VRichCorrectorDefault : public VRichCorrector
{
public:
    std::optional<double> Correct(VDegree degree, const VSpeeds& speeds, double value, double length) const override;
};

// The value times the chord's gain factor at the length, interpolated in one table.
class VRichCorrectionTable : public VRichCorrector
{
public:
    std::optional<double> Correct(VDegree degree, const VSpeeds& speeds, double value, double length) const override;
};

// The palette of ЦП-617: the lower boundary of the degree's band at the length maps onto the lower bound of the
// degree's norm.
class VRichPalet : public VRichCorrector
{
public:
    // A piecewise linear function of the length on (0, 10], (10, 20] and (20, 40], constant on the first.
    struct Boundary
    {
        double at10 = 0;
        double at20 = 0;
        double at40 = 0;
        bool unbounded = false;

        // No value outside (0, 40].
        std::optional<double> At(double length) const;
    };
    struct Row
    {
        VDegree degree = 0;
        int lowerSpeed = 0; // km/h, both ends inclusive
        int upperSpeed = 0;
        Boundary upper;
        Boundary lower;
    };

    VRichPalet();
    std::optional<double> Correct(VDegree degree, const VSpeeds& speeds, double value, double length) const override;

private:
    std::vector<Row> rows;
};

// The corrector the rich check uses: the default one when the developer switch SYMMETRIC_RICH is set, the palette
// under ЦП-617, else the table.
std::shared_ptr<VRichCorrector> MakeRichCorrector();
