/*
 * Holds the state and default behaviour that the kinds of overstep build on: where a deviation
 * lies on the track, its degree, speeds, comments and exclusion, and how all this turns into text
 * and tags. A Place method sets the coordinates first, and AttachSituation then looks up the
 * surroundings at the coordinate so found. Degree, comments, restriction speeds and exclusion are
 * changed later through setters, and the text, severity and tag methods derive their results from
 * that state on each call. Derived classes replace getters such as the value text or the penalty,
 * and the description and tags pick up the replacements. WriteTagsAt and ReadTagsAt must agree on
 * tag names for a stored overstep to be restored.
 */
#include "calclib/overstep/VBasicOverstep.h"

#include <algorithm>
#include <cmath>
#include <regex>
#include <stdexcept>

#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/settings/HashWideStringFnv1a.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/time/VDateTime.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/overstep/OverstepRounding.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepSituation.h"
#include "calclib/overstep/VOverstepTypeNames.h"
#include "calclib/params/SharedConstants.h"

namespace
{

// "prefix.index.name"; the name alone when the prefix is empty.
std::wstring OverstepTagKey(const std::wstring& prefix, std::uint64_t index, const wchar_t* name)
{
    // With an empty prefix the index is ignored, so two oversteps written that way into one tree
    // would share their keys.
    return prefix.empty() ? std::wstring(name) : MakeIndexedKey(prefix, index, name);
}

// Turns the library's regex_error into invalid_argument, so that the message names the offending
// pattern and callers have a single exception type to handle.
std::wregex CompileCommentPattern(const std::wstring& pattern)
{
    try
    {
        return std::wregex(pattern, std::regex_constants::ECMAScript);
    }
    catch (const std::regex_error& error)
    {
        throw std::invalid_argument("invalid comment pattern \"" + WStringToString(pattern) + "\": " + error.what());
    }
}

VOverstepPosition PositionOf(const VPoint& point)
{
    return VOverstepPosition{point.latitude, point.longitude, point.altitude, point.time};
}

// The four end-to-end distances of two spans, exact ends.
std::array<double, 4> EndDistances(double start, double end, double otherStart, double otherEnd)
{
    // Crossing ends come first, then like ends. Spans 10 to 20 and 25 to 40 give 5, 30, 15 and 20.
    // Taking all four pairings makes the smallest and largest independent of the direction in
    // which either span runs.
    return {std::fabs(end - otherStart), std::fabs(start - otherEnd), std::fabs(start - otherStart),
            std::fabs(end - otherEnd)};
}
} // namespace

VBasicOverstep::~VBasicOverstep() = default;

// Takes the ends from the first and last point and everything describing the overstep itself from
// the point nearest the middle. The order of the points is kept, so start may be greater than end.
void VBasicOverstep::PlaceOnPoints(const VPointSequence& points, const VOverstepSituation& situation)
{
    // front() and back() on an empty sequence are undefined, so this check has to come before
    // them.
    if (points.empty())
        throw std::invalid_argument("an overstep needs at least one point");
    const VPoint& first = points.front();
    const VPoint& last = points.back();
    // For ends at 100 and 130 the middle is 115, and the point nearest to it supplies the
    // coordinate, codes and position. The reported coordinate is therefore that of a real point,
    // not necessarily 115.
    const VPoint& own = PointDequeNearestPoint(points, (first.coord + last.coord) / 2);
    start = first.coord;
    end = last.coord;
    coord = own.coord;
    dpp = static_cast<std::uint32_t>(own.dpp);
    pprKadrCode = static_cast<std::uint32_t>(own.ppr_kadr_code);
    pprFileCode = static_cast<std::uint32_t>(own.ppr_file_code);
    position = PositionOf(own);
    startDpp = static_cast<std::uint32_t>(first.dpp);
    startPosition = PositionOf(first);
    // The time is kept for the overstep's own position alone; the ends carry zero, as they also do
    // after ReadTagsAt.
    startPosition.time = 0;
    endDpp = static_cast<std::uint32_t>(last.dpp);
    endPosition = PositionOf(last);
    endPosition.time = 0;
    // The lookup uses the rounded coordinate, the same one GetCoord returns, so kilometre and
    // metre agree with the coordinate shown beside them.
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
    // Seeding from the first point rather than from zero keeps the extremes right when all values
    // are negative, or all positive.
    maxValue = first.value;
    minValue = first.value;
    for (const VPoint& point : points)
    {
        maxValue = std::max(maxValue, point.value);
        minValue = std::min(minValue, point.value);
    }
    // Placement clears the degree, so SetDegree has to be called after it.
    degree = 0;
    speeds = situation.GetSpeeds(RoundHalfUp(coord));
    // Starting with equal speeds means no restriction: HasRestriction becomes true once some
    // category is lowered below its value in speeds.
    restrictionSpeeds = speeds;
}

