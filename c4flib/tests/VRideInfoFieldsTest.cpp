/*
 * Checks how VRideInfoFields reads and saves its key and value pairs as one block of a data file.
 * WritePairs builds such a block by hand, so that a test can hold duplicates or old keys, and Load
 * is then run on it. For the stored form, tests close the file, look at or alter its bytes through
 * the oracle helpers, and open it again. The last test covers an object that counts as loaded
 * without having read a block.
 */
#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VRideInfoFields.h"
#include "c4flib/tests/RideFileOracle.h"

namespace
{
constexpr std::int32_t RideInfoType = 239;

// A block of data type 239 holding the pairs as given, duplicates and old keys included.
void WritePairs(VBaseDataFile& file, const std::vector<std::pair<std::wstring, std::wstring>>& pairs)
{
    std::uint64_t length = 0;
    for (const auto& [key, value] : pairs)
        length += GetSerializedStringSize(key) + GetSerializedStringSize(value);
    VDataBlock block;
    ASSERT_TRUE(block.Create(RideInfoType, VElementType::UserDefined, length, pairs.size(), 0, 1, VBlockLayout::Records,
                             VBlockCompression::Plain));
    std::uint64_t position = 0;
    for (const auto& [key, value] : pairs)
    {
        ASSERT_TRUE(WriteTaggedString(key, block, position));
        ASSERT_TRUE(WriteTaggedString(value, block, position));
    }
    ASSERT_TRUE(block.Write(file));
}

class RideInfoFields : public ::testing::Test
{
protected:
    void SetUp() override { file.Open(platform::ToWide(folder.Path() / "ride.c4f"), VFileOpenMode::Create); }

    // The folder is declared before the file, so the file is destroyed first and is no longer open
    // when the folder goes.
    TempFolder folder;
    VBaseDataFile file;
};
} // namespace

TEST_F(RideInfoFields, OldKeysAreReadUnderTheirNewNames)
{
    WritePairs(file, {{L"ACCOMPANIED`", L"Иванов"}, {L"", L"3.70.1"}, {L"VPS", L"ЦНИИ-4"}});
    VRideInfoFields fields;
    ASSERT_TRUE(fields.Load(file, RideInfoType));
    EXPECT_EQ(fields.GetAccompanied(), L"Иванов");
    EXPECT_EQ(fields.GetProgVersion(), L"3.70.1");
    EXPECT_EQ(fields.GetVps(), L"ЦНИИ-4");
    // Three pairs give three fields, so a renamed key takes the place of the old one and does not
    // stand beside it.
    EXPECT_EQ(fields.GetFields().size(), 3u);
}

TEST_F(RideInfoFields, FirstOccurrenceOfAKeyWinsAndSetValuesStay)
{
    WritePairs(file, {{L"CHIEF", L"first"}, {L"CHIEF", L"second"}, {L"RIDE_ID", L""}});
    VRideInfoFields fields;
    ASSERT_TRUE(fields.Load(file, RideInfoType));
    EXPECT_EQ(fields.GetChief(), L"first");
    EXPECT_TRUE(fields.HasRideId());
    EXPECT_FALSE(fields.HasSessionId());
    EXPECT_EQ(fields.Get(L"NO_SUCH_KEY"), L"");

    fields.SetChief(L"changed");
    // The object is already loaded, so this Load succeeds without putting the block's "first" back
    // over the value set since.
    ASSERT_TRUE(fields.Load(file, RideInfoType));
    EXPECT_EQ(fields.GetChief(), L"changed");
}

