#pragma once

// The zero line of a track parameter: the design form of the measured level, plan curvature or rich along
// the way — zero on straights, a ramp over each transition, a constant over a circular part — as a polyline
// over the absolute coordinate (metres). It carries the passport curve shapes that may replace it (two
// repositories), an integer tag per point, the value read where no segment covers a coordinate, and the
// traits that parameterise its fitting.
//
// A built line is framed by two sentinel points at ∓DBL_MAX with value 0, so every finite coordinate has a
// segment; only the point-list constructor, FromRangeRecords and a ride-file load can leave it without them.
//
// The revision names the line's content: a new line and every change of one take a revision that no line had
// before, a copy carries its source's and a moved-from line takes a new one. Readers that keep values read from
// a line reuse them while its revision stands. Taking the points for change gives the new revision at once, so
// the points are changed through that reference before the line is read again.

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/types/NewRevision.h"
#include "baselib/types/VRange.h"
#include "calclib/profile/VZeroLineTraits.h"
#include "calclib/profile/ZeroLinePoint.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class VAprinfoLevelCurve;
class VAprinfoPlanCurve;
class VAprinfoWidthRecord;
class VBaseDataFile;
class VTextFileWriter;

// Passport points of one curve each.
using VZeroLineRepository = std::deque<VPointList>;

// Two indices into the points; both equal to the point count when there is no segment.
struct VZeroLineSegment
{
    std::size_t left = 0;
    std::size_t right = 0;
};

// Whether the passport points go into the line itself or become repository shapes.
enum class VPassportUse
{
    Repository,
    Direct,
};

// Element kinds of a segment.
enum VZeroLineElement : std::int32_t
{
    ZL_ELEMENT_NONE = 0,
    ZL_ELEMENT_STRAIGHT = 1,   // flat at or near zero
    ZL_ELEMENT_TRANSITION = 2, // from or to zero
    ZL_ELEMENT_CIRCULAR = 3,   // flat at a non-zero value
    ZL_ELEMENT_JOINING = 4,    // between two non-zero values
};

class VZeroLine
{
public:
    // The value of kind for lines built here.
    static constexpr std::int32_t BUILT_KIND = 2;

    // Sentinels only, base traits.
    VZeroLine();
    // The points as given, without sentinels; no traits.
    explicit VZeroLine(const VPointList& points);
    VZeroLine(const VZeroLine&) = default;
    VZeroLine& operator=(const VZeroLine&) = default;
    VZeroLine(VZeroLine&& other) noexcept;
    // Takes everything over and leaves the source empty: no points, no repositories, no tags, no traits.
    VZeroLine& operator=(VZeroLine&& other) noexcept;

    // Values are elevations in mm.
    static VZeroLine FromLevelCurves(const std::vector<VAprinfoLevelCurve>& curves, VPassportUse use);
    // Curvature turned into rich (mm) on the 17.4 m + 4.1 m chord.
    static VZeroLine FromPlanCurvesRich(const std::vector<VAprinfoPlanCurve>& curves, VPassportUse use);
    // The present curves become main-repository shapes in rich units; the line keeps only its sentinels.
    static VZeroLine FromPlanCurves(const std::vector<VAprinfoPlanCurve>& curves,
                                    std::shared_ptr<VZeroLineTraits> traits);
    // Level shapes go to the main repository, plan shapes (rich units) to the additional one.
    static VZeroLine FromCurveLists(const std::vector<VAprinfoLevelCurve>& levelCurves,
                                    const std::vector<VAprinfoPlanCurve>& planCurves,
                                    std::shared_ptr<VZeroLineTraits> traits);
    // One point per record (its begin, its opening field), then the last record's end with its closing
    // field; no sentinels.
    static VZeroLine FromRangeRecords(const std::vector<VAprinfoWidthRecord>& records, double defaultValue,
                                      float VAprinfoWidthRecord::*opening, float VAprinfoWidthRecord::*closing);

    // A fresh line holding a copy of the other's points only.
    void AssignPoints(const VZeroLine& other);
    void ResetSentinels();
    // Appends the shape with consecutive duplicate points removed.
    void AddToMainRepository(const VPointList& shape);
    void AddToAdditionalRepository(const VPointList& shape);

