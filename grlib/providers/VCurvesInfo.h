#pragma once

// Which curve list of a ride the curve elements show: the curve marking (CURVE_MARKS) or the model curves
// (MODEL_CURVES).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "baselib/types/VSpeeds.h"

class VCurve;
class VDataSet;
class VCurveList;

class VCurvesInfo
{
public:
    // The model curves when MODEL_CURVES loads, else the curve marking (loaded). "Null pointer" without a ride.
    explicit VCurvesInfo(std::shared_ptr<VDataSet> dataSet);
    // The list of the kind, loaded into the ride.
    VCurvesInfo(std::shared_ptr<VDataSet> dataSet, bool model);

    const std::shared_ptr<VDataSet>& GetDataSet() const { return dataSet; }
    bool IsModel() const { return model; }
    // CURVE_MARKS or MODEL_CURVES.
    std::int32_t GetListCode() const;
    VCurveList& GetCurveList() const;

    // The figures of curve i of the list, read from the curve model anew at every call. Coordinates are absolute
    // (m along the ride). j is a circular part (-1 the whole curve where told), k a span between plan (or level)
    // marks k and k + 1: even spans are transitions, odd ones circular parts. c is a train category.
    std::uint64_t GetCount() const;
    const VCurve& GetCurve(std::uint64_t i) const;
    // Plan and level marks valid, as many of each, the level marks of the plan marks' signs.
    bool IsValid(std::uint64_t i) const;
    // The sign of the sum of the plan marks: -1, 0 or 1.
    int GetOrientation(std::uint64_t i) const;
    double GetStart(std::uint64_t i) const;
    double GetEnd(std::uint64_t i) const;
    double GetLevelStart(std::uint64_t i) const;
    double GetLevelEnd(std::uint64_t i) const;
    // The plan marks that start and end circular part j with its transitions, and their metre in the kilometre.
    double GetElementStart(std::uint64_t i, std::int64_t j) const;
    double GetElementEnd(std::uint64_t i, std::int64_t j) const;
    double GetElementStartMetre(std::uint64_t i, std::int64_t j) const;
    double GetElementEndMetre(std::uint64_t i, std::int64_t j) const;
    // The change of the course over element j, radians.
    double GetAngle(std::uint64_t i, std::int64_t j) const;
    // The smaller radius of the two marks of circular part j, or of span k, m.
    double GetRadius(std::uint64_t i, std::int64_t j) const;
    double GetSpanRadius(std::uint64_t i, std::uint64_t k) const;
    // Mean elevation of circular part j, mm.
    double GetMeanLevel(std::uint64_t i, std::int64_t j) const;
    // Lengths of the spans 2j, 2j + 1 and 2j + 2, m.
    double GetEntryLength(std::uint64_t i, std::int64_t j) const;
    double GetCircleLength(std::uint64_t i, std::int64_t j) const;
    double GetExitLength(std::uint64_t i, std::int64_t j) const;
    double GetSpanLength(std::uint64_t i, std::uint64_t k) const;
    double GetLevelSpanLength(std::uint64_t i, std::uint64_t k) const;
    // |mean elevation of level marks k and k + 1|, mm.
    double GetSpanLevel(std::uint64_t i, std::uint64_t k) const;
    static bool IsCircle(std::uint64_t k) { return k % 2 == 1; }
    std::uint64_t GetRadiusCount(std::uint64_t i) const;
    // The largest |plan offset| over the whole curve, cm.
    double GetMaxPlanOffset(std::uint64_t i) const;
    // The model's status, with its comment in brackets when there is one.
    std::wstring GetModelText(std::uint64_t i) const;
    const VSpeeds& GetModelSpeeds(std::uint64_t i) const;
    // -1 when the model gives no speed for the category.
    std::int32_t GetModelSpeed(std::uint64_t i, VSpeedCategory c) const;
    // The largest |unbalanced acceleration| (m/s²) and |its rate of change| (m/s³) over span k at the model's
    // speed for c, rounded to 0.01.
    double GetSpanMaxAnp(std::uint64_t i, std::uint64_t k, VSpeedCategory c) const;
    double GetSpanMaxPsi(std::uint64_t i, std::uint64_t k, VSpeedCategory c) const;
    // |elevation difference| / length of level span k, rounded to 0.01.
    double GetSpanRamp(std::uint64_t i, std::uint64_t k) const;
    // Whole metres between plan mark and level mark k, and k + 1.
    std::pair<double, double> GetMarkMismatch(std::uint64_t i, std::uint64_t k) const;
    // The unbalanced acceleration that the plan and level marks k and k + 1 give apart at the model's speed for
    // c; (0, 0) without that speed.
    std::pair<double, double> GetAnpMismatch(std::uint64_t i, std::uint64_t k, VSpeedCategory c) const;
    // The speeds (km/h, 250 down in steps of 5) that span k admits for c by the rate of change of unbalanced
    // acceleration, by unbalanced acceleration and by the elevation ramp.
    std::int32_t GetSpeedByPsi(std::uint64_t i, std::uint64_t k, VSpeedCategory c) const;
    std::int32_t GetSpeedByAnp(std::uint64_t i, std::uint64_t k, VSpeedCategory c) const;
    std::int32_t GetSpeedByRamp(std::uint64_t i, std::uint64_t k, VSpeedCategory c) const;

private:
    std::shared_ptr<VDataSet> dataSet;
    bool model;
};
