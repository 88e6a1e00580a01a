/*
 * Builds, stores and reads a polyline over the coordinate x. Factories fill it from passport
 * curves or width records, and Load and Save move its points through a data block. Segment queries
 * go through FindSegment or ProperEndsAt and range queries through LowerBound; these try the
 * remembered segment in HintedRight before a binary search. That shortcut rests on the order of x,
 * which InOrderOfX works out once per revision, so a change of the points must take a new revision
 * before the next read.
 */
#include "calclib/profile/VZeroLine.h"

#include "baselib/numeric/NumericFunctions.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/records/VAprinfoCurves.h"
#include "calclib/aprinfo/records/VAprinfoRecords.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace
{

constexpr double MAX_DOUBLE = std::numeric_limits<double>::max();
// 100 / (17.4 * 4.1) = 100 / 71.34 = 1.40174, so this scale and CURVATURE_PER_RICH agree and must
// change together. A curvature of 125 (R = 400 m) gives 125 / 1.40174 = 89.2 mm.
constexpr double RICH_SCALE = 1.4017381553125878;
// Curvature (50000/R) to rich in mm on the 17.4 m + 4.1 m chord.
constexpr double CURVATURE_PER_RICH = 100.0 / (17.4 * 4.1);
constexpr std::uint64_t POINT_SIZE = 16;

template <class Curve> VPointList CurvePoints(const Curve& curve, double divisor)
{
    VPointList shape;
    for (const auto& mark : curve.label)
        shape.push_back({mark.coord, static_cast<double>(mark.value) / divisor});
    return shape;
}

// Each point is compared with the last one kept, so a repeat that is not consecutive stays: A, A,
// B, A becomes A, B, A. An empty shape still adds an empty entry.
void AddWithoutRepeats(VZeroLineRepository& repository, const VPointList& shape)
{
    VPointList kept;
    for (const point_t& p : shape)
        if (kept.empty() || !SamePoint(kept.back(), p))
            kept.push_back(p);
    repository.push_back(std::move(kept));
}

template <class Curve> VZeroLine FromCurves(const std::vector<Curve>& curves, double divisor, VPassportUse use)
{
    VZeroLine line;
    for (const Curve& curve : curves)
    {
        if (!curve.IsThere())
            continue;
        const VPointList shape = CurvePoints(curve, divisor);
        if (use == VPassportUse::Direct)
            line.GetPoints().insert(line.GetPoints().end() - 1, shape.begin(), shape.end());
        else
            line.AddToMainRepository(shape);
    }
    // Curves may arrive out of the order of x, which the segment search needs. The stable sort
    // keeps points of equal x in input order, and the sentinels stay outermost because no finite x
    // lies beyond them.
    if (use == VPassportUse::Direct)
        std::stable_sort(line.GetPoints().begin(), line.GetPoints().end(),
                         [](const point_t& a, const point_t& b) { return a.x < b.x; });
    return line;
}

int Sign(double y)
{
    return (y > 0) - (y < 0);
}

} // namespace

bool SamePoint(const point_t& a, const point_t& b)
{
    return AlmostEqual(a.x, b.x) && AlmostEqual(a.y, b.y);
}

VZeroLine::VZeroLine() : traits(std::make_shared<VZeroLineTraits>())
{
    ResetSentinels();
}

VZeroLine::VZeroLine(const VPointList& points) : points(points) {}

VZeroLine::VZeroLine(VZeroLine&& other) noexcept : kind(BUILT_KIND)
{
    *this = std::move(other);
}

VZeroLine& VZeroLine::operator=(VZeroLine&& other) noexcept
{
    if (this == &other)
        return *this;
    kind = other.kind;
    mainRepository = std::move(other.mainRepository);
    additionalRepository = std::move(other.additionalRepository);
    points = std::move(other.points);
    tags.clear();
    tags.swap(other.tags);
    defaultValue = other.defaultValue;
    traits = std::move(other.traits);
    revision = other.revision;
    other.mainRepository.clear();
    other.additionalRepository.clear();
    other.points.clear();
    other.defaultValue = 0.0;
    // This line now carries the source's old revision. The emptied source needs another one, or
    // readers that cache by revision would take it for the same content. The hint is not moved,
    // since HintedRight checks it before use.
    other.Changed();
    return *this;
}