void VBasicOverstep::PlaceOnEnds(const VPoint& first, const VPoint& last, const VOverstepSituation& situation)
{
    PlaceOnPoints(VPointSequence{first, last}, situation);
}

// Places the overstep on a wave's two ends. Unlike PlaceOnPoints it leaves the extreme values,
// degree and both sets of speeds as they were, so a caller that needs them must set them itself.
void VBasicOverstep::PlaceOnWave(const VWave& wave, const VOverstepSituation& situation)
{
    start = wave.first.coord;
    end = wave.second.coord;
    startDpp = static_cast<std::uint32_t>(wave.first.dpp);
    endDpp = static_cast<std::uint32_t>(wave.second.dpp);
    startPosition = PositionOf(wave.first);
    startPosition.time = 0;
    endPosition = PositionOf(wave.second);
    endPosition.time = 0;
    // A covered wave has points to choose from, so the one nearest the middle represents it.
    // Otherwise the bare arithmetic middle is used.
    if (wave.IsCovered())
    {
        const VPoint& own = PointDequeNearestPoint(wave.points, (start + end) / 2);
        coord = own.coord;
        dpp = static_cast<std::uint32_t>(own.dpp);
        pprKadrCode = static_cast<std::uint32_t>(own.ppr_kadr_code);
        pprFileCode = static_cast<std::uint32_t>(own.ppr_file_code);
        position = PositionOf(own);
    }
    else
    {
        coord = (start + end) / 2;
        // With no point to take them from, the codes are zeroed, so a second placement cannot keep
        // those of an earlier wave.
        dpp = pprKadrCode = pprFileCode = 0;
        position = VOverstepPosition();
    }
    wayCoord = situation.GetWayCoord(RoundHalfUp(coord));
}

// Copies the surroundings into the overstep, so the getters need no situation afterwards. It must
// run after placement, because the lookups depend on the coordinate or range; moving the overstep
// later does not refresh them. The permitted speeds found here go to aprinfoSpeeds and leave
// speeds and restrictionSpeeds untouched.
void VBasicOverstep::AttachSituation(const VOverstepSituation& situation)
{
    const double c = GetCoord();
    carNumber = situation.GetCarNumber();
    aprinfoSpeeds = situation.GetSpeeds(c);
    pchName = situation.GetPchName(c);
    pchText = situation.GetPchText(c);
    directionCode = situation.GetDirectionCode();
    wayName = situation.GetWayName();
    pchNum = situation.GetPchNum(c);
    onArtificialStructure = situation.IsOnArtificialStructure(c);
    bpdRadius = situation.GetPlanRadius(c);
    bpdLevel = situation.GetLevelZeroLine(c);
    // The insulated joint is looked up around the single coordinate, while the switch and
    // expansion joint below are looked up for the whole range.
    nearInsulatedJoint = situation.HasInsulatedJointNear(zel::interval<double>(c, c, true, true));
    onSwitch = situation.HasSwitchOn(GetRange());
    nearExpansionJoint = situation.HasExpansionJointNear(GetRange());
    wayClass = situation.GetWayClass(c);
    testRunKind = situation.GetTestRunKind(c);
    tempRestrictionReason = situation.GetTempRestrictionReason(c);
    emptyTrainFlag = situation.IsEmptyTrainRule(c);
    movementDirection = situation.GetMovementDirection();
    carOrientation = situation.GetCarOrientation();
    subgradeDeformation = situation.GetSubgradeDeformation(c);
    kmDivisionIndex = situation.GetKmAndDivisionIndex(c);
}

// Returns the rounded end. The exact one stays in the field, and the overlap and distance methods
// work with that.
double VBasicOverstep::GetStart() const
{
    return RoundHalfUp(start);
}
double VBasicOverstep::GetEnd() const
{
    return RoundHalfUp(end);
}

// Orders the rounded ends, so the interval is valid even when the overstep was recorded with
// falling coordinates.
zel::interval<double> VBasicOverstep::GetRange() const
{
    return zel::interval<double>(std::min(GetStart(), GetEnd()), std::max(GetStart(), GetEnd()), true, true);
}

