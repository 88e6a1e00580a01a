#pragma once

// The kilometre estimate of a ride by scoring sections: the pieces of each km that lie in one track distance
// (ПЧ) and, where the passport has them, one division. Each section carries its own kilometre data, so the
// scores, ratings and restrictions of a km apply to it; exits onto side tracks (and, under ЦП-617, some
// temporary restrictions) are excluded intervals that are not scored. The totals feed the km estimate exports,
// the database writer and the result pages; the HTML rows of the km tables are written here too.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baselib/types/VRange.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/overstep/VKESPKmData.h"

class VAbsCoordData;
class VOverstepAnalysis;
class VSidewayList;

// The kinds of the overstep totals and of the combinations.
const VTypeCodeSet& TotalOverstepKinds();
const VTypeCodeSet& CombinationOverstepKinds();

class VKmResultRow
{
public:
    static VKmResultRow FromDivision(const VAprinfoKmRecord& km, const VAprinfoDistRecord& distance,
                                     const VAprinfoDivisionRecord& division, std::int32_t instruction);
    static VKmResultRow FromDistance(const VAprinfoKmRecord& km, const VAprinfoDistRecord& distance,
                                     std::int32_t instruction);
    // A section equal to one finished km of the processing chain.
    static VKmResultRow FromKmData(const VKESPKmData& km);

    // An absolute interval; it joins a stored interval it overlaps, else it is added.
    void AddExcludedInterval(const VRange& interval);
    // Counts and answers true for an excluded overstep or one inside an excluded interval.
    bool IsOverstepExcluded(const VBasicOverstep& overstep);
    // The note line of an overstep that restricts speed or matters otherwise; false for kind 76.
    bool AddOverstepNote(const VBasicOverstep& overstep);
    // Adds the overstep to the km data unless it is excluded; false when it was not taken.
    bool TakeOverstep(const VBasicOverstepPtr& overstep);
    // A stored record: marks a corrected one, then adds a copy of it unless it is excluded (true then) and notes it.
    bool AddOverstep(const VOverstepAnalysis& record);

    double GetSectionLength() const { return range.Length(); }
    double GetCheckedLength() const;
    // The checked length by the km's weighting length, to 3 decimals; 0 for a section of no length.
    double GetCheckedFraction() const;
    std::wstring GetRatingText() const;
    std::int64_t GetAmountByType(int kind, std::size_t degree) const { return kmData.GetAmountByType(kind, degree); }
    std::int64_t GetAmountByDegree(std::size_t degree) const { return kmData.GetAmountByDegree(degree); }
    std::int64_t GetAmountIf(VKESPKmData::VOverstepPredicate predicate) const
    {
        return kmData.GetAmountIf(std::move(predicate));
    }
    std::int64_t GetRestrictingAmountByType(int kind) const { return kmData.GetRestrictingAmountByType(kind); }
    // Any degree for degree 0.
    int GetPenaltyByType(int kind, std::size_t degree) const;
    VSpeeds GetRestrictionSpeeds() const;
    VSpeeds GetMainAndCurveRestrictionSpeeds() const;
    bool HasCorrectedOverstep() const { return hasCorrectedOverstep; }
    // The notes, "сумм" for an unsatisfactory km without notes, and the excluded length.
    std::wstring GetSpeedText() const;
    // One row of the km table.
    std::wstring WriteHtml(bool extended) const;

    std::int32_t km = 0;
    VRange placeInKm;
    VRange range;
    VRange coveredRange;
    std::vector<VRange> excludedIntervals; // relative to range.begin
    std::wstring roadCode;
    std::wstring roadName;
    std::wstring distanceName;
    std::wstring pchu;
    std::wstring pd;
    std::wstring pdb;
    bool hasCorrectedOverstep = false;
    VKESPKmData kmData;
    VAprinfoKmRecord aprinfoKm;
    std::int32_t excludedOverstepCount = 0;
    std::int32_t excludedIntervalOverstepCount = 0;
    std::vector<std::wstring> notes;
    std::wstring adminText;
    bool restricted617 = false;
};

class VKmScoreSections
{
public:
    // Installs the ride's situation from the a-priori data.
    VKmScoreSections(const VAprinfo& aprinfo, std::int32_t instruction);

    void Build(const VAbsCoordData& coordinates, const VAprinfo& aprinfo, const VSidewayList& sideways);
    void BuildSections(const VAprinfo& aprinfo, const VRange& span);
    void AddOverstep(const VBasicOverstepPtr& overstep);
    // A stored record read back from the database; an excluded one only marks its section as corrected.
    void AddOversteps(const VOverstepAnalysis& record);
    void ResetOrder();
    // Empty texts match every section.
    void Select(const std::wstring& roadCode, const std::wstring& distanceName, const std::wstring& pchu,
                const std::wstring& pd, const std::wstring& pdb);
    std::size_t GetCount() const { return order.size(); }
    // std::out_of_range beyond the selection.
    const VKmResultRow& GetRow(std::size_t i) const { return sections.at(order.at(i)); }

    double GetCheckedKmTotal() const;
    double GetCheckedKmByRating(int rating) const;
    double GetRestrictedCheckedKm(bool withCurve, bool withExtra) const;
    std::int64_t GetAmountOfKinds(const VTypeCodeSet& kinds, std::size_t degree) const;
    // No value when the selection has no checked km.
    std::optional<int> GetAverageScore(std::int32_t instruction) const;
    // One row of the summary table over the selected sections.
    std::wstring WriteSummaryRowHtml(const std::wstring& name, std::int32_t instruction) const;

private:
    // The first section whose range holds the coordinate; the warning for the overstep when none does.
    VKmResultRow* FindSection(const VBasicOverstep& overstep);
    template <class F> void ForSelected(F f) const
    {
        for (std::size_t i : order)
            f(sections[i]);
    }

    std::vector<VKmResultRow> sections;
    std::vector<std::size_t> order;
    std::int32_t instruction;
};

// The head of the km table and the opening of the summary table with its head.
std::wstring WriteKmTableHead(bool extended);
std::wstring WriteKmSummaryTable();
// "&nbsp;" for 0.
std::wstring KmCountText(std::int64_t count);
