/*
 * Tests for lists of records keyed by frame index: how they are read from a block of a ride file,
 * saved back, searched and copied to another ride. The fixture writes a synthetic ride to a
 * temporary folder and keeps the file open for reading and writing, so a test can save a list,
 * reopen the file and load into a fresh list. The checks rest on three pieces of shared list
 * state: the records, the message and the loaded flag, and saving a list that is not marked loaded
 * fails. The search, copy and bit tests at the end need no file and build their data in memory.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/VTagTreeBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VMagZazorList.h"
#include "calclib/dataset/VOpMarkList.h"
#include "calclib/dataset/VSpalaMarkerList.h"
#include "calclib/dataset/VUgonList.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

using testkit::VSyntheticRide;

namespace
{

// Block types of the lists, as the data set passes them.
constexpr std::int32_t OP_MARKS_BLOCK = 21;
constexpr std::int32_t MAG_ZAZOR_BLOCK = 130;
constexpr std::int32_t UGON_LEFT_BLOCK = 19;
constexpr std::int32_t RFID_BLOCK = 159;

// A 2 km ride of the test kit with its operator marks: kilometre posts at 0 and 1000 m, a bridge at 400 m, a
// switch at 1500 m.
VSyntheticRide SmallRide()
{
    // Two kilometre posts, the bridge and the switch make exactly four marks, the count that the
    // load test relies on. Adding an object here changes that count.
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000});
    ride.AddBridge({400, 420});
    ride.AddSwitch({1500, 1, L"7"});
    return ride;
}

// Writes a block of 8-byte records (frame index, word) with the given header sizes.
void WriteRecordBlock(VBaseDataFile& file, std::int32_t type,
                      const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs, std::uint64_t recordSize = 8,
                      std::uint64_t extraBytes = 0)
{
    // The length is what the block really holds, while recordSize is only what the header claims.
    // Two pairs with 4 extra bytes give 20 bytes for 2 records, so a test can make either value
    // disagree with the 8-byte layout.
    const std::uint64_t length = 8 * pairs.size() + extraBytes;
    VDataBlock block;
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on with a
    // block that was not written.
    ASSERT_TRUE(block.Create(type, VElementType::UserDefined, length, pairs.size(), recordSize, 1,
                             VBlockLayout::Records, VBlockCompression::Plain));
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        // Record i starts at byte 8 * i: the frame index comes first and the data word 4 bytes
        // later, both little-endian whatever the host's byte order is.
        le::Store(block.GetWritableData() + 8 * i, pairs[i].first);
        le::Store(block.GetWritableData() + 8 * i + 4, pairs[i].second);
    }
    ASSERT_TRUE(block.Write(file));
}

// Members are destroyed in reverse order of declaration, so file goes before folder. Keep that
// order, or the folder would be removed while the file object still exists.
class IndexList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        // Opened for writing as well, because the tests put their own blocks into the same file.
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    }
    // Closing and opening again makes the following reads start from the file as it was left, not
    // from what the file object held during the save.
    void Reopen()
    {
        file.Close();
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    }
    std::uint64_t Frames() const { return ride.GetFrameCount(); }

    TempFolder folder;
    std::filesystem::path path;
    VSyntheticRide ride = SmallRide();
    VMainFile file;
};

} // namespace

TEST_F(IndexList, OperatorMarksLoadFromTheRideAsTheCarWroteThem)
{
    VOpMarkList marks;
    // A list that was never loaded already carries a message, which a successful load has to
    // clear.
    EXPECT_EQ(marks.message, L"Загрузка не производилась");
    ASSERT_TRUE(marks.Load(file, OP_MARKS_BLOCK, Frames())) << marks.message;
    EXPECT_TRUE(marks.loaded);
    EXPECT_TRUE(marks.message.empty());
    EXPECT_EQ(marks.GetFrameCount(), Frames());
    // ASSERT and not EXPECT, because GetItem throws for a position outside the list and the checks
    // below would end in an exception.
    ASSERT_EQ(marks.GetCount(), 4u);
    EXPECT_EQ(marks.GetItem(0).GetKindText(), L"км столб");
    EXPECT_EQ(marks.GetItem(1).index, ride.GetFrame(400));
    EXPECT_EQ(marks.GetItem(1).GetKindText(), L"мост");
    EXPECT_EQ(marks.GetItem(2).index, ride.GetFrame(1000));
    EXPECT_EQ(marks.GetItem(3).GetTypeId(), 4);
    // Valid positions are 0 to 3, so the count itself is the first position that throws.
    EXPECT_THROW(marks.GetItem(4), std::out_of_range);
    // The argument is a frame and the result a position: frame 4000, the post at 1000 m, is record
    // 2.
    EXPECT_EQ(marks.FindByIndex(ride.GetFrame(1000)), 2);
}

TEST_F(IndexList, RecordsAtOrBeyondTheFrameCountAreDropped)
{
    // The kilometre post at 1000 m lies at frame 4000: with 4000 frames it is not loaded, the others are.
    VOpMarkList marks;
    // The limit is exclusive. Frame 4000 is not below 4000 and the switch at 1500 m lies at frame
    // 6000, so both go, while frames 0 and 1600 stay.
    ASSERT_TRUE(marks.Load(file, OP_MARKS_BLOCK, ride.GetFrame(1000)));
    ASSERT_EQ(marks.GetCount(), 2u);
    EXPECT_EQ(marks.GetItem(1).index, ride.GetFrame(400));
    // The list reports the limit it was given, not the number of frames in the ride.
    EXPECT_EQ(marks.GetFrameCount(), ride.GetFrame(1000));
}

TEST_F(IndexList, ALoadedListIsNotReadAgain)
{
    VOpMarkList marks;
    ASSERT_TRUE(marks.Load(file, OP_MARKS_BLOCK, Frames()));
    // The extra mark shows whether the second load reads the block: a fresh read would bring back
    // the 4 marks of the file, while an untouched list holds 5.
    marks.Add(VOpMark{7, {}});
    ASSERT_TRUE(marks.Load(file, OP_MARKS_BLOCK, Frames()));
    EXPECT_EQ(marks.GetCount(), 5u);
}

TEST_F(IndexList, BlocksWithWrongSizesLeaveTheListEmptyAndNotLoaded)
{
    struct Case
    {
        const char* name;
        std::uint64_t recordSize;
        std::uint64_t extraBytes;
    };
    // The first case has a wrong record size in the header with the right 16 bytes of data. The
    // second has the right record size but 20 bytes where 2 records need 16.
    const std::vector<Case> cases = {{"record size 12", 12, 0}, {"data not 8 x count", 8, 4}};
    // The lists are separate types, so each is wrapped in a function of one signature. The list
    // lives only inside the call, hence its message, count and flag go out through references.
    const std::vector<std::function<bool(VBaseDataFile&, std::int32_t, std::wstring&, std::uint64_t&, bool&)>> loaders =
        {
            [](VBaseDataFile& f, std::int32_t t, std::wstring& m, std::uint64_t& n, bool& l)
            {
                VOpMarkList list;
                // The limit of 1000 lies far above the frames 1 and 2 of the block, so an empty
                // list can't be the work of the frame limit.
                const bool r = list.Load(f, t, 1000);
                m = list.message, n = list.GetCount(), l = list.loaded;
                return r;
            },
            [](VBaseDataFile& f, std::int32_t t, std::wstring& m, std::uint64_t& n, bool& l)
            {
                VMagZazorList list;
                const bool r = list.Load(f, t, 1000);
                m = list.message, n = list.GetCount(), l = list.loaded;
                return r;
            },
            [](VBaseDataFile& f, std::int32_t t, std::wstring& m, std::uint64_t& n, bool& l)
            {
                VSpalaMarkerList list;
                const bool r = list.Load(f, t, 1000);
                m = list.message, n = list.GetCount(), l = list.loaded;
                return r;
            },
            [](VBaseDataFile& f, std::int32_t t, std::wstring& m, std::uint64_t& n, bool& l)
            {
                VUgonList list;
                const bool r = list.Load(f, t, 1000);
                m = list.message, n = list.GetCount(), l = list.loaded;
                return r;
            },
        };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteRecordBlock(file, 300, {{1, 1}, {2, 2}}, c.recordSize, c.extraBytes);
        // Taken after the block is written, so that any growth found later could come only from
        // the refused loads.
        const std::uint64_t sizeBefore = file.GetFileSize();
        for (const auto& load : loaders)
        {
            std::wstring message;
            // The count and the flag start at values opposite to the expected ones, so a loader
            // that left them alone would be noticed.
            std::uint64_t count = 99;
            bool loaded = true;
            EXPECT_FALSE(load(file, 300, message, count, loaded));
            EXPECT_EQ(message, L"Некорректная версия или размер записи");
            EXPECT_EQ(count, 0u);
            EXPECT_FALSE(loaded);
        }
        EXPECT_EQ(file.GetFileSize(), sizeBefore);
    }
}

TEST_F(IndexList, AMissingBlockGivesTheReadersText)
{
    VSpalaMarkerList labels;
    // The small ride has no block of this type. The load then fails with a text of its own,
    // different from the one for wrong sizes.
    EXPECT_FALSE(labels.Load(file, RFID_BLOCK, Frames()));
    EXPECT_EQ(labels.message, L"Отсутствует блок данных в файле");
    EXPECT_FALSE(labels.loaded);
}

TEST_F(IndexList, RecordFormListsComeBackAsSaved)
{
    VOpMarkList marks;
    VOpMark plain{12, {}};
    plain.flags[0] = true;
    plain.flags[14] = true;
    marks.Add(plain);
    VMagZazorList gaps;
    // The three records cover first alone, second alone and both together, which are stored below
    // as the words 1, 2 and 3.
    gaps.Add({5, true, false});
    gaps.Add({9, false, true});
    gaps.Add({11, true, true});
    VSpalaMarkerList labels;
    // A negative value shows that the sign survives the way through an unsigned 32-bit word.
    labels.Add({3, -77});
    labels.Add({8, 123456});
    // A list filled by hand counts as loaded only once someone says so.
    EXPECT_FALSE(marks.Save(file, OP_MARKS_BLOCK));
    EXPECT_EQ(marks.message, L"Загрузка не производилась");
    marks.loaded = gaps.loaded = labels.loaded = true;
    ASSERT_TRUE(marks.Save(file, OP_MARKS_BLOCK)) << marks.message;
    ASSERT_TRUE(gaps.Save(file, MAG_ZAZOR_BLOCK));
    ASSERT_TRUE(labels.Save(file, RFID_BLOCK));
    Reopen();

    VDataBlock block;
    // The block is read raw as well, because a save and a load that shared the same mistake would
    // still agree with each other.
    ASSERT_TRUE(block.LoadByType(file, MAG_ZAZOR_BLOCK, VPayloadUse::Copy));
    EXPECT_EQ(block.GetElementType(), VElementType::UserDefined);
    EXPECT_EQ(block.GetRecordSize(), 8u);
    EXPECT_EQ(block.GetRecordCount(), 3u);
    // The words lie at 8 * i + 4, so at bytes 4, 12 and 20 for the three records.
    EXPECT_EQ(le::U32(block.GetData() + 4), 1u);
    EXPECT_EQ(le::U32(block.GetData() + 12), 2u);
    EXPECT_EQ(le::U32(block.GetData() + 20), 3u);

    VOpMarkList marksBack;
    VMagZazorList gapsBack;
    VSpalaMarkerList labelsBack;
    ASSERT_TRUE(marksBack.Load(file, OP_MARKS_BLOCK, Frames()));
    ASSERT_TRUE(gapsBack.Load(file, MAG_ZAZOR_BLOCK, Frames()));
    ASSERT_TRUE(labelsBack.Load(file, RFID_BLOCK, Frames()));
    // One mark and not five: saving replaced the four marks that the ride was written with.
    ASSERT_EQ(marksBack.GetCount(), 1u);
    EXPECT_EQ(marksBack.GetItem(0).index, 12u);
    EXPECT_EQ(marksBack.GetItem(0).flags, plain.flags);
    ASSERT_EQ(gapsBack.GetCount(), 3u);
    EXPECT_TRUE(gapsBack.GetItem(2).first && gapsBack.GetItem(2).second);
    EXPECT_FALSE(gapsBack.GetItem(1).first);
    ASSERT_EQ(labelsBack.GetCount(), 2u);
    EXPECT_EQ(labelsBack.GetItem(0).value, -77);
    EXPECT_EQ(labelsBack.GetItem(1).value, 123456);
}

TEST_F(IndexList, SavingAnEmptyLoadedListRemovesItsBlock)
{
    VOpMarkList marks;
    ASSERT_TRUE(marks.Load(file, OP_MARKS_BLOCK, Frames()));
    // Every mark removed by the user: the list stays loaded and empty.
    marks.Reset();
    // Save turns down a list that is not marked loaded, so the flag must be set again for the
    // empty list to count as a real result.
    marks.loaded = true;
    ASSERT_TRUE(marks.Save(file, OP_MARKS_BLOCK));
    EXPECT_LT(file.FindBlock(OP_MARKS_BLOCK, 0), 0);
    // With the block already gone, saving the empty list again has nothing to remove and still
    // succeeds.
    EXPECT_TRUE(marks.Save(file, OP_MARKS_BLOCK));
    EXPECT_TRUE(marks.message.empty());
    // Blocks of other types must survive the removal.
    EXPECT_GE(file.FindBlock(GetParameterDataType(PRM_ABS_COORD), 0), 0);
}

TEST_F(IndexList, CreepListsAreSavedInTagFormAndOlderRecordBlocksStillLoad)
{
    // The frames are out of order on purpose, and the third record lies exactly at the frame
    // count, the first index that is dropped. The floats are stored by their bit patterns, as the
    // record has only a 32-bit word for the value.
    WriteRecordBlock(file, UGON_LEFT_BLOCK,
                     {{40, std::bit_cast<std::uint32_t>(2.5f)},
                      {10, std::bit_cast<std::uint32_t>(-1.25f)},
                      {static_cast<std::uint32_t>(Frames()), std::bit_cast<std::uint32_t>(9.f)}});
    VUgonList creep;
    // LoadSorted puts frame 10 before frame 40, the order FindByIndex is used with below.
    ASSERT_TRUE(creep.LoadSorted(file, UGON_LEFT_BLOCK, Frames())) << creep.message;
    ASSERT_EQ(creep.GetCount(), 2u);
    EXPECT_EQ(creep.GetItem(0).index, 10u);
    EXPECT_FLOAT_EQ(creep.GetItem(0).value, -1.25f);
    // Index and value fill all 8 bytes of a record, so this form has no room for the corrupt mark
    // and it comes back false.
    EXPECT_FALSE(creep.GetItem(0).corrupt);
    EXPECT_EQ(creep.FindByIndex(40), 1);

    creep.GetItem(1).corrupt = true;
    ASSERT_TRUE(creep.Save(file, UGON_LEFT_BLOCK));
    Reopen();
    VDataBlock block;
    ASSERT_TRUE(block.LoadByType(file, UGON_LEFT_BLOCK, VPayloadUse::Copy));
    // The save changed the form of the block under the same type: single records went in, a
    // multi-record block comes out.
    EXPECT_TRUE(block.IsMultiRecord());
    VTagTree tree;
    ASSERT_TRUE(VTagTreeBlock::LoadFromDataFile(tree, file, UGON_LEFT_BLOCK));
    EXPECT_EQ(tree.GetRecordCount(), 2);
    // Keys are made of the record position and the field name. The default of -1 differs from both
    // possible marks, so a missing key can't pass for a stored one.
    EXPECT_EQ(tree.GetInt(L"1.corrupt", -1), 1);
    EXPECT_DOUBLE_EQ(tree.GetDouble(L"0.value", 0), -1.25);

    VUgonList back;
    ASSERT_TRUE(back.Load(file, UGON_LEFT_BLOCK, Frames()));
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(back.GetItem(1).index, 40u);
    EXPECT_FLOAT_EQ(back.GetItem(1).value, 2.5f);
    EXPECT_TRUE(back.GetItem(1).corrupt);
}

TEST_F(IndexList, CreepRecordsInTagFormTakeDefaultsForMissingKeys)
{
    VTagTree tree;
    tree.SetInt(L"0.index", 7);
    tree.SetDouble(L"0.value", 3.5);
    // Record 1 has no keys at all; the tag form keeps records beyond the frame count.
    tree.SetInt(L"2.index", static_cast<std::int64_t>(Frames()) + 5);
    tree.SetInt(L"2.corrupt", 1);
    // The count makes record 1 exist although no key mentions it. Loading gives it index 0, value
    // 0 and no corrupt mark instead of skipping it, so the positions of later records don't shift.
    tree.SetRecordCount(3);
    ASSERT_TRUE(VTagTreeBlock::SaveToDataFile(tree, file, UGON_LEFT_BLOCK));
    VUgonList creep;
    ASSERT_TRUE(creep.Load(file, UGON_LEFT_BLOCK, Frames()));
    ASSERT_EQ(creep.GetCount(), 3u);
    EXPECT_EQ(creep.GetItem(0).index, 7u);
    EXPECT_FALSE(creep.GetItem(0).corrupt);
    EXPECT_EQ(creep.GetItem(1).index, 0u);
    EXPECT_FLOAT_EQ(creep.GetItem(1).value, 0);
    EXPECT_FALSE(creep.GetItem(1).corrupt);
    EXPECT_EQ(creep.GetItem(2).index, Frames() + 5);
    EXPECT_TRUE(creep.GetItem(2).corrupt);
}

TEST_F(IndexList, ACreepRecordCountBeyondTheStoredEntriesIsRefused)
{
    VTagTree tree;
    tree.SetInt(L"0.index", 7);
    // Missing keys take defaults, so a loader that trusted this count would go on making default
    // records up to a million million. The count has to be checked against the stored entries
    // first.
    tree.SetRecordCount(1'000'000'000'000);
    ASSERT_TRUE(VTagTreeBlock::SaveToDataFile(tree, file, UGON_LEFT_BLOCK));
    VUgonList creep;
    EXPECT_FALSE(creep.Load(file, UGON_LEFT_BLOCK, Frames()));
    EXPECT_EQ(creep.message, L"Некорректный блок данных");
    EXPECT_EQ(creep.GetCount(), 0u);
    EXPECT_FALSE(creep.loaded);
}

TEST(IndexListSearch, FindByIndexGivesTheFirstRecordOfTheFrameOrMinusOne)
{
    VSpalaMarkerList labels;
    EXPECT_EQ(labels.FindByIndex(0), -1);
    // Each value equals its position. Frame 5 fills positions 1 to 3, and a search that stops at
    // any match could return 2 or 3 instead of the first.
    for (std::uint64_t index : {2, 5, 5, 5, 9})
        labels.Add({index, static_cast<std::int32_t>(labels.GetCount())});
    EXPECT_EQ(labels.FindByIndex(5), 1);
    EXPECT_EQ(labels.FindByIndex(2), 0);
    EXPECT_EQ(labels.FindByIndex(9), 4);
    // Absent frames are tried between two records, before the first and after the last.
    EXPECT_EQ(labels.FindByIndex(6), -1);
    EXPECT_EQ(labels.FindByIndex(1), -1);
    EXPECT_EQ(labels.FindByIndex(100), -1);
}

TEST(IndexListCopy, RecordsMoveToTheNearestFrameOfTheOtherRide)
{
    // The source ride runs 0 ... 99 m in steps of 1 m; this ride 50.2 ... 149.7 m in steps of 0.5 m.
    VAbsCoordData source;
    source.Create(100, 1, 0.0);
    for (std::uint64_t i = 0; i < 100; ++i)
        source.GetItem(i) = static_cast<double>(i);
    VAbsCoordData target;
    target.Create(200, 1, 0.0);
    for (std::uint64_t i = 0; i < 200; ++i)
        target.GetItem(i) = 50.2 + 0.5 * static_cast<double>(i);

    VOpMarkList marks;
    // In the source, frame numbers equal metres. Frame 150 has no coordinate there, as the source
    // ends at frame 99.
    for (std::uint64_t index : {10, 60, 80, 150})
        marks.Add(VOpMark{index, {}});
    VOpMarkList copy;
    // This record must vanish: the copy replaces the contents of the list, so the count below is 2
    // and not 3.
    copy.Add(VOpMark{1, {}});
    ASSERT_TRUE(copy.CopyFrom(marks, source, target));
    EXPECT_TRUE(copy.loaded);
    EXPECT_TRUE(copy.message.empty());
    EXPECT_EQ(copy.GetFrameCount(), 0u);
    // 10 m lies before this ride and frame 150 beyond the source: both go.
    ASSERT_EQ(copy.GetCount(), 2u);
    // 60 m is (60 - 50.2) / 0.5 = 19.6 steps into this ride, so the nearest frame is 20, at 60.2
    // m. Likewise 80 m goes to frame 60, at 80.2 m.
    EXPECT_NEAR(target.GetItem(copy.GetItem(0).index), 60, 0.5);
    EXPECT_NEAR(target.GetItem(copy.GetItem(1).index), 80, 0.5);

    VAbsCoordData far;
    far.Create(10, 1, 0.0);
    for (std::uint64_t i = 0; i < 10; ++i)
        far.GetItem(i) = 5000 + static_cast<double>(i);
    VMagZazorList gaps;
    gaps.Add({20, true, false});
    VMagZazorList none;
    // Rides that don't overlap are no failure: the copy succeeds and leaves a loaded list without
    // records.
    ASSERT_TRUE(none.CopyFrom(gaps, source, far));
    EXPECT_TRUE(none.loaded);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST(MagZazor, FrameMarkBitsGoBothWays)
{
    struct Case
    {
        std::uint8_t byte;
        bool first;
        bool second;
        std::uint16_t word;
    };
    // 0x9F holds the bits other than the two marks, so it must read as no mark. Joined with 0x60
    // it gives 0xFF, where the other bits must not leak into the word.
    const std::vector<Case> cases = {
        {0x00, false, false, 0x0000},      {0x40, true, false, 0x4000},  {0x20, false, true, 0x2000},
        {0x60 | 0x9F, true, true, 0x6000}, {0x9F, false, false, 0x0000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.byte));
        VMagZazor mark;
        // The result tells whether either mark is set. The index is stored in both cases, as the
        // next check shows for the bytes without marks.
        EXPECT_EQ(mark.FromFrameByte(c.byte, 321), c.first || c.second);
        EXPECT_EQ(mark.index, 321u);
        EXPECT_EQ(mark.first, c.first);
        EXPECT_EQ(mark.second, c.second);
        // The marks keep their places within the byte and move to the high half of the word: 0x40
        // becomes 0x4000.
        EXPECT_EQ(mark.GetFrameBits(), c.word);
        // The frame builder puts the high byte of the word into byte 127, where the import reads it.
        VMagZazor back;
        back.FromFrameByte(static_cast<std::uint8_t>(mark.GetFrameBits() >> 8), 0);
        EXPECT_EQ(back.first, c.first);
        EXPECT_EQ(back.second, c.second);
    }
}
