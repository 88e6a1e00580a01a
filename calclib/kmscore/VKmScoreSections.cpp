/*
 * Cuts a ride's span into scoring sections, hands each overstep to the section that holds its
 * coordinate, and sums lengths, scores and restrictions over the selected sections. The
 * constructor installs the situation that Build needs for the km data of each section. Build then
 * creates the sections, lays the excluded intervals over them and selects them all; oversteps come
 * after that, because exclusion is decided as each one is added. The totals reach the sections
 * through a list of indexes, which Select narrows without touching the sections themselves.
 */
#include "calclib/kmscore/VKmScoreSections.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "calclib/kmscore/VKmDataBuild.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/situation/VSidewayList.h"
#include "calclib/situation/VSituation.h"

namespace
{
// Larger than any place within a km, so a range ending here is open towards the km's end.
constexpr double OPEN_END = 3.4028234663852886e38;

// A ride may run towards falling coordinates, so the two ends can come in either order; the range
// built here begins at the smaller one.
VRange Ordered(double a, double b)
{
    return VRange(std::min(a, b), std::max(a, b));
}

// The part common to both kinds of section. For a km that begins at 12000 and a piece from 12300
// to 12800, range keeps the absolute ends and placeInKm becomes 300 to 800.
VKmResultRow MakeRow(const VAprinfoKmRecord& km, const VAprinfoBasicRecord& piece, std::int32_t instruction)
{
    VKmResultRow row;
    row.km = km.km;
    row.range = VRange(piece.base, piece.end);
    row.placeInKm = VRange(row.range.begin - km.base, row.range.end - km.base);
    // Provisional: BuildSections narrows this to the part inside the ride's span.
    row.coveredRange = row.range;
    // Opened at the start of the piece, not of the km, so the sections of one km can differ in
    // their data. The installed situation is read here, so it has to be in place before any
    // section is made.
    row.kmData = *MakeKmData(km.km, piece.base, VSituation::Instance(), instruction);
    row.aprinfoKm = km;
    return row;
}

// The set speeds that the track situation gives at the overstep.
// The set holds a passenger or freight speed, the overstep restricts and its restriction lies below the set in some
// category.
bool RestrictsBelowAprinfoSpeeds(const VBasicOverstep& overstep, const VSpeeds& aprinfo)
{
    const VSpeeds& restriction = overstep.GetRestrictionSpeeds();
    return aprinfo.HasPassFreightSpeed() && overstep.HasRestriction() &&
           std::any_of(AllSpeedCategories.begin(), AllSpeedCategories.end(),
                       [&](VSpeedCategory category) {
                           // Categories without a set speed are skipped, and one category below
                           // its set speed is enough: a restriction of 80 against a set speed of
                           // 100 answers true.
                           return aprinfo.HasSpeed(category) &&
                                  SpeedLess(restriction.GetSpeed(category), aprinfo.GetSpeed(category));
                       });
}

void DistanceTexts(VKmResultRow& row, const VAprinfoDistRecord& distance)
{
    row.roadCode = std::to_wstring(distance.roadCode);
    row.roadName = distance.roadName;
    row.distanceName = distance.pchName;
}
} // namespace

// Shares no code with the combination kinds below, so an overstep is counted in at most one of the
// two sets; keep them disjoint when adding a code.
const VTypeCodeSet& TotalOverstepKinds()
{
    static const VTypeCodeSet set{1, 2, 5, 6, 9, 11, 13, 14, 84, 85, 92};
    return set;
}

const VTypeCodeSet& CombinationOverstepKinds()
{
    static const VTypeCodeSet set{3,  4,  7,  8,  10, 12, 17, 18,  19,  21,  22,  37,    38,   56,
                                  57, 58, 59, 74, 88, 89, 90, 101, 102, 103, 104, 20100, 20101};
    return set;
}

VKmResultRow VKmResultRow::FromDivision(const VAprinfoKmRecord& km, const VAprinfoDistRecord& distance,
                                        const VAprinfoDivisionRecord& division, std::int32_t instruction)
{
    VKmResultRow row = MakeRow(km, division, instruction);
    row.adminText = division.GetText(L" ");
    DistanceTexts(row, distance);
    row.pchu = division.pchuCode;
    row.pd = division.pdCode;
    row.pdb = division.pdbCode;
    return row;
}

