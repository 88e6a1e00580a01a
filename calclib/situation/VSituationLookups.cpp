// Lookups of the track situation by absolute coordinate (m along the ride): tables, speeds, gauge norms, zero-line
// values and the values taken straight from the a-priori data.

#include "calclib/situation/VSituation.h"

#include "baselib/folders/VFileName.h"
#include "baselib/geometry/Geodesy.h"
#include "baselib/numeric/NumericFunctions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VOptionReading.h"
#include "calclib/signal/SpeedDependedBase.h"

#include <boost/format.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{

// Curvature (50000 / R) per unit of the plan zero line, and per unit of rich (mm on the 17.4 m + 4.1 m chord).
constexpr double RICH_UNIT = 1.4017381553125878;
// A chord split into 17.4 m and 4.1 m has an offset of 17.4 * 4.1 * 1000 / (2R) = 35670 / R mm, so
// 50000 / R is about 1.40174 times that offset. RICH_UNIT has practically the same value; the two
// must stay in step for measured and passport radii to be comparable.
constexpr double RICH_CHORD_UNIT = 100 / (17.4 * 4.1);
constexpr double CURVATURE_SCALE = 50000;
// A table position that cannot occur; GetKmAndDivisionIndex returns it when a position it needs is
// missing.
constexpr std::uint64_t NO_POSITION = std::numeric_limits<std::uint64_t>::max();
// Status of the speeds of a repair project: the division table is not searched.
constexpr std::int32_t KM_ONLY_STATUS = 4;
constexpr const wchar_t* OUT_OF_DIRECTION = L"Выход за пределы направления";

// Radius (m) of a curvature; 50000 for a straight, where the curvature is at most 1 in magnitude.
double RadiusOf(double curvature)
{
    // Keeps a zero curvature out of the division. At a curvature of 1 both branches give 50000, so
    // there is no jump there. Beyond it the sign is kept, -50 giving -1000, and the callers that
    // want a plain radius take the magnitude.
    if (std::fabs(curvature) <= 1)
        return CURVATURE_SCALE;
    return CURVATURE_SCALE / curvature;
}

// The lowest speed of each category over the sets.
VSpeeds LowestSpeeds(const std::vector<const VSpeeds*>& sets)
{
    // Stays default-constructed when the list is empty, so a range that no speed record touches
    // yields an empty set.
    VSpeeds lowest;
    bool first = true;
    for (const VSpeeds* set : sets)
    {
        // The first set is copied rather than combined, so the default-constructed set never takes
        // part in the minimum.
        lowest = first ? *set : CombineSpeedSets(lowest, *set);
        first = false;
    }
    return lowest;
}

} // namespace

std::wstring FileNamePart(const std::wstring& text)
{
    std::wstring part = VFileName::SanitizeName(text);
    // The search resumes where the replacement was put. An underscore cannot form a new pair of
    // dots and each pass shortens the text, so the loop ends with no ".." left: "..." becomes "_."
    // and "...." becomes "__".
    for (std::size_t at = part.find(L".."); at != std::wstring::npos; at = part.find(L"..", at))
        part.replace(at, 2, L"_");
    return part;
}

std::uint64_t VSituation::GetKmIndex(double x) const
{
    return kmTable.FindIndex(x, VRecordEnd::Open);
}

std::int32_t VSituation::GetKmNum(double x) const
{
    return kmTable.Find(x, VRecordEnd::Open).km;
}

VAprinfoKmRecord VSituation::GetNearestKm(double x) const
{
    // Scans the whole list, so the order of the records decides ties alone, and a coordinate
    // beyond either end of the track still gets a kilometre. With posts at 1000 and 2000, x = 1600
    // gives the post at 2000, although x lies in the kilometre that starts at 1000.
    const auto nearest =
        std::min_element(kmRecords.begin(), kmRecords.end(), [x](const VAprinfoKmRecord& a, const VAprinfoKmRecord& b) {
            return std::fabs(a.base - x) < std::fabs(b.base - x);
        });
    return nearest == kmRecords.end() ? VAprinfoKmRecord() : *nearest;
}

