/*
 * Checks how curves, line marks and sideways are merged into an ordered list of plan elements, how
 * straights are cut into numbered lines, and how line marks are stored in a ride file. The
 * PlanElements fixture holds the inputs; a test adds curves, marks or sideways, calls Build, and
 * compares the result as Pieces or through queries. LineMarkFile extends it with a real file, into
 * which tests write blocks of a chosen version before loading them. Inputs carry a loaded flag
 * that has to be set before they are used.
 */
#include "baselib/platform/WidePaths.h"
#include "calclib/situation/VPlanElemList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VSidewayList.h"
#include "calclib/situation/tests/SituationTestSupport.h"

namespace
{

// Reduces an element to its kind and index range, so that a whole list can be compared in one
// expectation.
struct Piece
{
    // Straights have kind 0, or 2 when splitting is off; a whole curve has 3, and a split one
    // alternates 7 and 6. Side tracks have 5 and partial curves 4.
    std::int32_t kind;
    std::uint32_t start;
    std::uint32_t end;
    friend bool operator==(const Piece&, const Piece&) = default;
};

// Lets gtest print readable pieces when two lists differ.
std::ostream& operator<<(std::ostream& out, const Piece& p)
{
    return out << "{" << p.kind << ", " << p.start << ", " << p.end << "}";
}

std::vector<Piece> Pieces(const VPlanElemList& list)
{
    std::vector<Piece> pieces;
    for (const VPlanElement& e : list.GetRecords())
        pieces.push_back({e.kind, e.startIndex, e.endIndex});
    return pieces;
}

// A ride of 1001 points 1 m apart on a passport of km 1 to 10 (or from the given first km).
class PlanElements : public testing::Test
{
protected:
    // Point i is given coordinate i, so indexes in the tests can be read as metres. Line marks are
    // left unloaded here, and Build accepts that; curves and sideways are marked as loaded even
    // while empty.
    void SetUp() override
    {
        InstallDefaultDetectOptions();
        aprinfo = BarePassport();
        coords.Create(1001, 1, 0);
        for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
            coords.GetItem(i) = static_cast<double>(i);
        coords.loaded = true;
        curves.loaded = true;
        sideways.loaded = true;
    }

    // Neighbouring marks bound one piece, so six marks make a curve of five pieces and four marks
    // one of three.
    void AddCurve(std::initializer_list<std::uint64_t> marks)
    {
        VCurve curve;
        for (std::uint64_t index : marks)
            curve.AddPlanMark(index, 5);
        curves.Append(curve);
    }

    // Sets the loaded flag as well, since the fixture leaves the mark list unloaded.
    void AddMarks(std::initializer_list<std::uint64_t> marks)
    {
        lineMarks.loaded = true;
        for (std::uint64_t index : marks)
            lineMarks.Insert(index);
    }

    bool Build(VPlanElemList& list, bool splitCurves, bool splitStraights)
    {
        return list.Build(curves, lineMarks, sideways, aprinfo, coords, splitCurves, splitStraights);
    }

    VAprinfo aprinfo;
    VAbsCoordData coords;
    VCurveList curves;
    VLineMarkList lineMarks;
    VSidewayList sideways;
};

} // namespace

TEST_F(PlanElements, StraightsAloneAndSplitAtLineMarks)
{
    VPlanElemList bare;
    ASSERT_TRUE(Build(bare, false, true));
    EXPECT_EQ(std::vector<Piece>({{0, 0, 1000}}), Pieces(bare));
    EXPECT_TRUE(bare.message.empty());
    EXPECT_TRUE(bare.loaded);

    // Marks cut the straight only when splitStraights is on. Adjacent pieces then share the mark's
    // index: one ends at 120 and the next starts there.
    AddMarks({120, 180});
    VPlanElemList whole;
    ASSERT_TRUE(Build(whole, false, false));
    EXPECT_EQ(std::vector<Piece>({{2, 0, 1000}}), Pieces(whole));
    VPlanElemList split;
    ASSERT_TRUE(Build(split, false, true));
    EXPECT_EQ(std::vector<Piece>({{0, 0, 120}, {0, 120, 180}, {0, 180, 1000}}), Pieces(split));
}