// Stands in where a distance has no divisions: the three division codes become "0", and the
// administrative text is the distance's full name.
VKmResultRow VKmResultRow::FromDistance(const VAprinfoKmRecord& km, const VAprinfoDistRecord& distance,
                                        std::int32_t instruction)
{
    VKmResultRow row = MakeRow(km, distance, instruction);
    row.adminText = distance.GetFullName();
    DistanceTexts(row, distance);
    row.pchu = row.pd = row.pdb = L"0";
    return row;
}

// The road, distance and division texts stay empty here, so a selection by any of them would not
// match such a row.
VKmResultRow VKmResultRow::FromKmData(const VKESPKmData& km)
{
    VKmResultRow row;
    row.km = km.km;
    row.placeInKm = VRange(km.GetStartMetre(), km.GetStartMetre() + km.GetAbsLength());
    row.range = row.coveredRange = VRange(km.GetAbsStart(), km.GetAbsEnd());
    // Copied before the loop because the notes depend on the instruction held in kmData. The range
    // is set before it too, as the exclusion test measures from its begin.
    row.kmData = km;
    for (const VBasicOverstepPtr& overstep : row.kmData.oversteps)
        if (!row.IsOverstepExcluded(*overstep))
            row.AddOverstepNote(*overstep);
    return row;
}

// Intervals are kept relative to the section's start. With a section from 12300, the interval
// 12400 to 12500 is stored as 100 to 200; adding 12450 to 12600, shifted to 150 to 300, widens it
// to 100 to 300.
void VKmResultRow::AddExcludedInterval(const VRange& interval)
{
    const VRange shifted(interval.begin - range.begin, interval.end - range.begin);
    for (VRange& stored : excludedIntervals)
        if (stored.Intersection(shifted).IsValid())
        {
            stored = stored.Union(shifted);
            return;
        }
    excludedIntervals.push_back(shifted);
}

// Not a pure query: each call that answers true raises one of two counters, so ask once per
// overstep. The overstep's own mark is tested first, which keeps an overstep that meets both
// conditions out of the interval counter.
bool VKmResultRow::IsOverstepExcluded(const VBasicOverstep& overstep)
{
    if (overstep.IsExcluded())
    {
        ++excludedOverstepCount;
        return true;
    }
    // The intervals lie in the section's own coordinates, from its start, also for a section that begins
    // inside its km.
    const double position = overstep.GetCoord() - range.begin;
    if (std::any_of(excludedIntervals.begin(), excludedIntervals.end(),
                    [position](const VRange& interval) { return interval.Contains(position); }))
    {
        ++excludedIntervalOverstepCount;
        return true;
    }
    return false;
}

// True does not mean that a line was written: an overstep that neither restricts nor belongs to
// the extra kinds of instruction 436 also answers true, without a note.
bool VKmResultRow::AddOverstepNote(const VBasicOverstep& overstep)
{
    const int kind = overstep.GetTypeCode();
    if (kind == 76)
        return false;
    const bool restricting =
        overstep.HasRestriction() && RestrictionCountedTypes().contains(static_cast<std::uint32_t>(kind));
    if (restricting && kmData.GetInstruction() == INSTRUCTION_CP617)
    {
        // A restriction that stays at or above the passport speeds.
        // The overstep's own a-priori speeds: the process-wide situation may be another ride's by now.
        const VSpeeds& aprinfo = overstep.GetAprinfoSpeeds();
        // Without a passenger or freight speed in the passport there is nothing to compare with,
        // and the flag stays as it was. Once set, it is not cleared by later oversteps.
        if (aprinfo.HasPassFreightSpeed() && !RestrictsBelowAprinfoSpeeds(overstep, aprinfo))
            restricted617 = true;
    }
    // These kinds get a note under instruction 436 even when they restrict nothing; kind 90 needs
    // a penalty of at least 1 as well.
    const bool extra436 = kmData.instruction == INSTRUCTION_436 &&
                          (kind == 4 || kind == 21 || kind == 22 || kind == 88 || kind == 89 || kind == 20100 ||
                           kind == 20101 || (kind == 90 && overstep.GetPenalty() >= 1));
    if (!restricting && !extra436)
        return true;
    std::wostringstream note;
    const long long metre = static_cast<long long>(overstep.GetWayCoord().m);
    // Pickets count from 1 in steps of 100 m: metre 0 gives 1, metre 99 gives 1, metre 100 gives 2
    // and metre 250 gives 3.
    note << L"пк" << (metre + 100) / 100;
    const std::wstring restriction = overstep.GetRestrictionSpeedsText();
    if (!restriction.empty())
        note << L" V=" << restriction;
    note << L" " << overstep.GetTypeText();
    if (overstep.GetValue() > 0)
    {
        note << L" " << overstep.GetValueText();
        // The length follows the value after a slash, except for these four kinds, which show the
        // value alone.
        if (overstep.GetLength() > 0 && kind != 56 && kind != 59 && kind != 21 && kind != 22)
            note << L"/" << overstep.GetLengthText();
    }
    note << L" " << overstep.GetCommentTabText();
    notes.push_back(note.str());
    return true;
}

