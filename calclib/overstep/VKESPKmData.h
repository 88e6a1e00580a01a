#pragma once

// The oversteps and frames of one kilometre of a ride, and the questions that the kilometre tables, the estimate,
// the graph sheets, the database writer and the exports ask of them again and again. Kilometre scoring fills the
// record when it opens and closes a km; the queries only read it.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "baselib/time/VDateTime.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/overstep/VBasicOverstep.h"

// One frame of the km as kilometre scoring keeps it.
struct VKmFrameRecord
{
    double absCoord = 0;   // m
    std::uint8_t flag = 0; // copied by the graph sheets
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
    // Only for a km with frames.
    double GetMinFrameCoord() const;
    std::uint8_t GetFirstFrameField() const;
    // Only for a km with frames: the first frame's time as a local date and time.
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
};

// "%1%/%2%/%3%/%4%/%5%" of the categories 0, 1, 4, 6 and 5 when the set holds a special category, else "%1%/%2%"
// of 0 and 1; an unset speed prints empty.
std::wstring FormatSpeedsForExport(const VSpeeds& speeds);
// The greatest gauge difference of the calculation options.
double GetMaxDiffWidthLimit();
