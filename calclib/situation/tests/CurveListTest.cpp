/*
 * Checks a list of track curves, each held as plan and level marks, from loading and saving
 * through lookups to the level parameters computed from it. The file tests build blocks byte by
 * byte with VRecordBytes, load them through LoadFromMarks, and compare what comes back from a
 * synthetic ride on disk. The other tests work in memory on lists made by MakeCurve and
 * Consistent. Coordinates from FillCoords step by exactly 1, so when they start at 0 a mark's
 * coordinate and its frame index are the same number. The loaded flag ties the parts together,
 * because Save refuses a list that has not been loaded.
 */
#include "baselib/platform/WidePaths.h"
#include "calclib/situation/VCurveList.h"

#include <gtest/gtest.h>

#include <cstring>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/params/VParameter.h"
#include "calclib/situation/tests/SituationTestSupport.h"

namespace
{

// Points 1 m apart from the first coordinate.
void FillCoords(VAbsCoordData& coords, std::uint64_t count, double first)
{
    // Item i holds first + i, so 500 items starting at 250 cover the coordinates 250 to 749.
    coords.Create(count, 1, 0);
    for (std::uint64_t i = 0; i < count; ++i)
        coords.GetItem(i) = first + static_cast<double>(i);
    // The values are written directly rather than read from a ride, so the flag has to be raised
    // by hand.
    coords.loaded = true;
}

// The record form of the curve blocks, written field by field.
class VRecordBytes
{
public:
    void Record(std::uint32_t groups)
    {
        // The group count sits at offset 8 of a 32-byte header whose other bytes stay zero.
        std::uint8_t header[32]{};
        le::Store(header + 8, groups);
        Append(header, sizeof header);
    }
    void Group(std::uint32_t marks)
    {
        // The mark count is at offset 12 here, not at 8 as in the record header, and the marks
        // must follow directly.
        std::uint8_t header[32]{};
        le::Store(header + 12, marks);
        Append(header, sizeof header);
    }
    void Mark(std::int32_t kind, float value, double coord)
    {
        std::uint8_t mark[28]{};
        le::Store(mark + 4, kind);
        le::Store(mark + 16, value);
        // The coordinate is an 8-byte double at offset 20, so it ends exactly at the 28-byte mark
        // size.
        le::Store(mark + 20, coord);
        Append(mark, sizeof mark);
    }
    // A curve of four plan and four level marks at the coordinates.
    void Curve(const std::array<double, 4>& at, float plan, float level)
    {
        // One record takes 32 + 2 · (32 + 4 · 28) = 320 bytes. The first and last mark of each
        // group are zero and the inner two carry the value, which gives a ramp, a plateau and a
        // ramp.
        Record(2);
        Group(4);
        for (std::size_t j = 0; j < 4; ++j)
            Mark(0, j == 0 || j == 3 ? 0.0f : plan, at[j]);
        Group(4);
        for (std::size_t j = 0; j < 4; ++j)
            Mark(1, j == 0 || j == 3 ? 0.0f : level, at[j]);
    }
    template <class T> void Value(T value)
    {
        std::uint8_t bytes[sizeof(T)];
        le::Store(bytes, value);
        Append(bytes, sizeof bytes);
    }
    // Writes a fixed-size field: shorter text is padded with zeros, and text of size bytes or more
    // is cut with no terminator.
    void Text(const std::string& text, std::size_t size)
    {
        std::vector<std::uint8_t> bytes(size, 0);
        std::memcpy(bytes.data(), text.data(), std::min(size, text.size()));
        Append(bytes.data(), size);
    }
    // The record count is passed on without being compared with the bytes collected, which lets a
    // test announce more records than the payload holds.
    bool MakeBlock(VDataBlock& block, std::int32_t type, std::uint64_t records, std::uint32_t version) const
    {
        if (!block.Create(type, VElementType::UserDefined, bytes.size(), records, 0, version, VBlockLayout::Records,
                          VBlockCompression::Plain))
            return false;
        std::memcpy(block.GetWritableData(), bytes.data(), bytes.size());
        return true;
    }
    void Truncate(std::size_t n) { bytes.resize(n); }
    std::size_t Size() const { return bytes.size(); }

private:
    void Append(const std::uint8_t* data, std::size_t n) { bytes.insert(bytes.end(), data, data + n); }
    std::vector<std::uint8_t> bytes;
};

VCurve MakeCurve(std::initializer_list<VCurveMark> plan, std::initializer_list<VCurveMark> level)
{
    VCurve curve;
    for (const VCurveMark& mark : plan)
        curve.AddPlanMark(mark.index, mark.value);
    for (const VCurveMark& mark : level)
        curve.AddLevelMark(mark.index, mark.value);
    return curve;
}

// Builds a trapezoid of 30 frames with plan and level marks at the same frames: Consistent(100)
// has marks at 100, 110, 120 and 130, with zeros at both ends. Tests use it as the curve that
// passes the marking checks, and negative values give the mirrored curve.
VCurve Consistent(std::uint64_t first, double plan = 5, double level = 20)
{
    return MakeCurve({{first, 0}, {first + 10, plan}, {first + 20, plan}, {first + 30, 0}},
                     {{first, 0}, {first + 10, level}, {first + 20, level}, {first + 30, 0}});
}

class CurveListFile : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallDefaultDetectOptions();
        path = folder.Path() / testkit::RideFileName;
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(1, {100});
        ride.Write(path);
        // The ride has to be written before it is opened. ReadWrite is needed because tests store
        // blocks in the same file.
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        FillCoords(coords, 1000, 0);
    }

    // Members are destroyed in reverse order, so the file object goes before the folder that
    // contains it.
    TempFolder folder;
    std::filesystem::path path;
    VMainFile file;
    VAbsCoordData coords;
};

} // namespace

