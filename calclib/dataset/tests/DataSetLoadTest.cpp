// Loading the parameters of a data set: a row for every code, failures that name the parameter, fault bits and
// masks, unloading, a round trip of every block, damaged and long channels refused, and the codes the options choose.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// For ZSTD_frameHeaderSize.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"

#include "calclib/dataset/tests/DataSetFixture.h"

namespace
{
namespace H = VRideHeaderLayout;

// Every code of the parameter table has a row: it loads, fails for want of its block or an input, or is one of
// the codes that have no reader at all.
TEST_F(DataSet, EveryCodeHasALoadingRow)
{
    const auto dataSet = OpenRide();
    const std::set<std::int32_t> unknown{5, 11, 12, 54, 55, 56, 64, 187, 188, 258, 259};
    for (std::int32_t code = 1; code < PARAMETER_CODE_COUNT; ++code)
    {
        SCOPED_TRACE(code);
        if (code == PRM_JOINTS_LEFT || code == PRM_JOINTS_RIGHT)
        {
            EXPECT_FALSE(dataSet->Load(code));
            EXPECT_FALSE(dataSet->IsLoaded(code));
            continue;
        }
        if (dataSet->Load(code))
        {
            EXPECT_TRUE(dataSet->IsLoaded(code) || code == PRM_ZAZOR_LEFT_FROM_CONFIG ||
                        code == PRM_ZAZOR_RIGHT_FROM_CONFIG);
            continue;
        }
        const std::wstring& error = dataSet->GetLastError();
        const bool isUnknown = error.find(L"Неизвестный параметр") != std::wstring::npos;
        EXPECT_EQ(isUnknown, unknown.contains(code)) << error;
    }
    EXPECT_TRUE(dataSet->IsLoaded(PRM_LEVEL));
    EXPECT_TRUE(dataSet->IsLoaded(PRM_GPS_LATITUDE));
    EXPECT_TRUE(dataSet->IsLoaded(PRM_DPP));
    EXPECT_TRUE(dataSet->IsLoaded(PRM_HEADER_ADDON));
}

TEST_F(DataSet, LoadFailuresNameTheParameter)
{
    VDataSet closed;
    EXPECT_FALSE(closed.Load(PRM_LEVEL));
    EXPECT_EQ(closed.GetLastError(), L"Не загружен файл.");

    const auto dataSet = OpenRide();
    struct Case
    {
        std::int32_t code;
        std::wstring error;
    };
    const std::vector<Case> cases{
        {PRM_WAY_COORD, L"Не загружен параметр: Путевая координата (Неизвестный параметр)"},
        {0, MakeNotLoadedText(0, L"Неизвестный параметр")},
        {266, MakeNotLoadedText(266, L"Неизвестный параметр")},
        {PRM_PIT_LEFT, MakeNotLoadedText(PRM_PIT_LEFT, GetBlockStatusText(VBlockStatus::NoBlock))},
        // The ride has no course and no rich: the courses fail with their whole texts.
        {PRM_COURSE, L"Не удалось загрузить скорректированный курс"},
        {PRM_IDEAL_COURSE, L"Не удалось загрузить скорректированный курс"},
        {PRM_COURSE_LEFT, L"Не удалось загрузить курс по левой рихтовке"},
        {PRM_COURSE_RIGHT, L"Не удалось загрузить курс по  правой рихтовке"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_FALSE(dataSet->Load(c.code));
        EXPECT_EQ(dataSet->GetLastError(), c.error);
    }
}

TEST_F(DataSet, SecondLoadOfALoadedCodeSucceedsWithoutReading)
{
    const auto dataSet = OpenRide();
    for (std::int32_t code : {PRM_LEVEL, PRM_OPTIONS, PRM_USK_BUKS_SUM_LEFT})
    {
        SCOPED_TRACE(code);
        const bool first = dataSet->Load(code);
        if (code == PRM_OPTIONS)
        {
            EXPECT_FALSE(first);
            continue;
        }
        EXPECT_TRUE(first) << dataSet->GetLastError();
        const std::wstring before = dataSet->GetLastError();
        EXPECT_TRUE(dataSet->Load(code));
        EXPECT_EQ(dataSet->GetLastError(), before);
    }
}

TEST_F(DataSet, MaskedSeriesTakeTheirFaultBitsFromTheFaultBlocks)
{
    VRideContent content;
    content.levelCorruptFrame = 9;
    const auto dataSet = OpenRide(content);
    ASSERT_TRUE(dataSet->Load(PRM_LEVEL)) << dataSet->GetLastError();
    const VParameter& level = dataSet->GetParameter(PRM_LEVEL);
    ASSERT_EQ(level.GetCount(), Frames);
    EXPECT_FLOAT_EQ(level.GetItem(4), 2.0f);
    for (std::uint64_t i = 0; i < Frames; ++i)
        EXPECT_EQ(level.IsCorrupt(i), i == 9) << i;
    EXPECT_TRUE(dataSet->IsLoaded(PRM_CORRUPT));
}

TEST_F(DataSet, FaultFlagsShorterThanTheChannelLeaveEveryFrameReadable)
{
    const std::filesystem::path path = Ride();
    {
        VMainFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        std::vector<std::uint32_t> faults(Frames / 2, 0);
        faults[3] = 1u << 2;
        WriteSeries(file, 13, faults, VElementType::UnsignedInt);
    }
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    VLogCapture log;
    ASSERT_TRUE(dataSet.Load(PRM_LEVEL)) << dataSet.GetLastError();
    EXPECT_TRUE(log.Has(LogLevelWarn,
                        L"Длина блока сбоев не совпадает с длиной параметра: " + GetParameterDisplayName(PRM_LEVEL)));
    const VParameter& level = dataSet.GetParameter(PRM_LEVEL);
    EXPECT_TRUE(level.IsCorrupt(3));
    EXPECT_FALSE(level.IsCorrupt(Frames - 1));
    EXPECT_NO_THROW(dataSet.GetParameterAt(PRM_LEVEL, Frames - 1));
}

TEST_F(DataSet, AxleBoxSumIsTheLengthOfTheThreeAxes)
{
    const auto dataSet = OpenRide();
    ASSERT_TRUE(dataSet->Load(PRM_USK_BUKS_SUM_LEFT)) << dataSet->GetLastError();
    const VParameter& sum = dataSet->GetParameter(PRM_USK_BUKS_SUM_LEFT);
    ASSERT_EQ(sum.GetCount(), Frames);
    EXPECT_FLOAT_EQ(sum.GetItem(0), std::sqrt(3.0f * 3 + 3 * 3 + 12 * 12));
    // The right side has no axis blocks.
    EXPECT_FALSE(dataSet->Load(PRM_USK_BUKS_SUM_RIGHT));
    EXPECT_EQ(dataSet->GetLastError().rfind(MakeNotLoadedText(PRM_USK_BUKS_X_RIGHT, L""), 0), 0u);
}

TEST_F(DataSet, UnloadingASourceUnloadsWhatWasComputedFromIt)
{
    const auto dataSet = OpenRide();
    ASSERT_TRUE(dataSet->Load(PRM_USK_BUKS_SUM_LEFT));
    ASSERT_TRUE(dataSet->Load(PRM_TIMESTAMP)) << dataSet->GetLastError();
    EXPECT_EQ(dataSet->UnloadParameter(PRM_USK_BUKS_Y_LEFT),
              (std::set<std::int32_t>{PRM_USK_BUKS_Y_LEFT, PRM_USK_BUKS_SUM_LEFT}));
    EXPECT_FALSE(dataSet->IsLoaded(PRM_USK_BUKS_SUM_LEFT));
    EXPECT_EQ(dataSet->GetParameter(PRM_USK_BUKS_SUM_LEFT).GetCount(), 0u);
    EXPECT_EQ(dataSet->UnloadParameter(PRM_SPEED), (std::set<std::int32_t>{PRM_SPEED, PRM_TIMESTAMP}));
    EXPECT_FALSE(dataSet->IsLoaded(PRM_TIMESTAMP));
}

TEST_F(DataSet, UnloadFollowsItsFixedLists)
{
    const auto dataSet = OpenRide();
    ASSERT_TRUE(dataSet->Load(PRM_LEVEL));
    VLogCapture log;
    EXPECT_EQ(dataSet->UnloadParameter(PRM_ANP_REAL), (std::set<std::int32_t>{PRM_ANP_REAL}));
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось выгрузить параметр: " + GetParameterDisplayName(PRM_ANP_REAL)));
    EXPECT_TRUE(dataSet->UnloadParameter(PRM_APRINFO_2).empty());
    EXPECT_TRUE(dataSet->UnloadParameter(PRM_DPP).empty());
    const std::set<std::int32_t> all = dataSet->UnloadParameter(VDataSet::ALL_CODES);
    EXPECT_TRUE(all.contains(PRM_ABS_COORD) && all.contains(PRM_LEVEL) && all.contains(PRM_GPS_LATITUDE));
    EXPECT_FALSE(all.contains(PRM_DPP));
    EXPECT_FALSE(dataSet->IsLoaded(PRM_LEVEL));
    EXPECT_TRUE(dataSet->Load(PRM_LEVEL));
}

TEST_F(DataSet, RemoveParameterBlockDeletesOnlyAReadableBlock)
{
    auto dataSet = std::make_shared<VDataSet>();
    ASSERT_TRUE(dataSet->Open(platform::ToWide(Ride()), VFileOpenMode::ReadWrite));
    ASSERT_TRUE(dataSet->Load(PRM_KREN));
    EXPECT_FALSE(dataSet->RemoveParameterBlock(PRM_PIT_LEFT));
    EXPECT_TRUE(dataSet->RemoveParameterBlock(PRM_KREN));
    EXPECT_FALSE(dataSet->IsLoaded(PRM_KREN));
    EXPECT_FALSE(dataSet->HasBlock(PRM_KREN));
    EXPECT_TRUE(dataSet->HasBlock(PRM_LEVEL));
}

// A series edited in place, point by point as the admin program's imports and repairs do, and marked changed, answers
// its statistics from the new values, though they were asked for before the edit: the mean, the median and the
// deviation of the stored level and of the speed.
TEST_F(DataSet, ASeriesMarkedChangedAnswersFromItsNewValues)
{
    auto dataSet = std::make_shared<VDataSet>();
    ASSERT_TRUE(dataSet->Open(platform::ToWide(Ride()), VFileOpenMode::Read));
    for (const std::int32_t code : {PRM_LEVEL, PRM_SPEED})
    {
        SCOPED_TRACE(code);
        ASSERT_TRUE(dataSet->Load(code));
        VParameter& series = dataSet->GetParameter(code);
        const std::uint64_t last = series.GetCount() - 1;
        for (std::uint64_t i = 0; i <= last; ++i)
            series.GetItem(i) = 1.0f;
        series.ResetCaches();
        ASSERT_EQ(series.GetMean(0, last), 1.0);
        ASSERT_EQ(series.GetMedian(0, 4), 1.0);
        ASSERT_EQ(series.GetVariance(0, last, 1.0), 0.0);
        for (std::uint64_t i = 0; i <= last; ++i)
            series.GetItem(i) = 100.0f + static_cast<float>(i % 2);
        dataSet->MarkChanged(code);
        EXPECT_EQ(series.GetMean(0, last),
                  100.0 + static_cast<double>(last / 2 + last % 2) / static_cast<double>(last + 1));
        EXPECT_EQ(series.GetMedian(0, 4), 100.0);
        EXPECT_NEAR(series.GetVariance(0, last, 100.5), 0.25, 1e-12);
    }
}

// A ride through the data set: open, load every code, change one, save, reopen. Every block reads back as it
// was, except the changed one, which holds the new values.
TEST_F(DataSet, RoundTripChangesOnlyTheChangedBlock)
{
    const std::filesystem::path path = Ride();
    const auto before = testkit::ReadBlockPayloads(path);
    {
        auto dataSet = std::make_shared<VDataSet>();
        ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read));
        for (std::int32_t code = 1; code < PARAMETER_CODE_COUNT; ++code)
            dataSet->Load(code);
        VParameter& level = dataSet->GetParameter(PRM_LEVEL);
        for (std::uint64_t i = 0; i < level.GetCount(); ++i)
            level.GetItem(i) = 100.0f + static_cast<float>(i);
        dataSet->MarkChanged(PRM_LEVEL);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
        EXPECT_EQ(dataSet->GetLastError(), L"");
        EXPECT_EQ(dataSet->GetOpenMode(), static_cast<int>(VFileOpenMode::Read));
        EXPECT_FALSE(dataSet->IsChanged(PRM_LEVEL));
        EXPECT_EQ(dataSet->GetHeaderFrameCount(), Frames);
    }
    const auto after = testkit::ReadBlockPayloads(path);
    const auto levelType = static_cast<std::uint32_t>(GetParameterDataType(PRM_LEVEL));
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [type, bytes] : before)
    {
        SCOPED_TRACE(type);
        ASSERT_TRUE(after.contains(type));
        if (type != levelType)
        {
            EXPECT_EQ(after.at(type), bytes);
        }
    }
    EXPECT_NE(after.at(levelType), before.at(levelType));

    VDataSet reopened;
    ASSERT_TRUE(reopened.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(reopened.Load(PRM_LEVEL));
    EXPECT_FLOAT_EQ(reopened.GetParameter(PRM_LEVEL).GetItem(3), 103.0f);
    // The fault bit of the level survives: the mask was not written, the fault block was left alone.
    EXPECT_TRUE(reopened.GetParameter(PRM_LEVEL).IsCorrupt(7));
}

