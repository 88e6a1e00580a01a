/*
 * Writes a synthetic ride of two kilometres to a temporary folder and loads an a-priori container
 * straight from the blocks of that file. Each test starts from a freshly written file, opens it
 * for reading and asks the container for one block type at a time. The checks centre on what one
 * container keeps from call to call: its loaded flag, block code, message and kilometre list.
 */
#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

using testkit::VSyntheticRide;

namespace
{

class AprinfoFromRide : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ride.ClearPassport();
        // The second kilometre is 950 m long, so the length read back in a test cannot be mistaken
        // for a nominal 1000 m.
        ride.SetKilometres(200, {1000, 950});
        ride.AddSpeed({0, 1950, 80, 60});
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
    }

    // Adds a block of the newer a-priori type that holds no a-priori data (16 zero bytes, no signature).
    void AddDamagedNewerBlock()
    {
        VMainFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        VDataBlock block;
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(block.Create(VAprinfo::BLOCK_TYPE_APRINFO_2, VElementType::UserDefined, 16, 1, 16, 1,
                                 VBlockLayout::Records, VBlockCompression::Plain));
        ASSERT_TRUE(block.Write(file));
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
};

} // namespace

TEST_F(AprinfoFromRide, TheRideFilesBlockFillsTheContainerOnce)
{
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    VAprinfo aprinfo(2);
    ASSERT_TRUE(aprinfo.LoadFromFileBlock(file, ride.rideDate, VAprinfo::BLOCK_TYPE_APRINFO)) << aprinfo.message;
    EXPECT_TRUE(aprinfo.isLoaded);
    EXPECT_EQ(aprinfo.blockParamCode, 1);
    ASSERT_EQ(aprinfo.kmList.GetCount(), 2u);
    EXPECT_FLOAT_EQ(aprinfo.kmList.GetItem(1).len, 950);

    // A loaded container is not read again, and its block code stays.
    aprinfo.kmList.GetItem(0).km = 777;
    aprinfo.blockParamCode = 5;
    // The ride file has no block of this type, as the next test shows, so the true result comes
    // from the container being loaded already.
    EXPECT_TRUE(aprinfo.LoadFromFileBlock(file, ride.rideDate, VAprinfo::BLOCK_TYPE_APRINFO_2));
    EXPECT_EQ(aprinfo.kmList.GetItem(0).km, 777);
    EXPECT_EQ(aprinfo.blockParamCode, 5);
}

TEST_F(AprinfoFromRide, AMissingBlockLeavesTheBlockCodeAndAnUnreadableOneSetsIt)
{
    {
        VMainFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::Read);
        VAprinfo aprinfo;
        aprinfo.blockParamCode = 5;
        EXPECT_FALSE(aprinfo.LoadFromFileBlock(file, ride.rideDate, VAprinfo::BLOCK_TYPE_APRINFO_2));
        EXPECT_EQ(aprinfo.message, L"Отсутствует блок данных в файле");
        EXPECT_EQ(aprinfo.blockParamCode, 5);
        EXPECT_FALSE(aprinfo.isLoaded);
    }
    // The read-only file above went out of scope with its braces, before the helper opens the same
    // path for writing.
    AddDamagedNewerBlock();
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    VAprinfo aprinfo;
    EXPECT_FALSE(aprinfo.LoadFromFileBlock(file, ride.rideDate, VAprinfo::BLOCK_TYPE_APRINFO_2));
    EXPECT_EQ(aprinfo.message, L"Некорректная версия или размер записи");
    // Here the block is found, so its code 2 is set although the content is then rejected; the
    // absent block above left the 5.
    EXPECT_EQ(aprinfo.blockParamCode, 2);
    EXPECT_FALSE(aprinfo.isLoaded);
    EXPECT_EQ(aprinfo.kmList.GetCount(), 0u);

    // The failed read leaves the container free for another source: here the older block.
    ASSERT_TRUE(aprinfo.LoadFromFileBlock(file, ride.rideDate, VAprinfo::BLOCK_TYPE_APRINFO)) << aprinfo.message;
    EXPECT_EQ(aprinfo.blockParamCode, 1);
    EXPECT_EQ(aprinfo.kmList.GetCount(), 2u);
    // The rest of the ride still reads.
    EXPECT_GE(file.FindBlock(11, 0), 0);
}
