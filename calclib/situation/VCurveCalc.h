#pragma once

// Per-frame series of one curve, computed from the ride's parameters over the curve's stretch on first
// request and kept until the next reset; every change of the curve's marks resets them.
//
// Index i of every series stands for frame first + i of the ride, {first, last} being the calculator's frame
// range (10 m beyond the outer marks). Speeds are whole km/h, -1 for none; curvature in 50000/R, elevation in
// mm, unbalanced acceleration (ANP) in m/s², its rate of change (PSI) in m/s³, slopes in mm/m (elevation) and
// curvature units per metre. Each build operation returns at once when its series is already there, whatever
// data set or model flag it is given: the first build fixes the series.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "baselib/types/VSpeeds.h"

class VCurve;
class VDataSet;

// Passport speeds of a stretch of the curve: frame offsets [from, to) relative to the calculator's first frame.
struct VCurveSpeedSection
{
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    VSpeeds speeds;
};

// The weighted-average speed (category 3) of a speed set: 0.75 of the greatest freight speed (1, 11, 12)
// rounded to the nearest 5 km/h, halves up; unset when no freight speed is there.
VSpeed DeriveAverageWeightSpeed(const VSpeeds& speeds);
// The set with category 3 derived from it when it has none of its own.
void AddAverageWeightSpeed(VSpeeds& speeds);

// The speed a level-ramp slope (mm/m) admits: 250 km/h lowered by 5 while above 0 and the slope is above the
// ramp norm of the category at that speed; 0 when no speed is. The second ramp condition tests the same norm.
std::int32_t GetSpeedByRamp(VSpeedCategory category, double slope);
std::int32_t GetSpeedByRampRpr(VSpeedCategory category, double slope);

class VCurveCalc
{
public:
    using VSpeedSeries = std::vector<std::int32_t>;
    using VValueSeries = std::vector<double>;
    template <class Series> using VCategorySeries = std::map<VSpeedCategory, Series>;

    explicit VCurveCalc(const VCurve& owner);
    // All computed series are copied; the owner becomes the given curve.
    VCurveCalc(const VCurveCalc& other, const VCurve& owner);
    VCurveCalc(const VCurveCalc&) = delete;
    VCurveCalc& operator=(const VCurveCalc&) = delete;
    // Takes the series of the other calculator and keeps its own owner.
    void CopySeries(const VCurveCalc& other);

    // Bases 55, 35 and 35 m; every series, the range, the sections and the categories emptied.
    void Reset();

    void BuildRange(VDataSet& dataSet);
    void BuildSpeeds(VDataSet& dataSet, bool model);
    void BuildCurvature(VDataSet& dataSet, bool model);
    void BuildLevel(VDataSet& dataSet, bool model);
    void BuildRadius(VDataSet& dataSet, bool model);
    void BuildCurvatureSlope(VDataSet& dataSet, bool model);
    void BuildLevelSlope(VDataSet& dataSet, bool model);
    void BuildLevelDeviation(VDataSet& dataSet);
    void BuildAnp(VDataSet& dataSet, bool model);
    void BuildAnpSpeeds(VDataSet& dataSet, bool model);
    void BuildPsi(VDataSet& dataSet, bool model);
    void BuildRampSpeeds(VDataSet& dataSet, bool model);

    // The highest speed (250 down in steps of 5) whose mean ANP over the circular range of the element, each
    // frame taken at the lower of that speed and its passport speed, is within the threshold; 0 when none.
    std::int32_t FindSpeedForMeanAnp(VDataSet& dataSet, VSpeedCategory category, double threshold,
                                     std::int64_t element);
    // The highest speed (300 down in steps of 5) at which the mean ANP of the circular range of the element,
    // every frame at that speed, is within the threshold; 0 when none down to 10 km/h.
    std::int32_t FindExperimentalVkr(VDataSet& dataSet, double threshold, std::int64_t element);

    bool HasRange() const { return range.size() == 2; }
    // Only with a range.
    std::uint64_t GetFirst() const { return range.at(0); }
    std::uint64_t GetLast() const { return range.at(1); }
    // Number of frames of every series; 0 without a range.
    std::uint64_t GetCount() const { return HasRange() ? GetLast() - GetFirst() + 1 : 0; }

    double GetAnpBase() const { return anpBase; }
    double GetPsiBase() const { return psiBase; }
    double GetRampBase() const { return rampBase; }
    bool IsByElement() const { return byElement; }

    const VCategorySeries<VSpeedSeries>& GetSpeeds() const { return speeds; }
    const std::vector<VCurveSpeedSection>& GetSections() const { return sections; }
    const std::set<VSpeedCategory>& GetCategories() const { return categories; }
    const VValueSeries& GetCurvature() const { return curvature; }
    const VValueSeries& GetCurvatureLow() const { return curvatureLow; }
    const VValueSeries& GetLevel() const { return level; }
    const VValueSeries& GetLevelLow() const { return levelLow; }
    const VValueSeries& GetRadius() const { return radius; }
    const VCategorySeries<VValueSeries>& GetAnp() const { return anp; }
    const VCategorySeries<VSpeedSeries>& GetAnpSpeeds() const { return anpSpeeds; }
    const VCategorySeries<VValueSeries>& GetPsi() const { return psi; }
    const VCategorySeries<VSpeedSeries>& GetPsiSpeeds() const { return psiSpeeds; }
    const VValueSeries& GetCurvatureSlope() const { return curvatureSlope; }
    const VValueSeries& GetLevelSlope() const { return levelSlope; }
    const VCategorySeries<VSpeedSeries>& GetRampSpeeds() const { return rampSpeeds; }
    const VCategorySeries<VSpeedSeries>& GetRampSpeedsRpr() const { return rampSpeedsRpr; }
    const VValueSeries& GetLevelDeviation() const { return levelDeviation; }

private:
    void BuildSections(VDataSet& dataSet, bool model);
    void BuildSlope(VDataSet& dataSet, const VValueSeries& values, VValueSeries& slope);
    // The passport speed of the category at frame offset i; unset beyond the series.
    VSpeed SpeedAt(VSpeedCategory category, std::uint64_t i) const;
    // Mean ANP of the circular range at speed v, a frame at min(v, its passport speed) when capped; frames
    // without a passport speed of the category are left out when the category is given.
    double MeanAnpOfCircle(std::int64_t element, std::int32_t v, const VSpeedCategory* category);

    bool byElement = false;
    const VCurve* owner = nullptr;
    double anpBase = 55;
    double psiBase = 35;
    double rampBase = 35;
    std::vector<std::uint64_t> range;
    VCategorySeries<VSpeedSeries> speeds;
    std::vector<VCurveSpeedSection> sections;
    std::set<VSpeedCategory> categories;
    VValueSeries curvature;
    VValueSeries curvatureLow;
    VValueSeries level;
    VValueSeries levelLow;
    VValueSeries radius;
    VCategorySeries<VValueSeries> anp;
    VCategorySeries<VSpeedSeries> anpSpeeds;
    VCategorySeries<VValueSeries> psi;
    VCategorySeries<VSpeedSeries> psiSpeeds;
    VValueSeries curvatureSlope;
    VValueSeries levelSlope;
    VCategorySeries<VSpeedSeries> rampSpeeds;
    VCategorySeries<VSpeedSeries> rampSpeedsRpr;
    VValueSeries levelDeviation;
};
