#pragma once

// The frame run of the curve detectors: consecutive per-frame records of course, curvature, level and wear, with
// the searches of unbalanced acceleration, its rise rate (psi) and the level ramp over the run; and the base of
// the oversteps placed on a run.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "baselib/types/VRange.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/signal/VPoint.h"

class VOverstepSituation;

// The points of one measurement frame.
struct VAnpFrameRecord
{
    enum Point : std::size_t
    {
        COURSE = 0,
        CURV_A = 1,
        LEVEL_A = 2,
        CURV_B = 3,
        LEVEL_B = 4,
        WEAR = 5,
        EXTRA_GRAPH = 6,
        CURV = 7,
        LEVEL = 8,
    };

    explicit VAnpFrameRecord(const std::array<VPoint, 9>& points) : points(points) {}

    // The coordinate of the curvature point.
    double GetCoord() const { return points[CURV].coord; }
    // Odometer count, position and time are those of the curvature point of pair A.
    const VPoint& GetPlacePoint() const { return points[CURV_A]; }

    std::array<VPoint, 9> points;
};

// A coordinate and a value found by a search; (0, 0) when nothing qualifies.
struct VAnpFramePoint
{
    double coord = 0;
    double value = 0;
};

// The categories whose acceleration comes from the channel pair A; the others use pair B.
bool UsesAnpPairA(VSpeedCategory category);

class VAnpFrameRun
{
public:
    void Push(const VAnpFrameRecord& record);

    std::size_t GetCount() const { return records.size(); }
    bool IsEmpty() const { return records.empty(); }
    // Throws std::out_of_range for an index not below the count.
    const VAnpFrameRecord& GetRecord(std::size_t index) const { return records.at(index); }
    const VAnpFrameRecord& GetFirst() const { return GetRecord(0); }
    const VAnpFrameRecord& GetLast() const { return GetRecord(records.size() - 1); }
    // The record at index n / 2; throws for an empty run.
    const VAnpFrameRecord& GetMiddle() const { return GetRecord(records.size() / 2); }
    // +1 when the mean curvature is at least 0, else -1.
    int GetSign() const;

    // |first coordinate - last coordinate|; 0 for an empty run.
    double GetRunLength() const;
    // At least percent of the records have valid curvature and level points, the curvature's sideway flag clear.
    bool IsUsable(double percent) const;
    // The situation's speeds over the span of the run, as lowest per category and as a speed table.
    VSpeeds GetSpeedsOverSpan(const VOverstepSituation& situation) const;
    VSpeeds GetSpeedTableOverSpan(const VOverstepSituation& situation) const;
    // From the course over a run longer than 20 m when USE_COURSE is on, else the plan zero line's radius at the
    // middle; a run whose course does not change is straight (50000 m), never an infinite radius.
    double GetRadius(const VOverstepSituation& situation) const;
    // The rounded second level zero line at the middle of the run; 0 for an empty run.
    double GetZeroLineBMiddle(const VOverstepSituation& situation) const;
    // floor(1.5 s + m + 0.5) of the valid wear points; 0 when none.
    double GetWearLimit() const;

    // The unsigned acceleration of the record at the speed, and whether the record is corrupt for the category.
    static double GetAnp(const VAnpFrameRecord& record, VSpeedCategory category, VSpeed speed);
    static bool IsCorruptFor(const VAnpFrameRecord& record, VSpeedCategory category);
    // The acceleration times the sign of the run, rounded to two decimals.
    double GetSignedAnp(const VAnpFrameRecord& record, VSpeedCategory category, VSpeed speed) const;

    // The greatest signed acceleration at each record's own permitted speed of the category.
    VAnpFramePoint GetMaxAnp(VSpeedCategory category, const VOverstepSituation& situation) const;
    VAnpFramePoint GetMaxAnpAtSpeed(VSpeedCategory category, VSpeed speed) const;
    VAnpFramePoint GetMaxAnpInRange(VSpeedCategory category, VSpeed speed, const zel::interval<double>& span) const;
    // The mean signed acceleration at the lower of the speed and each record's own speed; 0 when nothing counts.
    double GetMeanAnpAtSpeed(VSpeedCategory category, VSpeed speed, const VOverstepSituation& situation) const;
    // The mean signed acceleration at each record's own speed, rounded to two decimals; 0 when nothing counts.
    double GetMeanAnp(VSpeedCategory category, const VOverstepSituation& situation) const;
    // The median coordinate of the records whose own speed of the category is above the speed; the middle of
    // the run when there is none.
    double GetMedianCoordAbove(VSpeedCategory category, VSpeed speed, const VOverstepSituation& situation) const;

    // Window searches: a window slides over the run one record at a time and is evaluated once its first and
    // last record lie at least the window length apart; its point is (middle of those two, value).
    // The greatest psi (m/s^3, unsigned, two decimals) at the speed over windows of PSI_BASE of the speed; (0, 0)
    // when the speed is unset. Of equal values the earlier window stays.
    VAnpFramePoint GetMaxPsiAtSpeed(VSpeedCategory category, VSpeed speed) const;
    // The same over the windows whose middle lies in the span.
    VAnpFramePoint GetMaxPsiInRange(VSpeedCategory category, VSpeed speed, const zel::interval<double>& span) const;
    // Each window at the permitted speed of the category at its middle; of equal values the later window stays.
    VAnpFramePoint GetMaxPsi(VSpeedCategory category, const VOverstepSituation& situation) const;
    // The greatest level ramp (mm/m, two decimals) over windows of min(run length, 30 m).
    VAnpFramePoint GetMaxTap(VSpeedCategory category) const;
    // The speeds a tap overstep is judged at, by the developer setting SPEED_CHANGE_ALGORITHM: the situation's
    // speeds at the coordinate for 1 and 2, else the speeds over the plan element.
    static VSpeeds GetSpeedsForTap(double coord, const VOverstepSituation& situation);
    // The spread (greatest less least, two decimals) of the unbalanced acceleration that the plan and level zero
    // lines give along the run at the category's speed over the span; 0 when no record counts or the category
    // has no speed there.
    double GetTapMismatch(VSpeedCategory category, const VOverstepSituation& situation) const;

private:
    std::vector<VAnpFrameRecord> records;
    double curvatureSum = 0;
};

// The oversteps placed on a frame run.
class VFrameRunOverstep : public VBasicOverstep
{
protected:
    // Span from the first to the last record; the middle record gives the coordinate, odometer count, position
    // and time; the PPR codes stay 0.
    void PlaceOnFrameRun(const VAnpFrameRun& run, const VOverstepSituation& situation);
    // Odometer counts and positions only.
    void TakeRunRecords(const VAnpFrameRun& run);
};

// The frame-run oversteps of the main group, shown with neither degree nor penalty points.
class VMainFrameRunOverstep : public VFrameRunOverstep
{
public:
    int GetGroup() const override;
    std::wstring GetDegreeText() const override;
    std::wstring GetPenaltyText() const override;

protected:
    // "дз" on a subgrade deformation under ЦДИ-436.
    void CommentSubgradeDeformation();
    // Excluded as a hardware failure ("сбой") when less than half of the run's records are usable.
    void ExcludeOnHardwareFailure(const VAnpFrameRun& run);
};
