/*
 * Checks that detection options survive the trip through a block of a ride's data file, and what a
 * set reports when the block cannot be read. The fixture creates an empty data file in a scratch
 * folder for each test, WriteOptionsBlock stores the printed options in it, and LoadFromBlock
 * reads them back into another set.
 */
#include "calclib/options/VDetectOptions.h"

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
constexpr std::uint32_t OptionsBlockType = 221;

class OptionBlock : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = TemporaryScratchPath("option-block-");
        fs::create_directories(folder);
        file.Open(StringToWString((folder / "ride.c4f").string()), VFileOpenMode::Create);
    }
    void TearDown() override
    {
        // The file is closed before its folder is removed. A test may have closed it already, so
        // Close has to bear a second call.
        file.Close();
        fs::remove_all(folder);
    }

    // The decoding-mode options as the on-board program keeps them with a ride: UTF-8 text and a closing zero.
    void WriteOptionsBlock(const std::string& text)
    {
        VDataBlock block;
        // One more than the text, so that the zero that c_str supplies is written too.
        const std::uint64_t length = text.size() + 1;
        ASSERT_TRUE(block.Create(OptionsBlockType, VElementType::Char, length, length, 1, 1, VBlockLayout::Records,
                                 VBlockCompression::Plain));
        std::uint64_t position = 0;
        ASSERT_TRUE(block.WriteBytes(text.c_str(), length, position));
        ASSERT_TRUE(block.Write(file));
    }

    fs::path folder;
    VBaseDataFile file;
};
} // namespace

TEST_F(OptionBlock, RideKeepsTheOptionsItWasDecodedWith)
{
    VDetectOptions onBoard;
    onBoard.GetVar(L"INSTRUCTION").SetValue(L"ЦП-617");
    onBoard.GetVar(L"VPS").SetValue(L"ЭРА-1");
    std::ostringstream text;
    text << onBoard;
    WriteOptionsBlock(text.str());

    // This set starts from the defaults, so ЦП-617 can only have come from the block.
    VDetectOptions ride;
    ride.ResetLoadStatus();
    ASSERT_TRUE(ride.LoadFromBlock(file, OptionsBlockType));
    EXPECT_EQ(L"", ride.GetLoadStatus());
    EXPECT_TRUE(ride.IsInstructionCP617());
    EXPECT_EQ(L"ЭРА-1", ride.GetVar(L"VPS").GetValue());
    EXPECT_EQ(L"", ride.GetFileName());
}

TEST_F(OptionBlock, MissingBlockLeavesTheValuesAndSaysWhy)
{
    VDetectOptions ride;
    ride.GetVar(L"VPS").SetValue(L"прежнее");
    EXPECT_FALSE(ride.LoadFromBlock(file, OptionsBlockType));
    EXPECT_EQ(L"Отсутствует блок данных в файле", ride.GetLoadStatus());
    EXPECT_EQ(L"прежнее", ride.GetVar(L"VPS").GetValue());
    // An open file without the block and a closed file must give different reasons, though both
    // loads return false.
    file.Close();
    EXPECT_FALSE(ride.LoadFromBlock(file, OptionsBlockType));
    EXPECT_EQ(L"Файл данных не загружен", ride.GetLoadStatus());
}
