/*
 * Checks a line of points over track distance that answers queries by coordinate, and the ways to
 * fill, copy, save and load it. Lines come from plain points, range records or passport curves,
 * which become points or go into repositories as separate shapes. Sentinel points at the two ends
 * of the double range put finite coordinates inside some segment; without them a query outside the
 * points falls back to the default value. Sentinels count as points, so the first interior point
 * has index 1. A revision number tells whether a line has changed.
 */
#include "calclib/profile/VZeroLine.h"
#include "baselib/platform/WidePaths.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "c4flib/VBaseDataFile.h"
#include "calclib/aprinfo/records/VAprinfoCurves.h"
#include "calclib/aprinfo/records/VAprinfoRecords.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <stdexcept>

namespace
{

// The x of the right sentinel, and negated that of the left one.
constexpr double MAX = std::numeric_limits<double>::max();
// The block is saved under this id; the plan id below is used to ask the same file for a block it
// does not hold.
constexpr std::int32_t ZEROLINE_LEVEL = 224;
constexpr std::int32_t ZEROLINE_PLAN = 223;

// Builds a passport curve with its marks in the order given, repeats included. With `present`
// false the marks are still filled in, so a test can show that the flag alone keeps the curve out.
template <class Curve> Curve MakeCurve(bool present, std::initializer_list<std::pair<double, float>> marks)
{
    Curve curve;
    curve.isThere = present ? 1 : 0;
    for (const auto& [x, value] : marks)
    {
        VAprinfoCrvLabel label;
        label.coord = x;
        label.value = value;
        curve.label.push_back(label);
    }
    return curve;
}

// Adds the two zero-height end points. The interior must already be in order of x, as nothing is
// sorted here.
VPointList Sentinelled(VPointList interior)
{
    interior.push_front({-MAX, 0});
    interior.push_back({MAX, 0});
    return interior;
}

void ExpectPoints(const VPointList& actual, const VPointList& expected)
{
    // A failed ASSERT leaves only this helper, and the calling test goes on. It keeps the loop
    // from indexing past the end of a shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(actual[i].x, expected[i].x);
        EXPECT_DOUBLE_EQ(actual[i].y, expected[i].y);
    }
}

} // namespace

TEST(ZeroLine, DefaultLineIsAFlatStraightAtZeroEverywhere)
{
    const VZeroLine line;
    EXPECT_EQ(line.GetKind(), 2);
    // HasPoints is false although the line still answers with a STRAIGHT element below, where a
    // line with no segment would give NONE.
    EXPECT_FALSE(line.HasPoints());
    ASSERT_NE(line.GetTraits(), nullptr);
    for (double x : {-1e300, -5.0, 0.0, 1e6, 1e300})
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(line.GetValue(x), 0.0);
        EXPECT_EQ(line.GetElementKind(x), ZL_ELEMENT_STRAIGHT);
    }
}

TEST(ZeroLine, QueriesByCoordinateReadTheSegmentEndingAtOrAfterTheCoordinate)
{
    // A curve, then a step at 50 m (two points of one x), then a flat.
    const VZeroLine line(Sentinelled({{0, 0}, {10, 5}, {30, 5}, {40, 0}, {50, 0}, {50, 3}, {60, 3}}));
    // What the queries must give at one x: value, element kind, side (the sign of the line there,
    // 0 on a straight) and the two ends of the segment read.
    struct Case
    {
        double x;
        double value;
        VZeroLineElement kind;
        std::int32_t side;
        double left, right;
    };
    const std::vector<Case> cases = {
        {-5, 0, ZL_ELEMENT_STRAIGHT, 0, -MAX, 0}, // the sentinel segment
        {5, 2.5, ZL_ELEMENT_TRANSITION, 1, 0, 10},
        {10, 5, ZL_ELEMENT_TRANSITION, 1, 0, 10}, // a point's x reads the segment that ends there
        {20, 5, ZL_ELEMENT_CIRCULAR, 1, 10, 30},
        {50, 0, ZL_ELEMENT_STRAIGHT, 0, 40, 50},     // the step reads the segment before it
        {55, 3, ZL_ELEMENT_CIRCULAR, 1, 50, 60},     // and larger x the segment after its second point
        {1e9, 3, ZL_ELEMENT_TRANSITION, 1, 60, MAX}, // near 3: the ramp to the sentinel is flat
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(line.GetValue(c.x), c.value, 1e-9);
        EXPECT_EQ(line.GetElementKind(c.x), c.kind);
        EXPECT_EQ(line.GetSide(c.x), c.side);
        const zel::interval<double> range = line.GetSegmentRange(c.x);
        // The range of a found segment is closed at both ends, although a query at the left end
        // reads the segment before it.
        EXPECT_EQ(range, zel::interval<double>(c.left, c.right, true, true));
    }
    EXPECT_EQ(line.GetSegmentLength(5), 10);
    EXPECT_EQ(line.GetSegmentPeakPoint(35).x, 30); // the left end wins a tie and the larger |y| wins
    EXPECT_EQ(line.GetSegmentPeakPoint(5).x, 10);
    // At 35 m the segment runs from (30, 5) to (40, 0), hence 5 and 0.
    EXPECT_EQ(line.GetSegmentMaxAbs(35), 5);
    EXPECT_EQ(line.GetSegmentMinAbs(35), 0);
    const VLineEquation slope = line.GetSegmentLine(5);
    // The equation belongs to the whole segment from (0, 0) to (10, 5), so the one fetched at 5 m
    // also gives 0.5 · 8 = 4 at 8 m.
    EXPECT_DOUBLE_EQ(LineYAtX(slope, 8), 4);
}

