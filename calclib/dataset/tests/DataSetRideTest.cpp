// The data set on rides as the car writes them (the test kit's synthetic rides).

#include <gtest/gtest.h>

#include "baselib/platform/WidePaths.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/VException.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

using testkit::DamageBlock;
using testkit::MoveBlockLast;
using testkit::VDamage;
using testkit::VSyntheticRide;

namespace
{
class DataSetRide : public testing::Test
{
protected:
    void SetUp() override
    {
        ride.AddDefect({PRM_PIT_LEFT, 2500, 8, 14});
        ride.AddCorrupt({PRM_LEVEL, 3000, 3010});
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
};

TEST_F(DataSetRide, MeasuredChannelsLoadAsWritten)
{
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    EXPECT_EQ(dataSet.GetCarOrientation(), 1);
    EXPECT_EQ(dataSet.GetCarNumber(), ride.carNumber);
    EXPECT_EQ(dataSet.GetFrameCount(), ride.GetFrameCount());
    const std::uint64_t defect = ride.GetFrame(2500);
    for (std::int32_t code : VSyntheticRide::MeasuredCodes())
    {
        SCOPED_TRACE(code);
        ASSERT_TRUE(dataSet.Load(code)) << dataSet.GetLastError();
        if (code == PRM_ZAZOR_LEFT || code == PRM_ZAZOR_RIGHT)
        {
            // One record a joint, at the joint's frame.
            const std::int32_t side = code == PRM_ZAZOR_LEFT ? -1 : 1;
            const auto joints = ride.GetJointFrames(side);
            const VZazorList& gaps = dataSet.GetZazorList(code);
            ASSERT_EQ(gaps.GetCount(), joints.size());
            for (std::size_t i : {std::size_t{0}, joints.size() - 1})
            {
                EXPECT_EQ(gaps.GetItem(i).index, static_cast<std::int64_t>(joints[i]));
                EXPECT_FLOAT_EQ(gaps.GetItem(i).GetValue(), ride.GetGap(side, joints[i]));
            }
            continue;
        }
        for (std::uint64_t frame : {std::uint64_t{0}, defect, ride.GetFrameCount() - 1})
        {
            double value = 0;
            if (code == PRM_ABS_COORD)
                value = dataSet.GetAbsCoord().GetItem(frame);
            else if (code == PRM_GPS_LATITUDE || code == PRM_GPS_LONGITUDE)
                value = dataSet.GetDoubleParameter(code).GetItem(frame);
            else if (code == PRM_DPP)
                value = dataSet.GetUlongParameter(code).GetItem(frame);
            else
                value = dataSet.GetParameter(code).GetItem(frame);
            EXPECT_NEAR(value, ride.Value(code, frame), 1e-3) << frame;
        }
    }
    const VParameter& level = dataSet.GetParameter(PRM_LEVEL);
    EXPECT_TRUE(level.IsCorrupt(ride.GetFrame(3005)));
    EXPECT_FALSE(level.IsCorrupt(ride.GetFrame(2990)));
    ASSERT_TRUE(dataSet.Load(PRM_OP_MARKS));
    EXPECT_EQ(dataSet.GetOpMarkList().GetCount(), ride.GetOpMarks().size());
    EXPECT_EQ(dataSet.GetRideBounds().start.km, ride.GetKilometres().front().km);
}

// Must show: open, load every code, change one, save, reopen; the blocks read back unchanged except the
// changed one.
TEST_F(DataSetRide, RoundTripKeepsEveryBlockButTheChangedOne)
{
    const auto before = testkit::ReadBlockPayloads(path);
    {
        auto dataSet = std::make_shared<VDataSet>();
        ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read));
        for (std::int32_t code = 1; code < PARAMETER_CODE_COUNT; ++code)
            dataSet->Load(code);
        dataSet->GetParameter(PRM_PIT_RIGHT).AddToValues(1.5f);
        dataSet->MarkChanged(PRM_PIT_RIGHT);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    const auto after = testkit::ReadBlockPayloads(path);
    const auto changed = static_cast<std::uint32_t>(GetParameterDataType(PRM_PIT_RIGHT));
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [type, bytes] : before)
    {
        SCOPED_TRACE(type);
        ASSERT_TRUE(after.contains(type));
        if (type == changed)
        {
            EXPECT_NE(after.at(type), bytes);
        }
        else
        {
            EXPECT_EQ(after.at(type), bytes);
        }
    }
    VDataSet reopened;
    ASSERT_TRUE(reopened.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(reopened.Load(PRM_PIT_RIGHT));
    EXPECT_NEAR(reopened.GetParameter(PRM_PIT_RIGHT).GetItem(100), ride.Value(PRM_PIT_RIGHT, 100) + 1.5, 1e-3);
    EXPECT_EQ(reopened.GetHeaderFrameCount(), ride.GetFrameCount());
}
// A damaged ride fails the loads it cannot serve with the suite's text or exception, never with one of the
// standard library.
bool LoadFails(VDataSet& dataSet, std::int32_t code)
{
    try
    {
        return !dataSet.Load(code);
    }
    catch (const VException&)
    {
        return true;
    }
}

// Stores the first half of each series in place of the whole (a damaged file).
void HalveSeries(const std::filesystem::path& path, std::initializer_list<std::int32_t> codes)
{
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
    for (std::int32_t code : codes)
    {
        ASSERT_TRUE(dataSet.Load(code));
        VParameter& series = dataSet.GetParameter(code);
        const VParameterValues<float> values = series.GetValues();
        series.Create(values.size() / 2, 0, 0.0f);
        series.SetValues({values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2)});
        dataSet.MarkChanged(code);
    }
    ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
}

