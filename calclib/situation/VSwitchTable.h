#pragma once

// The switches of the track situation: one card per passport switch of the section, each collecting the
// switch-point and frog positions that the switch detector reports during a ride. From them a card derives a
// coordinate correction (whole metres), and, where the passport leaves them open, the switch direction and side.

#include "baselib/types/VRange.h"
#include "calclib/aprinfo/records/VAprinfoRecords.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

// What a switch report saw.
inline constexpr std::int32_t SWITCH_POINT_KIND = 1;
inline constexpr std::int32_t SWITCH_FROG_KIND = 2;

// One report of the switch detector.
struct SwitchPosition
{
    std::int32_t kind = SWITCH_POINT_KIND; // 1 switch point, 2 frog
    double coord = 0;                      // absolute coordinate, m
    std::int32_t side = 0;                 // -1 left rail, 1 right rail, 0 not known
    std::int64_t value = 0;                // the detector's own value, only kept
};

// Whether an interval test asks for any common point or for both ends of the query inside the range.
enum class VRangeMatch
{
    Overlap,
    Contain
};

// The intervals share a point, each end counting only where its interval is closed.
bool IntervalsOverlap(const zel::interval<double>& a, const zel::interval<double>& b);

// A passport switch with the positions assigned to it, in arrival order.
class SwitchCardRecord : public VAprinfoSwitchRecord
{
public:
    SwitchCardRecord() = default;
    static SwitchCardRecord Init(const VAprinfoSwitchRecord& record);

    // o for kind 1, x for kind 2, the begin of the range otherwise.
    double GetReferencePoint(std::int32_t kind) const;
    // The position of the kind nearest the reference point of that kind.
    std::optional<SwitchPosition> GetMeasuredPosition(std::int32_t kind) const;
    // Measured minus passport place of the position nearest its reference point, whole metres; 0 without positions.
    double GetCorrection() const;
    double GetCorrectedPoint(std::int32_t kind) const;
    double GetCorrectedFrontEnd() const;
    double GetCorrectedRearEnd() const;
    // The passport direction, or the one the frog and point positions show where the passport has none.
    std::int32_t GetDirection() const;
    // The passport side, or the one the frog position shows where the passport has none.
    std::int32_t GetSide() const;
    // Side 0 matches every side; otherwise direction × side must be -s.
    bool MatchesSide(std::int32_t s) const;

    // [front, rear] corrected when the direction is known, else the passport range.
    zel::interval<double> GetWorkingRange() const;
    // The working range with 10 m more beyond the rear end when the direction is known.
    zel::interval<double> GetExtendedRange() const;
    // From the corrected front end to the corrected switch point.
    zel::interval<double> GetPointSpan() const;

    std::deque<SwitchPosition> positions;
};

bool IsDoubleCrossover(const SwitchCardRecord& card);
bool IsListedFrogMark(const SwitchCardRecord& card);
bool IsMainCrossover(const SwitchCardRecord& card);

// The first card whose working range meets (or, for Contain, holds both ends of) the interval, whose side is
// known, and for which side + direction × card side is not 0; null when none.
const SwitchCardRecord* FindSwitchOnSide(std::span<const SwitchCardRecord> cards, const zel::interval<double>& range,
                                         std::int32_t side, VRangeMatch match);

// The answer of a switch test: a card was found, and that card had no measured position.
struct VSwitchAnswer
{
    bool found = false;
    bool unmeasured = false;

    friend bool operator==(const VSwitchAnswer&, const VSwitchAnswer&) = default;
};

VSwitchAnswer MakeSwitchAnswer(const SwitchCardRecord* card);

class VSwitchTable
{
public:
    // One card per record, in list order (the a-priori list is in coordinate order).
    void Build(const std::vector<VAprinfoSwitchRecord>& records);
    // Assigns the report to the nearest card of its kind within MAX_SWITCH_CORRECTION_DISTANCE, else drops it.
    void AddSwitchPosition(const SwitchPosition& position);

    // Where the switch tests start for a range that starts at l: the first card whose working range ends at or
    // after l - 60 m.
    std::size_t GetSearchStart(double l) const;
    // The first card from the search start whose working range overlaps the range.
    VSwitchAnswer FindSwitchInRange(const zel::interval<double>& range) const;
    // Copies of the cards whose working range meets [a, b].
    std::vector<SwitchCardRecord> GetSwitchesInRange(double a, double b) const;

    std::vector<SwitchCardRecord> cards;
    // Lists for switch points known from elsewhere; nothing in this system fills them, so the tests that read
    // them answer as for an empty list.
    std::deque<double> switchPoints;
    std::unordered_set<double> switchPointSet;
    std::deque<double> switchPointQueue;
};
