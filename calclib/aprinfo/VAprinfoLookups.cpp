// Lookups of the a-priori data by absolute coordinate: the value of the record that holds a point, the
// records that meet a range, the points in a range. None fails for a coordinate outside the data: each
// answers with its fixed default.

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoPredicates.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>
#include <string_view>

namespace
{

// These fallbacks have static storage because several lookups hand them out by const reference; a
// temporary or local string in their place would leave the caller with a dangling reference.
const std::wstring OUT_OF_DIRECTION = L"Выход за пределы направления";
const std::wstring NO_TEXT;
const std::wstring NO_LINE_CLASS = L"Не задан";
const std::wstring NO_LINE_SPEC = L"Не задана";
const std::wstring NO_PCH_FULL_NAME = L"ПЧ-0";

constexpr std::int32_t DEFAULT_HOLE_DIAMETER = 36; // mm
constexpr std::int32_t DEFAULT_GAUGE = 1520;       // mm
// Answer of GetWayCategory when no record overlaps the range. It is not an upper limit: a stored
// value above 7 is returned as it stands.
constexpr std::int32_t NO_WAY_CATEGORY = 7;
constexpr double UNKNOWN_RAIL_HEIGHT = 180; // mm

// Record filters for the range lookups. With ACCEPT_ALL the answer also contains records whose
// IsThere() is false, so those callers must test it themselves; IS_PRESENT drops such records.
const auto ACCEPT_ALL = [](const auto&) { return true; };
const auto IS_PRESENT = [](const auto& record) { return record.IsThere(); };

// The field of the record that holds x, or the default; by reference when the field comes by reference, and then
// the default must outlive the answer.
template <class R, class F, class D>
decltype(auto) ValueAt(const VAprinfoParameter<R>& list, double x, F field, const D& fallback)
{
    const std::int64_t index = list.FindIndex(x);
    using Result = decltype(field(list.GetRecords().front()));
    // The cast gives both return statements the same deduced type, which decltype(auto) requires.
    // For an accessor that returns a reference it binds to the fallback itself, without a copy;
    // for one that returns a value it converts the fallback to that type. The front() call above
    // sits inside decltype and is not evaluated, so an empty list is no problem there.
    if (index < 0)
        return static_cast<Result>(fallback);
    return field(list.GetRecords()[static_cast<std::size_t>(index)]);
}

// Overloaded on the enum type: the GetBridges and GetTunnels variants pass their last argument
// here, and its type alone decides which pair of filters applies.
bool (*StructurePredicate(VStructureZones zones))(const VAprinfoIndexRecord&)
{
    return zones == VStructureZones::With ? IsValueOneOrTwo : IsValueOne;
}

// Has the exact signature of the pointer returned below, so it can stand as the branch of
// StructurePredicate that filters nothing.
bool IsAnyValue(const VAprinfoIndexRecord&)
{
    return true;
}

bool (*StructurePredicate(VStructureValues values))(const VAprinfoIndexRecord&)
{
    return values == VStructureValues::NonZero ? IsValueNonZero : IsAnyValue;
}

// The fixed-point digits of the value with 0, 1 or 2 decimals, as to_chars gives them (the exact binary value rounded
// half to even), into the buffer; returns their end. Below 2^31 of the last place the scaled value is off the exact
// one by less than 2^-22 of it, so one whose fraction is not within 1e-6 of a half rounds as the exact one does,
// and its whole count of the last place is written without to_chars: the text is made at every frame of a ride.
// Near halves, larger values and NaN go to to_chars.
char* FixedDigits(char* first, char* last, double value, int decimals)
{
    // Indexed directly by decimals, so decimals must be 0, 1 or 2; another precision needs a new
    // entry here and a new look at the error bounds above.
    static constexpr std::uint32_t SCALES[] = {1, 10, 100};
    const std::uint32_t scale = SCALES[decimals];
    const double scaled = value * scale;
    // signbit sends negative values and also -0.0 to to_chars, which writes their minus sign; the
    // fast path has no code for one. NaN fails the comparison. The upper limit keeps the count
    // within 32 unsigned bits.
    if (!std::signbit(scaled) && scaled < 2147483648.0)
    {
        const double whole = std::round(scaled);
        // Example with one decimal: 2.34 scales to 23.4, rounds to 23 and lies 0.1 away from a
        // half, so 23 is split into "2" and "3". 2.25 scales to 22.5, exactly a half; std::round
        // would go up to 23, while to_chars rounds to even and gives "2.2", so that case must not
        // be handled here.
        if (std::fabs(std::fabs(scaled - whole) - 0.5) > 1e-6)
        {
            const auto count = static_cast<std::uint32_t>(whole);
            char* end = std::to_chars(first, last, count / scale).ptr;
            if (decimals == 0)
                return end;
            *end++ = '.';
            std::uint32_t fraction = count % scale;
            // Digits are filled from the last place to the first, so leading zeros of the fraction
            // survive. For 0.05 with two decimals the count is 5: the whole part is 0, then '5'
            // goes to the second place and '0' to the first, giving "0.05".
            for (int i = decimals - 1; i >= 0; --i, fraction /= 10)
                end[i] = static_cast<char>('0' + fraction % 10);
            return end + decimals;
        }
    }
    return std::to_chars(first, last, value, std::chars_format::fixed, decimals).ptr;
}

// " [ещё <km> км]" after the text. The fixed-point digits are those a stream of the classic locale gives, without
// building one.
void AppendDistanceSuffix(std::wstring& text, double kilometres)
{
    // The nearer the target, the finer the figure: 7.3 gives "7", 2.34 gives "2.3", 0.456 gives
    // "0.46". Both limits are strict, so exactly 5 is written "5.0" and exactly 1 is written
    // "1.00". The precision is chosen before rounding, so 0.999 also becomes "1.00".
    const int decimals = kilometres > 5 ? 0 : (kilometres > 1 ? 1 : 2);
    // Room for the largest double in fixed notation: max_exponent10 is 308, so 309 digits, plus a
    // sign, a point and two decimals make 313 of the 316 characters. FixedDigits does not check
    // for a buffer that is too short, so more decimals would need this size reconsidered.
    char digits[std::numeric_limits<double>::max_exponent10 + 8];
    const char* const end = FixedDigits(std::begin(digits), std::end(digits), kilometres, decimals);
    wchar_t wide[std::size(digits)];
    const std::size_t length = static_cast<std::size_t>(end - digits);
    // Widening character by character is enough because to_chars writes plain ASCII. The cast
    // makes both iterators const char*, as std::copy needs one iterator type.
    std::copy(static_cast<const char*>(digits), end, wide);
    using namespace std::string_view_literals;
    text.append(L" [ещё "sv).append(wide, length).append(L" км]"sv);
}

// Rail height in mm by rail type code.
const std::map<std::int32_t, double>& RailHeights()
{
    // Built once at the first call and only read afterwards.
    static const std::map<std::int32_t, double> heights{{1, 192}, {2, 180}, {3, 180}, {4, 152}, {5, 140}};
    return heights;
}


} // namespace

