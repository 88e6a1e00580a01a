/*
 * Checks a joint mark, held as typed keys plus a frame index, and the list that stores such marks
 * in a data file. The list is flattened to a tag tree with keys such as 0.zazor and a record
 * count, and the tree becomes a block of the ride file. Loading goes the other way and refuses a
 * count that the stored entries cannot bear. Copying carries marks from one coordinate array to
 * another by their metre. The tests that use a file write a synthetic ride first, because the
 * block goes into an existing file.
 */
#include "baselib/platform/WidePaths.h"
#include "calclib/joints/VFeatureMark.h"

#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/VMainFile.h"
#include "c4flib/VTagTreeBlock.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/params/VAbsCoordData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

VFeatureMark Mark(std::int64_t index)
{
    VFeatureMark mark;
    mark.index = index;
    return mark;
}

// Points 1 m apart from the first coordinate.
void FillCoords(VAbsCoordData& coords, std::uint64_t count, double first)
{
    // Create has to come first, as it makes the items the loop writes to.
    coords.Create(count, 1, 0);
    for (std::uint64_t i = 0; i < count; ++i)
        coords.GetItem(i) = first + static_cast<double>(i);
}

TEST(FeatureMark, MissingKeysAndOtherKindsReadAsDefaults)
{
    VFeatureMark mark;
    EXPECT_FALSE(mark.HasZazor());
    EXPECT_EQ(0, mark.GetZazor());
    EXPECT_FALSE(mark.IsLeft());
    EXPECT_FALSE(mark.IsSneg());

    // Getters do not convert between kinds: gapid held as an integer reads as empty text and zazor
    // held as the text 12 reads as 0, though both count as present. A flag is true for 2 as well,
    // not just for 1.
    mark.SetInt(L"gapid", 17);
    mark.SetInt(L"left", 2);
    mark.SetString(L"zazor", L"12");
    mark.SetDouble(L"latitude", 55.75);
    EXPECT_TRUE(mark.HasGapid());
    EXPECT_EQ(L"", mark.GetGapid());
    EXPECT_TRUE(mark.IsLeft());
    EXPECT_TRUE(mark.HasZazor());
    EXPECT_EQ(0, mark.GetZazor());
    EXPECT_DOUBLE_EQ(55.75, mark.GetLatitude());
}

TEST(FeatureMark, WritersStoreIntegersFlagsAndTheMetre)
{
    VFeatureMark mark;
    VFeatureMark::WriteLeft(mark, true);
    // A false flag is stored as 0 and not left out, so HasSneg can tell it from a missing key.
    VFeatureMark::WriteSneg(mark, false);
    VFeatureMark::WriteM(mark, 412.5);
    VFeatureMark::WriteZazor(mark, 14);
    // The value needs more than 32 bits, so a narrowing on the way in or out would show.
    VFeatureMark::WriteSyskoor(mark, 123456789012LL);
    EXPECT_EQ(1, mark.GetInt(L"left"));
    EXPECT_EQ(0, mark.GetInt(L"sneg"));
    EXPECT_TRUE(mark.HasSneg());
    EXPECT_FALSE(mark.IsSneg());
    EXPECT_DOUBLE_EQ(412.5, mark.GetM());
    EXPECT_EQ(14, mark.GetZazor());
    EXPECT_EQ(123456789012LL, mark.GetSyskoor());
}

TEST(FeatureMark, ImportOrderIsByFrameIndex)
{
    std::vector<VFeatureMark> marks{Mark(30), Mark(-1), Mark(7)};
    std::sort(marks.begin(), marks.end(), RaRailgapLess);
    EXPECT_EQ(-1, marks[0].index);
    EXPECT_EQ(7, marks[1].index);
    EXPECT_EQ(30, marks[2].index);
}

TEST(FeatureMarkList, TreeWithoutRecordCountLoadsEmptyAndNotLoaded)
{
    VFeatureMarkList list;
    // This record must be gone after the load: success replaces the old content even when there is
    // nothing to read.
    list.Add(Mark(1));
    VTagTree tree;
    tree.SetInt(L"0.zazor", 3);
    VDataBlock block;
    ASSERT_TRUE(VTagTreeBlock::WriteToBlock(tree, block, VFeatureMarkList::BlockType, 0));
    // The load succeeds with an empty message; the loaded flag alone shows that no record count
    // was found.
    ASSERT_TRUE(list.LoadFromBuffer(block));
    EXPECT_EQ(0u, list.GetCount());
    EXPECT_FALSE(list.loaded);
    EXPECT_EQ(L"", list.message);
}

