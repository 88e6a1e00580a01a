/*
 * Builds a complete ride file from simple formulas, so a test can work out any stored value from
 * its frame number. WriteRide fills the header and then the blocks, taking its series from Floats
 * or small loops and storing them through WriteSeries, while VRideContent varies the few things
 * tests need different. The fixture puts that file in the test's folder and opens it for reading,
 * and it resets the shared detection options around each test. ThrownMessage stands apart and
 * turns an exception into text that can be compared.
 */
#pragma once

// The fixture of the data set's tests: a small main-track ride of 50 frames written block by block as the car writes
// it, in a folder of its own for each test, and the message of what a call throws.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"

// Shared by all the series so that their record counts agree; the last coordinate is 1000 + 0.25 *
// 49 = 1012.25.
inline constexpr std::uint64_t Frames = 50;

// The record size comes from T but the element type is passed separately, so the caller must keep
// the two in step: 50 floats make 50 records of 4 bytes, 200 in all. A failed ASSERT leaves only
// this function, and WriteRide goes on to its next block.
template <class T>
inline void WriteSeries(VBaseDataFile& file, std::int32_t type, const std::vector<T>& values, std::int32_t elementType)
{
    VDataBlock block;
    ASSERT_TRUE(block.Create(type, elementType, values.size() * sizeof(T), values.size(), sizeof(T), 1,
                             VBlockLayout::Records, VBlockCompression::Zstd));
    std::uint64_t position = 0;
    ASSERT_TRUE(block.WriteBytes(values.data(), values.size() * sizeof(T), position));
    // Fixed times, so the block does not depend on the clock.
    block.SetCreationTime(VDateTime(2025, 6, 1, 10, 0, 0, 0));
    block.SetChangeTime(VDateTime(2025, 6, 1, 10, 0, 0, 0));
    ASSERT_TRUE(block.Write(file));
}

// Value i is start + step * i, and a step of 0 gives a constant series: Floats(0, 0.5f) runs from
// 0 to 24.5.
inline std::vector<float> Floats(float start, float step)
{
    std::vector<float> values(Frames);
    for (std::uint64_t i = 0; i < Frames; ++i)
        values[i] = start + step * static_cast<float>(i);
    return values;
}

// What a small ride holds besides its coordinate.
struct VRideContent
{
    // Chooses between a direction code with an aprinfo block and a station code without one.
    bool aprinfo = true;
    // Multiplies the speed of 60, so -1 gives a ride at -60 throughout.
    float speedSign = 1;
    // Used directly as an index into the fault words, so it must be below Frames.
    std::uint32_t levelCorruptFrame = 7;
};