// Compares dot-separated parts from left to right; the first differing pair decides. Two numeric
// parts compare as numbers, two textual ones as strings, and a numeric part comes before a textual
// one. So "1.9" is less than "1.10", and "1.2" is less than "1.2.0" because it runs out first.
// Parts such as "02" and "2" count as equal, so neither version is then less than the other.
bool VersionLess(const std::wstring& a, const std::wstring& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() || j < b.size())
    {
        // Only one string can be used up here, since the loop condition needs text left in at
        // least one of them.
        if (i >= a.size())
            return true;
        if (j >= b.size())
            return false;
        // Without a further dot find returns npos; clamping it to the size makes the last part end
        // at the end of the string.
        const std::size_t ai = std::min(a.find(L'.', i), a.size());
        const std::size_t bj = std::min(b.find(L'.', j), b.size());
        const std::wstring pa = a.substr(i, ai - i);
        const std::wstring pb = b.substr(j, bj - j);
        const auto isNumber = [](const std::wstring& p)
        {
            // At most nine digits pass, so the value stays below 10^9 and std::stol cannot
            // overflow even where long has 32 bits. Longer digit runs, empty parts and parts with
            // a sign are compared as text.
            return !p.empty() && p.size() < 10 &&
                   std::all_of(p.begin(), p.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
        };
        const bool na = isNumber(pa);
        const bool nb = isNumber(pb);
        if (na && nb)
        {
            const long va = std::stol(pa);
            const long vb = std::stol(pb);
            if (va != vb)
                return va < vb;
        }
        else if (na != nb)
            return na;
        else if (pa != pb)
            return pa < pb;
        // Steps over the dot. After the last part the index becomes size + 1, which is why the
        // tests above use >= and not ==. A trailing dot adds no part: "1." and "1" are equal.
        i = ai + 1;
        j = bj + 1;
    }
    return false;
}