TEST_F(PlanElements, SplitCurvesAndSidewaysWithTheStraightsBetween)
{
    AddCurve({0, 10, 20, 30, 40, 50});
    AddCurve({300, 310, 320, 330});
    sideways.Add({500, 600, SIDEWAY_EXIT});
    sideways.Add({600, 1000, SIDEWAY_CURVE_HALF});
    // These two kinds produce no element. Their range lies inside the partial curve from 600 to
    // 1000, so counting them would make the elements intersect.
    sideways.Add({700, 800, SIDEWAY_UNMARKED});
    sideways.Add({700, 800, SIDEWAY_WAY});
    VPlanElemList list;
    ASSERT_TRUE(Build(list, true, true)) << list.message;
    // Touching elements get a one-point straight between them, the pieces of one curve too.
    const std::vector<Piece> expected{
        {0, 0, 0},     {7, 0, 10},    {0, 10, 10},   {6, 10, 20},   {0, 20, 20},     {7, 20, 30},   {0, 30, 30},
        {6, 30, 40},   {0, 40, 40},   {7, 40, 50},   {0, 50, 300},  {7, 300, 310},   {0, 310, 310}, {6, 310, 320},
        {0, 320, 320}, {7, 320, 330}, {0, 330, 500}, {5, 500, 600}, {0, 600, 600},   {4, 600, 1000}, {0, 1000, 1000}};
    EXPECT_EQ(expected, Pieces(list));
    std::vector<std::int32_t> firstCurve;
    for (const VPlanElement& e : list.GetRecords())
    {
        // curveIndex tells which curve a piece came from; straights have -1, which keeps the
        // one-point straights between the pieces out of this list.
        if (e.curveIndex == 0)
            firstCurve.push_back(e.kind);
    }
    EXPECT_EQ(std::vector<std::int32_t>({7, 6, 7, 6, 7}), firstCurve);
    EXPECT_EQ(1, list.GetItem(11).curveIndex);
    EXPECT_EQ(-1, list.GetItem(10).curveIndex);
    EXPECT_EQ(L"боковой путь", PlanElemKindText(list.GetItem(17).kind));
    EXPECT_EQ(L"неполная кривая", PlanElemKindText(list.GetItem(19).kind));
    EXPECT_EQ(L"неизвестный тип", PlanElemKindText(9));

    const VPlanElement& circular = list.GetItem(3);
    EXPECT_DOUBLE_EQ(10, circular.absStart);
    // The piece ends at point 20, so its passport position is that of coordinate 20.
    EXPECT_EQ(aprinfo.GetWayCoord(20.0).m, circular.section.end.m);

    // Queries.
    EXPECT_EQ(1, list.FindIndex(5));
    // Point 10 belongs to elements 1, 2 and 3, and the first of them is returned.
    EXPECT_EQ(1, list.FindIndex(10));
    EXPECT_EQ(-1, list.FindIndex(5000));
    EXPECT_FALSE(list.IsCurveAt(5000));
    EXPECT_TRUE(list.IsCurveAt(315));
    EXPECT_FALSE(list.IsCurveAt(200));
    EXPECT_TRUE(list.IsSidewayAt(550));
    // Unlike FindIndex, this returns each element touching the point: the side track ending at
    // 600, the one-point straight, and the partial curve starting there.
    EXPECT_EQ(std::vector<std::uint64_t>({17, 18, 19}), list.FindByDataIndex(600));
    EXPECT_TRUE(list.HasCurveIn(zel::interval<double>(200, 300)));
    // The second curve starts exactly at 300, so it counts while the interval includes its upper
    // end and drops out once that end is open.
    EXPECT_FALSE(list.HasCurveIn(zel::interval<double>(200, 300, true, false)));
    EXPECT_TRUE(list.HasSidewayIn(zel::interval<double>(400, 500)));
    EXPECT_FALSE(list.HasSidewayIn(zel::interval<double>(100, 200)));
}

