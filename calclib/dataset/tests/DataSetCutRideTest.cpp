// Rides cut short inside their last block, as an interrupted copy or a full disk leaves them: what opens, what a
// save of them writes, and what opens again.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VBlockHeader.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

using testkit::VSyntheticRide;

namespace
{
// The codes stored in blocks of the ride, the a-priori data among them.
std::vector<std::int32_t> StoredCodes(const std::filesystem::path& path)
{
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    std::vector<std::int32_t> codes;
    for (std::int32_t code = 1; code < PARAMETER_CODE_COUNT; ++code)
        if (const std::int32_t type = GetParameterDataType(code);
            type != 0 && file.FindBlock(static_cast<std::uint32_t>(type), 0) >= 0)
            codes.push_back(code);
    return codes;
}

// The codes of the list that load from the ride; the ride must open, whatever Open answers.
std::set<std::int32_t> LoadedCodes(const std::filesystem::path& path, const std::vector<std::int32_t>& codes)
{
    VDataSet dataSet;
    std::set<std::int32_t> loaded;
    try
    {
        dataSet.Open(platform::ToWide(path), VFileOpenMode::Read);
    }
    catch (const VException& error)
    {
        ADD_FAILURE() << "the ride does not open: " << error.GetFullText();
        return loaded;
    }
    for (std::int32_t code : codes)
        if (dataSet.Load(code))
            loaded.insert(code);
    return loaded;
}

// The frame count and the way bounds that the ride header holds.
std::vector<std::uint8_t> HeaderExtent(const std::filesystem::path& path)
{
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    const std::uint8_t* header = file.GetUserHeader();
    std::vector<std::uint8_t> extent(header + VRideHeaderLayout::FrameCount,
                                     header + VRideHeaderLayout::FrameCount + 4);
    extent.insert(extent.end(), header + VRideHeaderLayout::Extent, header + VRideHeaderLayout::Extent + 20);
    return extent;
}

// Changes the ride and saves it: a series, or the comment once the coordinate that places the series is lost. The
// save writes it, and the file opens again with the change. The header extent it leaves.
std::vector<std::uint8_t> SaveAChange(const std::filesystem::path& path, const VSyntheticRide& ride, bool series)
{
    {
        auto dataSet = std::make_shared<VDataSet>();
        EXPECT_NO_THROW(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read));
        if (series)
        {
            EXPECT_TRUE(dataSet->Load(PRM_PIT_RIGHT)) << dataSet->GetLastError();
            dataSet->GetParameter(PRM_PIT_RIGHT).AddToValues(1.5f);
            dataSet->MarkChanged(PRM_PIT_RIGHT);
        }
        else
        {
            dataSet->GetComment().text = L"Правка";
            dataSet->MarkChanged(PRM_COMMENT);
        }
        bool saved = false;
        EXPECT_NO_THROW(saved = dataSet->Save(L""));
        EXPECT_TRUE(saved) << dataSet->GetLastError();
    }
    VDataSet reopened;
    EXPECT_NO_THROW(reopened.Open(platform::ToWide(path), VFileOpenMode::Read));
    if (series)
    {
        EXPECT_TRUE(reopened.Load(PRM_PIT_RIGHT)) << reopened.GetLastError();
        if (reopened.IsLoaded(PRM_PIT_RIGHT))
        {
            EXPECT_NEAR(reopened.GetParameter(PRM_PIT_RIGHT).GetItem(100), ride.Value(PRM_PIT_RIGHT, 100) + 1.5, 1e-3);
        }
    }
    else
    {
        // Every load asks for the coordinate first: the block is read as it is.
        EXPECT_TRUE(reopened.GetComment().Load(reopened, GetParameterDataType(PRM_COMMENT)));
        EXPECT_EQ(reopened.GetComment().text, L"Правка");
    }
    return HeaderExtent(path);
}

// Whether the scan of the file lists a block of the code's type.
bool ListsBlock(const std::filesystem::path& path, std::int32_t code)
{
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Read);
    return file.FindBlock(GetParameterDataType(code), 0) >= 0;
}