// The default applies only where no record holds x; a stored value is passed on unchanged,
// whatever it is.
std::int32_t VAprinfo::GetHoleAt(double x) const
{
    return ValueAt(
        holeList, x, [](const auto& r) { return r.value; }, DEFAULT_HOLE_DIAMETER);
}

std::wstring VAprinfo::GetPchFullName(double x) const
{
    return ValueAt(
        pchList, x, [](const auto& r) { return r.GetFullName(); }, NO_PCH_FULL_NAME);
}

// The reference points into the record list or to the constant, so it must not be kept across a
// change of pchList.
const std::wstring& VAprinfo::GetDistanceName(double x) const
{
    return ValueAt(
        pchList, x, [](const auto& r) -> const std::wstring& { return r.pchName; }, OUT_OF_DIRECTION);
}

const std::wstring& VAprinfo::GetPchCode(double x) const
{
    return ValueAt(
        pchList, x, [](const auto& r) -> const std::wstring& { return r.pchCode; }, OUT_OF_DIRECTION);
}

// Outside the records this is the plain out-of-direction text, without the "ПЧ-0" that
// GetPchFullName gives there.
std::wstring VAprinfo::GetPchText(double x) const
{
    std::wstring fullName;
    std::wstring text;
    GetPchTexts(x, fullName, text);
    return text;
}

// Fills both texts from a single search. The full name must be assigned first because the text is
// built from it, and the two arguments must be different strings.
void VAprinfo::GetPchTexts(double x, std::wstring& fullName, std::wstring& text) const
{
    const std::int64_t index = pchList.FindIndex(x);
    if (index < 0)
    {
        fullName = NO_PCH_FULL_NAME;
        text = OUT_OF_DIRECTION;
        return;
    }
    const VAprinfoDistRecord& pch = pchList.GetRecords()[static_cast<std::size_t>(index)];
    pch.AssignFullName(fullName);
    text.assign(fullName).append(1, L' ').append(pch.pchName);
}

std::wstring VAprinfo::GetRoadName(double x) const
{
    return ValueAt(
        pchList, x, [](const auto& r) { return r.roadName; }, OUT_OF_DIRECTION);
}

// The answer is a number as text inside the records but a message outside them, so it cannot be
// parsed without asking HasPchAt first.
std::wstring VAprinfo::GetRoadCode(double x) const
{
    return ValueAt(
        pchList, x, [](const auto& r) { return std::to_wstring(r.roadCode); }, OUT_OF_DIRECTION);
}

// Tells a point outside the records apart from one inside, which the fallback texts of the lookups
// above do not do by type.
bool VAprinfo::HasPchAt(double x) const
{
    return pchList.FindIndex(x) >= 0;
}

const std::wstring& VAprinfo::GetLineClassText(double x) const
{
    return ValueAt(
        lineClassList, x, [](const auto& r) -> const std::wstring& { return r.descr_line_class; }, NO_LINE_CLASS);
}

const std::wstring& VAprinfo::GetLineSpecText(double x) const
{
    return ValueAt(
        lineClassList, x, [](const auto& r) -> const std::wstring& { return r.descr_line_spec; }, NO_LINE_SPEC);
}