VAprinfoKmRecord VSituation::GetKmByGps(double latitude, double longitude) const
{
    // A position farther than this from every passport point names no kilometre, m.
    constexpr double MaxGpsDistance = 100;
    constexpr double RadiansPerDegree = std::numbers::pi / 180;
    // The passport points are kept in degrees and the position comes in radians. The search
    // compares in degrees; the distance test below turns the chosen point back to radians.
    const double latitudeDegrees = RadToDeg(latitude);
    const double longitudeDegrees = RadToDeg(longitude);
    const auto nearest = std::min_element(
        gnssLabels.begin(), gnssLabels.end(), [&](const VAprinfoGNSSLabel& a, const VAprinfoGNSSLabel& b) {
            return std::hypot(a.latitude - latitudeDegrees, a.longitude - longitudeDegrees) <
                   std::hypot(b.latitude - latitudeDegrees, b.longitude - longitudeDegrees);
        });
    // The comparison is negated so that a distance that is not a number is refused along with one
    // of 100 m or more. The test for an empty list must come first, because the distance reads the
    // point found.
    if (nearest == gnssLabels.end() ||
        !(GeoDistance(latitude, longitude, nearest->latitude * RadiansPerDegree, nearest->longitude * RadiansPerDegree) <
          MaxGpsDistance))
        return VAprinfoKmRecord();
    return GetNearestKm(nearest->coord);
}

std::uint64_t VSituation::GetDivisionIndex(double x) const
{
    return divisionTable.FindIndex(x, VRecordEnd::Open);
}

std::uint64_t VSituation::GetKmAndDivisionIndex(double x) const
{
    const std::uint64_t km = GetKmIndex(x);
    // A position at or past the record count means that no record holds x.
    if (km >= kmTable.GetCount())
        return NO_POSITION;
    // Without a division the high half is 0, so this value looks the same as a pair with division
    // position 0. Code that unpacks it has to know which mode is in force.
    if (IsKmOnlyMode())
        return km;
    const std::uint64_t division = GetDivisionIndex(x);
    if (division >= divisionTable.GetCount())
        return NO_POSITION;
    // The mask keeps the km position out of the division's half. Division 2 and km 5 pack into 2 *
    // 4294967296 + 5 = 8589934597.
    return (division << 32) | (km & 0xFFFFFFFFu);
}

std::wstring VSituation::GetDistantionType(double x) const
{
    return divisionTable.Find(x, VRecordEnd::Open).distType;
}

std::wstring VSituation::GetPchNum(double x) const
{
    return divisionTable.Find(x, VRecordEnd::Open).pchCode;
}

std::wstring VSituation::GetPchuNum(double x) const
{
    return divisionTable.Find(x, VRecordEnd::Open).pchuCode;
}

std::wstring VSituation::GetAdminSectionString(double x) const
{
    std::wstring text = L"Км: " + std::to_wstring(GetKmNum(x)) + L" ";
    const VAprinfoDivisionRecord& division = divisionTable.Find(x, VRecordEnd::Open);
    // An empty pchCode stands for a coordinate that no division covers; the km number is still
    // written before the out-of-direction text.
    if (!division.pchCode.empty())
        text += division.GetText(L"/");
    else
        text += OUT_OF_DIRECTION;
    return text;
}

std::wstring VSituation::GetAdminSectionPostfix(double x) const
{
    // The number is padded to four digits, km 12 giving "Км-0012". Outside the divisions this part
    // is the whole postfix.
    std::wstring text = boost::str(boost::wformat(L"Км-%04d") % GetKmNum(x));
    const VAprinfoDivisionRecord& division = divisionTable.Find(x, VRecordEnd::Open);
    if (division.pchCode.empty())
        return text;
    // Each passport text is cleaned on its own before joining, so the separators added here stay
    // as written.
    text += L"_" + FileNamePart(division.distType) + L"-" + FileNamePart(division.pchCode);
    if (division.isThere)
    {
        text += L"_ПЧУ-" + FileNamePart(division.pchuCode) + L"_ПД-" + FileNamePart(division.pdCode);
        if (!division.pdbCode.empty())
            text += L"_ПДБ-" + FileNamePart(division.pdbCode);
    }
    return text;
}

VSpeeds VSituation::GetSpeeds(double x) const
{
    if (speedsOverride)
        return *speedsOverride;
    return speedTable.Find(x, VRecordEnd::Closed).spd;
}

VSpeeds VSituation::GetSpeedsInRange(double a, double b) const
{
    // The override is one set for the whole ride, so the range plays no part while it is in force.
    if (speedsOverride)
        return *speedsOverride;
    return aprinfo.GetMinSpeedsInRange(a, b);
}

