/*
 * Checks that a tag tree survives being packed into a data block and unpacked again, first in
 * memory and then through a file on disk. One sample tree feeds the round trips, and its number of
 * entries is what the expected counts rest on. The file tests share a fixture that owns a
 * temporary folder and the data file, and each opens the file itself before use.
 */
#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"

namespace
{

constexpr std::int32_t TreeType = 229;

// Six entries of different value types, with no record count among them. A key added here changes
// the 6 and the 7 expected below.
VTagTree SampleTree()
{
    VTagTree tree;
    tree.SetString(L"dirName", L"Москва - Тверь");
    tree.SetInt(MakeIndexedKey(L"speedList", 0, L"km"), 12);
    tree.SetSpeeds(MakeIndexedKey(L"speedList", 0, L"speeds"), VSpeeds(120, 80));
    tree.SetWayCoord(L"section.start", VWayCoord(12, 100));
    tree.SetTime(L"dateRide", VDateTime(2024, 5, 17, 10, 30));
    tree.SetDouble(L"absCoordBase", 12100.5);
    return tree;
}

class TagTreeBlock : public testing::Test
{
protected:
    std::wstring Path() const { return platform::ToWide(folder.Path() / "ride.c4f"); }

    // Declared before the file, so it is destroyed after it: members go in reverse order.
    TempFolder folder;
    VBaseDataFile file;
};

} // namespace

TEST(TagTreeBlockBuffer, HeaderFieldsDescribeTheTree)
{
    VTagTree tree = SampleTree();
    VDataBlock block;
    ASSERT_TRUE(VTagTreeBlock::WriteToBlock(tree, block, TreeType, 4));
    EXPECT_EQ(block.GetDataType(), TreeType);
    EXPECT_EQ(block.GetElementType(), VElementType::UserDefined);
    EXPECT_EQ(block.GetDataLength(), tree.GetBlockFormSize());
    EXPECT_EQ(block.GetRecordCount(), 6u);
    EXPECT_EQ(block.GetRecordSize(), 0u);
    EXPECT_EQ(block.GetRecordVersion(), 4u);
    EXPECT_TRUE(block.IsMultiRecord());
    EXPECT_EQ(block.GetMultiRecordCount(), 1u); // no "recCount"
    // Compared with the setting rather than a fixed value, so the test holds whichever way the
    // setting stands.
    EXPECT_EQ(block.IsCompressed(), ZIPPED_MULTIDATA::Instance().GetValue());

    tree.SetRecordCount(3);
    // The same block is written again, so its header has to follow the changed tree: the count
    // goes from 1 to 3.
    ASSERT_TRUE(VTagTreeBlock::WriteToBlock(tree, block, TreeType, 0));
    EXPECT_EQ(block.GetMultiRecordCount(), 3u);

    VTagTree restored;
    ASSERT_TRUE(VTagTreeBlock::Deserialize(restored, block));
    EXPECT_EQ(restored.GetSize(), tree.GetSize());
    EXPECT_EQ(restored.GetString(L"dirName", L""), L"Москва - Тверь");
    EXPECT_EQ(restored.GetSpeeds(L"speedList.0.speeds"), VSpeeds(120, 80));
}

TEST(TagTreeBlockBuffer, UnloadedBlockDoesNotDeserialize)
{
    VTagTree tree = SampleTree();
    VDataBlock block;
    // The tree is filled beforehand, so the size of 0 below shows that a failed read also empties
    // its target.
    EXPECT_FALSE(VTagTreeBlock::Deserialize(tree, block));
    EXPECT_EQ(tree.GetSize(), 0u);
}

TEST_F(TagTreeBlock, SavedTreeLoadsBackFromTheRideFile)
{
    file.Open(Path(), VFileOpenMode::Create);
    VTagTree tree = SampleTree();
    ASSERT_TRUE(VTagTreeBlock::SaveToDataFile(tree, file, TreeType));
    // A seventh entry tells the second save from the first: 6 + 1 = 7 after loading.
    tree.SetInt(L"dirCode", 24001);
    ASSERT_TRUE(VTagTreeBlock::SaveToDataFile(tree, file, TreeType)); // replaces the block
    file.Close();

    file.Open(Path(), VFileOpenMode::Read);
    // Indexes start at 0, so index 1 would be a second block of the type, left if the save had
    // appended.
    EXPECT_EQ(file.FindBlock(TreeType, 1), -1);
    VTagTree restored;
    ASSERT_TRUE(VTagTreeBlock::LoadFromDataFile(restored, file, TreeType));
    EXPECT_EQ(restored.GetSize(), 7u);
    EXPECT_EQ(restored.GetInt(L"dirCode", 0), 24001);
    EXPECT_EQ(restored.GetWayCoord(L"section.start"), VWayCoord(12, 100));
    EXPECT_EQ(restored.GetTime(L"dateRide").hour, 10);
    EXPECT_EQ(restored.GetDouble(L"absCoordBase", 0), 12100.5);
    // No block of this type was ever saved.
    EXPECT_FALSE(VTagTreeBlock::LoadFromDataFile(restored, file, TreeType + 1));
}

TEST_F(TagTreeBlock, EmptyTreeWritesNothing)
{
    file.Open(Path(), VFileOpenMode::Create);
    VDataBlock block;
    EXPECT_FALSE(VTagTreeBlock::WriteToBlock(VTagTree(), block, TreeType, 0));
    EXPECT_FALSE(VTagTreeBlock::SaveToDataFile(VTagTree(), file, TreeType));
    EXPECT_EQ(file.GetBlockCount(), 0u);
    EXPECT_EQ(file.FindBlock(TreeType, 0), -1);
}