// The result tells only whether the overstep was added, so the answer of AddOverstepNote is
// dropped: kind 76 is stored without a note and still gives true.
bool VKmResultRow::TakeOverstep(const VBasicOverstepPtr& overstep)
{
    if (IsOverstepExcluded(*overstep))
        return false;
    kmData.AddOverstep(overstep);
    AddOverstepNote(*overstep);
    return true;
}

bool VKmResultRow::AddOverstep(const VOverstepAnalysis& record)
{
    // Marked before the exclusion test, so a corrected record that falls into an excluded interval
    // still marks the section.
    if (record.IsCorrected())
        hasCorrectedOverstep = true;
    if (IsOverstepExcluded(record))
        return true;
    // The record belongs to the caller and comes by reference, while the km data holds shared
    // pointers, hence the copy.
    kmData.AddOverstep(VOverstepAnalysis::CopyFrom(record));
    return AddOverstepNote(record);
}

// Starts from the covered part, not the whole section: 800 m covered with one excluded interval of
// 150 m leaves 650 m.
double VKmResultRow::GetCheckedLength() const
{
    double length = coveredRange.Length();
    for (const VRange& interval : excludedIntervals)
        length -= interval.Length();
    return length;
}

// The section's share of a km, which the totals add up: 750 m checked with a weighting length of
// 1000 gives 0.75. The zero test on the weight protects the division.
double VKmResultRow::GetCheckedFraction() const
{
    const double weight = kmData.GetWeightLength();
    if (GetSectionLength() == 0 || weight == 0)
        return 0;
    return RoundToDigits(GetCheckedLength() / weight, 3);
}

std::wstring VKmResultRow::GetRatingText() const
{
    return GetRatingLetter(kmData.GetKmRating());
}

int VKmResultRow::GetPenaltyByType(int kind, std::size_t degree) const
{
    int sum = 0;
    for (const VBasicOverstepPtr& o : kmData.CopyOversteps())
        if (o->GetTypeCode() == kind && (degree == 0 || o->GetDegree() == degree))
            sum += o->GetPenalty();
    return sum;
}

// Main, extra and curve kinds are gathered separately and then merged into one set; the next
// method leaves the extra kinds out.
VSpeeds VKmResultRow::GetRestrictionSpeeds() const
{
    return MergeSpeedSets(kmData.GetRestrictionSpeedsOfKinds(MainTypeCodes()),
                          kmData.GetRestrictionSpeedsOfKinds(ExtraTypeCodes()),
                          kmData.GetRestrictionSpeedsOfKinds(CurveTypeCodes()));
}

VSpeeds VKmResultRow::GetMainAndCurveRestrictionSpeeds() const
{
    return CombineSpeedSets(kmData.GetRestrictionSpeedsOfKinds(MainTypeCodes()),
                            kmData.GetRestrictionSpeedsOfKinds(CurveTypeCodes()));
}

std::wstring VKmResultRow::GetSpeedText() const
{
    std::wostringstream text;
    for (std::size_t i = 0; i < notes.size(); ++i)
        text << (i ? L"\n" : L"") << notes[i];
    if (notes.empty() && kmData.GetKmRating() == 2)
        text << L"сумм";
    const double checked = GetCheckedLength();
    // A section with nothing left to check gets no such line. With 1000 m of section and 800 m
    // checked the text names 200 m; metres not covered by the ride count in it as well as excluded
    // ones.
    if (checked > 0 && checked < GetSectionLength())
    {
        if (!text.str().empty())
            text << L"\n";
        text << L"искл. участок " << std::fixed;
        text.precision(0);
        text << GetSectionLength() - checked << L"м";
    }
    return text.str();
}

