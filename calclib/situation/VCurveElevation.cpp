// Elevation of a curve set by rule: the measured, optimal, rational and one common elevation, and a lowering.

#include "calclib/situation/VCurve.h"

#include <cmath>
#include <map>
#include <vector>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VWayCoord.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/norms/AnpNorms.h"
#include "calclib/situation/VCurveRide.h"

namespace
{

// The allowed elevations ascending: -150 ... -15, 0, 15 ... 150 mm.
const std::vector<double>& LevelTable()
{
    static const std::vector<double> table = []
    {
        std::vector<double> values;
        for (int v = -150; v <= -15; v += 5)
            values.push_back(v);
        values.push_back(0);
        for (int v = 15; v <= 150; v += 5)
            values.push_back(v);
        return values;
    }();
    return table;
}

// The radius of a circular part from its plan value, rounded down to 10 m above a curvature of 350 (the
// signed value) and to 5 m otherwise.
double RoundedPartRadius(double curvature)
{
    const double step = curvature > 350 ? 10.0 : 5.0;
    return std::floor(CurvatureToRadius(curvature) / step) * step;
}

double SpeedOrUnset(const VSpeeds& speeds, VSpeedCategory category)
{
    return speeds.HasSpeed(category) ? speeds.GetSpeed(category).GetValue() : -1.0;
}

std::wstring TrackCoordText(VCurveRide& ride, std::uint64_t frame)
{
    const VAbsCoordData& x = ride.GetCoordinates();
    const double abs = frame < x.GetCount() ? x.GetItem(frame) : 0.0;
    if (!ride.LoadSeries(PRM_APRINFO))
        return std::to_wstring(abs);
    return KmPosText(ride.GetDataSet().GetAprinfo().GetWayCoord(abs));
}

// "from - to": the track coordinates of level marks k and k + 1, the circular part that failed.
std::wstring PartCoordsText(VCurveRide& ride, const VCurveMarks& level, std::size_t k)
{
    return TrackCoordText(ride, level.at(k).index) + L" - " +
           TrackCoordText(ride, level.at(std::min(k + 1, level.size() - 1)).index);
}

// -1 for a curve whose plan values sum below zero, else 1.
double PlanDirection(const VCurveMarks& plan)
{
    double sum = 0;
    for (const VCurveMark& mark : plan)
        sum += mark.value;
    return sum < 0 ? -1.0 : 1.0;
}

} // namespace

void VCurve::SetFactLevel(VCurveRide& ride)
{
    if (!CheckPlanMarks(true) || !CheckLevelMarks(true))
        return;
    AlignLevelMarks(ride, true);
    RoundLevelToTable(ride.GetDataSet());
    MatchLevelSigns(ride);
}

void VCurve::FindRationalLevel(VCurveRide& ride)
{
    if (!CheckPlanMarks(true) || !CheckLevelMarks(true))
        return;
    const VMarksState before = SaveMarksState();
    const auto fail = [&](std::size_t k)
    {
        const std::wstring where = PartCoordsText(ride, levelMarks, k);
        RestoreMarksState(before);
        LOCATION_ERROR(L"Невозможно подобрать рациональное возвышение. Кривая с координатами " + where);
    };
    // The rule reads the radius of part k from plan mark k: level and plan marks must pair up.
    if (levelMarks.size() != planMarks.size())
        fail(0);

    AlignLevelMarks(ride, true);
    RoundLevelToTable(ride.GetDataSet());
    MatchLevelSigns(ride);

    const double side = PlanDirection(planMarks);
    const double passenger = SpeedOrUnset(speeds, PassengerCategory);
    const double average = SpeedOrUnset(speeds, AverageWeightCategory);
    for (std::size_t k = 1; k + 1 < levelMarks.size(); k += 2)
    {
        const double radius = RoundedPartRadius(planMarks[k].value);
        const double curvature = STRAIGHT_RADIUS / radius;
        const double passengerNorm = GetAnpNorm(PassengerCategory, radius);
        const double averageNorm = GetAnpNorm(AverageWeightCategory, radius);
        // Admissible elevations by their distance from the present one; the lowest wins among equals.
        std::map<double, double> byDistance;
        for (const double h : LevelTable())
        {
            if (std::fabs(AnpByCurvature(passenger, curvature, h)) > passengerNorm ||
                std::fabs(AnpByCurvature(average, curvature, h)) > averageNorm)
                continue;
            byDistance.emplace(std::fabs(levelMarks[k].value - side * h), h);
        }
        if (byDistance.empty())
            fail(k);
        const double chosen = side * byDistance.begin()->second;
        levelMarks[k].value = chosen;
        levelMarks[k + 1].value = chosen;
    }
    MarksChanged();
}

void VCurve::LowerLevel(double amount)
{
    if (!CheckLevelMarks(true))
        return;
    const VMarksState before = SaveMarksState();
    RememberMarks();
    for (std::size_t i = 1; i + 1 < levelMarks.size(); ++i)
        levelMarks[i].value -= amount;
    MarksChanged();
    if (!CheckLevelMarks(true))
        RestoreMarksState(before);
}

double VCurve::FindOptimalLevel(VCurveRide& ride)
{
    if (!CheckPlanMarks(true) || !CheckLevelMarks(true))
        return 0;
    const VMarksState before = SaveMarksState();
    const auto fail = [&](std::size_t k)
    {
        const std::wstring where = PartCoordsText(ride, levelMarks, k);
        RestoreMarksState(before);
        LOCATION_ERROR(L"Невозможно подобрать оптимальное возвышение. Кривая с координатами " + where);
    };
    // The radius of part k comes from plan mark k: level and plan marks must pair up.
    if (levelMarks.size() != planMarks.size())
        fail(0);

    AlignLevelMarks(ride, true);
    const double side = PlanDirection(planMarks);
    double written = 0;
    for (std::size_t k = 1; k + 1 < levelMarks.size(); k += 2)
    {
        const VOptimalLevel optimal = FindOptimalLevelForRadius(RoundedPartRadius(planMarks[k].value), speeds, true);
        if (!optimal.valid)
            fail(k);
        written = side * optimal.level;
        levelMarks[k].value = written;
        levelMarks[k + 1].value = written;
    }
    MarksChanged();
    return written;
}

void VCurve::EqualizeLevel(VCurveRide& ride)
{
    if (levelMarks.size() < 3)
        return;
    const double level = RoundToLevelTable(GetMeanMeasuredLevel(ride.GetDataSet(), -1) * GetSide());
    for (std::size_t i = 1; i + 1 < levelMarks.size(); ++i)
        levelMarks[i].value = level;
    MarksChanged();
}
