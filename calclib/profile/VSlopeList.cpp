/*
 * Cuts the longitudinal profile into elements and answers which element holds a coordinate and how
 * high the slope line is there. Build chooses the boundaries by code: marks go through
 * AddBetweenMarks, which can make arcs, and passport spans go through AddBetweenPoints, which
 * makes only straights. Both append to the records, and the binary search behind Locate and
 * GetHeight needs these to ascend along the ride. Locate and GetHeight share the cursor, so a
 * lookup changes the list's state and Build sets it back to -1.
 */
#include "calclib/profile/VSlopeList.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "baselib/geometry/PlaneGeometry.h"
#include "baselib/numeric/NumericFunctions.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/profile/NearestPoint.h"

namespace
{
const wchar_t* const NOT_LOADED_TEXT = L"Необходимый параметр не загружен";

// Half-picket elements are cut 50 m apart as long as more than 75 m of the picket is left.
constexpr double HALF_PICKET_STEP = 50;
constexpr double HALF_PICKET_REST = 75;

// The coordinate is left out: marks with the same index, height and kind count as one.
bool SameMark(const VProfileMark& a, const VProfileMark& b)
{
    return a.index == b.index && a.height == b.height && a.curveStart == b.curveStart;
}

// The marks that bound the vertical curves, with the first and the last mark: the straights between curves
// become single elements.
std::vector<VProfileMark> CurveBoundMarks(const std::vector<VProfileMark>& marks)
{
    // Needs at least one mark; Build calls it with two or more. For marks A, B, C, D, E with a
    // curve starting at C it keeps A, C, D, E: a straight from A to C, the arc from C to D and a
    // straight from D to E. B vanishes because no curve touches it.
    std::vector<VProfileMark> kept{marks.front()};
    for (std::size_t k = 0; k + 1 < marks.size(); ++k)
    {
        if (marks[k].curveStart)
        {
            // When one curve follows another, or the first mark starts one, the start mark is
            // already kept. Adding it again would create an element of no length.
            if (!SameMark(marks[k], kept.back()))
                kept.push_back(marks[k]);
            kept.push_back(marks[k + 1]);
        }
        // The last mark closes the final straight, unless a curve ending there has already added
        // it.
        if (k + 2 == marks.size() && !SameMark(marks[k + 1], kept.back()))
            kept.push_back(marks[k + 1]);
    }
    return kept;
}
} // namespace

double VSlope::GetLength() const
{
    return RoundHalfUp(endX - startX);
}

double VSlope::GetGradient() const
{
    if (endX == startX)
        return 0;
    // Centimetres per metre times 10 is per mille: a rise of 50 cm over 100 m gives 5.0.
    return RoundToDigits((endHeight - startHeight) * 10 / (endX - startX), 1);
}

double VSlope::GetRadius() const
{
    if (!isCurve)
        return 0;
    // Heights are brought to metres like the coordinates; the radius is the distance from the
    // centre to the start mark.
    const double dy = startHeight / 100 - centreHeight / 100;
    const double dx = startX - centreX;
    return std::sqrt(dy * dy + dx * dx);
}

int VSlope::GetCurveDirection() const
{
    // Meaningful for curves only, as a straight element has no centre and leaves centreHeight at
    // 0.
    return startHeight > centreHeight ? 1 : -1;
}

void VSlopeList::AddBetweenMarks(const VProfileMark& a, const VProfileMark& b, const VParameter& profile)
{
    VSlope slope;
    slope.startIndex = a.index;
    slope.endIndex = b.index;
    // Coordinates are rounded to whole metres and heights to whole centimetres, while the indexes
    // still name the marks' own points. Length, gradient and circle all follow from the rounded
    // values.
    slope.startX = RoundHalfUp(a.x);
    slope.startHeight = RoundHalfUp(a.height);
    slope.endX = RoundHalfUp(b.x);
    slope.endHeight = RoundHalfUp(b.height);
    slope.isCurve = a.curveStart;
    if (slope.isCurve)
    {
        // The arc passes through both marks and a third point between them: the profile height
        // halfway by index, placed halfway between the two coordinates.
        const std::uint64_t middle = (slope.startIndex + slope.endIndex) / 2;
        // Both axes must be in metres, or the circle through the points would be distorted.
        const VPlanePoint p1{slope.startX, slope.startHeight / 100};
        const VPlanePoint p2{slope.endX, slope.endHeight / 100};
        try
        {
            const VPlanePoint pm{(slope.startX + slope.endX) / 2, profile.GetItem(middle) / 100.0};
            const VCircle circle = CircleByThreePoints(p1, pm, p2);
            const VPlanePoint c{circle.x, circle.y};
            slope.centreX = c.x;
            slope.centreHeight = c.y * 100;
            // The angle is the one between the radii to the two marks, and the tangent length is R
            // * tan(angle / 2). The absolute value makes it independent of the angle's sign.
            const double alpha = AngleBetweenLines(LineByTwoPoints(p1, c), LineByTwoPoints(c, p2));
            const double radius = std::hypot(p1.x - c.x, p1.y - c.y);
            slope.tangentLength = std::fabs(std::tan(alpha / 2) * radius);
        }
        catch (const std::exception&)
        {
            // A profile that runs straight through the middle (or a middle off the profile) has no circle:
            // the element is the straight between the marks.
            slope.isCurve = false;
            // The centre is assigned midway through the try block, so it is cleared in case a
            // later step threw.
            slope.centreX = 0;
            slope.centreHeight = 0;
            slope.tangentLength = 0;
        }
    }
    Add(slope);
    // Only an added element sets the flag, so a build that finds no boundaries leaves the list not
    // loaded.
    loaded = true;
}