std::uint32_t VBasicOverstep::GetDpp() const
{
    return dpp;
}
std::uint32_t VBasicOverstep::GetStartDpp() const
{
    return startDpp;
}
std::uint32_t VBasicOverstep::GetEndDpp() const
{
    return endDpp;
}
std::uint32_t VBasicOverstep::GetPprKadrCode() const
{
    return pprKadrCode;
}
std::uint32_t VBasicOverstep::GetPprFileCode() const
{
    return pprFileCode;
}
double VBasicOverstep::GetLatitude() const
{
    return position.latitude;
}
double VBasicOverstep::GetLongitude() const
{
    return position.longitude;
}
double VBasicOverstep::GetAltitude() const
{
    return position.altitude;
}
double VBasicOverstep::GetTime() const
{
    return position.time;
}
double VBasicOverstep::GetStartLatitude() const
{
    return startPosition.latitude;
}
double VBasicOverstep::GetStartLongitude() const
{
    return startPosition.longitude;
}
double VBasicOverstep::GetStartAltitude() const
{
    return startPosition.altitude;
}
double VBasicOverstep::GetEndLatitude() const
{
    return endPosition.latitude;
}
double VBasicOverstep::GetEndLongitude() const
{
    return endPosition.longitude;
}
double VBasicOverstep::GetEndAltitude() const
{
    return endPosition.altitude;
}
std::int32_t VBasicOverstep::GetSide() const
{
    return side;
}
double VBasicOverstep::GetMaxValue() const
{
    return maxValue;
}
double VBasicOverstep::GetMinValue() const
{
    return minValue;
}
double VBasicOverstep::GetAverageValue() const
{
    return 0.0;
}
double VBasicOverstep::GetCoord() const
{
    return RoundHalfUp(coord);
}
// The unrounded coordinate, for callers to whom the rounding in GetCoord would matter.
double VBasicOverstep::GetExactCoord() const
{
    return coord;
}
const VWayCoord& VBasicOverstep::GetWayCoord() const
{
    return wayCoord;
}
double VBasicOverstep::GetValue() const
{
    return value;
}
double VBasicOverstep::GetLength() const
{
    return length;
}
double VBasicOverstep::GetNorma() const
{
    return norma;
}
void VBasicOverstep::SetDegree(std::size_t newDegree)
{
    degree = newDegree;
}
std::size_t VBasicOverstep::GetDegree() const
{
    return degree;
}

// Yields 0 for an excluded overstep, otherwise 3 or 4.
int VBasicOverstep::GetSeverityClass() const
{
    // Exclusion is tested first because it does not clear the restriction speeds: an excluded
    // overstep may still have a restriction and would otherwise be classed as 4.
    if (IsExcluded())
        return 0;
    // Degree 2 alone gives 3, degree 2 close to the upper bound gives 4, and degree 3 gives 4 in
    // either case. A restriction gives 4 whatever the degree.
    if (HasRestriction() || degree > 2 || (degree == 2 && closeToUpper))
        return 4;
    return 3;
}

bool VBasicOverstep::IsCloseToUpper() const
{
    return closeToUpper;
}
bool VBasicOverstep::IsCloseToUnsafe() const
{
    return closeToUnsafe;
}

// Builds one line from the other text methods, so a derived class that overrides one of them
// changes its description too. An empty part leaves its separating space behind.
// GetDescriptionHash hashes this very text, so a change to the format changes the hashes.
std::wstring VBasicOverstep::GetDescription() const
{
    return (OverstepFormat(L"%d км %0.0f м (%0.2f) %s %s %s %s %s %s %s") % wayCoord.km %
            static_cast<double>(wayCoord.m) % GetCoord() % GetTypeText() % GetDegreeText() % GetValueText() %
            GetLengthText() % GetAmountText() % GetRestrictionSpeedsText() % GetNoteText())
        .str();
}

// Keeps the comments unique and in the order they were added.
void VBasicOverstep::AddComment(const std::wstring& text)
{
    std::wstring comment = text;
    // A tab separates comments in the stored tag, so one inside a comment would split it in two
    // when read back. Replacing it before the duplicate check makes "a", tab, "b" equal to "a b".
    std::replace(comment.begin(), comment.end(), L'\t', L' ');
    if (std::find(comments.begin(), comments.end(), comment) == comments.end())
        comments.push_back(std::move(comment));
}

std::wstring VBasicOverstep::GetCommentText() const
{
    return JoinComments(L" ");
}

// Unlike comments, prefix parts are not checked for duplicates: adding the same text twice shows
// it twice.
void VBasicOverstep::AddPrefix(const std::wstring& text)
{
    prefixParts.push_back(text);
}

std::wstring VBasicOverstep::GetPrefixText() const
{
    std::wstring text;
    for (const std::wstring& part : prefixParts)
        text += part;
    return text;
}