TEST_F(PlanElements, IntersectingElementsFailAndLeaveTheListAsItWas)
{
    AddCurve({100, 120, 180, 200});
    sideways.Add({150, 250, SIDEWAY_EXIT});
    VPlanElemList list;
    // A placeholder that shows whether a failed Build touches existing contents: the count must
    // still be 1 afterwards.
    list.Add(VPlanElement{});
    EXPECT_FALSE(Build(list, false, true));
    EXPECT_FALSE(list.loaded);
    // Coordinate 0 is km 1 0 m, so the curve's end at point 200 reads as 1 km 200 m, past the side
    // track's start at 150.
    EXPECT_EQ(L"Элементы плана пересекаются: кривая (конец 1 км 200 м) и боковой путь (начало 1 км 150 м)",
              list.message);
    EXPECT_EQ(1u, list.GetCount());
}

TEST_F(PlanElements, ElementsMeetingAtTheStartOfKmZeroDoNotCross)
{
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(0, std::vector<double>(2, 1000.0));
    // Replaces the fixture's passport, which starts at km 1, with one whose first kilometre is 0.
    aprinfo = VAprinfo();
    ride.FillAprinfo(aprinfo);
    ASSERT_EQ(0, aprinfo.GetWayCoord(0.0).km);
    // A side track of zero length at the very point where the curve starts. Sharing that point is
    // not an intersection, and the side track is expected first, followed by two one-point
    // straights.
    sideways.Add({0, 0, SIDEWAY_EXIT});
    AddCurve({0, 10, 20, 30});
    VPlanElemList list;
    ASSERT_TRUE(Build(list, false, true)) << list.message;
    EXPECT_EQ(std::vector<Piece>({{5, 0, 0}, {0, 0, 0}, {0, 0, 0}, {3, 0, 30}, {0, 30, 1000}}), Pieces(list));
}

TEST_F(PlanElements, MissingInputsAndElementsPastTheEnd)
{
    VPlanElemList list;
    coords.loaded = false;
    EXPECT_FALSE(Build(list, false, true));
    EXPECT_EQ(L"Необходимый параметр не загружен", list.message);
    coords.loaded = true;

    // The last mark, 1200, lies beyond the ride's last point, 1000.
    AddCurve({900, 950, 990, 1200});
    EXPECT_FALSE(Build(list, false, true));
    EXPECT_EQ(L"Элемент плана пересекается с концом пути", list.message);
    EXPECT_EQ(0u, list.GetCount());

    // A loaded list is not rebuilt.
    VPlanElemList built;
    curves.Clear();
    ASSERT_TRUE(Build(built, false, true));
    // A rebuild would give three elements, a straight, the curve and a straight, so the count of 1
    // below proves that the second Build kept the old result.
    AddCurve({100, 110, 120, 130});
    ASSERT_TRUE(Build(built, false, true));
    EXPECT_EQ(1u, built.GetCount());
}

TEST_F(PlanElements, LinesAreNumberedWithinTheirStraight)
{
    AddCurve({400, 410, 420, 430});
    AddMarks({100, 200, 600});
    VLineList lines;
    ASSERT_TRUE(lines.Build(curves, lineMarks, sideways, aprinfo, coords)) << lines.message;
    ASSERT_EQ(5u, lines.GetCount());
    // Each row is start, end and subIndex. The curve from 400 to 430 yields no line and restarts
    // the numbering: marks 100 and 200 cut the first straight into 0, 1 and 2, and mark 600 cuts
    // the second into 0 and 1.
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::int32_t>> expected{
        {0, 100, 0}, {100, 200, 1}, {200, 400, 2}, {430, 600, 0}, {600, 1000, 1}};
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(std::get<0>(expected[i]), lines.GetItem(i).startIndex) << i;
        EXPECT_EQ(std::get<1>(expected[i]), lines.GetItem(i).endIndex) << i;
        EXPECT_EQ(std::get<2>(expected[i]), lines.GetItem(i).subIndex) << i;
    }

    // A plan that runs along x, then turns straight up the y-axis at point 100.
    std::vector<VPlanePoint> plan(1001);
    for (std::size_t i = 0; i < plan.size(); ++i)
        plan[i] = i <= 100 ? VPlanePoint{static_cast<double>(i), 0} : VPlanePoint{100, static_cast<double>(i - 100)};
    EXPECT_DOUBLE_EQ(0, VLineList::GetDirection(lines.GetItem(0), plan));
    EXPECT_DOUBLE_EQ(std::numbers::pi / 2, VLineList::GetDirection(lines.GetItem(1), plan));
    EXPECT_DOUBLE_EQ(std::numbers::pi / 2, lines.GetAngleBetween(plan, 0, 1));
    // Across the curve the pieces do not meet.
    EXPECT_DOUBLE_EQ(0, lines.GetAngleBetween(plan, 2, 3));
    EXPECT_DOUBLE_EQ(0, lines.GetAngleBetween(plan, 0, 2));
    // Going back along x is a half turn, not 0.
    std::vector<VPlanePoint> back{{5, 0}, {0, 0}};
    EXPECT_DOUBLE_EQ(std::numbers::pi, VLineList::GetDirection(VLine{0, 1, 0}, back));
}