VZeroLine VZeroLine::FromLevelCurves(const std::vector<VAprinfoLevelCurve>& curves, VPassportUse use)
{
    return FromCurves(curves, 1.0, use);
}

VZeroLine VZeroLine::FromPlanCurvesRich(const std::vector<VAprinfoPlanCurve>& curves, VPassportUse use)
{
    return FromCurves(curves, CURVATURE_PER_RICH, use);
}

VZeroLine VZeroLine::FromPlanCurves(const std::vector<VAprinfoPlanCurve>& curves,
                                    std::shared_ptr<VZeroLineTraits> traits)
{
    VZeroLine line = FromCurves(curves, RICH_SCALE, VPassportUse::Repository);
    line.traits = std::move(traits);
    return line;
}

VZeroLine VZeroLine::FromCurveLists(const std::vector<VAprinfoLevelCurve>& levelCurves,
                                    const std::vector<VAprinfoPlanCurve>& planCurves,
                                    std::shared_ptr<VZeroLineTraits> traits)
{
    VZeroLine line = FromCurves(levelCurves, 1.0, VPassportUse::Repository);
    for (const VAprinfoPlanCurve& curve : planCurves)
        if (curve.IsThere())
            line.AddToAdditionalRepository(CurvePoints(curve, RICH_SCALE));
    line.traits = std::move(traits);
    return line;
}

// N records give N + 1 points: records 0–10 and 10–25 give points at 0, 10 and 25. The end of an
// earlier record is not used, so a gap between records is bridged by a straight segment. With no
// records the line has no points and GetValue returns the default value.
VZeroLine VZeroLine::FromRangeRecords(const std::vector<VAprinfoWidthRecord>& records, double defaultValue,
                                      float VAprinfoWidthRecord::*opening, float VAprinfoWidthRecord::*closing)
{
    VZeroLine line;
    line.points.clear();
    for (const VAprinfoWidthRecord& record : records)
        line.points.push_back({record.base, static_cast<double>(record.*opening)});
    if (!records.empty())
        line.points.push_back({records.back().end, static_cast<double>(records.back().*closing)});
    line.defaultValue = defaultValue;
    return line;
}

// The points are copied before this line is overwritten, so a line can be assigned to itself.
// Tags, repositories and traits end up empty and the default value 0.
void VZeroLine::AssignPoints(const VZeroLine& other)
{
    VZeroLine fresh(other.points);
    *this = std::move(fresh);
}

void VZeroLine::ResetSentinels()
{
    points.push_front({-MAX_DOUBLE, 0.0});
    points.push_back({MAX_DOUBLE, 0.0});
    Changed();
}

void VZeroLine::AddToMainRepository(const VPointList& shape)
{
    AddWithoutRepeats(mainRepository, shape);
    Changed();
}

void VZeroLine::AddToAdditionalRepository(const VPointList& shape)
{
    AddWithoutRepeats(additionalRepository, shape);
    Changed();
}

point_t VZeroLine::GetPoint(std::size_t index) const
{
    return points.at(index);
}

// Tags are looked up by the exact x: points that share an x share a tag, and a point whose x is
// moved no longer finds its own.
std::int32_t VZeroLine::GetTag(std::size_t index) const
{
    const auto found = tags.find(points.at(index).x);
    return found == tags.end() ? 0 : found->second;
}

void VZeroLine::ReplaceCoordinatesByTags()
{
    for (point_t& p : points)
    {
        const auto found = tags.find(p.x);
        p.x = found == tags.end() ? 0.0 : static_cast<double>(found->second);
    }
    Changed();
}