TEST_F(CurveListFile, RecordFormSkipsABrokenCurveAndReportsIt)
{
    InstallDefaultDetectOptions();
    VRecordBytes bytes;
    bytes.Curve({100, 110, 120, 130}, 50, 40);
    // Only this record has level 160 for plan 50; its neighbours have the same plan magnitude with
    // level 40 and are accepted.
    bytes.Curve({200, 210, 220, 230}, 50, 160);
    bytes.Curve({300, 310, 320, 330}, -50, -40);
    VDataBlock block;
    ASSERT_TRUE(bytes.MakeBlock(block, VCurveBlock::MARKS, 3, 1));
    VCurveList list;
    EXPECT_TRUE(list.LoadFromMarks(block, coords));
    EXPECT_TRUE(list.loaded);
    // The message numbers curves from 1 by their position in the block, and a skipped curve does
    // not make the load fail.
    EXPECT_EQ(L"Кривая 2 пропущена: некорректная разметка\n", list.message);
    ASSERT_EQ(2u, list.GetCount());
    // After the skip, the third record is item 1, and its mark at coordinate 310 lands on frame
    // 310.
    EXPECT_EQ(310u, list.GetItem(1).GetPlanMarks()[1].index);
    EXPECT_DOUBLE_EQ(-40, list.GetItem(1).GetLevelMarks()[1].value);
    EXPECT_FALSE(list.GetItem(0).IsModel());
}

TEST_F(CurveListFile, ModelRecordOfVersionFive)
{
    VRecordBytes bytes;
    bytes.Record(2);
    // In a model record the status, the five speeds and one more integer stand between the record
    // header and the first group, and the comment field closes the record. The order of these
    // calls is therefore the layout under test.
    bytes.Value<std::int32_t>(2);
    for (std::int32_t speed : {120, -1, 100, 80, 60})
        bytes.Value(speed);
    bytes.Value<std::int32_t>(0);
    bytes.Group(4);
    for (double x : {100.0, 110.0, 120.0, 130.0})
        bytes.Mark(0, x == 100.0 || x == 130.0 ? 0.0f : 50.0f, x);
    bytes.Group(4);
    for (double x : {100.0, 110.0, 120.0, 130.0})
        bytes.Mark(1, 0.0f, x);
    bytes.Text("у моста", 260);
    VDataBlock block;
    ASSERT_TRUE(bytes.MakeBlock(block, VCurveBlock::MODEL, 1, 5));
    VCurveList list;
    ASSERT_TRUE(list.LoadFromMarks(block, coords)) << list.message;
    ASSERT_EQ(1u, list.GetCount());
    const VCurve& curve = list.GetItem(0);
    EXPECT_TRUE(curve.IsModel());
    EXPECT_EQ(2, curve.GetStatus());
    EXPECT_EQ(L"у моста", curve.GetComment());
    EXPECT_EQ(120, curve.GetSpeeds().GetSpeed(7).GetValue());
    // The -1 among the five speeds means no speed is set, rather than a speed of -1.
    EXPECT_FALSE(curve.GetSpeeds().HasSpeed(4));
    EXPECT_EQ(100, curve.GetSpeeds().GetSpeed(PassengerCategory).GetValue());
    EXPECT_EQ(80, curve.GetSpeeds().GetSpeed(FreightCategory).GetValue());
    EXPECT_EQ(60, curve.GetSpeeds().GetSpeed(AverageWeightCategory).GetValue());
}