VSpeeds VSituation::GetSectionSpeeds() const
{
    return GetSpeedsInRange(aprinfo.absCoordBase, aprinfo.absCoordEnd);
}

VSpeeds VSituation::GetSpeedsTable(double a, double b) const
{
    if (speedsOverride)
        return *speedsOverride;
    std::vector<const VSpeeds*> sets;
    for (const VAprinfoSpeedRecord& record : speedTable.GetRecords())
    {
        // Both ends count as overlap: for the range 100 to 200, a record that starts exactly at
        // 200 still takes part in the minimum.
        if (record.base <= b && record.end >= a)
            sets.push_back(&record.spd);
    }
    return LowestSpeeds(sets);
}

VSpeeds VSituation::GetTempSpeedsInRange(double a, double b) const
{
    return aprinfo.GetMinTempSpeeds(a, b);
}

VSpeed VSituation::GetCategorySpeed(double x, VSpeedCategory category) const
{
    return GetSpeeds(x).GetSpeed(category);
}

VSpeeds VSituation::GetPicketMinSpeeds(double x) const
{
    // The override is answered before the cache is touched and is never stored in it, so the
    // cached a-priori minima remain valid once the override is cleared.
    if (speedsOverride)
        return *speedsOverride;
    const VPicket picket = aprinfo.GetPicket(x);
    const auto key = std::make_pair(picket.km, picket.pk);
    auto it = picketSpeedCache.find(key);
    // The minimum covers the whole picket, not just x, so any coordinate of the picket can fill
    // the entry for the others. Entries are not dropped here; they hold good as long as the
    // a-priori data stays the same.
    if (it == picketSpeedCache.end())
        it = picketSpeedCache.emplace(key, aprinfo.GetMinSpeedsInRange(picket.base, picket.end)).first;
    return it->second;
}

double VSituation::GetMaxSpeedAnpHalf(double x) const
{
    const ANP_BASE base;
    // The speed is passed as a function of the coordinate, so the smoothing can read it at places
    // other than x. It goes through GetSpeeds and therefore follows the override.
    return SmoothedBase(base, x, [this](double c) { return GetSpeeds(c).GetMaxSpeed(); }) / 2;
}

double VSituation::GetPassengerSpeedAnpHalf(double x) const
{
    const ANP_BASE base;
    const auto passenger = [this](double c)
    {
        const VSpeeds speeds = GetSpeeds(c);
        // Where no passenger speed is set, the freight speed stands in for it.
        return speeds.HasSpeed(PassengerCategory) ? speeds.GetSpeed(PassengerCategory)
                                                  : speeds.GetSpeed(FreightCategory);
    };
    return SmoothedBase(base, x, passenger) / 2;
}

std::int32_t VSituation::GetTempSpeedKind(double x) const
{
    // Reason codes 9 to 12 become kinds 1 to 4; every other answer becomes 0.
    switch (aprinfo.GetTempSpeedReason(x))
    {
    case 9:
        return 1;
    case 10:
        return 2;
    case 11:
        return 3;
    case 12:
        return 4;
    default:
        return 0;
    }
}

double VSituation::GetNarrowNorm(double x) const
{
    // The curve norm can raise the straight norm but not lower it. With a straight norm of 1520
    // and a segment whose norms run from 0 to 1530, this gives 1520, while GetWidenNorm, which
    // takes the segment's greatest value, gives 1530.
    return std::max<double>(aprinfo.GetStraightWidthNorm(x), curveWidthNormLine.GetSegmentMinAbs(x));
}

double VSituation::GetWidenNorm(double x) const
{
    return std::max<double>(aprinfo.GetStraightWidthNorm(x), curveWidthNormLine.GetSegmentMaxAbs(x));
}

double VSituation::GetWidthNorm(double x) const
{
    double straight = aprinfo.GetStraightWidthNorm(x);
    // Compares the norms 5 m to each side and smooths when they differ. The mean of 11 readings 1
    // m apart turns the step into a ramp: 2 m before a change from 1520 to 1530, seven readings of
    // 1520 and four of 1530 give about 1523.6.
    if (aprinfo.GetStraightWidthNorm(x - 5) != aprinfo.GetStraightWidthNorm(x + 5))
    {
        double sum = 0;
        for (int d = -5; d <= 5; ++d)
            sum += aprinfo.GetStraightWidthNorm(x + d);
        straight = sum / 11;
    }
    return std::max(curveWidthNormLine.GetValue(x), straight);
}