// Stores a GPS status of a record a frame, as a ride with a satellite receiver holds.
void StoreGpsStatus(const std::filesystem::path& path)
{
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
    VUshortParameter& status = dataSet.GetGpsStatus();
    status.Create(dataSet.GetFrameCount(), 1, 0);
    for (std::uint64_t i = 0; i < status.GetCount(); ++i)
        status.GetItem(i) = static_cast<std::uint16_t>(i % 3);
    dataSet.MarkChanged(PRM_GPS_STATUS);
    ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
}

// Stores the blocks of the codes again compressed with zstd, as a writer with compression on leaves them.
void PackSeries(const std::filesystem::path& path, std::initializer_list<std::int32_t> codes)
{
    VBaseDataFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    for (std::int32_t code : codes)
    {
        VDataBlock block;
        ASSERT_TRUE(block.LoadByType(file, GetParameterDataType(code), VPayloadUse::Copy)) << code;
        block.SetCompressed(VBlockCompression::Zstd);
        ASSERT_TRUE(block.Write(file)) << code;
    }
}

// What a way of loading leaves: the result of every code, the values of those that loaded, the last error text and
// the log lines written (without their time).
struct VLoadOutcome
{
    std::vector<bool> loaded;
    std::map<std::int32_t, std::vector<double>> values;
    std::wstring lastError;
    std::vector<std::string> log;
};

template <class Load> VLoadOutcome LoadOutcome(const std::filesystem::path& path, Load load)
{
    VDataSet dataSet;
    VLoadOutcome outcome;
    EXPECT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    const VLogCapture capture;
    outcome.loaded = load(dataSet);
    outcome.lastError = dataSet.GetLastError();
    for (const std::string& line : capture.Lines())
        outcome.log.push_back(line.substr(std::min<std::size_t>(line.size(), 36)));
    const auto take = [](const auto& series) { return std::vector<double>(series.begin(), series.end()); };
    for (std::int32_t code : VSyntheticRide::MeasuredCodes())
    {
        if (!dataSet.IsLoaded(code))
            continue;
        if (code == PRM_ZAZOR_LEFT || code == PRM_ZAZOR_RIGHT)
            outcome.values[code] = {static_cast<double>(dataSet.GetZazorList(code).GetCount())};
        else if (code == PRM_ABS_COORD)
            outcome.values[code] = take(dataSet.GetAbsCoord().GetValues());
        else if (code == PRM_GPS_LATITUDE || code == PRM_GPS_LONGITUDE)
            outcome.values[code] = take(dataSet.GetDoubleParameter(code).GetValues());
        else if (code == PRM_DPP)
            outcome.values[code] = take(dataSet.GetUlongParameter(code).GetValues());
        else
            outcome.values[code] = take(dataSet.GetParameter(code).GetValues());
    }
    if (dataSet.IsLoaded(PRM_GPS_STATUS))
        outcome.values[PRM_GPS_STATUS] = take(dataSet.GetGpsStatus().GetValues());
    return outcome;
}