// Must precede Build, which reads the installed situation. Build takes its a-priori data as a
// separate argument, so both calls need the data of the same ride.
VKmScoreSections::VKmScoreSections(const VAprinfo& aprinfo, std::int32_t instruction) : instruction(instruction)
{
    VSituation::Install(aprinfo);
}

void VKmScoreSections::Build(const VAbsCoordData& coordinates, const VAprinfo& aprinfo, const VSidewayList& sideways)
{
    // Both lists are emptied before the early return, so a ride without coordinates leaves no rows
    // of an earlier build.
    sections.clear();
    order.clear();
    if (coordinates.GetCount() == 0)
        return;
    const VRange span(coordinates.GetItem(0), coordinates.GetItem(coordinates.GetCount() - 1));
    BuildSections(aprinfo, span);
    std::vector<VRange> exclusions;
    // The entries hold positions in the coordinate list, so both are checked against its count
    // before they are used.
    for (const VSideway& entry : sideways.GetEntries())
        if (entry.kind == SIDEWAY_EXIT && entry.start < coordinates.GetCount() && entry.end < coordinates.GetCount())
            exclusions.push_back(Ordered(coordinates.GetItem(entry.start), coordinates.GetItem(entry.end)));
    // Only ЦП-617 takes temporary speed records out of the scoring, and of those only the ones
    // with reasons 3 to 7.
    if (instruction == INSTRUCTION_CP617)
        for (const VAprinfoTempSpeedRecord& record : aprinfo.GetTempSpeedRecords(
                 std::min(span.begin, span.end), std::max(span.begin, span.end), VSelectClip::Keep))
            if (record.reason_id >= 3 && record.reason_id <= 7)
                exclusions.push_back(Ordered(record.base, record.end));
    for (VKmResultRow& section : sections)
        for (const VRange& exclusion : exclusions)
        {
            // An exclusion can span several sections; each one receives just the piece that lies
            // inside its own range.
            const VRange common = section.range.Intersection(exclusion);
            if (common.IsValid())
                section.AddExcludedInterval(common);
        }
    // The indexes can be filled only now that the number of sections is final.
    ResetOrder();
}

// Leaves the selection alone. A caller that uses this without Build has to call ResetOrder before
// reading rows or totals, or the old indexes would be applied to the new sections.
void VKmScoreSections::BuildSections(const VAprinfo& aprinfo, const VRange& span)
{
    sections.clear();
    const VRange ordered = Ordered(span.begin, span.end);
    for (const VAprinfoKmRecord& km : aprinfo.GetKms(ordered.begin, ordered.end, VSelectClip::Clip))
    {
        // A km with no length, or with its ends reversed, yields no section; distances and
        // divisions are tested in the same way below.
        if (km.end <= km.base)
            continue;
        const std::size_t before = sections.size();
        for (const VAprinfoDistRecord& distance : aprinfo.GetPchRecords(km.base, km.end, VSelectClip::Clip))
        {
            const auto append = [&](VKmResultRow row)
            {
                row.coveredRange = row.range.Intersection(ordered);
                sections.push_back(std::move(row));
            };
            const std::vector<VAprinfoDivisionRecord> divisions =
                aprinfo.GetDivisions(distance.base, distance.end, VSelectClip::Clip);
            if (divisions.empty())
            {
                if (distance.end > distance.base)
                    append(VKmResultRow::FromDistance(km, distance, instruction));
            }
            else
                for (const VAprinfoDivisionRecord& division : divisions)
                    if (division.end > division.base)
                        append(VKmResultRow::FromDivision(km, distance, division, instruction));
        }
        // The last section of a km is left open at its end, so places beyond the nominal length
        // still fall into it. The count is compared first because back() would otherwise reach a
        // section of the previous km, or an empty list.
        if (sections.size() > before)
            sections.back().placeInKm.end = OPEN_END;
    }
}

void VKmScoreSections::AddOverstep(const VBasicOverstepPtr& overstep)
{
    if (!overstep)
        NULL_POINTER_ERROR;
    // Dropped before the lookup, so an excluded overstep neither causes a warning nor raises the
    // section's counters.
    if (overstep->IsExcluded())
        return;
    if (VKmResultRow* section = FindSection(*overstep))
        section->TakeOverstep(overstep);
}