double VSituation::GetCurveWearNormRounded(double x) const
{
    // Inside a curve the norm of its peak point; on straight track (a flat segment at 0) the norm at x.
    const point_t peak = passportPlanZeroLine.GetSegmentPeakPoint(x);
    return RoundHalfUp(curveWearNormLine.GetValue(peak.y != 0 ? peak.x : x));
}

double VSituation::GetPlanZeroLine(double x) const
{
    return planZeroLine.GetValue(x);
}

double VSituation::GetPassportPlanZeroLine(double x) const
{
    return passportPlanZeroLine.GetValue(x);
}

double VSituation::GetPlanZeroLineScaled(double x) const
{
    return planZeroLine.GetValue(x) * RICH_UNIT;
}

// Takes the curvature at the segment's peak, not at x, so the answer describes the curve as a
// whole. A peak of 35 gives a curvature of 49.06 and a radius of 1019 m.
double VSituation::GetPlanZeroLineRounded(double x) const
{
    // A radius has no side: left and right curves of one curvature give the same radius.
    return RoundHalfUp(std::fabs(RadiusOf(RICH_UNIT * planZeroLine.GetSegmentPeakPoint(x).y)));
}

double VSituation::GetPassportPlanRadius(double x) const
{
    return RoundHalfUp(std::fabs(RadiusOf(RICH_CHORD_UNIT * passportPlanZeroLine.GetSegmentPeakPoint(x).y)));
}

double VSituation::GetPlanRadius(double x) const
{
    // While the list of reserved intervals is empty, the passport radius answers; the line
    // measured during the ride answers inside an interval. GetLevelRounded chooses in the same
    // way.
    return IsOutsideReservedIntervals(x) ? GetPassportPlanRadius(x) : GetPlanZeroLineRounded(x);
}

double VSituation::GetLevelZeroLineRounded(double x) const
{
    // Unlike the radii, the level keeps its sign, which tells the side of the cant.
    return RoundHalfUp(levelZeroLine.GetSegmentPeakPoint(x).y);
}

double VSituation::GetPassportLevelRounded(double x) const
{
    return RoundHalfUp(passportLevelZeroLine.GetSegmentPeakPoint(x).y);
}

double VSituation::GetLevelRounded(double x) const
{
    return IsOutsideReservedIntervals(x) ? GetPassportLevelRounded(x) : GetLevelZeroLineRounded(x);
}

namespace
{
// The last value read at a coordinate from the a-priori data and one line, named by their revisions and the
// coordinate's bits (0 and -0 stay apart); nothing is kept while situation is 0.
template <class T> struct VLastReading
{
    std::uint64_t situation = 0;
    std::uint64_t line = 0;
    std::uint64_t coord = 0;
    T value{};

    bool Holds(std::uint64_t aprinfo, const VZeroLine& read, double x) const
    {
        // A hit relies on the line taking a new revision whenever its points change; without that,
        // a stale value would be returned after the chain adds a curve.
        return situation == aprinfo && line == read.GetRevision() && coord == std::bit_cast<std::uint64_t>(x);
    }
    void Keep(std::uint64_t aprinfo, const VZeroLine& read, double x, T kept)
    {
        situation = aprinfo;
        line = read.GetRevision();
        coord = std::bit_cast<std::uint64_t>(x);
        value = kept;
    }
};

// A norm that points the other way than the curve's level at the same place does not apply there.
std::int32_t NormAgainstLevel(std::int32_t norm, double value)
{
    // A line value of 0 has no direction, so the norm then applies with either sign. A norm of 6
    // holds against a level of 15 and becomes 0 against a level of -20.
    if (value != 0 && (value > 0) != (norm >= 0))
        return 0;
    return norm;
}
} // namespace

std::int32_t VSituation::StraightLevelNorm(double c, const VZeroLine& line) const
{
    return NormAgainstLevel(aprinfo.GetStraightLevelNorm(c), line.GetValue(c));
}