TEST_F(CurveListFile, CountsBeyondThePayloadFailTheLoad)
{
    VRecordBytes whole;
    whole.Curve({100, 110, 120, 130}, 50, 40);
    // A record count larger than the records, a cut mark list, and a group count of 2^32 - 1.
    VRecordBytes cut = whole;
    cut.Truncate(whole.Size() - 10);
    VRecordBytes groups;
    groups.Record(0xFFFFFFFFu);
    // The whole curve is 320 bytes, so with 5 records announced the data ends after the first one.
    // The cut copy has 310 bytes, leaving 18 of the last mark's 28. The third case is a lone
    // 32-byte header.
    const std::vector<std::pair<const VRecordBytes*, std::uint64_t>> cases{{&whole, 5}, {&cut, 1}, {&groups, 1}};
    for (const auto& [bytes, records] : cases)
    {
        VDataBlock block;
        ASSERT_TRUE(bytes->MakeBlock(block, VCurveBlock::MARKS, records, 1));
        VCurveList list;
        EXPECT_FALSE(list.LoadFromMarks(block, coords));
        EXPECT_FALSE(list.loaded);
        // In the first case one complete curve precedes the end of the data, yet it is not kept: a
        // failed load leaves no partial list.
        EXPECT_EQ(0u, list.GetCount());
        EXPECT_EQ(L"Неожиданный конец блока", list.message);
    }
    VCurveList empty;
    // A default-constructed block counts as a successful load of no curves even though the message
    // is set, so the result has to be judged by the return value and not by the message.
    EXPECT_TRUE(empty.LoadFromMarks(VDataBlock(), coords));
    EXPECT_TRUE(empty.loaded);
    EXPECT_EQ(L"Неожиданный конец блока", empty.message);
}

TEST_F(CurveListFile, SaveWritesTheTagFormThatLoadsBack)
{
    VCurveList list;
    // The list is built in memory, and Save would refuse it without this flag.
    list.loaded = true;
    VCurve model = Consistent(100);
    model.SetModel(true);
    model.SetComment(L"первая");
    list.Append(model);
    list.Append(Consistent(300, -5, -20));
    ASSERT_TRUE(list.Save(file, VCurveBlock::MODEL)) << list.message;

    VDataBlock block;
    ASSERT_TRUE(block.LoadByType(file, VCurveBlock::MODEL, VPayloadUse::Copy));
    VCurveList loaded;
    ASSERT_TRUE(loaded.LoadFromMarks(block, coords)) << loaded.message;
    ASSERT_EQ(2u, loaded.GetCount());
    // Marks are compared whole, so both frame indices and values must survive the way through the
    // file unchanged.
    EXPECT_EQ(list.GetItem(0).GetPlanMarks(), loaded.GetItem(0).GetPlanMarks());
    EXPECT_EQ(list.GetItem(1).GetLevelMarks(), loaded.GetItem(1).GetLevelMarks());
    EXPECT_EQ(L"первая", loaded.GetItem(0).GetComment());
    EXPECT_TRUE(loaded.GetItem(0).IsModel());
}