void VSlopeList::AddBetweenPoints(std::uint64_t i, std::uint64_t j, const VParameter& profile,
                                  const VAbsCoordData& coords)
{
    VSlope slope;
    slope.startIndex = i;
    slope.endIndex = j;
    // Here the coordinates stay as measured and only the heights are rounded.
    slope.startX = coords.GetItem(i);
    slope.endX = coords.GetItem(j);
    slope.startHeight = RoundHalfUp(profile.GetItem(i));
    slope.endHeight = RoundHalfUp(profile.GetItem(j));
    Add(slope);
    loaded = true;
}

bool VSlopeList::Build(const VParameter& profile, const VProfileMarkList& marks, const VAbsCoordData& coords,
                       const VAprinfo& aprinfo, std::int32_t code)
{
    if (loaded)
        return true;
    // The cursor is an index into the records and means nothing for a new set.
    cursor = -1;
    const std::uint64_t n = coords.GetCount();
    if (!profile.loaded || !coords.loaded || n == 0 || profile.GetCount() != n)
    {
        message = NOT_LOADED_TEXT;
        return false;
    }
    const double first = coords.GetItem(0);
    const double last = coords.GetItem(n - 1);
    // Passport spans may stick out of the ride. Clamping shortens them to it: a kilometre from
    // 1000 to 2000 on a ride that starts at 1300 gives an element from 1300.
    const auto point = [&](double x) { return NearestPoint(coords, x, VClamp::On); };
    const std::vector<VProfileMark>& m = marks.GetRecords();
    switch (code)
    {
    case VSlopeCode::Element:
        // Written as k + 1 < size because size - 1 would wrap on an empty list.
        for (std::size_t k = 0; k + 1 < m.size(); ++k)
            AddBetweenMarks(m[k], m[k + 1], profile);
        break;
    case VSlopeCode::Km:
        for (const VAprinfoKmRecord& km : aprinfo.GetKms(first, last, VSelectClip::Keep))
            AddBetweenPoints(point(km.base), point(km.end), profile, coords);
        break;
    case VSlopeCode::Picket:
        for (const VPicket& pk : aprinfo.GetPickets(first, last, VSelectClip::Keep))
            AddBetweenPoints(point(pk.base), point(pk.end), profile, coords);
        break;
    case VSlopeCode::HalfPicket:
        for (const VPicket& pk : aprinfo.GetPickets(first, last, VSelectClip::Keep))
        {
            // The picket record is packed: its coordinates are read into aligned values first.
            const double base = pk.base;
            const double end = pk.end;
            // A picket of 100 m is cut into 0, 50, 100. One of 130 m gives 0, 50, 100, 130, and
            // one of 120 m gives 0, 50, 120, as only 70 m are left after the first cut. The rest
            // is never 25 m or shorter once a cut was made.
            std::vector<double> cuts{base};
            while (end > cuts.back() + HALF_PICKET_REST)
                cuts.push_back(cuts.back() + HALF_PICKET_STEP);
            cuts.push_back(end);
            for (std::size_t c = 0; c + 1 < cuts.size(); ++c)
                AddBetweenPoints(point(cuts[c]), point(cuts[c + 1]), profile, coords);
        }
        break;
    default:
        // Any code not named above lands here, Fiction included. Fewer than two marks bound no
        // element.
        if (m.size() >= 2)
        {
            const std::vector<VProfileMark> kept = CurveBoundMarks(m);
            for (std::size_t k = 0; k + 1 < kept.size(); ++k)
                AddBetweenMarks(kept[k], kept[k + 1], profile);
        }
        break;
    }
    if (loaded)
        message.clear();
    // Success does not promise elements: with none added the list stays not loaded, and the next
    // Build tries again.
    return true;
}

