// The estimate of a curve and the degrees of its components.

#include <algorithm>
#include <cmath>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/situation/CurveRangeStatistics.h"
#include "calclib/situation/VCurve.h"

namespace
{

// Least and greatest of a calculator series over the frames [from, to); both 0 when the range is empty or runs
// past the series.
std::pair<double, double> SeriesExtremes(const VCurveCalc& calc, const std::vector<double>& series, std::uint64_t from,
                                         std::uint64_t to)
{
    // Both from >= GetFirst() and to > from are settled before the last test, so to - GetFirst()
    // cannot wrap in unsigned arithmetic.
    if (!calc.HasRange() || from < calc.GetFirst() || from >= to || to - calc.GetFirst() > series.size())
        return {0, 0};
    const auto begin = series.begin() + static_cast<std::ptrdiff_t>(from - calc.GetFirst());
    const auto end = series.begin() + static_cast<std::ptrdiff_t>(to - calc.GetFirst());
    const auto [least, greatest] = std::minmax_element(begin, end);
    return {*least, *greatest};
}

// Thresholds a > b > c: under ЦП-617 the degrees 3, 2, 1; under every other instruction 2 and 1 by a and b.
int Degree(float x, float a, float b, float c, std::int32_t instruction)
{
    // The comparisons are strict, so a score equal to a threshold takes the lower degree; c is
    // ignored outside instruction 3. With thresholds 0.6, 0.4 and 0.3 a score of 0.45 gives 2
    // under instruction 3 and 1 otherwise.
    if (instruction == 3)
        return x > a ? 3 : (x > b ? 2 : (x > c ? 1 : 0));
    return x > a ? 2 : (x > b ? 1 : 0);
}

} // namespace

// Takes the peak of the passenger series above its mean, between the second and the last but one
// plan mark, and divides it by 0.7 and by the number of speed sections. A peak of 0.9 over a mean
// of 0.55 with two sections gives 0.35 / 0.7 / 2 = 0.25. Fewer than two plan marks make at()
// throw.
float VCurve::GetScoreAnp(VDataSet& dataSet) const
{
    calc.BuildAnp(dataSet, isModel);
    const std::uint64_t from = planMarks.at(1).index;
    const std::uint64_t to = planMarks.at(planMarks.size() - 2).index;
    const auto anp = calc.GetAnp().find(PassengerCategory);
    if (anp == calc.GetAnp().end() || !calc.HasRange() || from < calc.GetFirst() || from >= to ||
        to - calc.GetFirst() > anp->second.size())
        return 0;
    const std::uint64_t a = from - calc.GetFirst();
    const std::uint64_t b = to - calc.GetFirst();
    const double greatest = *std::max_element(anp->second.begin() + static_cast<std::ptrdiff_t>(a),
                                              anp->second.begin() + static_cast<std::ptrdiff_t>(b));
    const double mean = SeriesMean(anp->second, a, b);
    const double m = (greatest - mean) / static_cast<double>(0.7f);
    // The spread is shared out over the curve's speed sections; a curve without a section scores nothing.
    const std::size_t sections = calc.GetSections().size();
    if (sections == 0)
        return 0;
    return static_cast<float>(std::max(0.0, m) / static_cast<double>(sections));
}

// Scores each radius by how far its greatest value exceeds its least and keeps the worst: 1000
// against 800 gives 0.25 before weighting. The weight falls as the mean radius grows; above 3000
// it is 0.2 up to a speed of 140 and zero beyond.
float VCurve::GetScorePlan(VDataSet& dataSet) const
{
    double result = 0;
    for (std::size_t i = 0; i < GetRadiusCount(); ++i)
    {
        const auto element = static_cast<std::int64_t>(i);
        const VCurveSpeedAreas areas = GetSpeedAreas(dataSet, PassengerCategory, element);
        std::int32_t v = areas.empty() ? 120 : areas.front().speed;
        for (const VCurveSpeedArea& area : areas)
            v = std::max(v, area.speed);
        const double r = GetMeanRadius(dataSet, element);
        double w = 0;
        if (r <= 1200)
            w = 1;
        else if (r <= 3000)
            w = 0.5;
        else if (v <= 140)
            w = 0.2;
        const double g = (GetMaxRadius(dataSet, element) / GetMinRadius(dataSet, element) - 1) * w;
        result = std::max(result, g);
    }
    return static_cast<float>(result);
}

float VCurve::GetScoreLevel(VDataSet& dataSet) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    calc.BuildLevel(dataSet, isModel);
    const std::size_t k = GetRadiusCount();
    double result = 0;
    for (std::size_t i = 0; i < k; ++i)
    {
        const std::uint64_t from = k == 1 ? levelMarks.at(1).index : levelMarks.at(2 * i + 1).index;
        const std::uint64_t to = k == 1 ? levelMarks.at(planMarks.size() - 2).index : levelMarks.at(2 * i + 2).index;
        const auto [least, greatest] = SeriesExtremes(calc, calc.GetLevel(), from, to);
        // An element whose least level is within 1 of zero is left out, which also drops the pair
        // of zeros SeriesExtremes returns for an unusable range.
        if (std::fabs(least) < 1)
            continue;
        result = std::max(result, std::fabs(greatest - least) / 10);
    }
    return static_cast<float>(result);
}

// Pairs plan and level marks by position, so at() throws if there are fewer level marks than plan
// marks. The largest shift counts: 30 apart scores 1.5, which GetDegreeCoord turns into degree 1
// under instruction 3 and 0 otherwise.
float VCurve::GetScoreCoord(VDataSet& dataSet) const
{
    EnsureParameterLoaded(dataSet, PRM_ABS_COORD);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    double result = 0;
    for (std::size_t i = 0; i < planMarks.size(); ++i)
        result = std::max(result,
                          std::fabs(coords.GetItem(planMarks[i].index) - coords.GetItem(levelMarks.at(i).index)) / 20);
    return static_cast<float>(result);
}

double VCurve::GetEstimate(VDataSet& dataSet) const
{
    const float plan = GetScorePlan(dataSet);
    const float level = GetScoreLevel(dataSet);
    const float coord = GetScoreCoord(dataSet);
    // Anp counts only under instruction 3, where plan and level weigh half as much as otherwise.
    // Plan 0.4, level 1, coord 0.5 and anp 0.2 give 0.75 there and 1.05 under the rest.
    if (instruction == 3)
        return ((0.5f * plan + GetScoreAnp(dataSet)) + 0.25f * level) + 0.2f * coord;
    return (0.5f * level + plan) + 0.3f * coord;
}

int VCurve::GetDegreeAnp(VDataSet& dataSet) const
{
    return Degree(GetScoreAnp(dataSet), 0.6f, 0.4f, 0.3f, instruction);
}

int VCurve::GetDegreePlan(VDataSet& dataSet) const
{
    return Degree(GetScorePlan(dataSet), 0.5f, 0.3f, 0.2f, instruction);
}

int VCurve::GetDegreeLevel(VDataSet& dataSet) const
{
    return Degree(GetScoreLevel(dataSet), 3, 2, 1, instruction);
}

int VCurve::GetDegreeCoord(VDataSet& dataSet) const
{
    return Degree(GetScoreCoord(dataSet), 3, 1.5f, 1, instruction);
}