namespace
{

// Adds a ride file, opened for both reading and writing, to the fixture. Load still receives the
// fixture's 1001-point coordinates and its passport, not those of the ride in the file, which only
// hosts the blocks.
class LineMarkFile : public PlanElements
{
protected:
    void SetUp() override
    {
        PlanElements::SetUp();
        path = folder.Path() / "ride.c4f";
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(1, {100});
        // The ride has to be on disk before it is opened below.
        ride.Write(path);
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    }

    // The record count and size are stored as given, independently of the payload length, so a
    // test can describe a layout whose count is not simply bytes divided by record size.
    void WriteBlock(std::uint32_t version, std::uint64_t recordSize, std::uint64_t count,
                    const std::vector<std::uint8_t>& bytes)
    {
        VDataBlock block;
        ASSERT_TRUE(block.Create(VLineMarkList::BLOCK_TYPE, VElementType::UserDefined, bytes.size(), count,
                                 recordSize, version, VBlockLayout::Records, VBlockCompression::Plain));
        std::memcpy(block.GetWritableData(), bytes.data(), bytes.size());
        ASSERT_TRUE(block.Write(file));
    }

    TempFolder folder;
    std::filesystem::path path;
    VMainFile file;
};

// Builds 64-byte records: the point index as 32 bits at offset 0, the kind as 32 bits at offset 4,
// and zeros for the rest. The pair's types fix the width of each stored field.
std::vector<std::uint8_t> Records(std::initializer_list<std::pair<std::uint32_t, std::int32_t>> records)
{
    std::vector<std::uint8_t> bytes(64 * records.size(), 0);
    std::size_t i = 0;
    for (const auto& [index, kind] : records)
    {
        le::Store(bytes.data() + 64 * i, index);
        le::Store(bytes.data() + 64 * i + 4, kind);
        ++i;
    }
    return bytes;
}

} // namespace

TEST_F(LineMarkFile, SaveAndLoadBack)
{
    VLineMarkList list;
    // A list that was never loaded refuses to save, which keeps it apart from a loaded but empty
    // one.
    EXPECT_FALSE(list.Save(file, VLineMarkList::BLOCK_TYPE));
    EXPECT_EQ(L"Загрузка не производилась", list.message);
    // Inserted out of order to show that the list keeps itself sorted: item 0 is later expected to
    // be 100.
    AddMarks({150, 100, 200});
    ASSERT_TRUE(lineMarks.Save(file, VLineMarkList::BLOCK_TYPE));
    ASSERT_TRUE(list.Load(file, VLineMarkList::BLOCK_TYPE, coords, aprinfo)) << list.message;
    ASSERT_EQ(3u, list.GetCount());
    EXPECT_EQ(100u, list.GetItem(0).index);
    // Both bounds are excluded: marks 100 and 200 exist but only 150 is returned.
    EXPECT_EQ(std::vector<std::uint64_t>({150}), list.GetMarksBetween(100, 200));

    // An empty loaded list removes the block.
    lineMarks.Reset();
    lineMarks.loaded = true;
    ASSERT_TRUE(lineMarks.Save(file, VLineMarkList::BLOCK_TYPE));
    EXPECT_LT(file.FindBlock(VLineMarkList::BLOCK_TYPE, 0), 0);
}