TEST(ZeroLine, ALineWithoutSentinelsFindsNoSegmentOutsideItsPoints)
{
    VZeroLine line(VPointList{{0, 0}, {10, 5}, {20, 5}});
    // No point has the value 7, so a result of 7 below can only be the default and not an
    // interpolated value.
    line.SetDefaultValue(7);
    EXPECT_EQ(line.GetTraits(), nullptr);
    for (double x : {-1.0, 21.0})
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(line.GetValue(x), 7);
        EXPECT_EQ(line.GetElementKind(x), ZL_ELEMENT_NONE);
        EXPECT_EQ(line.GetSegmentLength(x), 0);
        // An empty result is an open interval from 0 to 0, which differs from the closed range of
        // a found segment.
        EXPECT_EQ(line.GetSegmentRange(x), zel::interval<double>(0, 0, false, false));
        EXPECT_EQ(line.GetSegmentPeakPoint(x).y, 7);
        EXPECT_EQ(line.GetSegmentLine(x).c, 7);
    }
    // The first point's own segment is improper.
    EXPECT_EQ(line.GetValue(0), 7);
    EXPECT_EQ(line.GetValue(5), 2.5);
}

// Each record gives a point at its base with its begin value, and the last one also a point at its
// end. The member pointers choose the pair of fields to read, so the wear values filled in here
// must not show up.
TEST(ZeroLine, RangeRecordsGiveOnePointPerRecordAndAClosingPoint)
{
    const auto record = [](double base, double end, float begin, float close)
    {
        VAprinfoWidthRecord r;
        r.base = base;
        r.end = end;
        r.width_begin = begin;
        r.width_end = close;
        r.wear_begin = begin / 100;
        r.wear_end = close / 100;
        return r;
    };
    // Without records there are no points at all, not even sentinels, so the kind is NONE and the
    // value is the default passed in.
    const VZeroLine empty =
        VZeroLine::FromRangeRecords({}, 1520, &VAprinfoWidthRecord::width_begin, &VAprinfoWidthRecord::width_end);
    EXPECT_EQ(empty.GetPointCount(), 0u);
    EXPECT_EQ(empty.GetValue(100), 1520);
    EXPECT_EQ(empty.GetElementKind(100), ZL_ELEMENT_NONE);

    const VZeroLine norms =
        VZeroLine::FromRangeRecords({record(0, 100, 1520, 1530), record(100, 300, 1530, 1540)}, 1520,
                                    &VAprinfoWidthRecord::width_begin, &VAprinfoWidthRecord::width_end);
    // The first record's end value, 1530 at 100 m, is not stored by itself: the second record's
    // begin supplies that point.
    ExpectPoints(norms.GetPoints(), {{0, 1520}, {100, 1530}, {300, 1540}});
    EXPECT_EQ(norms.GetValue(50), 1525);
    // 400 m lies past the last point. As the line has no sentinels, the value returns to the
    // default instead of running down a ramp to 0.
    EXPECT_EQ(norms.GetValue(400), 1520);
}

