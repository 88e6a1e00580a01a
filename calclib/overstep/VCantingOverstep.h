#pragma once

// The state of the rails and the wheels rather than of the track geometry: rail canting (подуклонка), the slope
// of the rolling surface (НПК), their summaries over a rail, equivalent conicity and wheel diameter. None of
// them restricts speeds or has a degree. Canting and rolling-surface values are slopes in percent: 5 is 1:20.

#include <cstdint>
#include <deque>

#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VOverstepCondition.h"
#include "calclib/signal/VExcess.h"

inline constexpr std::uint32_t CANTING_LEFT_TYPE = 10039;
inline constexpr std::uint32_t CANTING_RIGHT_TYPE = 10040;
// The outer rail is raised by more than 85 mm and the overstep's rail is not on the curve's side.
inline constexpr std::uint32_t CANTING_LEFT_RAISED_TYPE = 10041;
inline constexpr std::uint32_t CANTING_RIGHT_RAISED_TYPE = 10042;
inline constexpr std::uint32_t CANTING_NO_SIDE_TYPE = 10006;
inline constexpr std::uint32_t NPK_LEFT_TYPE = 10076;
inline constexpr std::uint32_t NPK_RIGHT_TYPE = 10077;
inline constexpr std::uint32_t NPK_LEFT_RAISED_TYPE = 10078;
inline constexpr std::uint32_t NPK_RIGHT_RAISED_TYPE = 10079;
inline constexpr std::uint32_t NPK_NO_SIDE_TYPE = 108;
inline constexpr std::uint32_t SUMMARY_CANTING_LEFT_TYPE = 79;
inline constexpr std::uint32_t SUMMARY_CANTING_RIGHT_TYPE = 80;
inline constexpr std::uint32_t SUMMARY_CANTING_LEFT_RAISED_TYPE = 1079;
inline constexpr std::uint32_t SUMMARY_CANTING_RIGHT_RAISED_TYPE = 1080;
inline constexpr std::uint32_t SUMMARY_NPK_LEFT_TYPE = 106;
inline constexpr std::uint32_t SUMMARY_NPK_RIGHT_TYPE = 107;
inline constexpr std::uint32_t SUMMARY_NPK_LEFT_RAISED_TYPE = 1106;
inline constexpr std::uint32_t SUMMARY_NPK_RIGHT_RAISED_TYPE = 1107;
inline constexpr std::uint32_t EQUIVALENT_CONICITY_TYPE = 10081;
inline constexpr std::uint32_t WHEEL_DIAMETER_TYPE = 10038;

// The value text of every canting and rolling-surface overstep: the ratio text of the slope, "0" for slopes of
// at most 1:100 either way (5 gives "1/20", -4 gives "-1/25").
std::wstring SlopeValueText(double percent);

// Steeper than 1:11, or flatter than 1:31 where the outer rail is raised by more than 85 mm and the rail is not on
// the curve's side, else flatter than 1:61. The length is not used.
class VCantingCondition : public VOverstepCondition
{
public:
    VCantingCondition(double elevation, bool sameSide) : elevation(elevation), sameSide(sameSide) {}
    bool Test(double value, double length) const override;

private:
    double elevation;
    bool sameSide;
};

// |value| rounded to 0.01 exceeds the threshold of EQUIVALENT_CONICITY_THRESHOLD, read when the condition is made.
class VEquivalentConicityCondition : public VOverstepCondition
{
public:
    VEquivalentConicityCondition();
    bool Test(double value, double length) const override;

private:
    zel::interval<double> threshold;
};

// The construction and texts that canting and rolling-surface oversteps share.
class VRailSlopeOverstep : public VBasicOverstep
{
public:
    int GetGroup() const override;
    int GetSeverityClass() const override;
    // The mean of the points whose corrupt flag is clear.
    double GetAverageValue() const override;
    // "1/N" of the slope.
    std::wstring GetValueText() const override;

    // mm: the elevation of the outer rail at the coordinate.
    double GetElevation() const { return elevation; }

protected:
    // Position, average, value, length, elevation, situation, side, norm, speeds; the kind is the caller's.
    VRailSlopeOverstep(const VExcessPtr& excess, std::int32_t side, const VOverstepSituation& situation);
    // The outer rail is raised by more than 85 mm and the rail is not on the curve's side.
    bool IsOnLowerRail() const;

    double average = 0;
    double elevation = 0;
    std::int32_t curveSide = 0;
};

class VCantingOverstep : public VRailSlopeOverstep
{
public:
    // side -1 left rail, 1 right rail, anything else no rail.
    VCantingOverstep(const VExcessPtr& excess, std::int32_t side, const VOverstepSituation& situation);

    // The length in units of 4 m, halves away from zero.
    int GetAmount() const override;
    bool IsShown() const override;
    bool IsShownInReport() const override;
};

class VNPKOverstep : public VRailSlopeOverstep
{
public:
    VNPKOverstep(const VExcessPtr& excess, std::int32_t side, const VOverstepSituation& situation);

    bool IsShown() const override;
    bool IsShownInReport() const override;
};

// The types of one summary family by rail.
struct VSummarySlopeTypes
{
    std::uint32_t left, right, leftRaised, rightRaised;
    // The member types that make a summary of the raised kind.
    std::uint32_t memberLeftRaised, memberRightRaised;
};

// The summary of the canting or rolling-surface oversteps of one rail; reads the members during construction only.
class VSummarySlopeOverstep : public VBasicOverstep
{
public:
    int GetGroup() const override;
    std::wstring GetValueText() const override;
    bool IsShown() const override;
    bool IsShownInReport() const override;

protected:
    // members: at least one, in track order. The rail is that of the first member which names one, by its side
    // or else by its type.
    VSummarySlopeOverstep(const std::deque<VBasicOverstepPtr>& members, const VOverstepSituation& situation,
                          const VSummarySlopeTypes& types);
};

class VSummaryCantingOverstep : public VSummarySlopeOverstep
{
public:
    VSummaryCantingOverstep(const std::deque<VBasicOverstepPtr>& members, const VOverstepSituation& situation);
    int GetSeverityClass() const override;
};

class VSummaryNPKOverstep : public VSummarySlopeOverstep
{
public:
    VSummaryNPKOverstep(const std::deque<VBasicOverstepPtr>& members, const VOverstepSituation& situation);
    int GetSeverityClass() const override;
};

class VEquivalentConicityOverstep : public VBasicOverstep
{
public:
    VEquivalentConicityOverstep(const VExcessPtr& excess, const VOverstepSituation& situation);
    int GetGroup() const override;
};

// A wheel-diameter check result at one place: "в норме" below 5 in magnitude, else "не в норме".
class VWheelDiameterOverstep : public VBasicOverstep
{
public:
    VWheelDiameterOverstep(double coordinate, double value, const VOverstepSituation& situation);

    int GetGroup() const override;
    std::wstring GetLengthText() const override;
    std::wstring GetRestrictionSpeedsText() const override;
    bool IsShown() const override;
    bool IsShownInReport() const override;
};