TEST_F(LineMarkFile, RecordOfAnotherKindFailsTheLoad)
{
    // Kind 3 is accepted and kind 2 is not, so reading stops at the second record.
    WriteBlock(2, 64, 2, Records({{10, 3}, {20, 2}}));
    VLineMarkList list;
    EXPECT_FALSE(list.Load(file, VLineMarkList::BLOCK_TYPE, coords, aprinfo));
    EXPECT_FALSE(list.loaded);
    EXPECT_EQ(L"Некорректная запись в файле", list.message);
    // The record read before the bad one stays in the list, so success must be judged by the
    // return value or loaded, not by the count.
    EXPECT_EQ(1u, list.GetCount());

    VLineMarkList missing;
    coords.loaded = false;
    EXPECT_FALSE(missing.Load(file, VLineMarkList::BLOCK_TYPE, coords, aprinfo));
    EXPECT_EQ(L"Необходимый параметр не загружен", missing.message);
}

TEST_F(LineMarkFile, UnknownLayoutLoadsEmpty)
{
    // The record itself has an accepted kind and size; only version 3 differs from the layout used
    // above. The load succeeds with no marks instead of failing.
    WriteBlock(3, 64, 1, Records({{10, 3}}));
    VLineMarkList list;
    ASSERT_TRUE(list.Load(file, VLineMarkList::BLOCK_TYPE, coords, aprinfo));
    EXPECT_TRUE(list.loaded);
    EXPECT_EQ(0u, list.GetCount());
}

TEST_F(LineMarkFile, LegacyGroupsByWayCoordinate)
{
    // Two groups: one entry at km 1 250.5 m, then two entries at 300 m and 999 m.
    std::vector<std::uint8_t> bytes;
    // Appends a 44-byte header with the entry count at offset 32, then 12-byte entries holding the
    // kilometre at offset 4 and the metres as a float at offset 8.
    const auto group = [&](std::vector<float> metres)
    {
        std::vector<std::uint8_t> header(44, 0);
        le::Store(header.data() + 32, static_cast<std::uint32_t>(metres.size()));
        bytes.insert(bytes.end(), header.begin(), header.end());
        for (float m : metres)
        {
            std::uint8_t entry[12]{};
            le::Store(entry + 4, std::int32_t{1});
            le::Store(entry + 8, m);
            bytes.insert(bytes.end(), entry, entry + 12);
        }
    };
    group({250.5f});
    group({300.0f, 999.0f});
    // The count of 2 is the number of groups, not of marks; the groups hold three entries in all.
    WriteBlock(1, 12, 2, bytes);
    VLineMarkList list;
    ASSERT_TRUE(list.Load(file, VLineMarkList::BLOCK_TYPE, coords, aprinfo)) << list.message;
    ASSERT_EQ(3u, list.GetCount());
    // 250.5 lies midway between points 250 and 251, so the tolerance accepts either.
    EXPECT_NEAR(250.5, coords.GetItem(list.GetItem(0).index), 0.5);
    EXPECT_EQ(300u, list.GetItem(1).index);
    EXPECT_EQ(999u, list.GetItem(2).index);

    // An entry count past the payload.
    std::vector<std::uint8_t> cut(44, 0);
    // The payload ends right after this header, so not one of the claimed entries is present.
    le::Store(cut.data() + 32, std::uint32_t{0xFFFFFFFF});
    WriteBlock(1, 12, 1, cut);
    VLineMarkList bad;
    EXPECT_FALSE(bad.Load(file, VLineMarkList::BLOCK_TYPE, coords, aprinfo));
    EXPECT_EQ(0u, bad.GetCount());
}

TEST_F(PlanElements, LineMarksCopiedFromAPartlyCoveringRide)
{
    VAbsCoordData target;
    target.Create(401, 1, 0);
    for (std::uint64_t i = 0; i < target.GetCount(); ++i)
        target.GetItem(i) = 300.0 + static_cast<double>(i);
    target.loaded = true;
    AddMarks({100, 350, 700, 800});
    VLineMarkList copy;
    ASSERT_TRUE(copy.CopyFrom(lineMarks, coords, target));
    // Marks at 100 and 800 fall outside and are dropped. The others are renumbered by coordinate:
    // 350 becomes point 50, and 700 becomes 400, the target's last point, which still counts as
    // covered.
    ASSERT_EQ(2u, copy.GetCount());
    EXPECT_EQ(50u, copy.GetItem(0).index);
    EXPECT_EQ(400u, copy.GetItem(1).index);
}