// The separator goes between comments, not after the last one. With no comments the result is
// empty.
std::wstring VBasicOverstep::JoinComments(const std::wstring& separator) const
{
    std::wstring text;
    for (std::size_t i = 0; i < comments.size(); ++i)
    {
        if (i > 0)
            text += separator;
        text += comments[i];
    }
    return text;
}

// The form written to the tag tree, which ReadTagsAt splits at the tabs again.
std::wstring VBasicOverstep::GetCommentTabText() const
{
    return JoinComments(L"\t");
}

// Compares literally, or as a regular expression when asPattern is set. An invalid pattern throws
// invalid_argument.
bool VBasicOverstep::HasComment(const std::wstring& text, bool asPattern) const
{
    if (!asPattern)
        return std::find(comments.begin(), comments.end(), text) != comments.end();
    const std::wregex pattern = CompileCommentPattern(text);
    // regex_match has to cover the whole comment: the pattern "ab" does not find the comment
    // "abc", while "ab.*" does.
    return std::any_of(comments.begin(), comments.end(),
                       [&pattern](const std::wstring& comment) { return std::regex_match(comment, pattern); });
}

// Returns the first comment, in order of adding, that the pattern matches in full. An empty result
// normally means no match, though an empty comment that matches looks the same.
std::wstring VBasicOverstep::FindComment(const std::wstring& patternText) const
{
    const std::wregex pattern = CompileCommentPattern(patternText);
    for (const std::wstring& comment : comments)
        if (std::regex_match(comment, pattern))
            return comment;
    return std::wstring();
}

// Compares the exact ends after ordering them, so spans running in opposite directions are handled
// too. Touching counts as overlap: 10 to 20 and 20 to 30 overlap.
bool VBasicOverstep::Overlaps(const VBasicOverstep& other) const
{
    const double low = std::min(start, end);
    const double high = std::max(start, end);
    const double otherLow = std::min(other.start, other.end);
    const double otherHigh = std::max(other.start, other.end);
    return low <= otherHigh && otherLow <= high;
}

// The bound is inclusive, and overlapping oversteps have distance 0, so they pass for any distance
// that is not negative.
bool VBasicOverstep::IsWithin(const VBasicOverstep& other, double distance) const
{
    return GetMinDistance(other) <= distance;
}

// The same test as IsWithin, with the distance taken from the shared WAVE_SELECTOR_DISTANCE
// setting at the time of the call.
bool VBasicOverstep::IsNear(const VBasicOverstep& other) const
{
    return GetMinDistance(other) <= WAVE_SELECTOR_DISTANCE::Instance().GetValue();
}

// Measures between the rounded coordinates of the two oversteps, not between their ends, and so
// can be greater than GetMinDistance. Overlapping oversteps count as 0 apart even when their
// coordinates differ.
double VBasicOverstep::GetCoordDistance(const VBasicOverstep& other) const
{
    return Overlaps(other) ? 0.0 : std::fabs(GetCoord() - other.GetCoord());
}

// The gap between the facing ends: 10 to 20 and 25 to 40 are 5 apart. The overlap test is needed
// first, because for a span lying inside another one the ends are apart although the gap is zero.
double VBasicOverstep::GetMinDistance(const VBasicOverstep& other) const
{
    if (Overlaps(other))
        return 0.0;
    const auto distances = EndDistances(start, end, other.start, other.end);
    return *std::min_element(distances.begin(), distances.end());
}

// The distance between the outer ends: 10 to 20 and 25 to 40 give 30. Overlapping spans give 0
// here as well, not their joint extent.
double VBasicOverstep::GetMaxDistance(const VBasicOverstep& other) const
{
    if (Overlaps(other))
        return 0.0;
    const auto distances = EndDistances(start, end, other.start, other.end);
    return *std::max_element(distances.begin(), distances.end());
}

bool VBasicOverstep::IsType(int code) const
{
    return code == GetTypeCode();
}
int VBasicOverstep::GetTypeCode() const
{
    // The low 16 bits hold the type code and the bits above them are flags, so a kind of 0x10038
    // has type code 56. Comparing GetKind with a plain type code fails as soon as a flag is set.
    return static_cast<int>(kind & 0xFFFFu);
}
std::uint32_t VBasicOverstep::GetKind() const
{
    return kind;
}
// The default group follows from the type code alone; VAnpAverageGroupOverstep, for one, overrides
// it.
int VBasicOverstep::GetGroup() const
{
    return ScoreGroupOfType(static_cast<VOverstepTypeCode>(GetTypeCode()));
}