TEST(FeatureMarkList, SaveAndLoadKeepEveryKeyOfEveryRecord)
{
    TempFolder folder;
    const auto path = folder.Path() / testkit::RideFileName;
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(1, {100});
    ride.Write(path);
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);

    // Has to run before the save below, while the file still has no block of this type.
    VFeatureMarkList missing;
    EXPECT_FALSE(missing.Load(file));
    EXPECT_EQ(L"Отсутствует блок данных в файле", missing.message);

    VFeatureMarkList list;
    VFeatureMark first = Mark(5);
    VFeatureMark::WriteZazor(first, 9);
    // This key is written and read by name, without an accessor of its own, to show that the list
    // carries keys it does not know.
    first.SetString(L"vendorNote", L"без ключа");
    VFeatureMark second = Mark(42);
    second.SetString(L"pic", L"a.jpg");
    list.Add(first);
    list.Add(second);
    ASSERT_TRUE(list.Save(file)) << list.message;

    VTagTree stored;
    ASSERT_TRUE(VTagTreeBlock::LoadFromDataFile(stored, file, VFeatureMarkList::BlockType));
    EXPECT_EQ(2, stored.GetRecordCount());
    // The tree is read directly to pin the stored layout: record number, dot, key. The frame index
    // sits among the other keys, as in 1.index.
    EXPECT_EQ(9, stored.GetInt(L"0.zazor", 0));
    EXPECT_EQ(42, stored.GetInt(L"1.index", 0));

    VFeatureMarkList read;
    ASSERT_TRUE(read.Load(file)) << read.message;
    ASSERT_EQ(2u, read.GetCount());
    EXPECT_TRUE(read.loaded);
    EXPECT_EQ(5, read.GetItem(0).index);
    EXPECT_EQ(9, read.GetItem(0).GetZazor());
    EXPECT_EQ(L"без ключа", read.GetItem(0).GetText(L"vendorNote"));
    EXPECT_EQ(42, read.GetItem(1).index);
    EXPECT_EQ(L"a.jpg", read.GetItem(1).GetPic());
}

TEST(FeatureMarkList, ACountBeyondTheStoredEntriesIsRefused)
{
    TempFolder folder;
    const auto path = folder.Path() / testkit::RideFileName;
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(1, {100});
    ride.Write(path);
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    // Three entries: one record and the count. A count of every entry still loads.
    for (const std::int64_t count :
         {std::int64_t{1'000'000'000'000}, std::int64_t{4}, std::int64_t{-1}, std::int64_t{3}})
    {
        SCOPED_TRACE(count);
        VTagTree tree;
        tree.SetInt(L"0.zazor", 7);
        tree.SetInt(L"0.index", 12);
        tree.SetRecordCount(count);
        ASSERT_TRUE(VTagTreeBlock::SaveToDataFile(tree, file, VFeatureMarkList::BlockType));
        VFeatureMarkList list;
        list.Add(Mark(1));
        // The limit is the number of entries, not of records that have keys: 4 exceeds the three
        // entries and is refused, 3 passes. A refused load leaves the earlier record in the list.
        if (count > 3 || count < 0)
        {
            EXPECT_FALSE(list.Load(file));
            EXPECT_EQ(L"Некорректное число записей списка стыков: " + std::to_wstring(count), list.message);
            ASSERT_EQ(1u, list.GetCount());
            EXPECT_EQ(1, list.GetItem(0).index);
            continue;
        }
        ASSERT_TRUE(list.Load(file)) << list.message;
        // Only record 0 has keys. Records 1 and 2 exist because of the count alone and get index
        // 0.
        ASSERT_EQ(3u, list.GetCount());
        EXPECT_EQ(12, list.GetItem(0).index);
        EXPECT_EQ(7, list.GetItem(0).GetZazor());
        EXPECT_EQ(0, list.GetItem(1).index);
        EXPECT_TRUE(list.message.empty());
    }
}

TEST(FeatureMarkList, CopyKeepsRecordsInsideTheTargetAtTheNearestFrame)
{
    VAbsCoordData source;
    FillCoords(source, 100, 1000); // 1000 .. 1099
    VAbsCoordData target;
    FillCoords(target, 50, 1010); // 1010 .. 1059
    VFeatureMarkList list;
    // Source index 10 is metre 1010 and becomes target index 0; 59 is metre 1059 and becomes 49.
    // Index 5 (1005) lies before the target, 60 (1060) and 99 (1099) lie after it, and -3 has no
    // source point, so these four are dropped.
    for (std::int64_t index : {5, 10, 59, 60, 99, -3})
    {
        VFeatureMark mark = Mark(index);
        // Keeps the source index inside the record, since the copy rewrites index itself.
        VFeatureMark::WriteKm(mark, index);
        list.Add(mark);
    }
    VFeatureMarkList copy;
    EXPECT_TRUE(copy.CopyFrom(list, source, target));
    ASSERT_EQ(2u, copy.GetCount());
    EXPECT_EQ(0, copy.GetItem(0).index);
    EXPECT_EQ(10, copy.GetItem(0).GetKm());
    // Exactly at the target's last coordinate: kept at the last point.
    EXPECT_EQ(49, copy.GetItem(1).index);
    EXPECT_EQ(59, copy.GetItem(1).GetKm());
    EXPECT_TRUE(copy.loaded);

    VFeatureMarkList none;
    VFeatureMarkList emptied;
    emptied.Add(Mark(1));
    // Copying an empty list counts as success: the old record is cleared and the target is marked
    // loaded.
    EXPECT_TRUE(emptied.CopyFrom(none, source, target));
    EXPECT_EQ(0u, emptied.GetCount());
    EXPECT_TRUE(emptied.loaded);
}

} // namespace