// Blocks from another machine that do not hold what their headers claim: each gives its status, the file stays
// as it was, and the rest of the ride loads.
TEST_F(DataSet, DamagedBlocksFailAloneAndLeaveTheFileAsItWas)
{
    const std::filesystem::path path = Ride();
    {
        VMainFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        const auto damaged = [&file](std::int32_t code, std::uint64_t records, std::uint64_t recordSize)
        {
            VDataBlock block;
            ASSERT_TRUE(block.Create(GetParameterDataType(code), VElementType::Float, Frames * 4, records, recordSize,
                                     1, VBlockLayout::Records, VBlockCompression::Plain));
            const std::vector<float> values(Frames, 1.0f);
            std::uint64_t position = 0;
            ASSERT_TRUE(block.WriteBytes(values.data(), Frames * 4, position));
            ASSERT_TRUE(block.Write(file));
        };
        damaged(PRM_PIT_LEFT, Frames, 2);      // wrong record size
        damaged(PRM_RICH_LEFT, Frames * 3, 4); // more records than the payload holds
    }
    const auto bytesBefore = testkit::ReadBlockPayloads(path);
    const auto sizeBefore = std::filesystem::file_size(path);
    {
        VDataSet dataSet;
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
        for (std::int32_t code : {PRM_PIT_LEFT, PRM_RICH_LEFT})
        {
            SCOPED_TRACE(code);
            EXPECT_FALSE(dataSet.Load(code));
            EXPECT_EQ(dataSet.GetLastError(), MakeNotLoadedText(code, dataSet.GetParameter(code).message));
            EXPECT_FALSE(dataSet.GetParameter(code).message.empty());
            EXPECT_EQ(dataSet.GetParameter(code).GetCount(), 0u);
        }
        EXPECT_TRUE(dataSet.Load(PRM_WIDTH)) << dataSet.GetLastError();
        EXPECT_TRUE(dataSet.Load(PRM_LEVEL)) << dataSet.GetLastError();
        EXPECT_EQ(dataSet.GetParameter(PRM_WIDTH).GetCount(), Frames);
    }
    EXPECT_EQ(std::filesystem::file_size(path), sizeBefore);
    EXPECT_EQ(testkit::ReadBlockPayloads(path), bytesBefore);
}

