#pragma once

// The oversteps and frames of one kilometre of a ride, and the questions that the kilometre tables, the estimate,
// the graph sheets, the database writer and the exports ask of them again and again. Kilometre scoring fills the
// record when it opens and closes a km; the queries only read it.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "baselib/time/VDateTime.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/aprinfo/records/VAprinfoKmRecord.h"
#include "calclib/overstep/VBasicOverstep.h"

struct VKespParameter;
class VSituation;

// A set of overstep type codes (or kind words) that scoring selects oversteps by.
using VTypeCodeSet = std::unordered_set<std::uint32_t>;

// One frame of the km as kilometre scoring keeps it.
struct VKmFrameRecord
{
    double absCoord = 0;   // m
    std::uint8_t flag = 0; // the record's side-track flag (sideway), which the graph sheets copy too
    // Seconds since 1970 of the frame's point base, from the source the option DATE_TIME_SOURCE names.
    double time = 0;
};

// What the header line of a km reads of the track situation.
class VKmHeaderSituation
{
public:
    virtual ~VKmHeaderSituation() = default;
    // The km-lookups-only mode of repair evaluation.
    virtual bool IsKmOnlyMode() const = 0;
    virtual std::wstring GetDirectionName() const = 0;
    virtual std::wstring GetDirectionCode() const = 0;
    virtual std::wstring GetWayName() const = 0;
    // 0 when none.
    virtual std::int32_t GetWayClass(double coord) const = 0;
    virtual std::wstring GetAdminSectionString(double coord) const = 0;
    virtual std::wstring GetRepairProjectName() const = 0;
    virtual VDateTime GetRepairProjectDate() const = 0;
};

class VKESPKmData
{
public:
    using VFramePtr = boost::shared_ptr<VKmFrameRecord>;
    using VOverstepPredicate = std::function<bool(const VBasicOverstepPtr&)>;

    std::size_t GetOverstepCount() const { return oversteps.size(); }
    // std::out_of_range for an index not below the count.
    const VBasicOverstepPtr& GetOverstep(std::size_t index) const { return oversteps.at(index); }
    std::vector<VBasicOverstepPtr> CopyOversteps() const { return oversteps; }

    // Sums of GetAmount. GetAmountIf counts excluded oversteps too; the others skip them.
    std::int64_t GetAmountIf(VOverstepPredicate predicate) const;
    std::int64_t GetAmountByDegree(std::size_t degree) const;
    std::int64_t GetAmountByType(int typeCode, std::size_t degree) const;
    std::int64_t GetAmountByGroup(int group) const;
    std::int64_t GetAmountByGroupAndDegree(int group, std::size_t degree) const;
    std::int64_t GetRestrictingAmountByType(int typeCode) const;
    // Counts, excluded oversteps included.
    std::size_t CountByDegreeAndGroup(int group, std::size_t degree) const;
    std::size_t CountRestrictingOversteps() const;
    // The category-wise minimum of the restrictions of the restricting, non-excluded oversteps; empty for none.
    VSpeeds GetRestrictionSpeeds() const;

    std::size_t GetFrameCount() const { return frames.size(); }
    const VFramePtr& GetFrame(std::size_t index) const { return frames.at(index); }
    // 1 when the coordinate grows from the first frame to the last, -1 when it falls, 0 when equal or no frames.
    int GetDirection() const;
    // The smaller coordinate of the first and the last frame; of the km's start and end for a km without frames.
    double GetMinFrameCoord() const;
    std::uint8_t GetFirstFrameField() const;
    // The first frame's time as a local date and time; 1970 for a km without frames.
    VDateTime GetFirstFrameTime() const;
    // Empty for a km without frames.
    std::wstring GetKmNumberText() const;
    std::int32_t GetInstruction() const { return instruction; }
    bool IsLineKind7() const { return wayCategory == 7; }
    double GetAbsStart() const { return absStart; }
    double GetAbsEnd() const { return absEnd; }
    // End minus start, not made positive.
    double GetAbsLength() const { return absEnd - absStart; }
    double GetStartMetre() const { return startMetre; }
    const std::wstring& GetPchName() const { return pchName; }
    const std::wstring& GetStationText() const { return stationText; }
    const std::wstring& GetAdminSectionPostfix() const { return adminSectionPostfix; }
    std::wstring GetKmHeaderText(const VKmHeaderSituation& situation) const;

    // Filled by kilometre scoring.
    double absStart = 0;
    double absEnd = 0;
    std::int32_t km = 0;
    float startMetre = 0; // the passport key start_m
    std::vector<VFramePtr> frames;
    std::vector<VBasicOverstepPtr> oversteps;
    VSpeeds speeds;
    VSpeeds tempSpeeds;
    std::int32_t instruction = 0;
    std::int32_t wayCategory = 0; // the lowest of the a-priori records over the km, 0 when none
    double coord = 0;             // of the frame that opened the km
    std::wstring pchName;
    std::wstring stationText;
    std::wstring adminSectionPostfix;

