#include "calclib/detectors/VWaveChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "baselib/settings/DeveloperSettings.h"
#include "calclib/norms/GeometryNorms.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VRichOverstep.h"

namespace
{
zel::interval<double> Widened(const zel::interval<double>& range, double by)
{
    return zel::interval<double>(range.left - by, range.right + by, true, true);
}

// The rounded height of a wave across the zero line whose segments at the wave's ends are start and end: its
// value over the line is at most this.
double HeightAcross(const VWave& wave, const VLineEquation& start, const VLineEquation& end)
{
    return RoundOverstepValue(wave.HeightAboveLines(start, end));
}

// The value of a wave over that zero line, with count vertices of the line inside the wave's range and, when
// vertexNear, one near it; no value when the wave spans two vertices or more.
std::optional<double> ValueOverZeroLine(const VWave& wave, double across, std::size_t count, bool vertexNear,
                                        const VLineEquation& start, const VLineEquation& end)
{
    if (count >= 2)
        return std::nullopt;
    if (count == 1)
        return std::min({RoundOverstepValue(wave.HeightAboveLines(start, start)),
                         RoundOverstepValue(wave.HeightAboveLines(end, end)), across});
    if (vertexNear)
        return std::min(RoundOverstepValue(wave.Height()), across);
    return across;
}

// The vertices of a zero line inside the range, and whether one lies inside the range widened by the margin at
// both ends. With a margin of 0 or more the widened range holds the range, so the range is counted only when the
// widened one holds a vertex.
template <class Count>
std::pair<std::size_t, bool> VerticesInAndNear(Count count, const zel::interval<double>& range, double margin)
{
    if (margin >= 0)
    {
        if (count(Widened(range, margin)) == 0)
            return {0, false};
        return {count(range), true};
    }
    return {count(range), count(Widened(range, margin)) > 0};
}

// The difference between the highest and the lowest value of the wave's ends and points, NaN values left out.
double ValueSpread(const VWave& wave)
{
    // std::min and std::max keep their first argument against NaN.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    const auto take = [&](double value)
    {
        low = std::min(low, value);
        high = std::max(high, value);
    };
    take(wave.first.value);
    take(wave.second.value);
    for (const VPoint& point : wave.points)
        take(point.value);
    return high - low;
}

bool OptionIsYes(const wchar_t* key)
{
    return VDetectOptions::Instance().GetVar(key).ValueIs(L"Да");
}
} // namespace

double WaveLength(const VWave& wave)
{
    return std::max(std::floor(wave.Length()), 1.0);
}

void VWaveCheck::Put(const VWavePtr& wave)
{
    if (!wave)
        return;
    const double length = WaveLength(*wave);
    const bool instruction436 = IsInstruction436();
    if (length > LongestKept(instruction436) || IsDropped(*wave, length, instruction436))
        return;
    VWaveOversteps result;
    if (const double split = SplitLength(*wave, length, instruction436); split > 0)
    {
        const auto [head, tail] = wave->SplitEnds(split);
        Detect(*head, result, true);
        Detect(*tail, result, true);
    }
    else
        Detect(*wave, result, false);
    if (!result.empty())
        Emit(*WorstInRange(result.begin(), result.end()));
}

VCheckPit::VCheckPit(std::int32_t side, const VOverstepSituation& situation, const VDetectorSituation& lookups)
    : VWaveCheck(L"VCheckPit", situation, lookups), side(side)
{
}

double VCheckPit::LongestKept(bool instruction436) const
{
    return instruction436 ? 10 : 6;
}

double VCheckPit::SplitLength(const VWave& wave, double length, bool instruction436) const
{
    return length > 6 && instruction436 && wave.IsCovered() ? 6 : 0;
}

bool VCheckPit::IsDropped(const VWave& wave, double length, bool) const
{
    // A wave longer than the pit norms holds a pit only in its head or tail, whose height is the difference of
    // two of its values.
    return length > 6 && !(RoundOverstepValue(ValueSpread(wave)) >= LeastPitNorm());
}

void VCheckPit::Detect(const VWave& wave, VWaveOversteps& result, bool marked) const
{
    const double value = RoundOverstepValue(wave.Height());
    // A value below every pit norm has no degree at any speeds.
    if (!(value >= LeastPitNorm()))
        return;
    const double length = WaveLength(wave);
    const VSpeeds speeds = situation.GetSpeeds(wave.MidCoord());
    const VDegree degree = PitDegree(speeds, value, length);
    // Only a wave of valid points is a pit; the points are looked at once its value would be one.
    if (degree < 0 || !wave.AllValid())
        return;
    auto overstep =
        boost::make_shared<VPitOverstep>(wave, value, length, side, static_cast<std::size_t>(degree), situation);
    if (marked)
        overstep->AddComment(L"*");
    result.push_back(overstep);
}

VCheckDistortion::VCheckDistortion(const VOverstepSituation& situation, const VDetectorSituation& lookups)
    : VWaveCheck(L"VCheckDistortion", situation, lookups)
{
}

double VCheckDistortion::LongestKept(bool instruction436) const
{
    return instruction436 ? 30 : 20;
}