std::wstring VAprinfo::GetStationText(double x, std::int32_t direction, VDistanceText distance) const
{
    std::wstring text;
    std::wstring withDistance;
    GetStationTexts(x, direction, text, withDistance);
    return distance == VDistanceText::Show ? withDistance : text;
}

// Makes the name with and without the remaining distance in one search; GetStationText then picks
// one of the two. The output strings must be distinct, since withDistance starts as a copy of
// text.
void VAprinfo::GetStationTexts(double x, std::int32_t direction, std::wstring& text, std::wstring& withDistance) const
{
    const std::int64_t index = pntList.FindIndex(x);
    if (index < 0)
    {
        text = OUT_OF_DIRECTION;
        withDistance = OUT_OF_DIRECTION;
        return;
    }
    const VAprinfoPntRecord& pnt = pntList.GetRecords()[static_cast<std::size_t>(index)];
    // The direction matters only for a record that is not a station: it has one name for direction
    // 1 and another for every other direction value.
    const std::wstring& name = pnt.IsThere() || direction == 1 ? pnt.name : pnt.nameReverse;
    text.assign(pnt.IsThere() ? L"Ст. " : L"").append(name);
    withDistance.assign(text);
    // The distance runs to the record's edge in the direction of travel and is divided by 1000 for
    // kilometres. With base 12000, end 15400 and x 13000, direction 1 leaves 2400, shown as "2.4";
    // any other direction leaves 1000, shown as "1.00".
    AppendDistanceSuffix(withDistance, (direction == 1 ? std::fabs(pnt.end - x) : std::fabs(x - pnt.base)) / 1000);
}

// Names the two stations around the stretch from a to b, in the order of travel. An end that falls
// on a record that is not a station is moved outward to the neighbouring record, whose own
// IsThere() is not tested, so the result relies on stations and the spans between them alternating
// in the list.
std::wstring VAprinfo::GetStationRangeText(double a, double b) const
{
    const std::vector<VAprinfoPntRecord>& points = pntList.GetRecords();
    const std::size_t n = points.size();
    if (n == 0)
        return L" ";
    // The neighbour steps below need at least two records; with one, they would index outside the
    // list.
    if (n == 1)
        return points.front().name;
    const std::size_t last = n - 1;
    // The point that holds x; outside them the last one beyond the end of the data, else the first.
    const auto pointAt = [&](double x) -> std::size_t {
        const std::int64_t found = pntList.FindIndex(x);
        if (found >= 0)
            return static_cast<std::size_t>(found);
        return x >= absCoordEnd ? last : 0;
    };
    std::size_t i = pointAt(a);
    const std::size_t j = pointAt(b);
    std::size_t second = j;
    if (a < b)
    {
        // Outward means back for the start and forward for the finish; at an edge of the list the
        // step turns inward instead. For station A, a span, station B, with both points in the
        // span, i goes from 1 to 0 and second to 2, giving "A - B".
        if (!points[i].IsThere())
            i = i == 0 ? 1 : i - 1;
        if (!points[j].IsThere())
            second = j == last ? j - 1 : j + 1;
    }
    else
    {
        // The mirror case for falling coordinates, also taken when a equals b: the same span now
        // gives "B - A".
        if (!points[i].IsThere())
            i = i == last ? i - 1 : i + 1;
        if (!points[j].IsThere())
            second = j > 0 ? j - 1 : 1;
    }
    return points[i].name + L" - " + points[second].name;
}

std::int32_t VAprinfo::GetPntCode(double x) const
{
    return ValueAt(
        pntList, x, [](const auto& r) { return r.code; }, 0);
}

bool VAprinfo::GetSubgradeAt(double x) const
{
    return ValueAt(
        subgradeList, x, [](const auto& r) { return r.IsThere(); }, false);
}

std::int32_t VAprinfo::GetSpalaType(double x) const
{
    return ValueAt(
        spalaList, x, [](const auto& r) { return r.value; }, 0);
}

