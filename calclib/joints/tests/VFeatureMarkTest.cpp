// Joints of the outside inspection system: the accessors of a record, the list stored as a tag tree in the ride
// file with every key of every record, and copied onto another ride by coordinate.

#include <gtest/gtest.h>

#include <malloc.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"
#include "calclib/joints/VFeatureMark.h"
#include "calclib/params/VAbsCoordData.h"

namespace
{
void FillCoords(VAbsCoordData& coords, double first, double step, std::uint64_t count)
{
    coords.Create(count, 0, 0.0);
    for (std::uint64_t i = 0; i < count; ++i)
        coords.GetItem(i) = first + static_cast<double>(i) * step;
}

VFeatureMark Joint(std::int64_t index, std::int64_t gap)
{
    VFeatureMark mark;
    mark.index = index;
    VFeatureMark::WriteZazor(mark, gap);
    VFeatureMark::WriteLeft(mark, true);
    VFeatureMark::WriteM(mark, 512.5);
    return mark;
}
} // namespace

TEST(FeatureMark, MissingKeysAndKeysOfAnotherKind)
{
    VFeatureMark mark;
    EXPECT_FALSE(mark.HasZazor());
    EXPECT_EQ(mark.GetZazor(), 0);
    EXPECT_FALSE(mark.IsLeft());
    mark.SetInt(L"left", 2);
    EXPECT_TRUE(mark.IsLeft());
    mark.SetInt(L"gapid", 17);
    EXPECT_TRUE(mark.HasGapid());
    EXPECT_EQ(mark.GetGapid(), L"");
    VFeatureMark::WriteSneg(mark, true);
    VFeatureMark::WriteTemp(mark, -12);
    EXPECT_TRUE(mark.IsSneg());
    EXPECT_EQ(mark.GetTemp(), -12);
}

TEST(FeatureMark, ListKeepsEveryKeyThroughTheRideFile)
{
    TempFolder folder;
    VBaseDataFile file;
    file.Open(platform::ToWide(folder.Path() / "ride.c4f"), VFileOpenMode::Create);

    VFeatureMarkList list;
    list.Add(Joint(10, 8));
    VFeatureMark second = Joint(40, 12);
    second.SetString(L"pic", L"joint40.jpg");
    second.SetDouble(L"latitude", 56.5);
    second.SetString(L"unknownkey", L"kept");
    list.Add(second);
    ASSERT_TRUE(list.Save(file)) << list.message;

    VFeatureMarkList read;
    ASSERT_TRUE(read.Load(file)) << read.message;
    EXPECT_TRUE(read.loaded);
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.GetItem(0).index, 10);
    EXPECT_EQ(read.GetItem(1).index, 40);
    EXPECT_EQ(read.GetItem(1).GetZazor(), 12);
    EXPECT_EQ(read.GetItem(1).GetM(), 512.5);
    EXPECT_EQ(read.GetItem(1).GetPic(), L"joint40.jpg");
    EXPECT_EQ(read.GetItem(1).GetLatitude(), 56.5);
    EXPECT_EQ(read.GetItem(1).GetText(L"unknownkey"), L"kept");

    // A tree without a record count is an empty list that is not loaded.
    VTagTree other;
    other.SetInt(L"0.zazor", 3);
    ASSERT_TRUE(VTagTreeBlock::SaveToDataFile(other, file, 300));
    ASSERT_TRUE(read.Load(file));
    EXPECT_EQ(read.GetCount(), 0u);
    EXPECT_FALSE(read.loaded);
    EXPECT_EQ(read.message, L"");
}