// The section is looked up first because even an excluded record has to leave its corrected mark
// there; its data and notes are added only when it is not excluded.
void VKmScoreSections::AddOversteps(const VOverstepAnalysis& record)
{
    VKmResultRow* section = FindSection(record);
    if (!section)
        return;
    if (record.IsCorrected())
        section->hasCorrectedOverstep = true;
    if (!record.IsExcluded())
        section->AddOverstep(record);
}

// The pointer leads into the sections vector and holds only until that is rebuilt. An overstep
// outside all sections is logged and gives null, which the callers take as nothing to do.
VKmResultRow* VKmScoreSections::FindSection(const VBasicOverstep& overstep)
{
    const double at = overstep.GetCoord();
    const auto section = std::find_if(sections.begin(), sections.end(),
                                      [at](const VKmResultRow& row) { return row.range.Contains(at); });
    if (section == sections.end())
    {
        VLogStream(LogLevelWarn) << overstep.GetDescription() << L": Отступление вне границ участков балльной оценки";
        return nullptr;
    }
    return &*section;
}

void VKmScoreSections::ResetOrder()
{
    order.resize(sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i)
        order[i] = i;
}

// Each call starts again from all sections instead of narrowing the previous selection. The kept
// indexes stay in track order, and a section must match every text that is not empty.
void VKmScoreSections::Select(const std::wstring& roadCode, const std::wstring& distanceName, const std::wstring& pchu,
                              const std::wstring& pd, const std::wstring& pdb)
{
    const auto matches = [](const std::wstring& wanted, const std::wstring& text)
    { return wanted.empty() || wanted == text; };
    order.clear();
    for (std::size_t i = 0; i < sections.size(); ++i)
    {
        const VKmResultRow& row = sections[i];
        if (matches(roadCode, row.roadCode) && matches(distanceName, row.distanceName) && matches(pchu, row.pchu) &&
            matches(pd, row.pd) && matches(pdb, row.pdb))
            order.push_back(i);
    }
}

// Counts in checked km, not in sections: two selected sections with fractions 0.75 and 0.5 give
// 1.25.
double VKmScoreSections::GetCheckedKmTotal() const
{
    double sum = 0;
    ForSelected([&sum](const VKmResultRow& row) { sum += row.GetCheckedFraction(); });
    return sum;
}

double VKmScoreSections::GetCheckedKmByRating(int rating) const
{
    double sum = 0;
    ForSelected(
        [&](const VKmResultRow& row)
        {
            if (row.kmData.GetKmRating() == rating)
                sum += row.GetCheckedFraction();
        });
    return sum;
}

double VKmScoreSections::GetRestrictedCheckedKm(bool withCurve, bool withExtra) const
{
    double sum = 0;
    ForSelected(
        [&](const VKmResultRow& row)
        {
            const VKESPKmData& km = row.kmData;
            // The two flags matter only under instruction 436; under the others a single
            // restricting overstep is enough. A restricted section adds its whole checked
            // fraction, not the length of the restriction.
            const bool restricted = instruction == INSTRUCTION_436
                                        ? km.HasMainRestriction() || (withCurve && km.HasCurveRestriction()) ||
                                              (withExtra && km.HasExtraRestriction())
                                        : km.CountRestrictingOversteps() != 0;
            if (restricted)
                sum += row.GetCheckedFraction();
        });
    return sum;
}

std::int64_t VKmScoreSections::GetAmountOfKinds(const VTypeCodeSet& kinds, std::size_t degree) const
{
    std::int64_t sum = 0;
    ForSelected([&](const VKmResultRow& row) { sum += row.kmData.GetAmountBySetAndDegree(kinds, degree); });
    return sum;
}

std::optional<int> VKmScoreSections::GetAverageScore(std::int32_t scoreInstruction) const
{
    const double checked = GetCheckedKmTotal();
    // Ends here when nothing was checked, which also keeps the division below from a zero divisor.
    if (checked <= 0)
        return std::nullopt;
    double sum = 0;
    ForSelected(
        [&](const VKmResultRow& row)
        {
            sum += row.kmData.GetKmScore();
            // Decided by the parameter, not by the instruction the sections were built with.
            if (scoreInstruction == INSTRUCTION_436)
                sum += row.kmData.GetExtraScore() + row.kmData.GetCurveScore();
        });
    // Points per checked km, with the fraction cut off rather than rounded: 100 points over 1.5 km
    // give 66.
    return static_cast<int>(sum / checked);
}