// Outside the records the original value falls back to 2, whereas GetSpalaType falls back to 0, so
// the two answers differ there.
std::int32_t VAprinfo::GetSpalaOriginal(double x) const
{
    return ValueAt(
        spalaList, x, [](const auto& r) { return r.value_original; }, 2);
}

// Only value 2 gives 30; every other value, and a point outside the records, gives 50.
double VAprinfo::GetSleeperHeight(double x) const
{
    return ValueAt(
        spalaList, x, [](const auto& r) { return r.value == 2 ? 30.0 : 50.0; }, 50.0);
}

std::int32_t VAprinfo::GetStraightLevelNorm(double x) const
{
    return ValueAt(
        nlevelStraightList, x, [](const auto& r) { return r.value; }, 0);
}

std::int32_t VAprinfo::GetStraightWidthNorm(double x) const
{
    return ValueAt(
        nwidthStraightList, x, [](const auto& r) { return r.value; }, DEFAULT_GAUGE);
}

std::int32_t VAprinfo::GetStraightRichThread(double x) const
{
    return ValueAt(
        threadStraightList, x, [](const auto& r) { return r.value; }, 1);
}

// False in two cases: no record holds x, or one does but its IsThere() is false.
bool VAprinfo::IsSwitchAt(double x) const
{
    return ValueAt(
        switchList, x, [](const auto& r) { return r.IsThere(); }, false);
}

std::int32_t VAprinfo::GetBridgeAt(double x) const
{
    return ValueAt(
        bridgeList, x, [](const auto& r) { return r.value; }, 0);
}

// Length of the whole record that holds x, not the part left after x. The record's value is not
// consulted, so a record with value 0 gives its length too; GetBridgeAt supplies that value.
double VAprinfo::GetBridgeLength(double x) const
{
    return ValueAt(
        bridgeList, x, [](const auto& r) { return r.end - r.base; }, 0.0);
}

std::int32_t VAprinfo::GetTunnelAt(double x) const
{
    return ValueAt(
        tonnelList, x, [](const auto& r) { return r.value; }, 0);
}

double VAprinfo::GetTunnelLength(double x) const
{
    return ValueAt(
        tonnelList, x, [](const auto& r) { return r.end - r.base; }, 0.0);
}

// The fallback is -1, not the 0 of the neighbouring lookups, so the result must be checked before
// it is used as an index.
std::int32_t VAprinfo::GetWayClass(double x) const
{
    return ValueAt(
        wayClassList, x, [](const auto& r) { return r.value; }, -1);
}

bool VAprinfo::GetWobLeftAt(double x) const
{
    return ValueAt(
        wobLeftList, x, [](const auto& r) { return r.IsThere(); }, false);
}

bool VAprinfo::GetWobRightAt(double x) const
{
    return ValueAt(
        wobRightList, x, [](const auto& r) { return r.IsThere(); }, false);
}

const std::wstring& VAprinfo::GetWobLeftNum(double x) const
{
    return ValueAt(
        wobLeftList, x, [](const auto& r) -> const std::wstring& { return r.num; }, NO_TEXT);
}

const std::wstring& VAprinfo::GetWobRightNum(double x) const
{
    return ValueAt(
        wobRightList, x, [](const auto& r) -> const std::wstring& { return r.num; }, NO_TEXT);
}

std::int32_t VAprinfo::GetRailsType(double x) const
{
    return ValueAt(
        railsType, x, [](const auto& r) { return r.value; }, 0);
}

// A type code missing from the table gets the default height. That includes code 0, which
// GetRailsType answers outside the records, so 180 can mean codes 2 or 3 as well as an unknown
// rail.
double VAprinfo::GetRailHeight(double x) const
{
    const auto found = RailHeights().find(GetRailsType(x));
    return found == RailHeights().end() ? UNKNOWN_RAIL_HEIGHT : found->second;
}

double VAprinfo::GetRailsTypeValue(double x) const
{
    switch (GetRailsType(x))
    {
    case 4:
        return 3.0;
    case 5:
        return 5.0;
    default:
        return 0.0;
    }
}

std::int32_t VAprinfo::GetTestrunMachine(double x) const
{
    return ValueAt(
        testrunList, x, [](const auto& r) { return r.machine; }, 0);
}