TEST(FeatureMark, MissingBlockLeavesTheListAsItWas)
{
    TempFolder folder;
    VBaseDataFile file;
    file.Open(platform::ToWide(folder.Path() / "ride.c4f"), VFileOpenMode::Create);
    VFeatureMarkList list;
    list.Add(Joint(1, 1));
    EXPECT_FALSE(list.Load(file));
    EXPECT_EQ(list.message, L"Отсутствует блок данных в файле");
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST(FeatureMark, CopyKeepsTheJointsInsideTheTargetRide)
{
    // Source frames every metre from 0 m; target frames every 0.5 m over 100-200 m.
    VAbsCoordData source;
    FillCoords(source, 0, 1, 301);
    VAbsCoordData target;
    FillCoords(target, 100, 0.5, 201);
    VFeatureMarkList list;
    list.Add(Joint(50, 1));
    list.Add(Joint(150, 2));
    list.Add(Joint(200, 3));
    list.Add(Joint(250, 4));
    list.Add(Joint(400, 5));

    VFeatureMarkList copy;
    ASSERT_TRUE(copy.CopyFrom(list, source, target));
    EXPECT_TRUE(copy.loaded);
    ASSERT_EQ(copy.GetCount(), 2u);
    EXPECT_EQ(copy.GetItem(0).index, 100);
    EXPECT_EQ(copy.GetItem(0).GetZazor(), 2);
    // Exactly at the target's last coordinate: its last point.
    EXPECT_EQ(copy.GetItem(1).index, 200);
}

// A list read from its block holds its records in memory within a few times the block's bytes, every key and value
// as stored: the gap import's keys of 20,000 joints.
TEST(FeatureMark, AListReadFromItsBlockHoldsLittleMoreThanTheBlock)
{
    TempFolder folder;
    VBaseDataFile file;
    file.Open(platform::ToWide(folder.Path() / "ride.c4f"), VFileOpenMode::Create);
    constexpr int Joints = 20000;
    {
        VFeatureMarkList list;
        for (int i = 0; i < Joints; ++i)
        {
            VFeatureMark mark = Joint(i * 25, i % 30);
            for (auto* write : {&VFeatureMark::WriteSyskoor, &VFeatureMark::WriteKm, &VFeatureMark::WriteTemp,
                                &VFeatureMark::WriteGaptype, &VFeatureMark::WriteNakltype, &VFeatureMark::WriteNakl,
                                &VFeatureMark::WriteBolt, &VFeatureMark::WriteSkrepl, &VFeatureMark::WriteShpal,
                                &VFeatureMark::WriteEpur, &VFeatureMark::WriteDiffelasticity})
                write(mark, i % 7);
            VFeatureMark::WriteSneg(mark, i % 2 == 0);
            list.Add(mark);
        }
        ASSERT_TRUE(list.Save(file)) << list.message;
    }
    std::size_t stored = 0;
    {
        VDataBlock block;
        ASSERT_TRUE(block.LoadByType(file, VFeatureMarkList::BlockType, VPayloadUse::Copy));
        stored = block.GetDataLength();
    }

    const std::size_t before = mallinfo2().uordblks;
    VFeatureMarkList read;
    ASSERT_TRUE(read.Load(file)) << read.message;
    const std::size_t held = mallinfo2().uordblks - before;
    ASSERT_EQ(read.GetCount(), static_cast<std::size_t>(Joints));
    EXPECT_EQ(read.GetItem(Joints - 1).index, (Joints - 1) * 25);
    EXPECT_EQ(read.GetItem(Joints - 1).GetZazor(), (Joints - 1) % 30);
    EXPECT_EQ(read.GetItem(Joints - 1).GetSyskoor(), (Joints - 1) % 7);
    EXPECT_LT(held, 4 * stored) << held << " bytes held for a block of " << stored;
}

// A list read from its block holds what the block's whole tree gave, record by record: the keys of records past the
// count, of numbers written otherwise and of no record left out, the gaps between records empty, every other key kept
// in its own kind, a frame index of another kind 0.
TEST(FeatureMark, AListReadFromItsBlockHoldsWhatItsWholeTreeGave)
{
    const auto record = [](VTagTree& tree, const std::wstring& number)
    {
        tree.SetInt(number + L".index", 7);
        tree.SetInt(number + L".zazor", 12);
        tree.SetString(number + L".vendor.note", L"стык");
        tree.SetDouble(number + L".m", 412.5);
        tree.SetString(number + L".", L"пустой ключ");
    };
    std::vector<VTagTree> shapes(6);
    for (const std::wstring number : {L"0", L"2", L"3", L"01", L"x", L"18446744073709551616"})
        record(shapes[0], number);
    shapes[0].SetString(L"note", L"вне записей");
    shapes[0].SetRecordCount(3);
    record(shapes[1], L"0");
    shapes[1].SetDouble(L"0.index", 5.0);
    shapes[1].SetDouble(L"recCount", 1.0);
    record(shapes[2], L"0");
    shapes[2].SetRecordCount(1);
    shapes[2].SetDouble(L"0.index", 5.0);
    shapes[3].SetRecordCount(0);
    record(shapes[4], L"0");
    shapes[4].SetRecordCount(7);
    shapes[5].SetRecordCount(-1);
    for (std::size_t shape = 0; shape < shapes.size(); ++shape)
    {
        SCOPED_TRACE(shape);
        VDataBlock block;
        ASSERT_TRUE(VTagTreeBlock::WriteToBlock(shapes[shape], block, VFeatureMarkList::BlockType, 0));
        VTagTree whole;
        ASSERT_TRUE(VTagTreeBlock::Deserialize(whole, block));
        const std::int64_t count = whole.GetRecordCount();
        VFeatureMarkList list;
        const bool read = list.LoadFromBuffer(block);
        if (count < 0 || static_cast<std::uint64_t>(count) > whole.GetSize())
        {
            EXPECT_FALSE(read);
            EXPECT_EQ(list.message, L"Некорректное число записей списка стыков: " + std::to_wstring(count));
            continue;
        }
        ASSERT_TRUE(read) << list.message;
        const std::vector<VTagTree> records = whole.GetRecords(static_cast<std::uint64_t>(count));
        ASSERT_EQ(list.GetCount(), records.size());
        EXPECT_EQ(list.loaded, !records.empty());
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(list.GetItem(i).index, records[i].GetInt(L"index", 0));
            EXPECT_EQ(list.GetItem(i).ToTree().ToHtml(L"", L"", VTagDumpForm::HtmlTable, VHtmlWrapping::Fragment),
                      records[i].ToHtml(L"", L"", VTagDumpForm::HtmlTable, VHtmlWrapping::Fragment));
        }
    }
}