const VSpeeds& VBasicOverstep::GetSpeeds() const
{
    return speeds;
}
const VSpeeds& VBasicOverstep::GetTempSpeeds() const
{
    return tempSpeeds;
}
const VSpeeds& VBasicOverstep::GetRestrictionSpeeds() const
{
    return restrictionSpeeds;
}
void VBasicOverstep::SetRestrictionSpeeds(const VSpeeds& newSpeeds)
{
    restrictionSpeeds = newSpeeds;
}

// True when the category has a permitted speed and the restriction is strictly lower: 60 against
// 80 restricts, 80 against 80 does not. An excluded overstep restricts no category here.
bool VBasicOverstep::IsRestrictedFor(VSpeedCategory category) const
{
    return !IsExcluded() && speeds.HasSpeed(category) &&
           SpeedLess(restrictionSpeeds.GetSpeed(category), speeds.GetSpeed(category));
}

// Looks at the speeds alone and ignores exclusion, so callers that must leave out excluded
// oversteps check IsExcluded themselves, as GetSeverityClass and GetRestrictionSpeedsText do.
bool VBasicOverstep::HasRestriction() const
{
    return std::any_of(AllSpeedCategories.begin(), AllSpeedCategories.end(),
                       [this](VSpeedCategory category)
                       { return SpeedLess(restrictionSpeeds.GetSpeed(category), speeds.GetSpeed(category)); });
}

// True when the overstep restricts and, in at least one category, demands less than the temporary
// speed already in force. With a temporary speed of 60, a restriction to 40 qualifies and one to
// 60 does not.
bool VBasicOverstep::IsRestrictionBelowTemp() const
{
    return HasTempSpeeds() && HasRestriction() &&
           std::any_of(AllSpeedCategories.begin(), AllSpeedCategories.end(),
                       [this](VSpeedCategory category)
                       { return SpeedLess(restrictionSpeeds.GetSpeed(category), tempSpeeds.GetSpeed(category)); });
}

// Decided by the passenger and freight categories alone; a temporary speed set just for another
// category does not count.
bool VBasicOverstep::HasTempSpeeds() const
{
    return tempSpeeds.HasSpeed(PassengerCategory) || tempSpeeds.HasSpeed(FreightCategory);
}

int VBasicOverstep::GetAmount() const
{
    return 1;
}
int VBasicOverstep::GetPenalty() const
{
    return 0;
}

// Sets the flag and reason together. Degree, speeds and comments stay, so Include can bring the
// overstep back unchanged; a second call replaces the reason.
void VBasicOverstep::Exclude(const std::wstring& reason)
{
    excluded = true;
    exclusionReason = reason;
}

bool VBasicOverstep::IsExcluded() const
{
    return excluded;
}

// Clears the reason with the flag, so no old reason remains on an overstep that counts again.
void VBasicOverstep::Include()
{
    excluded = false;
    exclusionReason.clear();
}

const std::wstring& VBasicOverstep::GetExclusionReason() const
{
    return exclusionReason;
}

// Sets the mark in either case and excludes on request. Include undoes the exclusion but leaves
// the mark and the "?" comment in place.
void VBasicOverstep::MarkCloseToUnsafe(bool exclude)
{
    closeToUnsafe = true;
    // AddComment drops duplicates, so marking twice still leaves one "?".
    AddComment(L"?");
    if (exclude)
        Exclude(L"Близкое к предельному");
}

namespace
{
// Steps shared by both penalty checks; true when the score is implausible.
bool ScoreIsImplausible(const VBasicOverstep& overstep, int& score)
{
    // A score given to degree 0 or 1 is reset to 0 in the caller's variable; the other two
    // findings are reported without changing it. So 50 at degree 1 becomes 0, while 0 at degree 2
    // stays 0.
    bool error = false;
    if (score >= 1 && overstep.GetDegree() <= 1)
    {
        score = 0;
        error = true;
    }
    else if (score == 0 && overstep.GetDegree() > 1)
        error = true;
    // A restricting overstep is expected to score at least 100. This test sees the score after the
    // reset above, so a restricting overstep of degree 1 fails here too.
    if (overstep.HasRestriction() && score < 100)
        error = true;
    return error;
}
} // namespace

// Returns true when the score is implausible and logs the description at debug level. The score
// may have been reset to 0 on return, so the caller must go on with the changed value.
bool VBasicOverstep::CheckPenaltyScore(int& score) const
{
    const bool error = ScoreIsImplausible(*this, score);
    if (error)
        GetProgramLog().Write(VLogRecord(L"Ошибка вычисления баллов: " + GetDescription(), LogLevelDebug));
    return error;
}