double VCheckDistortion::SplitLength(const VWave& wave, double length, bool instruction436) const
{
    return length > 20 && instruction436 && wave.IsCovered() ? 20 : 0;
}

void VCheckDistortion::Detect(const VWave& wave, VWaveOversteps& result, bool marked) const
{
    // A value below every distortion norm has no degree at any speeds, and the height across the level line
    // bounds the value before the line's vertices are counted.
    const double least = LeastDistortionNorm();
    const VLineEquation start = situation.GetZeroLineBPoint(wave.first.coord);
    const VLineEquation end = situation.GetZeroLineBPoint(wave.second.coord);
    const double across = HeightAcross(wave, start, end);
    if (!(across >= least))
        return;
    const auto [count, near] = VerticesInAndNear(
        [this](const zel::interval<double>& range) { return lookups.CountLevelZeroLinePoints(range); }, wave.Range(),
        DISTORTION_OVERSTEP_RANGE_EXPAND_VALUE::Instance().GetValue());
    const auto value = ValueOverZeroLine(wave, across, count, near, start, end);
    if (!value || !(*value >= least) || !wave.AllValid())
        return;
    const double length = WaveLength(wave);
    const VSpeeds speeds = situation.GetSpeeds(wave.MidCoord());
    const VDegree degree = DistortionDegree(speeds, *value, length);
    if (degree < 0)
        return;
    auto overstep =
        boost::make_shared<VDistortionOverstep>(wave, *value, length, static_cast<std::size_t>(degree), situation);
    if (marked)
        overstep->AddComment(L"*");
    result.push_back(overstep);
}

VCheckRich::VCheckRich(std::int32_t side, const VOverstepSituation& situation, const VDetectorSituation& lookups)
    : VWaveCheck(L"VCheckRich", situation, lookups), side(side), corrector(MakeRichCorrector())
{
}

double VCheckRich::LongestKept(bool) const
{
    return 30;
}

double VCheckRich::SplitLength(const VWave& wave, double length, bool instruction436) const
{
    return length > 20 && instruction436 && wave.IsCovered() && wave.AllValid() ? 20 : 0;
}

bool VCheckRich::IsDropped(const VWave& wave, double, bool instruction436) const
{
    // Under ЦДИ-436/р a wave flat within 4 m of its centre is no rich.
    if (instruction436 && wave.IsFlatAtMiddle(8, 3))
        return true;
    return lookups.CountPlanZeroLinePoints(wave.Range()) > 1;
}

void VCheckRich::Detect(const VWave& wave, VWaveOversteps& result, bool marked) const
{
    if (!wave.AllValid())
        return;
    // A rich wave spans twice the distance of its extremums.
    const double length = std::max(std::floor(2 * wave.Length()), 1.0);
    if (length > (IsInstruction436() ? 60 : 40))
        return;
    const auto [count, near] =
        VerticesInAndNear([this](const zel::interval<double>& range) { return lookups.CountPlanZeroLinePoints(range); },
                          wave.Range(), RICH_OVERSTEP_RANGE_EXPAND_VALUE::Instance().GetValue());
    const VLineEquation start = situation.GetPlanZeroLinePoint(wave.first.coord);
    const VLineEquation end = situation.GetPlanZeroLinePoint(wave.second.coord);
    const auto value = ValueOverZeroLine(wave, HeightAcross(wave, start, end), count, near, start, end);
    if (!value)
        return;
    const VSpeeds speeds = situation.GetSpeeds(wave.MidCoord());
    for (VDegree degree = 4; degree >= 1; --degree)
    {
        const auto corrected = corrector->Correct(degree, speeds, *value, length);
        if (!corrected || !VRichCondition(degree, speeds).Test(*corrected, length))
            continue;
        auto overstep = boost::make_shared<VRichOverstep>(wave, *corrected, length, side,
                                                          static_cast<std::size_t>(degree), situation);
        if (!IsAccepted(*overstep))
            continue;
        if (marked)
            overstep->AddComment(L"*");
        result.push_back(overstep);
        return;
    }
}

bool VCheckRich::AcceptedOffSwitches(const VBasicOverstep& overstep) const
{
    const double at = overstep.GetCoord();
    if (situation.GetCurveSide(at) == side)
        return true;
    // In a curve, a rich of the other rail is not the curve's.
    if (situation.GetPlanZeroLine(at) != 0)
        return false;
    return overstep.HasRestriction();
}

bool VCheckRich::IsAccepted(const VBasicOverstep& overstep) const
{
    if (IsInstructionCP617())
        return AcceptedOffSwitches(overstep);
    const zel::interval<double> range = overstep.GetRange();
    const double threshold = OptionIsYes(L"ENABLE_RST_SIDEWAY_DETECTION") ? 0
                             : lookups.IsSwitchMark(range)                ? 1500
                                                                          : 1000;
    const double radius = situation.GetPlanZeroLineRadius(overstep.GetCoord());
    if (lookups.FindSwitchZoneA(range, side))
        return threshold < radius && OptionIsYes(L"ENABLE_RST_BOTH_SIDES_DETECTION");
    if (lookups.FindSwitchZoneB(range, side))
        return threshold < radius;
    return AcceptedOffSwitches(overstep);
}