    bool HasPoints() const { return points.size() > 2; }
    std::size_t GetPointCount() const { return points.size(); }
    // Throw std::out_of_range at or past the point count.
    point_t GetPoint(std::size_t index) const;
    std::int32_t GetTag(std::size_t index) const;
    void SetTag(double x, std::int32_t tag)
    {
        tags[x] = tag;
        Changed();
    }
    // Every x, sentinels included, becomes its point's tag (0 without one).
    void ReplaceCoordinatesByTags();
    // The interior points cut into curves at each pair of successive zeros.
    std::deque<VPointList> SplitIntoCurves() const;
    // One line "x<sep>y<sep>tag" per interior point, x and y fixed with 6 decimals.
    void WriteTable(VTextFileWriter& writer, const std::wstring& separator) const;

    // The block of the parameter code's data type; the load keeps the points it already has.
    bool Load(VBaseDataFile& file, std::int32_t code);
    bool Save(VBaseDataFile& file, std::int32_t code) const;

    VZeroLineSegment FindSegment(double x) const;
    // Two neighbouring points that are not the same point.
    bool IsProper(const VZeroLineSegment& segment) const;
    double GetValue(double x) const;
    VLineEquation GetSegmentLine(double x) const;
    point_t GetSegmentPeakPoint(double x) const;
    double GetSegmentMaxAbs(double x) const;
    double GetSegmentMinAbs(double x) const;
    zel::interval<double> GetSegmentRange(double x) const;
    double GetSegmentLength(double x) const;
    // 1, −1 or 0 by the signs of the segment's ends.
    std::int32_t GetSide(double x) const;
    VZeroLineElement GetElementKind(double x) const;

    std::size_t LowerBound(const zel::interval<double>& range) const;
    std::size_t CountPointsInRange(const zel::interval<double>& range) const;
    // Some point with x in the range has the sign of side (−1, 0, 1).
    bool HasSideInRange(const zel::interval<double>& range, std::int32_t side) const;

    std::int32_t GetKind() const { return kind; }
    const VZeroLineRepository& GetMainRepository() const { return mainRepository; }
    const VZeroLineRepository& GetAdditionalRepository() const { return additionalRepository; }
    const VPointList& GetPoints() const { return points; }
    VPointList& GetPoints()
    {
        Changed();
        return points;
    }
    const std::unordered_map<double, std::int32_t>& GetTags() const { return tags; }
    double GetDefaultValue() const { return defaultValue; }
    void SetDefaultValue(double value)
    {
        defaultValue = value;
        Changed();
    }
    const std::shared_ptr<VZeroLineTraits>& GetTraits() const { return traits; }
    void SetTraits(std::shared_ptr<VZeroLineTraits> value)
    {
        traits = std::move(value);
        Changed();
    }
    std::uint64_t GetRevision() const { return revision; }

private:
    // The right end of the segment found last: lookups along the way mostly land in it or the next one. Only
    // a hint, checked before use; copies start without one. With it, whether the points of a revision lie in
    // the order of x: the revision shifted left by one with the answer in the low bit, 0 before any look.
    struct VSegmentHint
    {
        mutable std::atomic<std::size_t> right{0};
        mutable std::atomic<std::uint64_t> ordered{0};

        VSegmentHint() = default;
        VSegmentHint(const VSegmentHint&) {}
        VSegmentHint& operator=(const VSegmentHint&) { return *this; }
    };

    void Changed() { revision = NewRevision(); }
    bool HasEnds(const VZeroLineSegment& segment) const;
    // IsProper, with the segment's two points when it is.
    bool ProperEnds(const VZeroLineSegment& segment, const point_t*& a, const point_t*& c) const;
    // ProperEnds of the segment FindSegment gives for x.
    bool ProperEndsAt(double x, const point_t*& a, const point_t*& c) const;
    // The right end of the segment of x when the hint holds it and the points lie in the order of x, with the
    // segment's two points; else 0.
    std::size_t HintedRight(double x, const point_t*& a, const point_t*& c) const;
    // Every x is a number not below the one before it.
    bool InOrderOfX() const;

    std::int32_t kind = BUILT_KIND;
    VZeroLineRepository mainRepository;
    VZeroLineRepository additionalRepository;
    VPointList points;
    std::unordered_map<double, std::int32_t> tags;
    double defaultValue = 0.0;
    std::shared_ptr<VZeroLineTraits> traits;
    VSegmentHint hint;
    std::uint64_t revision = NewRevision();
};

// Both coordinates equal within one unit in the last place.
bool SamePoint(const point_t& a, const point_t& b);