TEST_F(CurveListFile, UnreadableTagTreeLeavesTheStoredBlock)
{
    VDataBlock bad;
    std::vector<std::uint8_t> junk(40, 0xEE);
    ASSERT_TRUE(bad.Create(VCurveBlock::MARKS, VElementType::UserDefined, junk.size(), 3, 0, 1,
                           VBlockLayout::MultiRecord, VBlockCompression::Plain));
    std::memcpy(bad.GetWritableData(), junk.data(), junk.size());
    ASSERT_TRUE(bad.Write(file));

    VDataBlock block;
    ASSERT_TRUE(block.LoadByType(file, VCurveBlock::MARKS, VPayloadUse::Copy));
    VCurveList list;
    EXPECT_FALSE(list.LoadFromMarks(block, coords));
    EXPECT_FALSE(list.loaded);
    EXPECT_FALSE(list.message.empty());
    // The refusal protects stored data: saving an empty list removes the block, so a list left
    // empty by a failed load must not get that far.
    EXPECT_FALSE(list.Save(file, VCurveBlock::MARKS));
    EXPECT_GE(file.FindBlock(VCurveBlock::MARKS, 0), 0);
}

TEST_F(CurveListFile, SaveRules)
{
    VCurveList list;
    EXPECT_FALSE(list.Save(file, VCurveBlock::MARKS));
    EXPECT_EQ(L"Загрузка не производилась", list.message);

    list.loaded = true;
    list.Append(Consistent(100));
    // The list is loaded and its curve is consistent, so the block type alone causes this refusal.
    EXPECT_FALSE(list.Save(file, 16));
    ASSERT_TRUE(list.Save(file, VCurveBlock::MARKS));
    ASSERT_GE(file.FindBlock(VCurveBlock::MARKS, 0), 0);

    // An active curve of five plan marks is dropped; a consistent one stays.
    VCurve broken = Consistent(300);
    // The fifth plan mark leaves the curve with five plan marks against four level marks.
    broken.AddPlanMark(340, 0);
    list.Append(broken);
    list.Append(Consistent(500));
    list.SetActiveCurve(1);
    ASSERT_TRUE(list.Save(file, VCurveBlock::MARKS));
    // Save removes the broken curve from the list in memory as well, so the active index is reset
    // and the curve starting at 500 moves from slot 2 to slot 1.
    EXPECT_EQ(VCurveList::NO_CURVE, list.GetActiveIndex());
    ASSERT_EQ(2u, list.GetCount());
    EXPECT_EQ(500u, list.GetItem(1).GetPlanMarks().front().index);

    // An empty list removes the block.
    list.Clear();
    // This succeeds only because Clear keeps the loaded flag; an unloaded list would be refused.
    EXPECT_TRUE(list.Save(file, VCurveBlock::MARKS));
    EXPECT_TRUE(list.message.empty());
    EXPECT_LT(file.FindBlock(VCurveBlock::MARKS, 0), 0);
}

TEST(CurveList, ActiveCurveCannotBeLeftWithBrokenMarks)
{
    InstallDefaultDetectOptions();
    VCurveList list;
    for (std::uint64_t first : {100, 200, 300, 400})
        list.Append(Consistent(first));
    list.SetActiveCurve(1);
    EXPECT_EQ(1u, list.GetActiveIndex());
    // The active curve is edited in place into one whose plan changes sign from 5 to -5 and which
    // has no level marks. From here both switching to another curve and releasing this one are
    // refused, and the index stays at 1.
    list.GetItem(1) = MakeCurve({{200, 0}, {210, 5}, {220, -5}, {230, 0}}, {});
    list.SetActiveCurve(3);
    EXPECT_EQ(1u, list.GetActiveIndex());
    list.ReleaseActiveCurve();
    EXPECT_EQ(1u, list.GetActiveIndex());
    // Deleting is the way out of a broken active curve. Later curves move down, so slot 1 then
    // holds the one starting at 300.
    list.DeleteActive();
    EXPECT_EQ(VCurveList::NO_CURVE, list.GetActiveIndex());
    ASSERT_EQ(3u, list.GetCount());
    EXPECT_EQ(300u, list.GetItem(1).GetPlanMarks().front().index);
    list.SetActiveCurve(2);
    // Slot 2 is now the untouched curve starting at 400, so the release goes through.
    list.ReleaseActiveCurve();
    EXPECT_EQ(VCurveList::NO_CURVE, list.GetActiveIndex());
}