// A change that the save refuses, with its text: the file keeps every byte.
void SaveIsRefused(const std::filesystem::path& path, const std::wstring& text)
{
    const std::string before = ReadFileBytes(path);
    {
        VDataSet dataSet;
        EXPECT_NO_THROW(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
        dataSet.GetComment().text = L"Правка";
        dataSet.MarkChanged(PRM_COMMENT);
        bool saved = true;
        EXPECT_NO_THROW(saved = dataSet.Save(L""));
        EXPECT_FALSE(saved);
        EXPECT_NE(dataSet.GetLastError().find(text), std::wstring::npos);
    }
    EXPECT_EQ(ReadFileBytes(path), before);
}

struct VLastBlock
{
    const char* name;
    // Makes the ride whose last block is the one to be cut.
    std::function<void(VSyntheticRide&)> ride;
    // The code of the block to be stored last; the kit's last block is its a-priori data.
    std::int32_t moved = PRM_APRINFO;
    // Without the block the save cannot tell the way bounds of the frames: the header keeps those it holds.
    bool keepsBounds = false;
    // A save that would cut off the listed fragment of the block is refused, the file left as it was: a main-track
    // ride without its a-priori block is one that the releases before refuse.
    bool refusedWhileListed = false;
};

class DataSetCutRide : public testing::Test
{
protected:
    TempFolder folder;
};

// Each block that a ride can end with, cut so that any length of it is left, from none over every byte of its header
// to samples of its payload: the ride opens, the codes of the cut block are refused as those of a block whose payload
// fails its checksum are and every other code loads. A change saved is written, and the file opens again with the
// codes that loaded before the save and the frame count of its header; the bounds too once the block that gives
// them is lost. A main-track ride's a-priori block whose fragment the scan lists is not cut off by a save: the save
// is refused and the file keeps every byte.
TEST_F(DataSetCutRide, ARideCutAnywhereInItsLastBlockOpensWithTheOtherCodesAndSavesWhatItHolds)
{
    const auto none = [](VSyntheticRide&) {};
    const std::vector<VLastBlock> cases = {
        {"a-priori data", none, PRM_APRINFO, true, true},
        {"a series", none, PRM_CURV},
        {"a list", none, PRM_OP_MARKS},
        {"a tag-tree list", none, PRM_ZAZOR_RIGHT},
        {"the coordinate", none, PRM_ABS_COORD, true},
        {"a station ride's last block",
         [](VSyntheticRide& ride) { ride.SetStationRide(2000, L"Москва-Сорт.", L"Парк А"); }},
    };
    for (const VLastBlock& c : cases)
    {
        SCOPED_TRACE(c.name);
        VSyntheticRide ride;
        c.ride(ride);
        const std::filesystem::path whole = folder.Path() / "whole.c4f";
        ride.Write(whole);
        const std::uint64_t last = testkit::MoveBlockLast(whole, GetParameterDataType(c.moved));
        const std::uint64_t size = std::filesystem::file_size(whole);
        const std::vector<std::int32_t> codes = StoredCodes(whole);
        const std::filesystem::path damaged = folder.Path() / "damaged.c4f";
        std::filesystem::copy_file(whole, damaged, std::filesystem::copy_options::overwrite_existing);
        testkit::DamageBlock(damaged, c.moved, testkit::VDamage::Checksum);
        const std::set<std::int32_t> expected = LoadedCodes(damaged, codes);
        ASSERT_LT(expected.size(), codes.size());

        std::vector<std::uint64_t> lengths;
        for (std::uint64_t left = 0; left <= VBlockHeader::Size + 1; ++left)
            lengths.push_back(left);
        for (std::uint64_t left : {VBlockHeader::Size + 64, (size - last) / 2, size - last - 1})
            lengths.push_back(left);
        const std::filesystem::path cut = folder.Path() / "cut.c4f";
        for (std::uint64_t left : lengths)
        {
            SCOPED_TRACE(left);
            std::filesystem::copy_file(whole, cut, std::filesystem::copy_options::overwrite_existing);
            std::filesystem::resize_file(cut, last + left);
            const VLogCapture capture;
            const std::set<std::int32_t> opened = LoadedCodes(cut, codes);
            EXPECT_EQ(opened, expected);

            if (c.refusedWhileListed && ListsBlock(cut, c.moved))
            {
                SaveIsRefused(cut, L"Блок априорной информации обрезан концом файла");
                EXPECT_EQ(LoadedCodes(cut, codes), opened);
                continue;
            }
            const std::vector<std::uint8_t> extent = HeaderExtent(cut);
            const std::vector<std::uint8_t> saved =
                SaveAChange(cut, ride, c.moved != PRM_ABS_COORD);
            EXPECT_EQ(std::vector<std::uint8_t>(saved.begin(), saved.begin() + 4),
                      std::vector<std::uint8_t>(extent.begin(), extent.begin() + 4));
            if (c.keepsBounds)
            {
                EXPECT_EQ(saved, extent);
            }
            EXPECT_EQ(LoadedCodes(cut, codes), opened);
        }
    }
}
} // namespace