// Successive zeros mark where one curve ends and the next begins, and each side keeps its own
// zero: interior values 0, 50, 50, 0, 0, 30, 30, 0 split into 0, 50, 50, 0 and 0, 30, 30, 0.
std::deque<VPointList> VZeroLine::SplitIntoCurves() const
{
    std::deque<VPointList> curves;
    if (points.size() <= 2)
        return curves;
    VPointList group;
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
    {
        group.push_back(points[i]);
        // The test on i keeps the right sentinel, whose value is also 0, from counting as the next
        // zero.
        const bool nextIsZero = i + 2 < points.size() && points[i + 1].y == 0.0;
        if (group.size() > 1 && group.back().y == 0.0 && nextIsZero)
        {
            curves.push_back(std::move(group));
            group.clear();
        }
    }
    if (!group.empty())
        curves.push_back(std::move(group));
    return curves;
}

void VZeroLine::WriteTable(VTextFileWriter& writer, const std::wstring& separator) const
{
    writer << std::fixed << std::setprecision(6);
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
    {
        writer << points[i].x << separator << points[i].y << separator << GetTag(i);
        writer.WriteLineEnds(1);
    }
}

// Only the points, sentinels included, and the kind are stored, the kind as the record version.
// Tags, repositories, default value and traits are not.
bool VZeroLine::Save(VBaseDataFile& file, std::int32_t code) const
{
    VDataBlock block;
    if (!block.Create(GetParameterDataType(code), VElementType::UserDefined, POINT_SIZE * points.size(), points.size(),
                      POINT_SIZE, static_cast<std::uint32_t>(kind), VBlockLayout::Records, VBlockCompression::Plain))
        return false;
    std::uint64_t position = 0;
    for (const point_t& p : points)
        if (!block.WriteBytes(&p.x, sizeof(double), position) || !block.WriteBytes(&p.y, sizeof(double), position))
            return false;
    return block.Write(file);
}

bool VZeroLine::Load(VBaseDataFile& file, std::int32_t code)
{
    if (HasPoints())
        return true;
    if (!file.IsOpen())
        return false;
    VDataBlock block;
    if (!block.LoadByType(file, GetParameterDataType(code), VPayloadUse::Copy))
        return false;
    kind = static_cast<std::int32_t>(block.GetRecordVersion());
    Changed();
    // Dividing the payload length avoids the overflow that count * 16 could bring: 40 bytes allow
    // at most 2 points.
    const std::uint64_t count = block.GetRecordCount();
    // The count comes from the file: it must fit the payload that is there.
    if (count == 0 || block.GetRecordSize() != POINT_SIZE || count > block.GetDataLength() / POINT_SIZE)
        return false;
    // The records are gathered aside, so a read that fails halfway leaves the old points in place.
    VPointList read;
    std::uint64_t position = 0;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        point_t p;
        if (!ReadBufferBytes(&p.x, sizeof(double), block, position) ||
            !ReadBufferBytes(&p.y, sizeof(double), block, position))
            return false;
        read.push_back(p);
    }
    points = std::move(read);
    Changed();
    return true;
}

// Tries the hinted segment, then the one after it. With x = 0, 10, 20 at indices 1 to 3 and a hint
// of 2, x = 10 gives 2, x = 15 gives 3 and x = 15 to the left of neither, such as 25, gives 0.
// Zero can mean a miss because a right end is never below 1. The pointers refer into the points
// and last until these change.
std::size_t VZeroLine::HintedRight(double x, const point_t*& a, const point_t*& c) const
{
    // The first point not left of x: the hinted one or the next when x lies in their segments. Points out of
    // the order of x are searched in full, as the plain lower bound does.
    if (!InOrderOfX())
        return 0;
    const std::size_t hinted = hint.right.load(std::memory_order_relaxed);
    if (hinted >= 1 && hinted < points.size())
    {
        auto left = points.begin() + static_cast<std::ptrdiff_t>(hinted - 1);
        for (std::size_t k = hinted; k <= hinted + 1 && k < points.size(); ++k, ++left)
        {
            const auto right = std::next(left);
            // Open on the left and closed on the right, as in the lower bound: a point's own x
            // belongs to the segment that ends there, and a segment between equal x is never
            // chosen.
            if (left->x < x && x <= right->x)
            {
                hint.right.store(k, std::memory_order_relaxed);
                a = &*left;
                c = &*right;
                return k;
            }
        }
    }
    return 0;
}