TEST(CurveList, LookupsByFrame)
{
    InstallDefaultDetectOptions();
    VAbsCoordData coords;
    FillCoords(coords, 1000, 0);
    VCurveList list;
    list.Append(Consistent(100, 5, 20));
    list.Append(Consistent(300, -25, -40));
    EXPECT_EQ(0u, list.FindByPlanMarks(115));
    // Both end marks belong to the curve: 330 is its last frame here, and 300, its first, is found
    // through the level marks below.
    EXPECT_EQ(1u, list.FindByPlanMarks(330));
    EXPECT_EQ(VCurveList::NO_CURVE, list.FindByPlanMarks(200));
    EXPECT_EQ(1u, list.FindByLevelMarks(300));
    EXPECT_DOUBLE_EQ(-40, list.GetLevelAt(315, coords));
    // Frame 105 is halfway up the ramp from 0 at 100 to 20 at 110, which gives 10.
    EXPECT_DOUBLE_EQ(10, list.GetLevelAt(105, coords));
    EXPECT_DOUBLE_EQ(0, list.GetLevelAt(200, coords));
    EXPECT_DOUBLE_EQ(-25, list.GetCurvatureAt(315, coords));
    // The radius is 50000 divided by the curvature magnitude, 50000 / 25 = 2000, and the sign is
    // dropped.
    EXPECT_DOUBLE_EQ(2000, list.GetRadiusAt(315, coords));
    // The two inner plan marks give -25 + -25 = -50; the level marks would have given -80.
    EXPECT_EQ(-50, list.GetMarkSumAt(315));
    EXPECT_EQ(0, list.GetMarkSumAt(500));

    list.SetActiveCurve(0);
    // Frame 110 does lie in a curve, but in the active one, which does not count as another.
    EXPECT_FALSE(list.IsInOtherCurve(110));
    EXPECT_TRUE(list.IsInOtherCurve(310));
    EXPECT_FALSE(list.IsInOtherCurve(250));

    // A curve without plan marks holds every frame.
    VCurveList open;
    open.Append(MakeCurve({}, {{5, 0}}));
    open.Append(Consistent(100));
    // Frame 110 also lies in the second curve, but the first match in list order wins.
    EXPECT_EQ(0u, open.FindByPlanMarks(110));
    EXPECT_EQ(0u, open.FindByPlanMarks(900));
}

TEST(CurveList, CopyFromAnotherRideLeavesOutCurvesOutsideIt)
{
    VScopedDetectOption option(L"INSTRUCTION", L"ЦП-617");
    VAbsCoordData source;
    FillCoords(source, 1000, 0);
    VAbsCoordData target;
    // The target covers 250 to 749. The curve at 100 lies before it, and the one from 740 to 770
    // runs past its end and is left out whole instead of being trimmed.
    FillCoords(target, 500, 250);
    VCurveList from;
    VCurve outside = Consistent(100);
    VCurve inside = Consistent(400);
    inside.SetStatus(3);
    inside.SetComment(L"перенесена");
    inside.SetModel(true);
    VSpeeds speeds;
    speeds.SetSpeed(PassengerCategory, 140);
    inside.SetSpeeds(speeds);
    from.Append(outside);
    from.Append(inside);
    from.Append(Consistent(740));

    VCurveList list;
    list.CopyFrom(from, source, target);
    EXPECT_TRUE(list.loaded);
    EXPECT_TRUE(list.message.empty());
    ASSERT_EQ(1u, list.GetCount());
    const VCurve& copy = list.GetItem(0);
    // Marks are carried over by coordinate, not by index: frame 400 is coordinate 400, which is
    // frame 400 - 250 = 150 in the target.
    EXPECT_EQ(150u, copy.GetPlanMarks().front().index);
    EXPECT_EQ(180u, copy.GetLevelMarks().back().index);
    EXPECT_EQ(3, copy.GetStatus());
    EXPECT_EQ(L"перенесена", copy.GetComment());
    EXPECT_TRUE(copy.IsModel());
    EXPECT_EQ(speeds, copy.GetSpeeds());
    EXPECT_EQ(3, copy.GetInstruction());
}