std::int32_t VAprinfo::GetChrouteAt(double x) const
{
    return ValueAt(
        chrouteList, x, [](const auto& r) { return r.value; }, 0);
}

bool VAprinfo::IsInCheckSection(std::int32_t type, double x) const
{
    const auto entry = checkSections.find(type);
    // The test for the missing type must come first: it keeps the end iterator from being
    // dereferenced.
    return entry != checkSections.end() && ValueAt(
                                               entry->second, x, [](const auto& r) { return r.IsThere(); }, false);
}

// Zero stands for an unknown type, a point outside the records and a record that is not there, and
// may also be a stored mean; IsInCheckSection tells these apart. GetCheckSectionSko follows the
// same rule.
float VAprinfo::GetCheckSectionValue(std::int32_t type, double x) const
{
    const auto entry = checkSections.find(type);
    if (entry == checkSections.end())
        return 0;
    return ValueAt(
        entry->second, x, [](const auto& r) { return r.IsThere() ? r.mo : 0.0f; }, 0.0f);
}

float VAprinfo::GetCheckSectionSko(std::int32_t type, double x) const
{
    const auto entry = checkSections.find(type);
    if (entry == checkSections.end())
        return 0;
    return ValueAt(
        entry->second, x, [](const auto& r) { return r.IsThere() ? r.sko : 0.0f; }, 0.0f);
}

std::vector<VAprinfoCrossing> VAprinfo::GetCrossings(double from, double to) const
{
    return crossingList.GetLabels(from, to);
}

std::vector<VAprinfoGNSSLabel> VAprinfo::GetGnssLabels(double from, double to) const
{
    return gnssList.GetLabels(from, to);
}

std::vector<VAprinfoBasicLabel> VAprinfo::GetInsulatedJoints(double from, double to) const
{
    return insJointList.GetLabels(from, to);
}

std::vector<VAprinfoProfLabel> VAprinfo::GetProfileMarks(double from, double to) const
{
    return profList.GetLabels(from, to);
}

std::vector<VAprinfoDistRecord> VAprinfo::GetPchRecords(double from, double to, VSelectClip clip) const
{
    return pchList.GetRecords(from, to, ACCEPT_ALL, clip);
}

std::vector<VAprinfoDivisionRecord> VAprinfo::GetDivisions(double from, double to, VSelectClip clip) const
{
    return divisionList.GetRecords(from, to, IS_PRESENT, clip);
}

std::vector<VAprinfoObjectDescrRecord> VAprinfo::GetSubgrades(double from, double to) const
{
    return subgradeList.GetRecords(from, to, IS_PRESENT, VSelectClip::Keep);
}

// Leaves out records whose value_line_spec is not positive. GetLineSpecText has no such filter, so
// it can give the text of a record that is absent from this list.
std::vector<VAprinfoLineClassRecord> VAprinfo::GetLineClasses(double from, double to) const
{
    return lineClassList.GetRecords(
        from, to, [](const VAprinfoLineClassRecord& r) { return r.value_line_spec > 0; }, VSelectClip::Clip);
}

// Spans between stations are returned along with the stations; callers tell them apart by
// IsThere().
std::vector<VAprinfoPntRecord> VAprinfo::GetPnts(double from, double to) const
{
    return pntList.GetRecords(from, to, ACCEPT_ALL, VSelectClip::Keep);
}

std::vector<VAprinfoIndexDescrRecord> VAprinfo::GetRailsBraces(double from, double to, VSelectClip clip) const
{
    return railsBrace.GetRecords(from, to, ACCEPT_ALL, clip);
}

std::vector<VAprinfoRailRecord> VAprinfo::GetRailsTypes(double from, double to, VSelectClip clip) const
{
    return railsType.GetRecords(from, to, ACCEPT_ALL, clip);
}

std::vector<VAprinfoRepairRecord> VAprinfo::GetRepairs(double from, double to, VSelectClip clip) const
{
    return repairList.GetRecords(from, to, IS_PRESENT, clip);
}

