/*
 * Checks two record lists of a ride, the rail joints with their gap values and the control areas.
 * The fixture tests write a block into a fresh file, as raw bytes or through a tag tree, then load
 * it through the list and compare records, flags and messages. The tests without the fixture build
 * their lists in memory with ListOf and exercise shifting, searching, interpolation and copying by
 * coordinate. Joint lists are compared through the plain Record type, which holds the same frame,
 * value and corrupt flag as the list's own records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"
#include "calclib/params/SlidingWindows.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"
#include "calclib/params/tests/TempHome.h"
#include "calclib/signal/VControlArea.h"
#include "calclib/signal/VZazor.h"

namespace
{

// Data types under which the blocks are stored; the same number has to be given when writing a raw
// block and when loading the list from it.
constexpr std::int32_t ZAZOR_LEFT_BLOCK = 113;
constexpr std::int32_t CONTROL_AREA_BLOCK = 157;

// A ride file in a temp folder, with the developer settings at their defaults.
class RailLists : public ::testing::Test
{
protected:
    // GoogleTest makes a new fixture object for each test, so every test starts with its own newly
    // created file and blocks never leak from one test into another.
    void SetUp() override { file.Open(platform::ToWide(folder.Path() / "ride.c4f"), VFileOpenMode::Create); }

    // Stores raw bytes as one uncompressed block, with the record count and size taken as given
    // and not derived from the bytes. That lets a test write a header that contradicts its
    // payload. A failed ASSERT leaves this helper but not the calling test.
    void WriteBlock(std::int32_t dataType, std::int32_t elementType, const std::vector<std::uint8_t>& bytes,
                    std::uint64_t recordCount, std::uint64_t recordSize)
    {
        VDataBlock block;
        ASSERT_TRUE(block.Create(dataType, elementType, bytes.size(), recordCount, recordSize, 1, VBlockLayout::Records,
                                 VBlockCompression::Plain));
        std::uint64_t position = 0;
        ASSERT_TRUE(block.WriteBytes(bytes.data(), bytes.size(), position));
        ASSERT_TRUE(block.Write(file));
    }

    // Writes the array form of the joint list: one float per frame, so the record count equals the
    // frame count.
    void WriteFrames(const std::vector<float>& values)
    {
        std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
        std::memcpy(bytes.data(), values.data(), bytes.size());
        WriteBlock(ZAZOR_LEFT_BLOCK, VElementType::Float, bytes, values.size(), sizeof(float));
    }

    // Members are destroyed in reverse order, so the file object goes before the temporary folder
    // that holds its file.
    TempHome home;
    TempFolder folder;
    VBaseDataFile file;
};

// The defaulted comparison lets whole vectors of records be compared in one EXPECT_EQ, with the
// values matched exactly and without a tolerance.
struct Record
{
    std::int64_t index;
    float value;
    std::uint8_t corrupt;
    friend bool operator==(const Record&, const Record&) = default;
};

std::vector<Record> Records(const VZazorList& list)
{
    std::vector<Record> records;
    for (const VZazor& z : list.GetRecords())
        records.push_back({z.index, z.GetValue(), z.corrupt});
    return records;
}

// A list with the records, as a tag tree read would make it.
VZazorList ListOf(const std::vector<Record>& records, std::uint64_t frames)
{
    VTagTree tree;
    tree.SetInt(L"kadrCount", static_cast<std::int64_t>(frames));
    for (std::size_t k = 0; k < records.size(); ++k)
        VZazor(records[k].index, records[k].value, records[k].corrupt).WriteTags(tree, k, L"");
    tree.SetRecordCount(static_cast<std::int64_t>(records.size()));
    VZazorList list;
    // EXPECT is used because an ASSERT returns without a value and does not compile in a function
    // that returns a list.
    EXPECT_TRUE(list.ReadTags(tree));
    return list;
}

} // namespace

TEST_F(RailLists, ArrayFormGivesOneRecordPerJoint)
{
    struct Case
    {
        std::vector<float> frames;
        std::vector<Record> records;
    };
    const std::vector<Case> cases{
        {{5, 5, -1, 5, 7}, {{0, 5, 0}, {3, 5, 1}, {4, 7, 0}}},
        {{0, 0, 2.5f, -1, -1}, {{0, 0, 0}, {2, 2.5f, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frames.size());
        // Both cases write the same data type into one file, so the load in the second case must
        // find the newer block.
        WriteFrames(c.frames);
        // The gap parameter's mask marks frame 3.
        auto mask = std::make_shared<VCorruptMask>(c.frames.size());
        mask->set(3);
        VZazorList list;
        ASSERT_TRUE(list.Load(file, ZAZOR_LEFT_BLOCK, mask));
        EXPECT_TRUE(list.loaded);
        EXPECT_TRUE(list.message.empty());
        EXPECT_EQ(list.GetFrameCount(), c.frames.size());
        EXPECT_EQ(Records(list), c.records);
    }
}

TEST_F(RailLists, TagFormRoundTripsAsOneUncompressedTagBlock)
{
    // The middle record has the lowest permitted value, -1, and the corrupt flag, so both have to
    // survive the trip. In the tag form -1 is kept as a record, while the array form has none for
    // it.
    VZazorList saved = ListOf({{10, 3.5f, 0}, {20, -1, 1}, {35, 12, 0}}, 500);
    ASSERT_TRUE(saved.Save(file, ZAZOR_LEFT_BLOCK));
    VDataBlock block;
    ASSERT_TRUE(block.LoadByType(file, ZAZOR_LEFT_BLOCK, VPayloadUse::Copy));
    EXPECT_TRUE(block.IsMultiRecord());
    EXPECT_FALSE(block.IsCompressed());
    VTagTree tree;
    // The keys are read directly, so renaming them in the writer fails here even if the reader is
    // changed to match. Record 1 is the second one, as numbering starts at 0.
    ASSERT_TRUE(VTagTreeBlock::Deserialize(tree, block));
    EXPECT_EQ(tree.GetDouble(L"1.value", 0), -1);
    EXPECT_TRUE(tree.GetBool(L"1.corrupt", false));
    EXPECT_EQ(tree.GetInt(L"recCount", 0), 3);

    VZazorList loaded;
    // A text set beforehand shows that a successful load of the tag form leaves the message
    // untouched.
    loaded.message = L"earlier";
    ASSERT_TRUE(loaded.LoadOwnMask(file, ZAZOR_LEFT_BLOCK));
    EXPECT_EQ(Records(loaded), Records(saved));
    EXPECT_EQ(loaded.GetFrameCount(), 500u);
    EXPECT_EQ(loaded.message, L"earlier");
    // A loaded list is not read again: no record is appended twice.
    ASSERT_TRUE(loaded.LoadOwnMask(file, ZAZOR_LEFT_BLOCK));
    EXPECT_EQ(loaded.GetCount(), 3u);
}

TEST_F(RailLists, TagRecordWithABadValueIsLoggedAndSkipped)
{
    VTagTree tree;
    tree.SetInt(L"kadrCount", 100);
    tree.SetInt(L"0.index", 5);
    tree.SetDouble(L"0.value", 2);
    tree.SetInt(L"1.index", 6);
    // The value -1.5 lies below the limit of -1, so record 1 is dropped while its neighbours stay.
    // No record has a corrupt key, and the expected flags show that a missing key reads as 0.
    tree.SetDouble(L"1.value", -1.5);
    tree.SetInt(L"2.index", 7);
    tree.SetDouble(L"2.value", 4);
    tree.SetRecordCount(3);
    ASSERT_TRUE(VTagTreeBlock::SaveToDataFile(tree, file, ZAZOR_LEFT_BLOCK));
    // The capture has to exist before the load that logs the error.
    VLogCapture log;
    VZazorList list;
    ASSERT_TRUE(list.LoadOwnMask(file, ZAZOR_LEFT_BLOCK));
    EXPECT_EQ(Records(list), (std::vector<Record>{{5, 2, 0}, {7, 4, 0}}));
    const std::vector<std::string> errors = log.Texts(1);
    ASSERT_EQ(errors.size(), 1u);
    // Calling rfind with position 0 tests for a prefix; what follows the file name in the message
    // is left open.
    EXPECT_EQ(errors[0].rfind(WStringToString(L"Некорректная величина зазора. VZazor.cpp:"), 0), 0u);
}

TEST_F(RailLists, TagRecordCountBeyondThePayloadIsRefused)
{
    // One entry is really stored. The counts are too large for the tree, negative, and so large
    // that reserving memory for it would fail, and each must be refused with no record kept.
    for (std::int64_t count : {std::int64_t{50}, std::int64_t{-3}, std::int64_t{1'000'000'000'000}})
    {
        SCOPED_TRACE(count);
        VTagTree tree;
        tree.SetInt(L"kadrCount", 100);
        tree.SetInt(L"0.index", 5);
        tree.SetDouble(L"0.value", 2);
        tree.SetRecordCount(count);
        ASSERT_TRUE(VTagTreeBlock::SaveToDataFile(tree, file, ZAZOR_LEFT_BLOCK));
        VZazorList list;
        EXPECT_FALSE(list.LoadOwnMask(file, ZAZOR_LEFT_BLOCK));
        EXPECT_FALSE(list.loaded);
        EXPECT_EQ(list.GetCount(), 0u);
    }
}

TEST_F(RailLists, ListsWithoutRecordsOrBlocks)
{
    VZazorList list;
    // An unloaded list refuses to save, and loading from a file that has no such block fails and
    // sets the message.
    EXPECT_FALSE(list.Save(file, ZAZOR_LEFT_BLOCK));
    EXPECT_FALSE(list.LoadOwnMask(file, ZAZOR_LEFT_BLOCK));
    EXPECT_EQ(list.message, L"Загрузка не производилась");
    // A tag block without records reads, but leaves the list unloaded: there is nothing to save.
    VTagTree tree;
    tree.SetInt(L"kadrCount", 100);
    tree.SetRecordCount(0);
    ASSERT_TRUE(VTagTreeBlock::SaveToDataFile(tree, file, ZAZOR_LEFT_BLOCK));
    // Here the load succeeds while loaded stays false, so callers have to look at both before they
    // rely on the records.
    EXPECT_TRUE(list.LoadOwnMask(file, ZAZOR_LEFT_BLOCK));
    EXPECT_FALSE(list.loaded);
    EXPECT_FALSE(list.Save(file, ZAZOR_LEFT_BLOCK));
}

TEST(ZazorList, ValueBelowMinusOneIsRefused)
{
    // The limit itself is accepted; -1.01 just below it throws.
    EXPECT_NO_THROW(VZazor(1, -1, 0));
    // The exception is caught by hand because its text is checked as well as its type. FAIL
    // reports the case where nothing is thrown.
    try
    {
        VZazor(1, -1.01f, 0);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind(WStringToString(L"Некорректная величина зазора. VZazor.cpp:"), 0),
                  0u);
    }
}

TEST(ZazorList, ShiftKeepsTheRecordsInsideTheRide)
{
    struct Case
    {
        std::int64_t delta;
        std::vector<Record> after;
    };
    // Two records lie near each end of a ride of 1000 frames, so each shift can push one or both
    // over the edge.
    const std::vector<Record> before{{10, 1, 0}, {15, 2, 0}, {990, 3, 0}, {995, 4, 0}};
    const std::vector<Case> cases{
        // A record moved onto frame 0 is dropped like one moved before it.
        {-10, {{5, 2, 0}, {980, 3, 0}, {985, 4, 0}}},
        {-11, {{4, 2, 0}, {979, 3, 0}, {984, 4, 0}}},
        {10, {{20, 1, 0}, {25, 2, 0}}},
        {9, {{19, 1, 0}, {24, 2, 0}, {999, 3, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delta);
        VZazorList list = ListOf(before, 1000);
        list.Shift(c.delta, 1000);
        EXPECT_EQ(Records(list), c.after);
    }
}

// Temperatures at the joints 2, 6 and 10 of a rail (unsorted), 0 elsewhere; the frame of a joint marked corrupt keeps
// its segment as it was.
TEST(ZazorList, TemperatureRisesLinearlyBetweenConsecutiveJoints)
{
    struct Case
    {
        std::string name;
        std::vector<std::uint64_t> corrupt;
        VParameterValues<float> after;
    };
    const std::vector<Case> cases{
        {"clear", {}, {0, 0, 10, 12.5f, 15, 17.5f, 20, 17.5f, 15, 12.5f, 10, 0}},
        {"first joint corrupt", {2}, {0, 0, 10, 0, 0, 0, 20, 17.5f, 15, 12.5f, 10, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VParameter temperature;
        temperature.Create(12, 0, 0.0f);
        temperature.GetItem(2) = 10;
        temperature.GetItem(6) = 20;
        temperature.GetItem(10) = 10;
        for (std::uint64_t i : c.corrupt)
            temperature.SetCorrupt(i, true);
        // Statistics asked before the interpolation are not answered from the values before it afterwards.
        temperature.ResetCaches();
        temperature.loaded = true;
        // These calls give the parameter a chance to store results for the old values. The mean
        // over frames 2 to 10 is 40 / 9 here and 130 / 9 after the clear case, so a stale answer
        // would show.
        const std::vector<double> before{temperature.GetMean(2, 10), temperature.GetMedian(2, 6)};
        VZazorList list = ListOf({{10, 3, 0}, {2, 4, 0}, {6, 5, 0}}, 12);
        list.InterpolateTemperature(temperature);
        EXPECT_EQ(temperature.GetValues(), c.after);
        const std::span<const float> after(c.after.data(), c.after.size());
        double sum = 0;
        // Both ends of GetMean's range are included, so frames 2 to 10 are nine values. The
        // corrupt frame 2 counts too.
        for (const float value : after.subspan(2, 9))
            sum += value;
        EXPECT_EQ(temperature.GetMean(2, 10), sum / 9) << "before: " << before[0];
        // Frames 2 to 6 are five values, so rank 2 counted from 0 is the median: 15 in the clear
        // case and 0 in the corrupt one.
        EXPECT_EQ(temperature.GetMedian(2, 6), ValueAtRankDirect(after, 2, 6, 2)) << "before: " << before[1];
        // The list was given in the order 10, 2, 6, so the interpolation sorts the caller's list
        // as a side effect.
        EXPECT_EQ(list.GetItem(0).index, 2) << "sorted by frame";
        EXPECT_EQ(temperature.IsCorrupt(2), !c.corrupt.empty());
    }
    // A single joint has no neighbour to form a segment with, so nothing is changed.
    VParameter alone;
    alone.Create(4, 0, 7.0f);
    VZazorList one = ListOf({{1, 3, 0}}, 4);
    one.InterpolateTemperature(alone);
    EXPECT_EQ(alone.GetValues(), (VParameterValues<float>{7, 7, 7, 7}));
}

TEST(ZazorList, RangeQueries)
{
    // Two records share frame 20, one corrupt and one valid. The list is given in ascending order
    // of frames.
    const VZazorList list = ListOf({{10, 1, 0}, {20, 2, 1}, {20, 3, 0}, {30, 4, 0}}, 100);
    // The frame bounds are both included, while the returned positions are half-open: {1, 3} means
    // records 1 and 2.
    EXPECT_EQ(list.EqualRange(11, 29), (std::pair<std::size_t, std::size_t>{1, 3}));
    EXPECT_EQ(list.EqualRange(20, 20), (std::pair<std::size_t, std::size_t>{1, 3}));
    // Beyond the last record the result is an empty range at the end position, not an error.
    EXPECT_EQ(list.EqualRange(31, 40), (std::pair<std::size_t, std::size_t>{4, 4}));
    EXPECT_TRUE(list.HasCorruptIn(15, 25));
    EXPECT_FALSE(list.HasCorruptIn(21, 40));
    EXPECT_FALSE(list.HasCorruptIn(31, 40));
    // The valid record at frame 20 is enough, even though the other one there is corrupt.
    EXPECT_TRUE(list.HasValidIn(20, 20));
    EXPECT_FALSE(list.HasValidIn(11, 19));
    // Reversed bounds count as an empty range.
    EXPECT_FALSE(list.HasValidIn(25, 15));
}

TEST(ZazorList, CopyFromMovesRecordsByCoordinate)
{
    VAbsCoordData from;
    from.Create(10, 0, 0.0);
    VAbsCoordData to;
    to.Create(20, 0, 0.0);
    for (std::uint64_t i = 0; i < 10; ++i)
        from.GetItem(i) = 100.0 + 2.0 * static_cast<double>(i);
    // The destination starts at 101 m with 0.5 m steps: 101 .. 110.5 m.
    for (std::uint64_t i = 0; i < 20; ++i)
        to.GetItem(i) = 101.0 + 0.5 * static_cast<double>(i);
    // Index 0 (100 m) lies before the destination, index 6 (112 m) after it, index 12 past the source.
    const VZazorList source = ListOf({{0, 1, 0}, {1, 2, 1}, {3, 3, 0}, {6, 4, 0}, {12, 5, 0}}, 10);
    VZazorList copy;
    ASSERT_TRUE(copy.CopyFrom(source, from, to));
    EXPECT_TRUE(copy.loaded);
    EXPECT_TRUE(copy.message.empty());
    // The frame count comes from the destination's coordinates, not from the source list.
    EXPECT_EQ(copy.GetFrameCount(), 20u);
    // 102 m is point 2 and 106 m point 10 of the destination.
    EXPECT_EQ(Records(copy), (std::vector<Record>{{2, 2, 1}, {10, 3, 0}}));
}

TEST_F(RailLists, ControlAreasRoundTripInTheirFixedLayout)
{
    VControlAreaList saved;
    VControlArea area;
    area.firstNumber = 7;
    area.firstCoord = 1234.5;
    area.secondNumber = 8;
    area.secondCoord = -2.25;
    area.thirdNumber = 9;
    // This value is not written into the bytes below, and the loaded record is expected to hold 20
    // instead.
    area.fourthNumber = 1;
    area.start = VWayCoord(-12, 345.5f);
    area.end = VWayCoord(13, 10.25f);
    VControlAreaList source;
    {
        // A list is filled by copying; give the copy one record through a loaded source.
        std::vector<std::uint8_t> bytes(128, 0);
        // The fields are packed without padding: 4 + 8 + 4 + 8 + 4 bytes, then two pairs of a
        // 2-byte kilometre and a 4-byte metre value, 40 bytes in all. Some fields are unaligned,
        // so they are stored by offset and not through a struct.
        le::Store(bytes.data() + 0, area.firstNumber);
        le::Store(bytes.data() + 4, area.firstCoord);
        le::Store(bytes.data() + 12, area.secondNumber);
        le::Store(bytes.data() + 16, area.secondCoord);
        le::Store(bytes.data() + 24, area.thirdNumber);
        le::Store(bytes.data() + 28, std::int16_t{-12});
        le::Store(bytes.data() + 30, 345.5f);
        le::Store(bytes.data() + 34, std::int16_t{13});
        le::Store(bytes.data() + 36, 10.25f);
        WriteBlock(CONTROL_AREA_BLOCK, 10, bytes, 1, 128);
    }
    ASSERT_TRUE(source.Load(file, CONTROL_AREA_BLOCK, 4000));
    EXPECT_EQ(source.GetFrameCount(), 4000u);
    ASSERT_EQ(source.GetCount(), 1u);
    const VControlArea& read = source.GetItem(0);
    EXPECT_EQ(read.firstNumber, 7u);
    EXPECT_EQ(read.firstCoord, 1234.5);
    EXPECT_EQ(read.secondNumber, 8u);
    EXPECT_EQ(read.secondCoord, -2.25);
    EXPECT_EQ(read.thirdNumber, 9u);
    EXPECT_EQ(read.fourthNumber, 20u);
    EXPECT_EQ(read.start, VWayCoord(-12, 345.5f));
    EXPECT_EQ(read.end, VWayCoord(13, 10.25f));

    // Without a section the copy takes the records unfiltered.
    ASSERT_TRUE(saved.CopyFrom(source, std::nullopt));
    ASSERT_TRUE(saved.Save(file, CONTROL_AREA_BLOCK));
    VDataBlock block;
    ASSERT_TRUE(block.LoadByType(file, CONTROL_AREA_BLOCK, VPayloadUse::Copy));
    EXPECT_EQ(block.GetElementType(), 10);
    EXPECT_EQ(block.GetRecordVersion(), 1u);
    EXPECT_EQ(block.GetRecordSize(), 128u);
    ASSERT_EQ(block.GetDataLength(), 128u);
    EXPECT_EQ(le::U32(block.GetData() + 24), 9u);
    EXPECT_EQ(le::Load<std::int16_t>(block.GetData() + 28), -12);
    EXPECT_EQ(le::F32(block.GetData() + 36), 10.25f);
    // The bytes after the last field must be written as zeros.
    for (std::size_t k = 40; k < 128; ++k)
        EXPECT_EQ(block.GetData()[k], 0) << k;
}

TEST_F(RailLists, ControlAreaBlockMustMatchItsRecordSizeAndCount)
{
    struct Case
    {
        std::size_t bytes;
        std::uint64_t count;
        std::uint64_t size;
    };
    // The payload must be exactly count * 128 bytes with at least one record. The cases break this
    // in turn: a consistent block with records of 120 bytes, 256 bytes where 384 are needed, 72
    // bytes too many, and a count of zero.
    const std::vector<Case> cases{{240, 2, 120}, {256, 3, 128}, {200, 1, 128}, {128, 0, 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes, " + std::to_string(c.count) + " records");
        WriteBlock(CONTROL_AREA_BLOCK, 10, std::vector<std::uint8_t>(c.bytes, 0), c.count, c.size);
        VControlAreaList list;
        EXPECT_FALSE(list.Load(file, CONTROL_AREA_BLOCK, 10));
        EXPECT_EQ(list.message, L"Некорректная версия или размер записи");
        EXPECT_FALSE(list.loaded);
        EXPECT_EQ(list.GetCount(), 0u);
    }
}

TEST_F(RailLists, ControlAreaSaveAndCopyRules)
{
    VControlAreaList list;
    // A list that was neither loaded nor copied refuses to save, so it cannot wipe out a stored
    // block.
    EXPECT_FALSE(list.Save(file, CONTROL_AREA_BLOCK));
    EXPECT_EQ(list.message, L"Загрузка не производилась");
    EXPECT_FALSE(list.Load(file, CONTROL_AREA_BLOCK, 10));
    EXPECT_FALSE(list.message.empty());

    std::vector<std::uint8_t> bytes(3 * 128, 0);
    // Areas km 10.500-11.200, 12.000-12.900, 14.100-15.000.
    const std::vector<std::pair<VWayCoord, VWayCoord>> areas{
        {{10, 500}, {11, 200}}, {{12, 0}, {12, 900}}, {{14, 100}, {15, 0}}};
    for (std::size_t k = 0; k < areas.size(); ++k)
    {
        // Each record begins at k * 128, so the start kilometre of the third area lies at byte 2 *
        // 128 + 28 = 284.
        le::Store(bytes.data() + k * 128 + 28, static_cast<std::int16_t>(areas[k].first.km));
        le::Store(bytes.data() + k * 128 + 30, areas[k].first.m);
        le::Store(bytes.data() + k * 128 + 34, static_cast<std::int16_t>(areas[k].second.km));
        le::Store(bytes.data() + k * 128 + 36, areas[k].second.m);
    }
    WriteBlock(CONTROL_AREA_BLOCK, 10, bytes, 3, 128);
    ASSERT_TRUE(list.Load(file, CONTROL_AREA_BLOCK, 10));
    VControlAreaList part;
    // 11.200 touches the first area's end, 14.100 the third's start.
    ASSERT_TRUE(part.CopyFrom(list, VWaySection({11, 200}, {14, 100})));
    EXPECT_EQ(part.GetCount(), 3u);
    // One metre less on each side loses the outer areas, so the bounds count as included. The copy
    // also replaces the three records of the call before.
    ASSERT_TRUE(part.CopyFrom(list, VWaySection({11, 201}, {14, 99})));
    ASSERT_EQ(part.GetCount(), 1u);
    EXPECT_EQ(part.GetItem(0).start, VWayCoord(12, 0));
    EXPECT_TRUE(part.loaded);

    // An empty list removes the block.
    ASSERT_TRUE(part.CopyFrom(list, VWaySection({20, 0}, {21, 0})));
    EXPECT_EQ(part.GetCount(), 0u);
    ASSERT_TRUE(part.Save(file, CONTROL_AREA_BLOCK));
    EXPECT_EQ(file.FindBlock(CONTROL_AREA_BLOCK, 0), -1);
}