TEST_F(RideInfoFields, SavedBlockHoldsThePairsInKeyOrder)
{
    VRideInfoFields fields;
    // With no field set there is nothing to store, and Save reports failure.
    EXPECT_FALSE(fields.Save(file, RideInfoType));
    fields.Set(L"VPS", L"abcde");
    ASSERT_TRUE(fields.Save(file, RideInfoType));
    file.Close();

    std::vector<oracle::Block> blocks = oracle::Blocks(oracle::ReadFile(folder.Path() / "ride.c4f"));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].dataType, 239u);
    // Each string takes 8 bytes ahead of its text, so the pair needs (8 + 3) + (8 + 5) = 24. "VPS"
    // therefore starts at 8, the second string at 11 and "abcde" at 19.
    EXPECT_EQ(blocks[0].storedLength, 24u);
    EXPECT_EQ(blocks[0].recordCount, 1u);
    EXPECT_EQ(blocks[0].recordSize, 0u);
    EXPECT_EQ(blocks[0].elementType, 0u);
    EXPECT_EQ(blocks[0].flags, 0xE0u | 0x1u);
    EXPECT_EQ(oracle::U32(blocks[0].payload, 0), 0xABECAE13u);
    EXPECT_EQ(blocks[0].payload.substr(8, 3), "VPS");
    EXPECT_EQ(blocks[0].payload.substr(19, 5), "abcde");

    file.Open(platform::ToWide(folder.Path() / "ride.c4f"), VFileOpenMode::ReadWrite);
    fields.SetVpsModel(L"ЭРА");
    fields.SetMachineId(L"m1");
    ASSERT_TRUE(fields.Save(file, RideInfoType));
    // The second Save replaces the block of this type; a count of 2 would mean that the old one
    // was left in the file.
    EXPECT_EQ(file.GetBlockCount(), 1u);
    // A fresh object is needed to see what the file holds, as one that is already loaded keeps its
    // own values.
    VRideInfoFields read;
    ASSERT_TRUE(read.Load(file, RideInfoType));
    EXPECT_EQ(read.GetFields(), fields.GetFields());
}

TEST_F(RideInfoFields, DamagedPairListKeepsThePairsBeforeIt)
{
    // Two pairs announced, the second value's tag broken.
    WritePairs(file, {{L"VPS", L"car"}, {L"CHIEF", L"x"}});
    file.Close();
    std::string bytes = oracle::ReadFile(folder.Path() / "ride.c4f");
    // The block starts at 1088 and its payload 128 bytes later. Past "VPS" (8 + 3), "car" (8 + 3)
    // and "CHIEF" (8 + 5) this comes to 1251, the first byte of the tag before "x".
    const std::size_t secondValueTag = 1088 + 128 + 8 + 3 + 8 + 3 + 8 + 5;
    bytes[secondValueTag] = 0;
    // Keep the checksum honest so that only the pair list is at fault.
    oracle::PutU32(bytes, 1088 + 76, 0);
    oracle::WriteFile(folder.Path() / "ride.c4f", bytes);

    file.Open(platform::ToWide(folder.Path() / "ride.c4f"), VFileOpenMode::Read);
    VRideInfoFields fields;
    // Load fails as a whole but keeps the pairs it had completed. CHIEF was read, yet its value
    // was not, so the key must not appear alone.
    EXPECT_FALSE(fields.Load(file, RideInfoType));
    EXPECT_EQ(fields.GetVps(), L"car");
    EXPECT_FALSE(fields.Has(L"CHIEF"));
}

TEST_F(RideInfoFields, MissingBlockFailsAndAssignmentMarksLoaded)
{
    VRideInfoFields fields;
    EXPECT_FALSE(fields.Load(file, RideInfoType));
    EXPECT_EQ(VRideInfoFields::GetMissingBlockText(), L"Отсутствует блок данных в файле");

    VRideInfoFields source;
    source.SetDfxPath(L"C:\\dfx\\ride.dfx");
    fields = source;
    EXPECT_TRUE(fields.IsLoaded());
    EXPECT_EQ(fields.GetDfxPath(), L"C:\\dfx\\ride.dfx");
    // The file still has no such block. Load succeeds because the assignment marked the object as
    // loaded, so it does not look for one.
    EXPECT_TRUE(fields.Load(file, RideInfoType));
}