std::vector<VAprinfoSpalaRecord> VAprinfo::GetSpalaRecords(double from, double to, VSelectClip clip) const
{
    return spalaList.GetRecords(from, to, ACCEPT_ALL, clip);
}

std::vector<VAprinfoIndexRecord> VAprinfo::GetStraightLevelNorms(double from, double to, VSelectClip clip) const
{
    return nlevelStraightList.GetRecords(from, to, ACCEPT_ALL, clip);
}

std::vector<VAprinfoIndexRecord> VAprinfo::GetStraightRichThreads(double from, double to, VSelectClip clip) const
{
    return threadStraightList.GetRecords(from, to, ACCEPT_ALL, clip);
}

std::vector<VAprinfoSwitchRecord> VAprinfo::GetSwitches(double from, double to) const
{
    return switchList.GetRecords(from, to, IS_PRESENT, VSelectClip::Keep);
}

std::vector<VAprinfoTestrunRecord> VAprinfo::GetTestruns(double from, double to) const
{
    return testrunList.GetRecords(from, to, IS_PRESENT, VSelectClip::Keep);
}

std::vector<VAprinfoIndexRecord> VAprinfo::GetBridges(double from, double to, VStructureZones zones) const
{
    return bridgeList.GetRecords(from, to, StructurePredicate(zones), VSelectClip::Keep);
}

std::vector<VAprinfoIndexRecord> VAprinfo::GetTunnels(double from, double to, VStructureZones zones) const
{
    return tonnelList.GetRecords(from, to, StructurePredicate(zones), VSelectClip::Keep);
}

// Shares its name with the overload above and differs only in the last enum: this one can return
// records of every value, including zero, unless NonZero is asked for.
std::vector<VAprinfoIndexRecord> VAprinfo::GetBridges(double from, double to, VStructureValues values) const
{
    return bridgeList.GetRecords(from, to, StructurePredicate(values), VSelectClip::Keep);
}

std::vector<VAprinfoIndexRecord> VAprinfo::GetTunnels(double from, double to, VStructureValues values) const
{
    return tonnelList.GetRecords(from, to, StructurePredicate(values), VSelectClip::Keep);
}

std::vector<VAprinfoChamJointRecord> VAprinfo::GetChamJoints(double from, double to) const
{
    return chamJointList.GetRecords(from, to, IsValueNonZero, VSelectClip::Keep);
}

std::vector<VAprinfoIndexRecord> VAprinfo::GetWayClasses(double from, double to) const
{
    return wayClassList.GetRecords(from, to, ACCEPT_ALL, VSelectClip::Keep);
}

std::vector<VAprinfoWobRecord> VAprinfo::GetWobLeftRecords(double from, double to) const
{
    return wobLeftList.GetRecords(from, to, IS_PRESENT, VSelectClip::Keep);
}

std::vector<VAprinfoWobRecord> VAprinfo::GetWobRightRecords(double from, double to) const
{
    return wobRightList.GetRecords(from, to, IS_PRESENT, VSelectClip::Keep);
}