TEST(ZeroLine, PassportCurvesGoDirectOrIntoTheRepositories)
{
    const std::vector<VAprinfoLevelCurve> level = {
        MakeCurve<VAprinfoLevelCurve>(true, {{200, 0}, {250, 60}, {250, 60}, {300, 60}, {350, 0}}),
        MakeCurve<VAprinfoLevelCurve>(false, {{400, 0}, {450, 80}}),
        MakeCurve<VAprinfoLevelCurve>(true, {{100, 0}, {120, 30}, {140, 30}, {160, 0}}),
    };
    // Direct use joins the curves into one line in order of x, so the third curve comes first. The
    // absent curve is left out, the repeated mark at 250 m stays and sentinels are added.
    const VZeroLine direct = VZeroLine::FromLevelCurves(level, VPassportUse::Direct);
    ExpectPoints(
        direct.GetPoints(),
        Sentinelled({{100, 0}, {120, 30}, {140, 30}, {160, 0}, {200, 0}, {250, 60}, {250, 60}, {300, 60}, {350, 0}}));
    EXPECT_TRUE(direct.GetMainRepository().empty());

    const VZeroLine shapes = VZeroLine::FromLevelCurves(level, VPassportUse::Repository);
    EXPECT_FALSE(shapes.HasPoints());
    // Two shapes, as the absent curve is skipped here too. They keep the order of the list: the
    // curve from 200 m is still at index 0.
    ASSERT_EQ(shapes.GetMainRepository().size(), 2u);
    // The repeated mark of the first curve appears once.
    ExpectPoints(shapes.GetMainRepository()[0], {{200, 0}, {250, 60}, {300, 60}, {350, 0}});

    const std::vector<VAprinfoPlanCurve> plan = {MakeCurve<VAprinfoPlanCurve>(true, {{0, 0}, {10, 100}})};
    const VZeroLine rich = VZeroLine::FromPlanCurvesRich(plan, VPassportUse::Direct);
    // Index 2 is the second mark, after the sentinel and the mark at 0 m. The factor 17.4 · 4.1 /
    // 100 turns 100 into 71.34, practically the same as the division by 1.4017381553125878 used
    // below.
    EXPECT_NEAR(rich.GetPoint(2).y, 100 * 17.4 * 4.1 / 100, 1e-12);
    const auto traits = std::make_shared<VZeroLineTraitsPlan>(true);
    const VZeroLine fitted = VZeroLine::FromPlanCurves(plan, traits);
    // Compares pointers: the line must hold the very traits object passed in, not an equal one.
    EXPECT_EQ(fitted.GetTraits(), traits);
    EXPECT_DOUBLE_EQ(fitted.GetMainRepository().at(0).at(1).y, 100 / 1.4017381553125878);
    // Level curves go to the main repository and plan curves to the additional one, where they get
    // the same division as in FromPlanCurves.
    const VZeroLine both = VZeroLine::FromCurveLists(level, plan, std::make_shared<VZeroLineTraitsLevel>());
    EXPECT_EQ(both.GetMainRepository().size(), 2u);
    ASSERT_EQ(both.GetAdditionalRepository().size(), 1u);
    EXPECT_DOUBLE_EQ(both.GetAdditionalRepository()[0][1].y, 100 / 1.4017381553125878);
}