// A main-track ride of 50 frames, 0.25 m apart from 1000 m on, written block by block as the car writes it.
inline void WriteRide(const std::filesystem::path& path, const VRideContent& content = {})
{
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Create);
    std::uint8_t* header = file.GetUserHeader();
    le::StoreDateTime(header + VRideHeaderLayout::StartTime, VDateTime(2025, 6, 1, 9, 30, 0, 0));
    if (content.aprinfo)
        le::Store<std::uint32_t>(header + VRideHeaderLayout::DirectionCode, 24601);
    else
        le::Store<std::uint32_t>(header + VRideHeaderLayout::StationCode, 2000);
    header[VRideHeaderLayout::TravelDirection] = 1;
    // The length leaves out the terminating zero, so header bytes after the name keep what they
    // held.
    std::memcpy(header + VRideHeaderLayout::CarNumber, "ВИКС-1", std::strlen("ВИКС-1"));

    std::vector<double> coords(Frames);
    for (std::uint64_t i = 0; i < Frames; ++i)
        coords[i] = 1000.0 + 0.25 * static_cast<double>(i);
    WriteSeries(file, 11, coords, VElementType::Double);
    if (content.aprinfo)
    {
        VAprinfo aprinfo;
        aprinfo.isLoaded = true;
        ASSERT_TRUE(aprinfo.WriteBlock(file, VAprinfo::BLOCK_TYPE_APRINFO));
    }
    WriteSeries(file, GetParameterDataType(PRM_SPEED), Floats(60 * content.speedSign, 0), VElementType::Float);
    WriteSeries(file, GetParameterDataType(PRM_LEVEL), Floats(0, 0.5f), VElementType::Float);
    WriteSeries(file, GetParameterDataType(PRM_WIDTH), Floats(1520, 0.1f), VElementType::Float);
    // One above the front width at each frame, so a mix-up of the two shows in the values.
    WriteSeries(file, GetParameterDataType(PRM_WIDTH_BACK), Floats(1521, 0.1f), VElementType::Float);
    WriteSeries(file, GetParameterDataType(PRM_KREN), Floats(-1, 0.01f), VElementType::Float);
    // Z gets 12 while X and Y get 3, which tells the vertical channel from the other two.
    for (std::int32_t code : {PRM_USK_BUKS_X_LEFT, PRM_USK_BUKS_Y_LEFT, PRM_USK_BUKS_Z_LEFT})
        WriteSeries(file, GetParameterDataType(code), Floats(code == PRM_USK_BUKS_Z_LEFT ? 12 : 3, 0),
                    VElementType::Float);
    std::vector<double> latitude(Frames, 0.97);
    WriteSeries(file, GetParameterDataType(PRM_GPS_LATITUDE), latitude, VElementType::Double);
    std::vector<std::uint32_t> dpp(Frames);
    for (std::uint64_t i = 0; i < Frames; ++i)
        dpp[i] = static_cast<std::uint32_t>(5000 + 4 * i);
    WriteSeries(file, GetParameterDataType(PRM_DPP), dpp, VElementType::UnsignedInt);
    // Main fault words: the level bit (bit 2) at one frame.
    std::vector<std::uint32_t> faults(Frames, 0);
    // The word becomes 4 at this frame and stays 0 at all others.
    faults[content.levelCorruptFrame] = 1u << 2;
    WriteSeries(file, 13, faults, VElementType::UnsignedInt);

    VOpMarkList marks;
    VOpMark bridge;
    // Frame 12 lies at 1003 m.
    bridge.index = 12;
    bridge.flags[1] = true;
    marks.Add(bridge);
    marks.loaded = true;
    ASSERT_TRUE(marks.Save(file, GetParameterDataType(PRM_OP_MARKS)));

    VRideInfoFields addon;
    addon.SetVps(L"ВИКС");
    addon.SetChief(L"Иванов");
    ASSERT_TRUE(addon.Save(file, GetParameterDataType(PRM_HEADER_ADDON)));
}

class DataSet : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = TemporaryScratchPath("dataset-",
                                      "-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
        // The options are one object for the whole process; setting them here and again in
        // TearDown keeps a test's changes from reaching the next.
        VDetectOptions::Instance().SetDefaults();
    }
    void TearDown() override
    {
        VDetectOptions::Instance().SetDefaults();
        std::filesystem::remove_all(folder);
    }
    // The name is fixed, so a second call within a test writes to the same path as the first.
    std::filesystem::path Ride(const VRideContent& content = {})
    {
        const std::filesystem::path path = folder / "ride.c4f";
        WriteRide(path, content);
        return path;
    }
    VDataSetPtr OpenRide(const VRideContent& content = {})
    {
        auto dataSet = std::make_shared<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(Ride(content)), VFileOpenMode::Read)) << dataSet->GetLastError();
        return dataSet;
    }

    std::filesystem::path folder;
};

// Gives the message and details joined by a bar, or an empty string if nothing was thrown; the bar
// keeps an exception with empty texts distinct from no exception. Exceptions not derived from
// VException pass through to the caller.
inline std::wstring ThrownMessage(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const VException& error)
    {
        return error.what() + L"|" + error.GetDetails();
    }
    return L"";
}