// Does the same check under instruction 436 only, with a fuller log line. Otherwise it returns
// false and leaves the score alone. Norm, radius and wear serve the log text and do not affect the
// result.
bool VBasicOverstep::VerifyPenalty(int& score, int norm, int radius, int wear) const
{
    if (!IsInstruction436())
        return false;
    // Copied beforehand because the check may reset the score to 0, and the log has to show the
    // one that was given.
    const int given = score;
    const bool error = ScoreIsImplausible(*this, score);
    if (error)
    {
        std::wstring line =
            L"Penalty table verification warning: " + GetDescription() + L" " + L" Прк " + FormatSpeeds(speeds) + L" ";
        if (norm != 0)
            line += (OverstepFormat(L"Норма %d ") % norm).str();
        // Zero, and a radius of 50000 or more, are left out of the line.
        if (radius != 0 && radius < 50000)
            line += (OverstepFormat(L"R %d ") % radius).str();
        if (wear != 0)
            line += (OverstepFormat(L"Изн %d ") % wear).str();
        line += (OverstepFormat(L"Балл %d") % given).str();
        GetProgramLog().Write(VLogRecord(line, LogLevelDebug));
    }
    return error;
}

std::int32_t VBasicOverstep::GetWayClass() const
{
    return wayClass;
}
double VBasicOverstep::GetBpdRadius() const
{
    return bpdRadius;
}
double VBasicOverstep::GetBpdLevel() const
{
    return bpdLevel;
}
bool VBasicOverstep::IsOnSwitch() const
{
    return onSwitch;
}
std::uint64_t VBasicOverstep::GetKmDivisionIndex() const
{
    return kmDivisionIndex;
}

std::wstring VBasicOverstep::GetPositionText() const
{
    return OverstepWholeText(wayCoord.m);
}

// Looks the name up by the type code without the flag bits; GetKindText uses the whole kind and
// adds a text for the flags.
std::wstring VBasicOverstep::GetTypeText() const
{
    return GetPrefix() + GetOverstepTypeShortName(static_cast<VOverstepTypeCode>(GetTypeCode()));
}

std::wstring VBasicOverstep::GetKindText() const
{
    return GetOverstepTypeShortName(GetKind()) + L" " + GetOverstepTypeFlagsText(GetKind());
}

// Empty for degree 0 and for an excluded overstep, so the description of an overstep changes when
// it is excluded.
std::wstring VBasicOverstep::GetDegreeText() const
{
    if (degree == 0 || IsExcluded())
        return std::wstring();
    return OverstepNumberText(static_cast<long long>(degree));
}

std::wstring VBasicOverstep::GetValueText() const
{
    return OverstepNumberText(GetValue());
}
std::wstring VBasicOverstep::GetLengthText() const
{
    return OverstepNumberText(GetLength());
}
std::wstring VBasicOverstep::GetAmountText() const
{
    return std::wstring();
}

// Goes through the penalty getter, so a derived class's own penalty shows here. Zero and excluded
// oversteps give an empty text.
std::wstring VBasicOverstep::GetPenaltyText() const
{
    const int penalty = GetPenalty();
    if (penalty == 0 || IsExcluded())
        return std::wstring();
    return OverstepNumberText(static_cast<long long>(penalty));
}

std::wstring VBasicOverstep::GetSpeedText(VSpeedCategory category) const
{
    if (!speeds.HasSpeed(category))
        return L"-";
    return OverstepNumberText(static_cast<long long>(speeds.GetSpeed(category).GetValue()));
}

std::wstring VBasicOverstep::GetSpeedsText() const
{
    return FormatSpeeds(speeds);
}

// Gives a dash when the category has no permitted speed or is not lowered: 80 restricted to 60
// gives 60, 80 left at 80 gives a dash. Exclusion is not considered here.
std::wstring VBasicOverstep::GetRestrictionText(VSpeedCategory category) const
{
    const VSpeed restricted = restrictionSpeeds.GetSpeed(category);
    if (!speeds.HasSpeed(category) || !SpeedLess(restricted, speeds.GetSpeed(category)))
        return L"-";
    return OverstepNumberText(static_cast<long long>(restricted.GetValue()));
}

// Formats what RestrictingSpeeds makes of the permitted and restricted speeds; empty when nothing
// restricts or the overstep is excluded.
std::wstring VBasicOverstep::GetRestrictionSpeedsText() const
{
    if (!HasRestriction() || IsExcluded())
        return std::wstring();
    return FormatSpeeds(RestrictingSpeeds(speeds, restrictionSpeeds));
}

std::wstring VBasicOverstep::GetNoteText() const
{
    return GetCommentText();
}
std::wstring VBasicOverstep::GetPrefix() const
{
    return GetPrefixText();
}