TEST(ZeroLine, TagsSplitsAndTheTable)
{
    VZeroLine line(Sentinelled({{0, 0}, {10, 5}, {20, 5}, {30, 0}, {40, 0}, {50, -3}, {60, 0}}));
    // SetTag takes a coordinate but GetTag an index. The point at 10 m has index 2, after the
    // sentinel and the point at 0 m; the one at 60 m has index 7.
    line.SetTag(10, 7);
    line.SetTag(60, 9);
    EXPECT_EQ(line.GetTag(2), 7);
    EXPECT_EQ(line.GetTag(3), 0);
    // The line has nine points with its sentinels, so the last valid index is 8.
    EXPECT_THROW(line.GetTag(9), std::out_of_range);
    EXPECT_THROW(line.GetPoint(9), std::out_of_range);

    const std::deque<VPointList> curves = line.SplitIntoCurves();
    // The zero stretch from 30 to 40 m parts the curves. Each keeps its own zero end points, and
    // the sentinels belong to neither.
    ASSERT_EQ(curves.size(), 2u);
    ExpectPoints(curves[0], {{0, 0}, {10, 5}, {20, 5}, {30, 0}});
    ExpectPoints(curves[1], {{40, 0}, {50, -3}, {60, 0}});
    EXPECT_TRUE(VZeroLine().SplitIntoCurves().empty());

    VTextFileWriter writer(VWriterLocale::Classic);
    VZeroLine(Sentinelled({{1.5, 2.25}, {3, 0}})).WriteTable(writer, L";");
    // Only the two interior points are written, one row each, with six decimals.
    EXPECT_EQ(writer.GetBuffer(), "1.500000;2.250000;0\n3.000000;0.000000;0\n");

    // This has to come last, since it overwrites the x values that the queries by coordinate rely
    // on. The left sentinel has no tag and gets 0.
    line.ReplaceCoordinatesByTags();
    EXPECT_EQ(line.GetPoint(0).x, 0);
    EXPECT_EQ(line.GetPoint(2).x, 7);
    EXPECT_EQ(line.GetPoint(7).x, 9);
}

TEST(ZeroLine, IntervalQueriesHonourTheClosedEnds)
{
    const VZeroLine line(Sentinelled({{0, 0}, {10, 5}, {20, 5}, {30, 0}}));
    // The index counts the left sentinel, so the point at 10 m is number 2.
    EXPECT_EQ(line.LowerBound(zel::interval<double>(10, 20)), 2u);
    EXPECT_EQ(line.CountPointsInRange(zel::interval<double>(10, 20)), 2u);
    // With the left end open the point at 10 m drops out and only the one at 20 m is counted.
    EXPECT_EQ(line.CountPointsInRange(zel::interval<double>(10, 20, false, true)), 1u);
    EXPECT_TRUE(line.HasSideInRange(zel::interval<double>(5, 25), 1));
    EXPECT_FALSE(line.HasSideInRange(zel::interval<double>(5, 25), -1));
    EXPECT_FALSE(line.HasSideInRange(zel::interval<double>(5, 25), 0));
    // The points decide, not the ramp between them: (30, 0) has side 0 and lies on the closed end,
    // while the range from 5 to 25 m holds only points with y = 5.
    EXPECT_TRUE(line.HasSideInRange(zel::interval<double>(20, 30), 0));
}

TEST(ZeroLine, MoveLeavesTheSourceEmptyAndAssignPointsCopiesPointsOnly)
{
    VZeroLine source =
        VZeroLine::FromLevelCurves({MakeCurve<VAprinfoLevelCurve>(true, {{0, 0}, {10, 5}})}, VPassportUse::Repository);
    // With Repository use the curve adds no points, so the list holds just the two sentinels. The
    // insert goes between them to keep x in order, and gives the three points counted below.
    source.GetPoints().insert(source.GetPoints().begin() + 1, point_t{5, 1});
    source.SetTag(5, 3);
    source.SetDefaultValue(4);
    VZeroLine target;
    target = std::move(source);
    EXPECT_EQ(target.GetPointCount(), 3u);
    EXPECT_EQ(target.GetTag(1), 3);
    EXPECT_EQ(target.GetDefaultValue(), 4);
    EXPECT_EQ(target.GetMainRepository().size(), 1u);
    // A moved-from line has lost even its sentinels and traits, so it is not in the state of a
    // default line.
    EXPECT_EQ(source.GetPointCount(), 0u);
    EXPECT_TRUE(source.GetTags().empty());
    EXPECT_TRUE(source.GetMainRepository().empty());
    EXPECT_EQ(source.GetTraits(), nullptr);

    VZeroLine copy;
    copy.AssignPoints(target);
    EXPECT_EQ(copy.GetPointCount(), 3u);
    EXPECT_TRUE(copy.GetTags().empty());
    EXPECT_TRUE(copy.GetMainRepository().empty());
    EXPECT_EQ(copy.GetDefaultValue(), 0);
    // A default line starts with traits, so AssignPoints must clear them and not merely leave them
    // uncopied.
    EXPECT_EQ(copy.GetTraits(), nullptr);
}