// An x equal to the first coordinate gives {0, 0}, a lone point. It passes HasEnds but not
// ProperEnds, so range, length, side and kind queries accept it, while value queries return the
// default.
VZeroLineSegment VZeroLine::FindSegment(double x) const
{
    const VZeroLineSegment none{points.size(), points.size()};
    if (points.empty() || x < points.front().x || x > points.back().x)
        return none;
    const point_t* a = nullptr;
    const point_t* c = nullptr;
    if (const std::size_t k = HintedRight(x, a, c); k != 0)
        return VZeroLineSegment{k - 1, k};
    const auto found =
        std::lower_bound(points.begin(), points.end(), x, [](const point_t& p, double value) { return p.x < value; });
    const std::size_t k = static_cast<std::size_t>(found - points.begin());
    hint.right.store(k, std::memory_order_relaxed);
    return k == 0 ? VZeroLineSegment{0, 0} : VZeroLineSegment{k - 1, k};
}

// Agrees with ProperEnds on FindSegment, but a hit of the hint yields the two points directly. On
// false the pointers may be unset, so callers must not use them.
bool VZeroLine::ProperEndsAt(double x, const point_t*& a, const point_t*& c) const
{
    if (points.empty() || x < points.front().x || x > points.back().x)
        return false;
    if (HintedRight(x, a, c) != 0)
        return !SamePoint(*a, *c);
    return ProperEnds(FindSegment(x), a, c);
}

bool VZeroLine::HasEnds(const VZeroLineSegment& segment) const
{
    return segment.left < points.size() && segment.right < points.size();
}

bool VZeroLine::ProperEnds(const VZeroLineSegment& segment, const point_t*& a, const point_t*& c) const
{
    if (!HasEnds(segment) || segment.right != segment.left + 1)
        return false;
    auto left = points.begin() + static_cast<std::ptrdiff_t>(segment.left);
    a = &*left;
    c = &*std::next(left);
    return !SamePoint(*a, *c);
}

bool VZeroLine::IsProper(const VZeroLineSegment& segment) const
{
    const point_t* a = nullptr;
    const point_t* c = nullptr;
    return ProperEnds(segment, a, c);
}

double VZeroLine::GetValue(double x) const
{
    const point_t* left = nullptr;
    const point_t* right = nullptr;
    if (!ProperEndsAt(x, left, right))
        return defaultValue;
    const point_t& a = *left;
    const point_t& c = *right;
    // Equal ends must return before the division: between the two sentinels c.x - a.x overflows to
    // infinity.
    if (a.y == c.y)
        return a.y;
    // The fraction form keeps the sentinel segments (x at ∓DBL_MAX) finite.
    return a.y + (c.y - a.y) * ((x - a.x) / (c.x - a.x));
}

VLineEquation VZeroLine::GetSegmentLine(double x) const
{
    const point_t* a = nullptr;
    const point_t* c = nullptr;
    if (!ProperEndsAt(x, a, c))
        return HorizontalLine(defaultValue);
    return LineByTwoPoints(*a, *c);
}

// The value keeps its sign, and on equal magnitudes the left point wins: from -40 to 30 the result
// is the point at -40.
point_t VZeroLine::GetSegmentPeakPoint(double x) const
{
    const point_t* a = nullptr;
    const point_t* c = nullptr;
    if (!ProperEndsAt(x, a, c))
        return {x, defaultValue};
    return std::fabs(c->y) > std::fabs(a->y) ? *c : *a;
}

double VZeroLine::GetSegmentMaxAbs(double x) const
{
    const point_t* a = nullptr;
    const point_t* c = nullptr;
    if (!ProperEndsAt(x, a, c))
        return defaultValue;
    return std::max(std::fabs(a->y), std::fabs(c->y));
}

double VZeroLine::GetSegmentMinAbs(double x) const
{
    const point_t* a = nullptr;
    const point_t* c = nullptr;
    if (!ProperEndsAt(x, a, c))
        return defaultValue;
    return std::min(std::fabs(a->y), std::fabs(c->y));
}