    // --- Kilometre scoring (calclib/kmscore): the km as the kilometre processor gathers it and the scores,
    // ratings and texts read from it. absStart, absEnd, km and startMetre follow kmRecord; speeds is the set of
    // lowest set speeds over the km, wayCategory its line class, coord the coordinate of the opening frame.
    using VRecordPtr = std::shared_ptr<VKespParameter>;

    VAprinfoKmRecord kmRecord;
    // The frame records of the visible range in arrival order; frames holds their coordinates, side-track flags
    // and times. A holder that keeps the km past its evaluation may empty it (a record is 4 KB); what reads the
    // views alone answers as before.
    std::deque<VRecordPtr> records;
    VSpeeds speedsAtStart;
    VSpeeds speedsTable;
    bool isFirstKm = false;
    bool isLastKm = false;
    bool directionTypeFlag = false;
    bool hasStraightFrame = false;
    std::uint64_t kmDivisionIndex = ~std::uint64_t(0);
    std::wstring pchNum;
    std::wstring pchuNum;
    std::wstring distanceType;
    std::wstring adminSection;

    void AddFrame(const VRecordPtr& record);
    // A km with a marker excludes every overstep added after it.
    void AddOverstep(const VBasicOverstepPtr& overstep);
    bool HasCorruptMarker() const;
    bool HasNoSpeedsMarker() const;
    bool IsExcludedOrCorrupt() const { return HasCorruptMarker() || HasNoSpeedsMarker(); }
    // Of all records, neighbours included; 0 without records.
    std::int32_t GetMeanSpeed() const;
    std::int32_t GetDirectionSign() const { return GetMeanSpeed() >= 0 ? 1 : -1; }
    // [first, last] of the frames of the km itself, as indices of the views (frames); first > last when none
    // belongs.
    std::pair<std::ptrdiff_t, std::ptrdiff_t> GetOwnFrameRange(const VSituation& situation) const;
    // The same of the records the km holds: none once a holder let them go.
    std::pair<std::ptrdiff_t, std::ptrdiff_t> GetOwnRecordRange(const VSituation& situation) const;
    double GetWeightLength() const;
    // Checked length (m): the own frames' span less the side-track stretches, at most the km's length. It and the
    // side-track stretches read the frame views alone, so they hold once the records are let go.
    double GetCheckedLength(const VSituation& situation) const;
    std::deque<zel::interval<double>> GetSidewayIntervals(const VSituation& situation) const;

    // Scores and ratings. The instruction must be known (1, 2 or 3): an unknown one is an error.
    int GetPenaltySum(const VTypeCodeSet& set) const;
    int GetKmRating436() const;
    int GetKmRatingWithoutExtra() const;
    int GetMainRating() const;
    int GetKmRating() const;
    int GetKmScore() const;
    int GetCurveScore() const;
    int GetExtraScore() const;
    int GetMainAndCurveScore() const;
    // The greatest set speed is above 60 km/h on a line of a class other than 7.
    bool IsHighSpeedKm() const;
    bool HasRestrictionOfTypes(const VTypeCodeSet& set) const;
    bool HasMainRestriction() const;
    bool HasCurveRestriction() const;
    bool HasExtraRestriction() const;
    std::int64_t GetAmountBySetAndDegree(const VTypeCodeSet& set, std::size_t degree) const;
    std::int64_t CountRestrictingOfGroup(int group) const;
    bool HasRestrictionOfGroup(int group) const { return CountRestrictingOfGroup(group) != 0; }
    std::int64_t CountRestrictingOfGroupInCategory(int group, VSpeedCategory category) const;
    VSpeeds GetRestrictionSpeedsOfGroup(int group) const;
    // Empty for a km with a marker.
    VSpeeds GetRestrictionSpeedsOfKinds(const VTypeCodeSet& set) const;

    // Texts of the km tables, sheets and reports.
    std::wstring GetScoreText(int group) const;
    std::wstring GetRestrictionCountsText(int group) const;
    std::wstring GetRestrictionSpeedsText(int group) const;
    std::wstring GetRestrictionText(const VTypeCodeSet& set) const;

private:
    bool HasTypeCode(std::uint32_t code) const;
};

// "%1%/%2%/%3%/%4%/%5%" of the categories 0, 1, 4, 6 and 5 when the set holds a special category, else "%1%/%2%"
// of 0 and 1; an unset speed prints empty.
std::wstring FormatSpeedsForExport(const VSpeeds& speeds);
// The greatest gauge difference of the calculation options.
double GetMaxDiffWidthLimit();