TEST(CurveList, DiffLevelAndItsUpdate)
{
    InstallDefaultDetectOptions();
    VAbsCoordData coords;
    FillCoords(coords, 100, 0);
    VParameter level;
    level.Create(100, 0, 30.0f);
    level.loaded = true;
    VCurveList list;
    list.Append(Consistent(10, 5, 20));
    VParameter diff;
    ASSERT_TRUE(ComputeDiffLevel(diff, list, level, coords));
    EXPECT_FLOAT_EQ(30, diff.GetItem(0));
    // The difference is the measured level minus the curve's level: 30 - 20 = 10 on the plateau,
    // and the full 30 at frame 0, outside the curve.
    EXPECT_FLOAT_EQ(10, diff.GetItem(25));

    list.GetItem(0).ShiftLevel(10);
    ASSERT_TRUE(UpdateDiffLevel(diff, list, level, coords, 0));
    // The shift raises the plateau from 20 to 30, so the difference at frame 25 falls to 30 - 30 =
    // 0.
    EXPECT_FLOAT_EQ(0, diff.GetItem(25));

    VParameter missing;
    level.loaded = false;
    EXPECT_FALSE(ComputeDiffLevel(missing, list, level, coords));
    // The reason for a failure is left in the output parameter, not in the list or in the level
    // parameter.
    EXPECT_EQ(L"Необходимый параметр не загружен", missing.message);
}

TEST(CurveList, LevelZeroLineFromTheMarking)
{
    InstallDefaultDetectOptions();
    VAbsCoordData coords;
    FillCoords(coords, 100, 0);
    VCurveList list;
    VParameter line;
    // An empty list is valid input and gives a zero line over the full coordinate range, and the
    // passport pointer may be null.
    ASSERT_TRUE(ComputeLevelZeroLine(line, list, coords, nullptr));
    ASSERT_EQ(100u, line.GetCount());
    for (float v : line.GetValues())
        EXPECT_FLOAT_EQ(0, v);

    // Without a passport the first segment starts at 0 and the last ends at the last mark's value.
    list.Append(MakeCurve({}, {{10, 8}, {20, 40}, {30, 40}, {40, 0}}));
    ASSERT_TRUE(ComputeLevelZeroLine(line, list, coords, nullptr));
    EXPECT_FLOAT_EQ(0, line.GetItem(10));
    // Halfway from 0 to 40 is 20. If the first mark's value of 8 were used as the start, this
    // would be 24.
    EXPECT_FLOAT_EQ(20, line.GetItem(15));
    EXPECT_FLOAT_EQ(40, line.GetItem(25));
    EXPECT_FLOAT_EQ(20, line.GetItem(35));
    EXPECT_FLOAT_EQ(0, line.GetItem(60));

    VAbsCoordData missing;
    // Coordinates that were never filled make the computation fail, unlike an empty curve list.
    EXPECT_FALSE(ComputeLevelZeroLine(line, list, missing, nullptr));
}

TEST(CurveList, PassportStraightNormsStayOutsideTheCurves)
{
    InstallDefaultDetectOptions();
    VAbsCoordData coords;
    FillCoords(coords, 100, 0);
    VCurveList list;
    list.Append(MakeCurve({}, {{10, 8}, {20, 40}, {30, 40}, {40, 0}}));
    // One straight-track norm record spans the whole ride: the curve's own level stays inside its marks.
    const VAprinfo aprinfo = BarePassport();
    VParameter line;
    ASSERT_TRUE(ComputeLevelZeroLine(line, list, coords, &aprinfo));
    // The marking is the same as in the test without a passport, and frames 25, 35 and 60 must
    // keep the values they had there.
    EXPECT_FLOAT_EQ(40, line.GetItem(25));
    EXPECT_FLOAT_EQ(20, line.GetItem(35));
    EXPECT_FLOAT_EQ(0, line.GetItem(60));
}