double VSituation::StraightLevel(double x, const VZeroLine& line) const
{
    // One reading per thread, shared by all situations and lines, hence the two revisions in its
    // key. Reading two lines in turn at the same coordinate recomputes the value each time.
    thread_local VLastReading<double> last;
    if (!last.Holds(aprinfoRevision, line, x))
        last.Keep(aprinfoRevision, line, x, ReadStraightLevel(x, line));
    return last.value;
}

double VSituation::ReadStraightLevel(double x, const VZeroLine& line) const
{
    const double z = line.GetValue(x);
    const double norm = NormAgainstLevel(aprinfo.GetStraightLevelNorm(x), z);
    double r = norm;
    // A zero norm stays zero against any level: two zero norms need no look at the line.
    const std::int32_t before = aprinfo.GetStraightLevelNorm(x - 10);
    const std::int32_t after = aprinfo.GetStraightLevelNorm(x + 10);
    if ((before != 0 || after != 0) &&
        NormAgainstLevel(before, line.GetValue(x - 10)) != NormAgainstLevel(after, line.GetValue(x + 10)))
    {
        // Smooths the step of a norm change over 10 m on each side: each neighbour with the norm at x adds it,
        // each with another norm takes it away. Where most neighbours differ (a norm section shorter than
        // 10 m) the sum turns against the norm; the level then goes to 0, never to the opposite side.
        double sum = 0;
        for (int step = 1; step <= 20; ++step)
        {
            const double d = 0.5 * step;
            // Forty samples, 0.5 to 10 m on each side. With a norm of 6 that drops to 0 from 4 m
            // ahead, 13 samples differ and 27 agree, so r = (27 - 13) * 6 / 40 = 2.1. The ramp
            // thus reaches about 0 at the border, and on the zero side each term is 0.
            sum += StraightLevelNorm(x + d, line) == norm ? norm : -norm;
            sum += StraightLevelNorm(x - d, line) == norm ? norm : -norm;
        }
        r = sum / 40;
        if (r * norm < 0)
            r = 0;
    }
    // A level between 0 and the norm is replaced by the norm; one beyond it, or on the other side,
    // is kept. With r = 6, a level of 4 gives 6 and a level of 10 gives 10.
    if (z >= std::min(r, 0.0) && z <= std::max(r, 0.0))
        return r;
    return z;
}

double VSituation::GetPassportLevel(double x) const
{
    return StraightLevel(x, passportLevelZeroLine);
}

VZeroLineElement VSituation::GetPassportLevelKind(double x) const
{
    return passportLevelZeroLine.GetElementKind(x);
}

VZeroLineElement VSituation::GetPassportPlanKind(double x) const
{
    return passportPlanZeroLine.GetElementKind(x);
}

std::size_t VSituation::GetLevelZeroLineIndex(const point_t& point) const
{
    // The lookup uses the coordinate alone; the point's y has no effect.
    return levelZeroLine.FindSegment(point.x).right;
}

std::size_t VSituation::GetPlanZeroLineIndex(const point_t& point) const
{
    return planZeroLine.FindSegment(point.x).right;
}

double VSituation::GetPassportLevelLength(double x) const
{
    return passportLevelZeroLine.GetSegmentLength(x);
}

std::int32_t VSituation::GetPassportPlanSign(double x) const
{
    return passportPlanZeroLine.GetSide(x);
}

std::int32_t VSituation::GetCurveSide(double x, const VZeroLine& plan) const
{
    thread_local VLastReading<std::int32_t> last;
    if (!last.Holds(aprinfoRevision, plan, x))
        last.Keep(aprinfoRevision, plan, x, ReadCurveSide(x, plan));
    return last.value;
}

std::int32_t VSituation::ReadCurveSide(double x, const VZeroLine& line) const
{
    // Outside the divisions there is no side, whatever the line holds.
    if (!aprinfo.HasPchAt(x))
        return 0;
    const double plan = line.GetValue(x);
    // The side is opposite in sign to the plan value: a positive value gives -1 and a negative one
    // 1.
    if (plan > 0)
        return -1;
    if (plan < 0)
        return 1;
    // On straight track the side comes from the passport, so a nonzero answer does not prove a
    // curve; IsOnPlanCurve tests for that.
    return aprinfo.GetStraightRichThread(x);
}

VIntervalPosition VSituation::CountObjectsBefore(double x) const
{
    // The first interval that contains x wins if several overlap. When none does, the index equals
    // the list's size and must not be used to read an interval.
    for (std::size_t i = 0; i < reservedIntervals.size(); ++i)
    {
        if (reservedIntervals[i].contains(x))
            return {i, true};
    }
    return {reservedIntervals.size(), false};
}

