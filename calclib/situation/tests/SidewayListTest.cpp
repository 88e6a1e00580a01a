/*
 * Checks how a list of sideway entries is stored in a ride file, queried by point, moved to
 * another ride and used to exclude oversteps. The storage tests run on a synthetic ride opened for
 * writing in a temporary folder, where a list must be marked loaded before it can be saved. The
 * query tests build lists in memory and need no file. Entries hold point indices, so tests that
 * deal in metres pair the list with coordinates 1 m apart.
 */
#include "baselib/platform/WidePaths.h"
#include "calclib/situation/VSidewayList.h"

#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/params/VAbsCoordData.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

constexpr std::int32_t SIDEWAYS_BLOCK = 131;
// Stands for "no entry here" in the results of FindEntry, since 0 is a valid position.
constexpr std::uint64_t NONE = std::numeric_limits<std::uint64_t>::max();

// The file is declared after the folder, so it is destroyed first, while the folder object still
// exists.
class SidewayFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.Path() / testkit::RideFileName;
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(1, {100});
        ride.Write(path);
        // Opened for writing because the tests add and remove blocks in the ride just written.
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    }

    // A block of the sideway type with the given record size and count over the bytes.
    void WriteRawBlock(std::uint64_t recordSize, std::uint64_t count, std::uint64_t bytes)
    {
        // Builds the block directly instead of through VSidewayList::Save, so that the three sizes
        // can contradict each other. A failed ASSERT here leaves only this helper; the calling
        // test goes on.
        VDataBlock block;
        ASSERT_TRUE(block.Create(SIDEWAYS_BLOCK, VElementType::UserDefined, bytes, count, recordSize, 1,
                                 VBlockLayout::Records, VBlockCompression::Plain));
        ASSERT_TRUE(block.Write(file));
    }

    TempFolder folder;
    std::filesystem::path path;
    VMainFile file;
};

VSidewayList Loaded(std::initializer_list<VSideway> entries)
{
    VSidewayList list;
    for (const VSideway& entry : entries)
        list.Add(entry);
    // Add does not set this flag, and Save refuses a list without it.
    list.loaded = true;
    return list;
}

// Points 1 m apart from the first coordinate.
void FillCoords(VAbsCoordData& coords, std::uint64_t count, double first)
{
    coords.Create(count, 1, 0);
    // Point i lies at first + i, so with first = 1000 point 10 is at 1010 m.
    for (std::uint64_t i = 0; i < count; ++i)
        coords.GetItem(i) = first + static_cast<double>(i);
}

// What the exclusion needs of an overstep: its closed range and its exclusion operation.
struct VTestOverstep
{
    zel::interval<double> range;
    std::wstring reason;

    zel::interval<double> GetRange() const { return range; }
    void Exclude(const std::wstring& text) { reason = text; }
};

} // namespace

TEST_F(SidewayFile, EntriesOutsideTheRideOrEmptyAreDroppedOnLoad)
{
    // With 100 points only the first and fourth entries survive: 30 to 30 is empty, 70 to 65 runs
    // backwards, and 40 to 100 ends one past the last valid index, 99.
    VSidewayList list = Loaded({{10, 20, 1}, {30, 30, 2}, {40, 100, 1}, {50, 60, 3}, {70, 65, 4}});
    ASSERT_TRUE(list.Save(file, SIDEWAYS_BLOCK)) << list.message;
    EXPECT_TRUE(list.message.empty());

    VSidewayList read;
    // A new list already carries a message, so an empty one after Load shows that the load cleared
    // it.
    EXPECT_EQ(L"Загрузка не производилась", read.message);
    ASSERT_TRUE(read.Load(file, SIDEWAYS_BLOCK, 100)) << read.message;
    ASSERT_EQ(2u, read.GetCount());
    EXPECT_EQ(10u, read.GetItem(0).start);
    EXPECT_EQ(20u, read.GetItem(0).end);
    EXPECT_EQ(SIDEWAY_UNMARKED, read.GetItem(1).kind);
    EXPECT_EQ(100u, read.GetPointCount());
    EXPECT_TRUE(read.message.empty());
}