// LoadAll reads the stored series ahead on worker threads; it leaves what the Loads one after the other leave, a
// float and a double block whose payloads fail their checksums, zstd blocks of the four element types (one whose
// payload no longer unpacks, one that unpacks but fails its checksum), a series of the wrong length, a code without
// a block, a code asked twice and a computed one among them: the same results and values, the same last error and
// the same log lines in the same order.
TEST_F(DataSetRide, LoadAllLeavesWhatTheLoadsOneAfterTheOtherLeave)
{
    HalveSeries(path, {PRM_WIDTH});
    StoreGpsStatus(path);
    PackSeries(path, {PRM_SPEED, PRM_LEVEL, PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_DPP, PRM_GPS_LONGITUDE, PRM_GPS_STATUS});
    DamageBlock(path, PRM_CURV, VDamage::Checksum);
    DamageBlock(path, PRM_GPS_LATITUDE, VDamage::Checksum);
    DamageBlock(path, PRM_PIT_LEFT, VDamage::Unpacked);
    DamageBlock(path, PRM_PIT_RIGHT, VDamage::Checksum);
    std::vector<std::int32_t> codes = VSyntheticRide::MeasuredCodes();
    codes.insert(codes.begin() + 3, {PRM_TEMP_LEFT, PRM_MID_LEVEL, PRM_LEVEL, PRM_GPS_STATUS});
    const VLoadOutcome oneByOne = LoadOutcome(path,
                                              [&codes](VDataSet& dataSet)
                                              {
                                                  std::vector<bool> loaded;
                                                  for (std::int32_t code : codes)
                                                      loaded.push_back(dataSet.Load(code));
                                                  return loaded;
                                              });
    const VLoadOutcome together = LoadOutcome(path,
                                              [&codes](VDataSet& dataSet)
                                              {
                                                  EXPECT_FALSE(dataSet.LoadAll(codes));
                                                  std::vector<bool> loaded;
                                                  for (std::int32_t code : codes)
                                                      loaded.push_back(dataSet.IsLoaded(code));
                                                  return loaded;
                                              });
    const std::set<std::int32_t> refused{PRM_TEMP_LEFT,    PRM_CURV,     PRM_WIDTH,
                                         PRM_GPS_LATITUDE, PRM_PIT_LEFT, PRM_PIT_RIGHT};
    ASSERT_EQ(oneByOne.loaded.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(oneByOne.loaded[i], !refused.contains(codes[i])) << codes[i];
    EXPECT_EQ(together.loaded, oneByOne.loaded);
    EXPECT_EQ(together.values, oneByOne.values);
    EXPECT_EQ(together.lastError, oneByOne.lastError);
    EXPECT_EQ(together.log, oneByOne.log);
    // A line a damaged payload.
    EXPECT_EQ(std::count_if(oneByOne.log.begin(), oneByOne.log.end(),
                            [](const std::string& line)
                            {
                                return line.find("Контрольная сумма") != std::string::npos ||
                                       line.find("Размер разархивированного") != std::string::npos;
                            }),
              4);
}

// Stores the ride's a-priori block again, at the end of the file.
void MoveAprinfoLast(const std::filesystem::path& path)
{
    MoveBlockLast(path, static_cast<std::int32_t>(VAprinfo::BLOCK_TYPE_APRINFO));
}

// A ride whose last block, its a-priori data, is cut short by one byte: the block is damaged like one whose payload
// fails its checksum. The open fails with the block's text, and every measured code loads or fails as it does beside
// the damaged payload.
TEST_F(DataSetRide, ACutLastBlockIsRefusedLikeADamagedOneAndTheRestOfTheRideLoads)
{
    MoveAprinfoLast(path);
    const std::filesystem::path damaged = folder.Path() / "damaged.c4f";
    std::filesystem::copy_file(path, damaged);
    DamageBlock(damaged, PRM_APRINFO, VDamage::Checksum);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
    const auto loads = [](const std::filesystem::path& ride)
    {
        VDataSet dataSet;
        EXPECT_FALSE(dataSet.Open(platform::ToWide(ride), VFileOpenMode::Read));
        EXPECT_NE(dataSet.GetLastError(), L"");
        std::vector<bool> loaded;
        for (std::int32_t code : VSyntheticRide::MeasuredCodes())
            loaded.push_back(dataSet.Load(code));
        return loaded;
    };
    std::vector<bool> cut;
    ASSERT_NO_THROW(cut = loads(path));
    EXPECT_EQ(cut, loads(damaged));
    EXPECT_GT(std::count(cut.begin(), cut.end(), true), 10);
}

// A ride cut anywhere in the header or the first bytes of the payload of its last block, a measured series: the
// ride opens and logs the cut block, every other code loads, and the cut block's code is refused, by the text of
// a block that cannot be loaded once the fragment still holds its whole data type. A write to the file cuts the
// fragment off before it appends, so that the file it leaves is whole.
TEST_F(DataSetRide, ARideCutInsideItsLastBlockOpensRefusesOnlyThatBlockAndAWriteCutsTheFragmentOff)
{
    const std::uint64_t last = MoveBlockLast(path, GetParameterDataType(PRM_CURV));
    const std::vector<std::int32_t> codes = VSyntheticRide::MeasuredCodes();
    const auto othersLoad = [&codes](VDataSet& dataSet)
    {
        for (std::int32_t code : codes)
            if (code != PRM_CURV)
            {
                EXPECT_TRUE(dataSet.Load(code)) << code << " " << dataSet.GetLastError();
            }
    };
    const std::filesystem::path cut = folder.Path() / "cut.c4f";
    for (std::uint64_t left = 1; left <= VBlockHeader::Size + 16; ++left)
    {
        SCOPED_TRACE(left);
        std::filesystem::copy_file(path, cut, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(cut, last + left);
        {
            const VLogCapture capture;
            VDataSet dataSet;
            ASSERT_NO_THROW(EXPECT_TRUE(dataSet.Open(platform::ToWide(cut), VFileOpenMode::Read))
                            << dataSet.GetLastError());
            EXPECT_TRUE(capture.HasStart(L"Некорректные данные заголовка блока данных для типа данных"));
            othersLoad(dataSet);
            // The data type is bytes 8 to 11 of the header: a fragment without all of them names no block.
            const std::wstring refusal =
                left >= 12 ? L"(Не удалось загрузить блок данных)" : L"(Отсутствует блок данных в файле)";
            EXPECT_FALSE(dataSet.Load(PRM_CURV));
            EXPECT_TRUE(dataSet.GetLastError().ends_with(refusal)) << dataSet.GetLastError();
        }
        {
            VBaseDataFile file;
            file.Open(platform::ToWide(cut), VFileOpenMode::ReadWrite);
            VDataBlock level;
            ASSERT_TRUE(level.LoadByType(file, GetParameterDataType(PRM_LEVEL), VPayloadUse::Copy));
            ASSERT_TRUE(level.Write(file));
        }
        const VLogCapture capture;
        VDataSet saved;
        ASSERT_TRUE(saved.Open(platform::ToWide(cut), VFileOpenMode::Read)) << saved.GetLastError();
        EXPECT_EQ(capture.Texts(LogLevelError), std::vector<std::string>{});
        othersLoad(saved);
    }
}

// Series stored shorter than the coordinate (a damaged file) are refused by their record count, naming the block:
// the statistics, which need the level, fail; the control sections check the channels that load, a channel that
// does not contributing nothing.
TEST_F(DataSetRide, SeriesShorterThanTheCoordinateAreRefusedAndLeftOutOfTheControlSections)
{
    HalveSeries(path, {PRM_WIDTH, PRM_LEVEL});
    VDetectOptions::SetInitialized();
    VCalcOptions::SetInitialized();
    VDataSet damaged;
    ASSERT_TRUE(damaged.Open(platform::ToWide(path), VFileOpenMode::Read));
    for (std::int32_t code : {PRM_WIDTH, PRM_LEVEL})
    {
        SCOPED_TRACE(code);
        EXPECT_FALSE(damaged.Load(code));
        EXPECT_NE(damaged.GetLastError().find(L"не совпадает с числом кадров поездки"), std::wstring::npos)
            << damaged.GetLastError();
    }
    EXPECT_TRUE(LoadFails(damaged, PRM_STATISTICS));
    EXPECT_TRUE(damaged.Load(PRM_CONTROL_SECTION_OVERSTEP)) << damaged.GetLastError();
    EXPECT_FALSE(damaged.IsLoaded(PRM_LEVEL));
}

// An import that finds no series of the ride's length makes one in memory over the stale block: the series in
// memory stands for every later load, as a loaded series always has, and the values computed from it load.
TEST_F(DataSetRide, ASeriesMadeInMemoryOverAStaleBlockStandsForItsLoads)
{
    HalveSeries(path, {PRM_LEVEL});
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_FALSE(dataSet.Load(PRM_LEVEL));
    VParameter& level = dataSet.GetParameter(PRM_LEVEL);
    level.Create(dataSet.GetFrameCount(), 0, 12.0f);
    EXPECT_TRUE(dataSet.Load(PRM_LEVEL)) << dataSet.GetLastError();
    ASSERT_TRUE(dataSet.Load(PRM_MID_LEVEL)) << dataSet.GetLastError();
    EXPECT_NEAR(dataSet.GetParameter(PRM_MID_LEVEL).GetItem(dataSet.GetFrameCount() / 2), 12.0, 1e-4);
}

// The filtered SDMI curvature takes its kernel from the ride's mean step: a step it cannot filter with fails
// the load with its text.
TEST_F(DataSetRide, FilteredSdmiCurvatureNeedsAStepItCanFilterWith)
{
    struct Case
    {
        const char* name;
        double step;
        bool lastNotANumber;
    };
    for (const Case& c : std::vector<Case>{{"10 m", 10, false}, {"not a number", 1, true}})
    {
        SCOPED_TRACE(c.name);
        VSyntheticRide coarse;
        coarse.SetStep(c.step);
        coarse.Write(path);
        if (c.lastNotANumber)
        {
            VDataSet dataSet;
            ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
            VAbsCoordData& coords = dataSet.GetAbsCoord();
            coords.GetItem(coords.GetCount() - 1) = std::numeric_limits<double>::quiet_NaN();
            dataSet.MarkChanged(PRM_ABS_COORD);
            ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
        }
        VDataSet dataSet;
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
        EXPECT_FALSE(dataSet.Load(PRM_KRIV_L_F_SDMI));
        EXPECT_NE(dataSet.GetLastError().find(L"не позволяет построить фильтр"), std::wstring::npos)
            << dataSet.GetLastError();
    }
    // The standard step of 0.25 m filters.
    ride.Write(path);
    VDataSet standard;
    ASSERT_TRUE(standard.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_TRUE(standard.Load(PRM_KRIV_R_F_SDMI)) << standard.GetLastError();
}

// Decoding options in CP1251 with a byte the page leaves undefined still load, the byte read as U+FFFD.
TEST_F(DataSetRide, OptionsWithAByteCp1251LeavesUndefinedLoad)
{
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        const std::string text = "VPS=\x98\xD6\n";
        VDataBlock block;
        std::uint64_t position = 0;
        ASSERT_TRUE(block.Create(GetParameterDataType(PRM_OPTIONS), 10, text.size() + 1, 1, text.size() + 1, 0,
                                 VBlockLayout::Records, VBlockCompression::Plain));
        ASSERT_TRUE(block.WriteBytes(text.c_str(), text.size() + 1, position));
        ASSERT_TRUE(block.Write(file));
    }
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(dataSet.Load(PRM_OPTIONS)) << dataSet.GetLastError();
    EXPECT_EQ(dataSet.GetOptionsText().text, L"VPS=\uFFFDЦ\n");
}
// The ride's options read as the defaults until their block is loaded, as the file's values once it is, and as the
// defaults again once it is unloaded; a set taken before the load is the one the load fills.
TEST_F(DataSetRide, RideOptionsAreTheDefaultsUntilTheirBlockIsLoaded)
{
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        const std::string text = "VPS=7777\n";
        VDataBlock block;
        std::uint64_t position = 0;
        ASSERT_TRUE(block.Create(GetParameterDataType(PRM_OPTIONS), 10, text.size() + 1, 1, text.size() + 1, 0,
                                 VBlockLayout::Records, VBlockCompression::Plain));
        ASSERT_TRUE(block.WriteBytes(text.c_str(), text.size() + 1, position));
        ASSERT_TRUE(block.Write(file));
    }
    const VDetectOptions defaults;
    ASSERT_TRUE(defaults.HasVar(L"VPS"));
    const std::wstring byDefault = defaults.GetVar(L"VPS").GetValue();
    ASSERT_NE(byDefault, L"7777");

    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_EQ(dataSet.GetOptionValueText(L"VPS"), byDefault);
    EXPECT_EQ(dataSet.GetOptionValueText(L"NO_SUCH_OPTION"), L"Опция недоступна");
    VDetectOptions& taken = dataSet.GetRideOptions();
    EXPECT_EQ(taken.GetVar(L"VPS").GetValue(), byDefault);
    ASSERT_TRUE(dataSet.Load(PRM_OPTIONS)) << dataSet.GetLastError();
    EXPECT_EQ(dataSet.GetOptionValueText(L"VPS"), L"7777");
    EXPECT_EQ(taken.GetVar(L"VPS").GetValue(), L"7777");
    dataSet.UnloadParameter(PRM_OPTIONS);
    EXPECT_EQ(dataSet.GetOptionValueText(L"VPS"), byDefault);
    EXPECT_EQ(taken.GetVar(L"VPS").GetValue(), byDefault);
}
} // namespace