// Asks only for two valid ends, so a lone point gives a range of zero width. Ordering the ends
// covers points out of the order of x.
zel::interval<double> VZeroLine::GetSegmentRange(double x) const
{
    const VZeroLineSegment segment = FindSegment(x);
    if (!HasEnds(segment))
        return zel::interval<double>(0.0, 0.0, false, false);
    const double a = points[segment.left].x;
    const double c = points[segment.right].x;
    return zel::interval<double>(std::min(a, c), std::max(a, c), true, true);
}

double VZeroLine::GetSegmentLength(double x) const
{
    const VZeroLineSegment segment = FindSegment(x);
    if (!HasEnds(segment))
        return 0.0;
    return std::fabs(points[segment.right].x - points[segment.left].x);
}

std::int32_t VZeroLine::GetSide(double x) const
{
    const VZeroLineSegment segment = FindSegment(x);
    if (!HasEnds(segment))
        return 0;
    const double a = points[segment.left].y;
    const double c = points[segment.right].y;
    if (a > 0 || c > 0)
        return 1;
    if (a < 0 || c < 0)
        return -1;
    return 0;
}

// Ends are compared exactly, while zero has a tolerance of 1: 0 to 60 is a transition, 30 to 60
// joining, 60 to 60 circular and 0.5 to 0.5 straight.
VZeroLineElement VZeroLine::GetElementKind(double x) const
{
    const VZeroLineSegment segment = FindSegment(x);
    if (!HasEnds(segment))
        return ZL_ELEMENT_NONE;
    const double a = points[segment.left].y;
    const double c = points[segment.right].y;
    if (a != c)
    {
        const bool nearZero = std::fabs(a) <= 1.0 || std::fabs(c) <= 1.0;
        return nearZero ? ZL_ELEMENT_TRANSITION : ZL_ELEMENT_JOINING;
    }
    return std::fabs(a) > 1.0 ? ZL_ELEMENT_CIRCULAR : ZL_ELEMENT_STRAIGHT;
}

// The answer is packed with its revision: revision 5 is stored as 11 when ordered and as 10 when
// not. One atomic value keeps another thread from reading the two apart.
bool VZeroLine::InOrderOfX() const
{
    const std::uint64_t known = hint.ordered.load(std::memory_order_relaxed);
    if (known >> 1 == revision)
        return (known & 1) != 0;
    // The negated form also rejects a NaN next to another point, which a.x > b.x would let pass.
    // Equal coordinates count as ordered.
    const bool ordered = std::adjacent_find(points.begin(), points.end(), [](const point_t& a, const point_t& b)
                                            { return !(a.x <= b.x); }) == points.end();
    hint.ordered.store(revision << 1 | (ordered ? 1 : 0), std::memory_order_relaxed);
    return ordered;
}

// Unlike FindSegment it takes a left end outside the line: before the first point it gives 0, past
// the last one the point count, and the range loops below then start at the end.
std::size_t VZeroLine::LowerBound(const zel::interval<double>& range) const
{
    // In ordered points the first point not left of the hinted segment's left end is the lower bound.
    const point_t* a = nullptr;
    const point_t* c = nullptr;
    if (const std::size_t k = HintedRight(range.left, a, c); k != 0)
        return k;
    const auto found = std::lower_bound(points.begin(), points.end(), range.left,
                                        [](const point_t& p, double value) { return p.x < value; });
    const std::size_t k = static_cast<std::size_t>(found - points.begin());
    hint.right.store(k, std::memory_order_relaxed);
    return k;
}

// The points lie in the order of x, so the points of a range run from its lower bound to the first point past its
// right end.
std::size_t VZeroLine::CountPointsInRange(const zel::interval<double>& range) const
{
    std::size_t count = 0;
    // The loop bounds let through points at the very ends of the range; contains decides on those.
    for (auto i = points.begin() + static_cast<std::ptrdiff_t>(LowerBound(range));
         i != points.end() && i->x <= range.right; ++i)
        if (range.contains(i->x))
            ++count;
    return count;
}

bool VZeroLine::HasSideInRange(const zel::interval<double>& range, std::int32_t side) const
{
    for (auto i = points.begin() + static_cast<std::ptrdiff_t>(LowerBound(range));
         i != points.end() && i->x <= range.right; ++i)
        if (range.contains(i->x) && Sign(i->y) == side)
            return true;
    return false;
}