// A long channel's payload of more than a MiB, several zstd blocks: a checksum that fails in any piece of it (the first
// byte, the two sides of the first MiB, the last byte) while the payload decompresses whole, and a zstd block in the
// middle that zstd refuses, refuse its Load and LoadAll (read ahead on a worker thread) as a short channel's failure
// does, with the read's line, and none of its values is kept.
TEST_F(DataSet, ALongChannelWhoseChecksumFailsInAnyPieceIsRefusedWithoutItsValues)
{
    constexpr std::uint64_t LongFrames = 300'000; // 1.2 MB of floats
    constexpr std::size_t Unchanged = SIZE_MAX;
    const std::int32_t levelType = GetParameterDataType(PRM_LEVEL);
    std::vector<float> level(LongFrames);
    for (std::uint64_t i = 0; i < LongFrames; ++i)
        level[i] = 0.01f * static_cast<float>(i % 7001);
    const std::filesystem::path path = folder / "long.c4f";
    struct VCase
    {
        std::size_t flipped;     // the byte of the values that the stored checksum is of with its bit changed
        bool damagedInTheMiddle; // the middle zstd block of the payload made one of the reserved type
    };
    const std::vector<VCase> cases{{0, false},
                                   {(std::size_t{1} << 20) - 1, false},
                                   {std::size_t{1} << 20, false},
                                   {LongFrames * 4 - 1, false},
                                   {Unchanged, false},
                                   {Unchanged, true}};
    for (const VCase& row : cases)
    {
        const std::size_t flipped = row.flipped;
        const bool damagedInTheMiddle = row.damagedInTheMiddle;
        SCOPED_TRACE(std::to_string(flipped) + (damagedInTheMiddle ? " damaged" : ""));
        std::uint64_t checksumAt = 0;
        std::uint64_t payloadAt = 0;
        std::size_t payloadLength = 0;
        {
            VMainFile file;
            file.Open(platform::ToWide(path), VFileOpenMode::Create);
            le::Store<std::uint32_t>(file.GetUserHeader() + H::DirectionCode, 24601);
            std::vector<double> coords(LongFrames);
            for (std::uint64_t i = 0; i < LongFrames; ++i)
                coords[i] = 1000.0 + 0.25 * static_cast<double>(i);
            WriteSeries(file, 11, coords, VElementType::Double);
            VAprinfo aprinfo;
            aprinfo.isLoaded = true;
            ASSERT_TRUE(aprinfo.WriteBlock(file, VAprinfo::BLOCK_TYPE_APRINFO));
            WriteSeries(file, 13, std::vector<std::uint32_t>(LongFrames, 0), VElementType::UnsignedInt);
            WriteSeries(file, levelType, level, VElementType::Float);
            const std::int64_t index = file.FindBlock(static_cast<std::uint32_t>(levelType), 0);
            ASSERT_GE(index, 0);
            const VBlockEntry& entry = *file.GetEntry(static_cast<std::size_t>(index));
            checksumAt = entry.offset + 76;
            payloadAt = entry.offset + entry.copy.GetHeaderLength();
            payloadLength = entry.copy.GetStoredLength();
        }
        if (damagedInTheMiddle)
        {
            std::fstream stream(path, std::ios::binary | std::ios::in | std::ios::out);
            std::string payload(payloadLength, '\0');
            stream.seekg(static_cast<std::streamoff>(payloadAt));
            stream.read(payload.data(), static_cast<std::streamsize>(payload.size()));
            // The zstd blocks after the frame header: a 3-byte header each (last flag, type, size), then the size's
            // bytes, or one for a run of one byte. The middle one's type becomes the reserved one.
            std::vector<std::size_t> blockHeaders;
            for (std::size_t at = ZSTD_frameHeaderSize(payload.data(), payload.size()); at + 3 <= payload.size();)
            {
                blockHeaders.push_back(at);
                const auto byte = [&payload, at](std::size_t i)
                { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(payload[at + i])); };
                const std::uint32_t head = byte(0) | byte(1) << 8 | byte(2) << 16;
                if (head & 1)
                    break;
                at += 3 + (((head >> 1) & 3) == 1 ? 1 : head >> 3);
            }
            ASSERT_GE(blockHeaders.size(), 3u);
            const std::size_t middle = blockHeaders[blockHeaders.size() / 2];
            stream.seekp(static_cast<std::streamoff>(payloadAt + middle));
            stream.put(static_cast<char>(payload[middle] | 6));
            ASSERT_TRUE(stream.good());
        }
        if (flipped != Unchanged)
        {
            std::string bytes(reinterpret_cast<const char*>(level.data()), level.size() * sizeof(float));
            bytes[flipped] ^= 0x10;
            std::uint8_t crc[4];
            le::Store<std::uint32_t>(crc, ComputeBlockCrc32(bytes.data(), bytes.size()));
            std::fstream stream(path, std::ios::binary | std::ios::in | std::ios::out);
            stream.seekp(static_cast<std::streamoff>(checksumAt));
            stream.write(reinterpret_cast<const char*>(crc), sizeof crc);
            ASSERT_TRUE(stream.good());
        }
        const bool intact = flipped == Unchanged && !damagedInTheMiddle;
        const std::wstring checksumLine =
            L"Контрольная сумма блока не совпадает с записанной в заголовке [" + std::to_wstring(levelType) + L"]";
        for (const bool together : {false, true})
        {
            SCOPED_TRACE(together ? "LoadAll" : "Load");
            VDataSet dataSet;
            ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
            // A line of its own before each read: the log writes a line repeated many times in a row only as a count.
            VLogStream(LogLevelInfo) << L"Чтение со сбоем в байте " + std::to_wstring(flipped);
            const VLogCapture log;
            const std::vector<std::int32_t> codes{PRM_LEVEL};
            EXPECT_EQ(together ? dataSet.LoadAll(codes) : dataSet.Load(PRM_LEVEL), intact);
            const VParameter& series = dataSet.GetParameter(PRM_LEVEL);
            if (intact)
            {
                EXPECT_EQ(series.GetValues(), VParameterValues<float>(level.begin(), level.end()));
                continue;
            }
            EXPECT_EQ(series.GetCount(), 0u);
            EXPECT_FALSE(dataSet.IsLoaded(PRM_LEVEL));
            EXPECT_EQ(dataSet.GetLastError(), MakeNotLoadedText(PRM_LEVEL, series.message));
            if (damagedInTheMiddle)
            {
                EXPECT_FALSE(log.Has(checksumLine));
            }
            EXPECT_TRUE(damagedInTheMiddle ? log.HasStart(L"Ошибка распаковки: ") : log.Has(checksumLine));
        }
    }
}