bool VSlopeList::Rebuild(const VParameter& profile, const VProfileMarkList& marks, const VAbsCoordData& coords,
                         const VAprinfo& aprinfo, std::int32_t code)
{
    // Build returns at once on a loaded list, so without the reset the old elements would remain.
    Reset();
    return Build(profile, marks, coords, aprinfo, code);
}

void VSlopeList::BuildForRepair(const VProfileMarkList& marks)
{
    if (loaded)
        return;
    const std::vector<VProfileMark>& m = marks.GetRecords();
    for (std::size_t k = 0; k + 1 < m.size(); ++k)
    {
        VProfileMark a = m[k];
        // With the curve flag cleared AddBetweenMarks does not read the profile, which is why an
        // empty parameter can be passed. The flag is changed on a copy, so the mark list keeps its
        // curves.
        a.curveStart = false;
        AddBetweenMarks(a, m[k + 1], VParameter());
    }
    if (loaded)
        message.clear();
}

bool VSlopeList::Holds(std::int64_t element, double x) const
{
    // Out-of-range numbers are answered with false, so Locate can pass a cursor of -1 or cursor +
    // 1 unchecked.
    if (element < 0 || element >= static_cast<std::int64_t>(records.size()))
        return false;
    const VSlope& s = records[static_cast<std::size_t>(element)];
    return s.startX <= x && x <= s.endX;
}

std::int64_t VSlopeList::FindElement(double x) const
{
    // Elements follow each other along the ride: the first that does not end before x is the one, unless x
    // falls into a gap before it.
    const auto it = std::lower_bound(records.begin(), records.end(), x,
                                     [](const VSlope& s, double value) { return s.endX < value; });
    for (auto e = it; e != records.end() && e->startX <= x; ++e)
    {
        if (x <= e->endX)
            return static_cast<std::int64_t>(e - records.begin());
    }
    return -1;
}

bool VSlopeList::Locate(double x)
{
    if (records.empty() || x < records.front().startX || x > records.back().endX)
        return false;
    // No search is needed while the current element still holds x. With elements 0 to 100 and 100
    // to 200 and the cursor on the first, x = 100 moves it to the second.
    if (Holds(cursor, x))
    {
        if (Holds(cursor + 1, x))
            ++cursor;
    }
    else
    {
        cursor = FindElement(x);
    }
    // False when x falls into a gap between elements; the cursor is then -1.
    return Holds(cursor, x);
}

double VSlopeList::GetHeight(double x)
{
    // A height of 0 can also be real, so a caller who must tell the two apart needs Locate.
    if (!Locate(x))
        return 0;
    const VSlope& s = records[static_cast<std::size_t>(cursor)];
    if (s.isCurve)
    {
        const double r = s.GetRadius();
        const double dx = x - s.centreX;
        // At the edge of the circle rounding can make the difference slightly negative, and its
        // root would be NaN.
        const double g = std::sqrt(std::max(0.0, r * r - dx * dx));
        // A crest has its centre below and uses the upper half of the circle, a sag the lower.
        // With a radius of 1000 m and the centre at -99900 cm, the height above the centre is
        // (1000 - 999) * 100 = 100 cm.
        const double sign = s.centreHeight < s.startHeight ? 1 : -1;
        return (g * sign + s.centreHeight / 100) * 100;
    }
    // An element of no length would divide by zero below.
    if (s.startX == s.endX)
        return s.startHeight;
    return s.startHeight + (s.endHeight - s.startHeight) * (x - s.startX) / (s.endX - s.startX);
}

std::pair<std::int64_t, std::int64_t> VSlopeList::GetElementWindow(std::int64_t k) const
{
    // In a list with one element per pair of marks, mark k joins elements k - 1 and k, and the
    // window adds one neighbour on each side. With 10 elements k = 5 gives 3 to 6 and k = 0 gives
    // 0 to 1.
    const std::int64_t count = static_cast<std::int64_t>(records.size());
    return {std::max<std::int64_t>(k - 2, 0), std::min<std::int64_t>(k + 1, count - 1)};
}

std::pair<std::uint64_t, std::uint64_t> VSlopeList::GetAffectedRange(std::int64_t k, std::uint64_t lastPoint) const
{
    const auto [e1, e2] = GetElementWindow(k);
    const std::int64_t count = static_cast<std::int64_t>(records.size());
    // For an empty list the window is 0 to -1, both conditions hold and the range is the whole
    // ride, without touching a record. A k far beyond the list makes at() throw instead of reading
    // outside the records.
    const std::uint64_t from = e1 == 0 ? 0 : records.at(static_cast<std::size_t>(e1)).startIndex;
    const std::uint64_t to = e2 == count - 1 ? lastPoint : records.at(static_cast<std::size_t>(e2)).endIndex;
    return {from, to};
}