std::wstring VSituation::GetPchName(double x) const
{
    return aprinfo.GetDistanceName(x);
}

std::wstring VSituation::GetPchText(double x) const
{
    return aprinfo.GetPchText(x);
}

std::wstring VSituation::GetStationText(double x) const
{
    // The direction is 0 until the chain learns it, and 0 is treated as 1 here.
    return aprinfo.GetStationText(x, coordDirection == -1 ? -1 : 1, VDistanceText::Omit);
}

std::wstring VSituation::GetPassportVersionText() const
{
    std::wstring greatest;
    for (const VAprinfoDistRecord& record : aprinfo.pchList.GetRecords())
        greatest = std::max(greatest, record.ekasuiVer);
    // The compilation date of the a-priori data serves as the version when no record carries one.
    if (!greatest.empty())
        return greatest;
    return aprinfo.dateComp.FormatDotDate();
}

double VSituation::GetCheckSectionValue(std::int32_t kind, double x) const
{
    return aprinfo.GetCheckSectionValue(kind, x);
}

double VSituation::GetCheckSectionSecondValue(std::int32_t kind, double x) const
{
    return aprinfo.GetCheckSectionSko(kind, x);
}

double VSituation::GetP50Correction(double x) const
{
    thread_local VOptionReading<bool> useCorrection;
    const auto read = []
    { return VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(L"USE_P50_CORRECTION").IsYes(); };
    // With the option off the correction is 0 whatever rail lies at x.
    if (!useCorrection.Get(read))
        return 0;
    return aprinfo.GetRailsTypeValue(x);
}

std::int32_t VSituation::GetSleeperKind(double x) const
{
    // -1 marks a place outside the divisions and keeps it apart from kind 0.
    if (!aprinfo.HasPchAt(x))
        return -1;
    const std::int32_t kind = aprinfo.GetSpalaType(x);
    // Kind 3 is reported as such only under the CP617 instruction and as 0 otherwise. The options
    // are consulted for kind 3 alone, so other kinds do not need them to be initialised.
    if (kind == 3 && !VDetectOptions::CheckInitialized(VDetectOptions::Instance()).IsInstructionCP617())
        return 0;
    return kind;
}

bool VSituation::IsOnLongBridgeOrTunnel(double x) const
{
    constexpr double LONG_STRUCTURE = 25; // m
    // Presence and length are tested for each structure by itself, and exactly 25 m is enough.
    // Lengths are not added up: a 15 m bridge and a 15 m tunnel at the same place give false.
    return (aprinfo.GetBridgeAt(x) == 1 && aprinfo.GetBridgeLength(x) >= LONG_STRUCTURE) ||
           (aprinfo.GetTunnelAt(x) == 1 && aprinfo.GetTunnelLength(x) >= LONG_STRUCTURE);
}

std::vector<VAprinfoPlanCurve> VSituation::GetPassportCurves(double a, double b) const
{
    return aprinfo.GetPassportCurves(a, b);
}

std::vector<VAprinfoPntRecord> VSituation::GetStationPoints(double a, double b) const
{
    return aprinfo.GetPnts(a, b);
}

std::vector<VAprinfoRailRecord> VSituation::GetRailTypes(double a, double b) const
{
    return aprinfo.GetRailsTypes(a, b, VSelectClip::Keep);
}

std::vector<VAprinfoRepairRecord> VSituation::GetRepairs(double a, double b) const
{
    return aprinfo.GetRepairs(a, b, VSelectClip::Keep);
}

std::vector<VAprinfoTestrunRecord> VSituation::GetTestruns(double a, double b) const
{
    return aprinfo.GetTestruns(a, b);
}

std::vector<VAprinfoObjectDescrRecord> VSituation::GetSubgrades(double a, double b) const
{
    return aprinfo.GetSubgrades(a, b);
}

// Reads the a-priori records directly, so a speeds override does not show in the result, unlike in
// GetSpeeds and GetSpeedsTable.
std::vector<VAprinfoSpeedRecord> VSituation::GetSpeedRecords(double a, double b) const
{
    return aprinfo.GetSpeedRecords(a, b, VSelectClip::Keep);
}