TEST_F(SidewayFile, ABlockWhoseSizesDoNotFitIsRefused)
{
    struct Case
    {
        std::uint64_t recordSize;
        std::uint64_t count;
        std::uint64_t bytes;
    };
    // The first case is consistent in itself (16 * 2 = 32), so it is refused for its record size.
    // The other two have a product that misses the byte count: 12 * 1000 against 12, and 12 * 2 =
    // 24 against 36.
    for (const Case& c : {Case{16, 2, 32}, Case{12, 1000, 12}, Case{12, 2, 36}})
    {
        SCOPED_TRACE(c.count);
        WriteRawBlock(c.recordSize, c.count, c.bytes);
        VSidewayList list;
        EXPECT_FALSE(list.Load(file, SIDEWAYS_BLOCK, 100));
        EXPECT_EQ(L"Некорректная версия или размер записи", list.message);
        EXPECT_FALSE(list.loaded);
        EXPECT_EQ(0u, list.GetCount());
    }
}

TEST_F(SidewayFile, SavingAnEmptyListRemovesTheBlockAndAnUnloadedListIsNotSaved)
{
    VSidewayList list = Loaded({{10, 20, 1}});
    ASSERT_TRUE(list.Save(file, SIDEWAYS_BLOCK));
    // FindBlock gives a position from 0 up, or a negative number when there is no such block.
    ASSERT_GE(file.FindBlock(SIDEWAYS_BLOCK, 0), 0);
    VSidewayList empty = Loaded({});
    // Saving an empty list counts as a success, although afterwards the file holds no block of
    // this type.
    EXPECT_TRUE(empty.Save(file, SIDEWAYS_BLOCK));
    EXPECT_LT(file.FindBlock(SIDEWAYS_BLOCK, 0), 0);

    VSidewayList unloaded;
    unloaded.Add({10, 20, 1});
    EXPECT_FALSE(unloaded.Save(file, SIDEWAYS_BLOCK));
    EXPECT_EQ(L"Загрузка не производилась", unloaded.message);
    // The block was already gone, so this shows that the refused save wrote nothing.
    EXPECT_LT(file.FindBlock(SIDEWAYS_BLOCK, 0), 0);
    VSidewayList missing;
    EXPECT_FALSE(missing.Load(file, SIDEWAYS_BLOCK, 100));
    EXPECT_FALSE(missing.message.empty());
}

TEST(SidewayList, PointAndRangeTests)
{
    const VSidewayList list = Loaded({{10, 20, SIDEWAY_EXIT}, {30, 40, SIDEWAY_CURVE_HALF}});
    struct Case
    {
        std::uint64_t i;
        bool onSideway;
        std::uint64_t entry;
    };
    // The two queries differ in kind and in bounds. IsOnSideway counts both ends (10 and 20) but
    // answers only for the exit, so 35 on the half curve gives false. FindEntry takes either kind
    // but leaves the ends out: 15 gives entry 0, while 10 and 20 give none.
    for (const Case& c : {Case{9, false, NONE}, Case{10, true, NONE}, Case{15, true, 0}, Case{20, true, NONE},
                          Case{30, false, NONE}, Case{35, false, 1}, Case{40, false, NONE}})
    {
        SCOPED_TRACE(c.i);
        EXPECT_EQ(c.onSideway, list.IsOnSideway(c.i));
        EXPECT_EQ(c.entry, list.FindEntry(c.i));
    }
    // Touching the start of an entry is enough, as is covering an entry or lying within it.
    // Starting inside an entry and ending past it is not: 35 to 45 gives false against 30 to 40.
    EXPECT_TRUE(list.HasSidewayIn(0, 10));
    EXPECT_TRUE(list.HasSidewayIn(25, 45));
    EXPECT_TRUE(list.HasSidewayIn(32, 38));
    EXPECT_FALSE(list.HasSidewayIn(21, 29));
    EXPECT_FALSE(list.HasSidewayIn(35, 45));

    EXPECT_EQ(1.0, list.GetCoveredFraction(12, 18));
    EXPECT_EQ(1.0, list.GetCoveredFraction(10, 20));
    // From 15 to 25 the first entry covers 5 of 10 points. From 0 to 40 both entries count,
    // whatever their kind: (10 + 10) / 40.
    EXPECT_DOUBLE_EQ(0.5, list.GetCoveredFraction(15, 25));
    EXPECT_DOUBLE_EQ(0.5, list.GetCoveredFraction(0, 40));
    EXPECT_EQ(0.0, list.GetCoveredFraction(21, 29));
    // A range of no length yields 0 instead of a division by zero.
    EXPECT_EQ(0.0, list.GetCoveredFraction(25, 25));
    EXPECT_EQ(0.0, Loaded({}).GetCoveredFraction(0, 10));
}