// Revisions are unique across lines, not just within one: `seen` collects those of each fresh line
// and each changed one, and no number may come twice.
TEST(ZeroLine, EveryChangeGivesANewRevisionAndACopyCarriesItsSources)
{
    // Some of these write what is already there, such as null traits on a line built from points.
    // They must still give a new revision, because the call counts and not the difference.
    const std::pair<const char*, std::function<void(VZeroLine&)>> changes[] = {
        {"points", [](VZeroLine& line) { line.GetPoints().back().y = 1; }},
        {"sentinels", [](VZeroLine& line) { line.ResetSentinels(); }},
        {"main repository", [](VZeroLine& line) { line.AddToMainRepository({{0, 0}, {1, 1}}); }},
        {"additional repository", [](VZeroLine& line) { line.AddToAdditionalRepository({{0, 0}, {1, 1}}); }},
        {"tag", [](VZeroLine& line) { line.SetTag(10, 3); }},
        {"coordinates by tags", [](VZeroLine& line) { line.ReplaceCoordinatesByTags(); }},
        {"default value", [](VZeroLine& line) { line.SetDefaultValue(4); }},
        {"traits", [](VZeroLine& line) { line.SetTraits(nullptr); }},
        {"assigned points", [](VZeroLine& line) { line.AssignPoints(VZeroLine(VPointList{{0, 1}})); }},
        {"copy assigned", [](VZeroLine& line) { line = VZeroLine(VPointList{{0, 1}}); }},
    };
    std::set<std::uint64_t> seen;
    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE(name);
        VZeroLine line(Sentinelled({{0, 0}, {10, 5}}));
        const std::uint64_t before = line.GetRevision();
        EXPECT_TRUE(seen.insert(before).second);
        change(line);
        EXPECT_TRUE(seen.insert(line.GetRevision()).second);
    }

    VZeroLine source(Sentinelled({{0, 0}, {10, 5}}));
    const std::uint64_t revision = source.GetRevision();
    const VZeroLine copy(source);
    VZeroLine assigned;
    assigned = source;
    EXPECT_EQ(copy.GetRevision(), revision);
    EXPECT_EQ(assigned.GetRevision(), revision);
    VZeroLine target(std::move(source));
    EXPECT_EQ(target.GetRevision(), revision);
    // The revision of `source` was never put into `seen`, so the insert below would not notice if
    // the source had kept it.
    EXPECT_NE(source.GetRevision(), revision);
    EXPECT_TRUE(seen.insert(source.GetRevision()).second);
}

TEST(ZeroLine, SavedBlockLoadsBackAsSaved)
{
    const TempFolder folder;
    const std::wstring path = platform::ToWide(folder.Path() / "ride.c4f");
    // The sentinels are saved as well, so the largest double of either sign must survive the round
    // trip.
    const VPointList points = Sentinelled({{0, 0}, {10, 5.5}, {20, 5.5}, {30, 0}});
    {
        // The inner scope ends the writing file's life before the same path is opened for reading.
        VBaseDataFile file;
        file.Open(path, VFileOpenMode::Create);
        ASSERT_TRUE(VZeroLine(points).Save(file, ZEROLINE_LEVEL));
    }
    VBaseDataFile file;
    file.Open(path, VFileOpenMode::Read);
    // Starts from an empty list because Load leaves the points of a line that already has some.
    VZeroLine read(VPointList{});
    const std::uint64_t empty = read.GetRevision();
    ASSERT_TRUE(read.Load(file, ZEROLINE_LEVEL));
    EXPECT_NE(read.GetRevision(), empty);
    ExpectPoints(read.GetPoints(), points);
    EXPECT_EQ(read.GetKind(), 2);

    VZeroLine missing(VPointList{});
    EXPECT_FALSE(missing.Load(file, ZEROLINE_PLAN));

    // A line that already has points keeps them.
    VZeroLine held(Sentinelled({{1, 1}}));
    // Load reports success here although it takes nothing from the file: three points remain, not
    // the six saved.
    EXPECT_TRUE(held.Load(file, ZEROLINE_LEVEL));
    EXPECT_EQ(held.GetPointCount(), 3u);

    file.Close();
    VZeroLine closed(VPointList{});
    // On a closed file Load returns false and does not throw.
    EXPECT_FALSE(closed.Load(file, ZEROLINE_LEVEL));
}