std::wstring VBasicOverstep::GetTimeText() const
{
    return VDateTime::FromSecondsDouble(position.time).FormatDot(VTimeKind::Milliseconds);
}

std::wstring VBasicOverstep::GetPchName() const
{
    return pchName;
}
std::wstring VBasicOverstep::GetPchText() const
{
    return pchText;
}
std::wstring VBasicOverstep::GetDirectionCode() const
{
    return directionCode;
}
std::wstring VBasicOverstep::GetEmptyText() const
{
    return std::wstring();
}
std::wstring VBasicOverstep::GetWayClassText() const
{
    return OverstepNumberText(static_cast<long long>(wayClass));
}
std::wstring VBasicOverstep::GetCarNumber() const
{
    return carNumber;
}
std::wstring VBasicOverstep::GetWayName() const
{
    return wayName;
}
std::wstring VBasicOverstep::GetPchNum() const
{
    return pchNum;
}
std::wstring VBasicOverstep::GetKmText() const
{
    return OverstepNumberText(static_cast<long long>(wayCoord.km));
}
std::wstring VBasicOverstep::GetMeterText() const
{
    return GetPositionText();
}

std::wstring VBasicOverstep::GetBpdRadiusText() const
{
    const double radius = GetBpdRadius();
    return IsValidRadius(radius) ? OverstepNumberText(radius) : std::wstring(L"-");
}

// A level of exactly 0 is shown as a dash, the same as no value.
std::wstring VBasicOverstep::GetBpdLevelText() const
{
    const double level = GetBpdLevel();
    return level != 0 ? OverstepNumberText(level) : std::wstring(L"-");
}

std::wstring VBasicOverstep::GetOnSwitchText() const
{
    return IsOnSwitch() ? L"+" : L"-";
}

// Hides degree 1 unless the option is set to "Да"; the other degrees, 0 included, are shown
// without consulting the option.
bool VBasicOverstep::IsShown() const
{
    return !(degree == 1 && !VDetectOptions::Instance().GetVar(L"SHOW_DEGREE1_GEOMETRY").ValueIs(L"Да"));
}

bool VBasicOverstep::IsShownInReport() const
{
    return IsShown();
}

// Depends on everything in the description, so adding a comment or excluding an overstep that has
// a degree changes it. Take it once the overstep is final if it is to identify the overstep.
std::uint64_t VBasicOverstep::GetDescriptionHash() const
{
    return HashWideStringFnv1a(GetDescription().c_str());
}

// Supplies the rule for building keys and leaves the list of tags to WriteTagsAt, so the same list
// serves any key scheme.
void VBasicOverstep::WriteTags(VTagTree& tree, const std::wstring& prefix, std::uint64_t index) const
{
    WriteTagsAt(tree, [&](const wchar_t* name) { return OverstepTagKey(prefix, index, name); });
}

// Writes through the getters, so overridden values are stored. The coordinates go out rounded, and
// the extreme values are not written at all.
void VBasicOverstep::WriteTagsAt(VTagTree& tree, const VTagKeyOf& key) const
{
    tree.SetDouble(key(L"absCoord"), GetCoord());
    tree.SetDouble(key(L"start"), GetStart());
    tree.SetDouble(key(L"end"), GetEnd());
    tree.SetInt(key(L"km"), wayCoord.km);
    tree.SetDouble(key(L"m"), wayCoord.m);
    tree.SetDouble(key(L"value"), GetValue());
    tree.SetDouble(key(L"length"), GetLength());
    tree.SetInt(key(L"degree"), static_cast<std::int64_t>(GetDegree()));
    tree.SetInt(key(L"group"), GetGroup());
    tree.SetInt(key(L"type"), GetKind());
    tree.SetSpeeds(key(L"spdPrk"), GetSpeeds());
    tree.SetSpeeds(key(L"spdRestriction"), GetRestrictionSpeeds());
    tree.SetSpeeds(key(L"spdTemp"), GetTempSpeeds());
    tree.SetInt(key(L"amount"), GetAmount());
    tree.SetInt(key(L"penalty"), GetPenalty());
    tree.SetBool(key(L"closeToUpper"), IsCloseToUpper());
    tree.SetBool(key(L"isExcluded"), IsExcluded());
    // The reason is present for excluded oversteps only; ReadTagsAt asks for it under the same
    // condition.
    if (IsExcluded())
        tree.SetString(key(L"exclReason"), GetExclusionReason());
    tree.SetString(key(L"description"), GetDescription());
    tree.SetString(key(L"comment"), GetCommentTabText());
    tree.SetString(key(L"prefix"), GetPrefix());
    tree.SetInt(key(L"dpp"), GetDpp());
    tree.SetInt(key(L"start_dpp"), GetStartDpp());
    tree.SetInt(key(L"end_dpp"), GetEndDpp());
    tree.SetDouble(key(L"norma"), GetNorma());
    tree.SetBool(key(L"close_to_unsafe"), IsCloseToUnsafe());
    tree.SetBool(key(L"on_switch"), IsOnSwitch());
    tree.SetDouble(key(L"bpd_level"), GetBpdLevel());
    tree.SetDouble(key(L"bpd_radius"), GetBpdRadius());
    tree.SetInt(key(L"side"), GetSide());
    tree.SetDouble(key(L"time"), GetTime());
    tree.SetDouble(key(L"latitude"), GetLatitude());
    tree.SetDouble(key(L"longitude"), GetLongitude());
    tree.SetDouble(key(L"altitude"), GetAltitude());
    tree.SetDouble(key(L"start_latitude"), GetStartLatitude());
    tree.SetDouble(key(L"start_longitude"), GetStartLongitude());
    tree.SetDouble(key(L"start_altitude"), GetStartAltitude());
    tree.SetDouble(key(L"end_latitude"), GetEndLatitude());
    tree.SetDouble(key(L"end_longitude"), GetEndLongitude());
    tree.SetDouble(key(L"end_altitude"), GetEndAltitude());
}