TEST(SidewayList, ACopyMovesTheEntriesByTheirCoordinates)
{
    // The other ride starts 50 m further on, with the same 1 m step.
    VAbsCoordData coords;
    FillCoords(coords, 100, 0);
    VAbsCoordData otherCoords;
    FillCoords(otherCoords, 100, 50);
    // Points 10 to 20 of the other ride lie at 60 to 70 m, which are points 60 to 70 here. Points
    // 45 to 60 lie at 95 to 110 m, past the last coordinate of 99 m, so that entry is dropped.
    const VSidewayList other = Loaded({{10, 20, SIDEWAY_EXIT}, {45, 60, SIDEWAY_WAY}});
    VSidewayList list;
    ASSERT_TRUE(list.CopyFrom(other, otherCoords, coords));
    EXPECT_TRUE(list.loaded);
    EXPECT_EQ(0u, list.GetPointCount());
    ASSERT_EQ(1u, list.GetCount());
    EXPECT_EQ(60u, list.GetItem(0).start);
    EXPECT_EQ(70u, list.GetItem(0).end);
}

TEST(SidewayList, OverstepsOnAnExitAreExcluded)
{
    VAbsCoordData coords;
    FillCoords(coords, 100, 1000);
    const VSidewayList list = Loaded({{10, 20, SIDEWAY_EXIT}, {40, 60, SIDEWAY_CURVE_HALF}});
    // The exit spans 1010 to 1020 m. The first two oversteps only touch its ends and still count;
    // the third starts 1 m past it; the fourth lies on the half curve, whose kind excludes
    // nothing. The null pointer must be skipped.
    const std::deque<std::shared_ptr<VTestOverstep>> oversteps{
        std::make_shared<VTestOverstep>(VTestOverstep{{1005, 1010}, {}}),
        std::make_shared<VTestOverstep>(VTestOverstep{{1020, 1030}, {}}),
        std::make_shared<VTestOverstep>(VTestOverstep{{1021, 1030}, {}}),
        std::make_shared<VTestOverstep>(VTestOverstep{{1045, 1050}, {}}), nullptr};
    list.ExcludeOversteps(oversteps, coords);
    EXPECT_EQ(L"Съезд на боковой путь", oversteps[0]->reason);
    EXPECT_EQ(L"Съезд на боковой путь", oversteps[1]->reason);
    EXPECT_TRUE(oversteps[2]->reason.empty());
    EXPECT_TRUE(oversteps[3]->reason.empty());
}

TEST(SidewayList, KindTexts)
{
    struct Case
    {
        std::int32_t kind;
        std::wstring text;
        std::wstring shortText;
    };
    // Kinds 0 and 5 lie just outside the known 1 to 4 and give the "undefined" text with an empty
    // short text.
    for (const Case& c : {Case{1, L"Боковой путь", L"Съезд"}, Case{2, L"Половина кривой", L"Крив."},
                          Case{3, L"Боковой путь или неразмеченная кривая", L"?"}, Case{4, L"Путь", L"Путь"},
                          Case{0, L"Неопределено", L""}, Case{5, L"Неопределено", L""}})
    {
        EXPECT_EQ(c.text, SidewayKindText(c.kind));
        EXPECT_EQ(c.shortText, SidewayShortKindText(c.kind));
    }
}
