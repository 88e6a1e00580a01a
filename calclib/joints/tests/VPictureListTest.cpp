// Picture lists in a ride file: what is written reads back, placeholders are never written, an empty list removes
// its block, a damaged record stops the reading, and the copies of a stretch.

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/tagtree/VFieldTags.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "calclib/joints/VPictureList.h"

namespace
{
constexpr std::int32_t BlockType = 228;

VPicture MakePicture(std::uint32_t index, std::uint32_t dpp, std::int32_t type, std::uint8_t fill)
{
    VPicture picture;
    // The fill value sets both the length and the content, so pictures of different fill never
    // compare equal: 3 gives 19 bytes of value 3. It also goes into the time.
    picture.data.assign(16 + fill, fill);
    picture.comment = MIME_JPEG;
    picture.index = static_cast<std::int32_t>(index);
    picture.dpp = dpp;
    picture.time = VDateTime{2025, 5, 14, 9, 30, fill, 0};
    picture.type = type;
    return picture;
}

class PictureList : public testing::Test
{
protected:
    void SetUp() override { file.Open(platform::ToWide(folder.Path() / "ride.c4f"), VFileOpenMode::Create); }

    // Destroyed after the file, since members go in reverse order of declaration.
    TempFolder folder;
    VBaseDataFile file;
};
} // namespace

TEST_F(PictureList, PicturesWithDataReadBackAsWritten)
{
    VPictureList list;
    list.Add(MakePicture(10, 100, 1, 1));
    list.Add(MakePicture(20, 200, 2, 2));
    list.Add(MakePicture(30, 300, 7, 3));
    // A default picture has no data and acts as a placeholder: it keeps its place in the list but
    // adds nothing to the byte size.
    list.GetItem(1) = VPicture();
    EXPECT_EQ(list.GetByteSize(), list.GetItem(0).GetFieldSize() + list.GetItem(2).GetFieldSize());
    ASSERT_TRUE(list.Save(file, BlockType)) << list.message;

    VPictureList read;
    ASSERT_TRUE(read.Load(file, BlockType)) << read.message;
    ASSERT_EQ(read.GetCount(), 2u);
    for (std::uint64_t i : {0u, 1u})
    {
        // The placeholder was not written, so the picture at position 2 comes back at position 1.
        EXPECT_EQ(read.GetItem(i), list.GetItem(i == 0 ? 0 : 2));
    }
    // The result is a position in the list, or -1. Both keys must match: the picture with dpp 300
    // is of type 7, so looking for it with type 1 finds nothing.
    EXPECT_EQ(read.Find(30, 7), 1);
    EXPECT_EQ(read.FindByDpp(300, 1), -1);
    EXPECT_EQ(read.CountOfType(1), 1u);

    // A list left without pictures removes the block.
    read.RemoveType(1);
    // The two types were all that was left. Saving the empty list still succeeds, and loading
    // afterwards reports a missing block.
    read.RemoveType(7);
    ASSERT_TRUE(read.Save(file, BlockType));
    VPictureList gone;
    EXPECT_FALSE(gone.Load(file, BlockType));
    EXPECT_EQ(gone.message, L"Отсутствует блок данных в файле");
}

TEST_F(PictureList, ADamagedRecordStopsTheReading)
{
    const VPicture good = MakePicture(10, 100, 1, 1);
    VDataBlock block;
    // Room for one whole record and 8 more bytes, which hold the beginning of a second record with
    // a wrong tag.
    ASSERT_TRUE(block.Create(BlockType, VElementType::UserDefined, good.GetFieldSize() + 8, 2, 0, 1,
                             VBlockLayout::Records, VBlockCompression::Plain));
    std::uint64_t position = 0;
    // The position moves past the record written, so the wrong tag lands directly behind it and
    // leaves it intact.
    ASSERT_TRUE(WritePictureRecord(good, block, position));
    const std::uint32_t wrongTag[2]{VFieldTag::Bytes, 0};
    ASSERT_TRUE(block.WriteBytes(wrongTag, sizeof wrongTag, position));
    ASSERT_TRUE(block.Write(file));

    VPictureList read;
    EXPECT_FALSE(read.Load(file, BlockType));
    EXPECT_EQ(read.message, L"Некорректная запись в файле");
    // The record before the damage stays in the list although Load returns false.
    ASSERT_EQ(read.GetCount(), 1u);
    EXPECT_EQ(read.GetItem(0).data, good.data);
}

TEST_F(PictureList, CopiesOfAStretch)
{
    VPictureList source;
    source.Add(MakePicture(50, 1000, 1, 1));
    source.Add(MakePicture(150, 1500, 1, 2));
    source.Add(MakePicture(160, 1600, 1, 3));
    // This picture lies inside the stretch at 160, but without data it is not copied.
    source.GetItem(2).data.clear();
    source.Add(MakePicture(200, 2000, 2, 4));

    VPictureList copy;
    // The copy starts with a picture of its own to show that CopyRange replaces the content: the
    // count is then 2, not 3.
    copy.Add(MakePicture(1, 1, 1, 9));
    // Indexes are counted from the start of the stretch: 150 becomes 50, and 200, the end itself,
    // is still taken and becomes 100.
    copy.CopyRange(source, 100, 200);
    ASSERT_EQ(copy.GetCount(), 2u);
    EXPECT_EQ(copy.GetItem(0).index, 50);
    EXPECT_EQ(copy.GetItem(1).index, 100);

    // The bounds may be given larger first. Dpp 1000 and 1500 lie between 900 and 1500, and here
    // the indexes are kept, so the second picture still has 150.
    copy.CopyByKm(source, 1500, 900);
    ASSERT_EQ(copy.GetCount(), 2u);
    EXPECT_EQ(copy.GetItem(1).index, 150);
}

TEST_F(PictureList, PictureFilesReadAndWrittenWhole)
{
    const std::filesystem::path path = folder.Path() / "joint.jpg";
    const VPicture source = MakePicture(7, 70, 1, 5);
    ASSERT_TRUE(SavePictureToFile(source, path));
    VPicture read;
    // The file holds only the picture's bytes; kind, index, dpp, time and type come from the
    // arguments and must repeat the source's for the two to be equal.
    ASSERT_TRUE(LoadPictureFromFile(read, path, MIME_JPEG, 7, 70, source.time, 1));
    EXPECT_EQ(read, source);
    // A file that is not there leaves the picture as it was.
    EXPECT_FALSE(LoadPictureFromFile(read, folder.Path() / "none.jpg", MIME_PNG, 1, 1, VDateTime{}, 2));
    EXPECT_EQ(read, source);
}