void VBasicOverstep::ReadTags(const VTagTree& tree, const std::wstring& prefix, std::uint64_t index)
{
    ReadTagsAt(tree, [&](const wchar_t* name) { return OverstepTagKey(prefix, index, name); });
}

// A missing number reads as 0 and a missing flag as false, so an incomplete tree does not stop the
// reading. The group, amount, penalty and description tags are not read back, since getters work
// them out.
void VBasicOverstep::ReadTagsAt(const VTagTree& tree, const VTagKeyOf& key)
{
    const auto number = [&](const wchar_t* name) { return tree.GetDouble(key(name), 0.0); };
    const auto integer = [&](const wchar_t* name) { return tree.GetInt(key(name), 0); };
    const auto flag = [&](const wchar_t* name) { return tree.GetBool(key(name), false); };
    // The stored coordinates are rounded, so after reading, the exact fields hold rounded values
    // and distances are computed from those.
    coord = number(L"absCoord");
    start = number(L"start");
    end = number(L"end");
    wayCoord.km = static_cast<std::int32_t>(integer(L"km"));
    wayCoord.m = static_cast<float>(number(L"m"));
    value = number(L"value");
    length = number(L"length");
    degree = static_cast<std::size_t>(integer(L"degree"));
    kind = static_cast<std::uint32_t>(integer(L"type"));
    speeds = tree.GetSpeeds(key(L"spdPrk"));
    restrictionSpeeds = tree.GetSpeeds(key(L"spdRestriction"));
    tempSpeeds = tree.GetSpeeds(key(L"spdTemp"));
    closeToUpper = flag(L"closeToUpper");
    // Clears any exclusion the object had before, since Exclude below runs only when the flag is
    // stored.
    Include();
    if (flag(L"isExcluded"))
        Exclude(tree.GetString(key(L"exclReason"), std::wstring()));
    // Replaces the old comments rather than adding to them. The split is reliable because
    // AddComment lets no tab into a comment.
    comments = SplitAtTabs(tree.GetString(key(L"comment"), std::wstring()));
    // The prefix parts were written joined without a separator, so their boundaries are not
    // stored. GetPrefixText needs only the joined text.
    prefixParts = SplitAtTabs(tree.GetString(key(L"prefix"), std::wstring()));
    dpp = static_cast<std::uint32_t>(integer(L"dpp"));
    startDpp = static_cast<std::uint32_t>(integer(L"start_dpp"));
    endDpp = static_cast<std::uint32_t>(integer(L"end_dpp"));
    norma = number(L"norma");
    closeToUnsafe = flag(L"close_to_unsafe");
    onSwitch = flag(L"on_switch");
    bpdLevel = number(L"bpd_level");
    bpdRadius = number(L"bpd_radius");
    side = static_cast<std::int32_t>(integer(L"side"));
    position = VOverstepPosition{number(L"latitude"), number(L"longitude"), number(L"altitude"), number(L"time")};
    // The ends have no time tag, so their time is set to 0, as in placement.
    startPosition =
        VOverstepPosition{number(L"start_latitude"), number(L"start_longitude"), number(L"start_altitude"), 0};
    endPosition = VOverstepPosition{number(L"end_latitude"), number(L"end_longitude"), number(L"end_altitude"), 0};
}