TEST_F(DataSet, SourceOptionsChooseTheCode)
{
    const auto dataSet = OpenRide();
    ASSERT_EQ(dataSet->GetCarOrientation(), 1);
    EXPECT_EQ(GetWidthSourceCode(*dataSet), PRM_WIDTH_BACK);
    VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"ППР");
    EXPECT_EQ(GetWidthSourceCode(*dataSet), PRM_PPR_WIDTH);
    EXPECT_EQ(GetZazorSourceCode(-1), PRM_ZAZOR_LEFT);
    EXPECT_EQ(GetZazorSourceCode(5), PRM_ZAZOR_RIGHT);
    VDetectOptions::Instance().GetVar(L"TEMPERATURE_SOURCE").SetValue(L"Радиоавионика");
    EXPECT_EQ(GetTemperatureSourceCode(-1), PRM_RA_TEMP_LEFT);
    EXPECT_FALSE(dataSet->Load(GetTemperatureSourceCode(1)));
    EXPECT_NE(dataSet->GetLastError().find(L"Неизвестный параметр"), std::wstring::npos);
    EXPECT_EQ(dataSet->FindAvailableWidthCode(), PRM_WIDTH_BACK);
    VDetectOptions::Instance().GetVar(L"ZAZOR_SOURCE").SetValue(L"ППР");
    EXPECT_EQ(GetZazorSourceCode(1), PRM_PPR_ZAZOR_RIGHT);
    // The alias stands for the chosen gap list and is not recorded itself.
    EXPECT_FALSE(dataSet->Load(PRM_ZAZOR_LEFT_FROM_CONFIG));
    EXPECT_EQ(dataSet->GetLastError(),
              MakeNotLoadedText(PRM_PPR_ZAZOR_LEFT, dataSet->GetZazorList(PRM_PPR_ZAZOR_LEFT).message));
    EXPECT_FALSE(dataSet->IsLoaded(PRM_ZAZOR_LEFT_FROM_CONFIG));
}
} // namespace