// Like the other GetAll methods, this passes the bounds of the loaded data to the range version,
// so a change to the filter there changes both.
std::vector<VAprinfoCrossing> VAprinfo::GetAllCrossings() const
{
    return GetCrossings(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoGNSSLabel> VAprinfo::GetAllGnssLabels() const
{
    return GetGnssLabels(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoBasicLabel> VAprinfo::GetAllInsulatedJoints() const
{
    return GetInsulatedJoints(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoProfLabel> VAprinfo::GetAllProfileMarks() const
{
    return GetProfileMarks(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoDistRecord> VAprinfo::GetAllPch() const
{
    return GetPchRecords(absCoordBase, absCoordEnd, VSelectClip::Clip);
}

std::vector<VAprinfoDivisionRecord> VAprinfo::GetAllDivisions() const
{
    return GetDivisions(absCoordBase, absCoordEnd, VSelectClip::Clip);
}

std::vector<VAprinfoSwitchRecord> VAprinfo::GetAllSwitches() const
{
    return GetSwitches(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoIndexRecord> VAprinfo::GetAllBridges(VStructureZones zones) const
{
    return GetBridges(absCoordBase, absCoordEnd, zones);
}

std::vector<VAprinfoIndexRecord> VAprinfo::GetAllTunnels(VStructureZones zones) const
{
    return GetTunnels(absCoordBase, absCoordEnd, zones);
}

std::vector<VAprinfoChamJointRecord> VAprinfo::GetAllChamJoints() const
{
    return GetChamJoints(absCoordBase, absCoordEnd);
}

// Smallest category among the records that overlap the range. Both comparisons are strict, so
// touching at an edge is no overlap: with 0 to 1000 of category 3 and 1000 to 2000 of category 2,
// the range 0 to 1000 gives 3 and 500 to 1500 gives 2. A zero-length range lying exactly on that
// edge matches neither and gives the default.
std::int32_t VAprinfo::GetWayCategory(double from, double to) const
{
    std::int32_t category = NO_WAY_CATEGORY;
    bool found = false;
    for (const VAprinfoIndexRecord& record : wayCatList.GetRecords())
    {
        if (record.base < to && record.end > from)
        {
            // The first match replaces the default outright; taking the minimum with it would turn
            // a stored 9 into 7.
            category = found ? std::min(category, record.value) : record.value;
            found = true;
        }
    }
    return category;
}

// The window is half-open: for x 100 and d 5 a joint at 95 counts and one at 105 does not. With d
// equal to 0 nothing matches.
bool VAprinfo::HasInsulatedJointNear(double x, double d) const
{
    return std::any_of(insJointList.GetRecords().begin(), insJointList.GetRecords().end(),
                       [&](const VAprinfoBasicLabel& joint) { return x - d <= joint.coord && joint.coord < x + d; });
}

// Gives the first joint in list order within the window, not the closest one. The window must stay
// the same as in HasInsulatedJointNear, which tells a default-constructed answer from a real one.
VWayCoord VAprinfo::GetInsulatedJointNear(double x, double d) const
{
    for (const VAprinfoBasicLabel& joint : insJointList.GetRecords())
    {
        if (x - d <= joint.coord && joint.coord < x + d)
            return GetWayCoord(joint.coord);
    }
    return VWayCoord();
}

// Uses find because operator[] would insert a missing key and is not available on a const map.
const std::wstring& VAprinfo::GetEkasuiCode(const std::wstring& key) const
{
    const auto found = ekasuiWayCode.find(key);
    return found == ekasuiWayCode.end() ? NO_TEXT : found->second;
}

// Starts from an empty string, which VersionLess puts below any non-empty version, so without
// records the answer is empty. Among versions that compare equal the first in the list is kept.
std::wstring VAprinfo::GetEkasuiVersion() const
{
    std::wstring greatest;
    for (const VAprinfoDistRecord& record : pchList.GetRecords())
    {
        if (VersionLess(greatest, record.ekasuiVer))
            greatest = record.ekasuiVer;
    }
    return greatest;
}

std::wstring VAprinfo::GetDirectionText() const
{
    std::wostringstream text;
    text << dirCode << L"-" << wayName << L" (" << dirName << L")";
    return text.str();
}

bool VAprinfo::IntersectsLoadedRange(const zel::interval<double>& interval) const
{
    // Must come first: an empty interval such as (500, 500) within a loaded range of 0 to 1000
    // would pass both comparisons below.
    if (interval.empty())
        return false;
    // The bounds are put in order because the base of the data may be greater than its end.
    const double low = std::min(absCoordBase, absCoordEnd);
    const double high = std::max(absCoordBase, absCoordEnd);
    // The loaded range counts as closed, so a shared edge is enough if the interval includes it.
    // Against 0 to 1000, [1000, 1200] intersects and (1000, 1200] does not.
    const bool leftBelowHigh = interval.left < high || (interval.left == high && interval.leftClosed);
    const bool rightAboveLow = interval.right > low || (interval.right == low && interval.rightClosed);
    return leftBelowHigh && rightAboveLow;
}
