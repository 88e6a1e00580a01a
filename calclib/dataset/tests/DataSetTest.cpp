/*
 * Checks a data set against small ride files written block by block, so that the expected values,
 * fault bits, error texts and checksums are known beforehand. WriteRide lays down the standard
 * ride through WriteSeries, and the fixture puts it into a folder of its own and opens it. Tests
 * that need an odd or damaged block change the file through a file object in an inner scope, which
 * closes it before a data set opens the same path. Tests of saving compare the stored bytes or
 * reopen the file with a second data set, because the first still holds its values in memory. The
 * detection options are shared by the whole process, so the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RootTests.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VFieldTags.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/VTagTreeBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetCodes.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/dataset/VUgonList.h"
#include "dblib/dblib/VIBDatabase.h"

namespace
{
namespace H = VRideHeaderLayout;

// Short enough to work out by hand: 50 frames 0.25 m apart span 49 steps, from 1000 to 1012.25 m.
constexpr std::uint64_t Frames = 50;

// Writes one value per record. The element type has to be the one that matches T, since the sizes
// are taken from T and the type is stored as given. A failed assert returns from this function
// only: the failure is recorded and the calling test goes on.
template <class T>
void WriteSeries(VBaseDataFile& file, std::int32_t type, const std::vector<T>& values, std::int32_t elementType)
{
    VDataBlock block;
    ASSERT_TRUE(block.Create(type, elementType, values.size() * sizeof(T), values.size(), sizeof(T), 1,
                             VBlockLayout::Records, VBlockCompression::Zstd));
    std::uint64_t position = 0;
    ASSERT_TRUE(block.WriteBytes(values.data(), values.size() * sizeof(T), position));
    // Fixed times, so that a test can compare the block time it gets with 10:00 on that day, apart
    // from the ride's start at 9:30.
    block.SetCreationTime(VDateTime(2025, 6, 1, 10, 0, 0, 0));
    block.SetChangeTime(VDateTime(2025, 6, 1, 10, 0, 0, 0));
    ASSERT_TRUE(block.Write(file));
}

// A straight line over the frames: start 0 and step 0.5 give 2.0 at frame 4 and 3.5 at frame 7. A
// step of 0 gives a constant channel.
std::vector<float> Floats(float start, float step)
{
    std::vector<float> values(Frames);
    for (std::uint64_t i = 0; i < Frames; ++i)
        values[i] = start + step * static_cast<float>(i);
    return values;
}

// What a small ride holds besides its coordinate.
struct VRideContent
{
    // False writes a station code instead of a direction code and leaves the a-priori block out.
    // Opening such a ride reports failure, though the file stays open.
    bool aprinfo = true;
    // The sign of the recorded speed, from which opening takes the orientation of the car.
    float speedSign = 1;
    // The one frame whose level is marked faulty. It indexes the fault words, so it must be below
    // Frames.
    std::uint32_t levelCorruptFrame = 7;
};

// A main-track ride of 50 frames, 0.25 m apart from 1000 m on, written block by block as the car writes it.
void WriteRide(const std::filesystem::path& path, const VRideContent& content = {})
{
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Create);
    std::uint8_t* header = file.GetUserHeader();
    le::StoreDateTime(header + H::StartTime, VDateTime(2025, 6, 1, 9, 30, 0, 0));
    if (content.aprinfo)
        le::Store<std::uint32_t>(header + H::DirectionCode, 24601);
    else
        le::Store<std::uint32_t>(header + H::StationCode, 2000);
    header[H::TravelDirection] = 1;
    std::memcpy(header + H::CarNumber, "ВИКС-1", std::strlen("ВИКС-1"));

    std::vector<double> coords(Frames);
    for (std::uint64_t i = 0; i < Frames; ++i)
        coords[i] = 1000.0 + 0.25 * static_cast<double>(i);
    WriteSeries(file, 11, coords, VElementType::Double);
    if (content.aprinfo)
    {
        VAprinfo aprinfo;
        // The container is filled with nothing; only the flag says that there is a-priori data to
        // write.
        aprinfo.isLoaded = true;
        ASSERT_TRUE(aprinfo.WriteBlock(file, VAprinfo::BLOCK_TYPE_APRINFO));
    }
    WriteSeries(file, GetParameterDataType(PRM_SPEED), Floats(60 * content.speedSign, 0), VElementType::Float);
    // Level and gauge both rise in a straight line, which makes their correlation 1. Frame 4 holds
    // the level 2.0 that several tests look for.
    WriteSeries(file, GetParameterDataType(PRM_LEVEL), Floats(0, 0.5f), VElementType::Float);
    WriteSeries(file, GetParameterDataType(PRM_WIDTH), Floats(1520, 0.1f), VElementType::Float);
    WriteSeries(file, GetParameterDataType(PRM_WIDTH_BACK), Floats(1521, 0.1f), VElementType::Float);
    WriteSeries(file, GetParameterDataType(PRM_KREN), Floats(-1, 0.01f), VElementType::Float);
    // Axle box axes for the left side only: 3, 3 and 12 in each frame. The right side stays
    // without them so that its sum has something to miss.
    for (std::int32_t code : {PRM_USK_BUKS_X_LEFT, PRM_USK_BUKS_Y_LEFT, PRM_USK_BUKS_Z_LEFT})
        WriteSeries(file, GetParameterDataType(code), Floats(code == PRM_USK_BUKS_Z_LEFT ? 12 : 3, 0),
                    VElementType::Float);
    // Radians: 0.97 is 55.577 degrees, the number that the start coordinate text shows.
    std::vector<double> latitude(Frames, 0.97);
    WriteSeries(file, GetParameterDataType(PRM_GPS_LATITUDE), latitude, VElementType::Double);
    std::vector<std::uint32_t> dpp(Frames);
    // The counter grows by 4 a frame from 5000, so frame 7 has 5028.
    for (std::uint64_t i = 0; i < Frames; ++i)
        dpp[i] = static_cast<std::uint32_t>(5000 + 4 * i);
    WriteSeries(file, GetParameterDataType(PRM_DPP), dpp, VElementType::UnsignedInt);
    // Main fault words: the level bit (bit 2) at one frame.
    std::vector<std::uint32_t> faults(Frames, 0);
    faults[content.levelCorruptFrame] = 1u << 2;
    WriteSeries(file, 13, faults, VElementType::UnsignedInt);

    // A single mark at frame 12. The test that adds another at frame 30 relies on it being the
    // first and only one stored.
    VOpMarkList marks;
    VOpMark bridge;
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

// Gives each test its own folder and standard ride, and takes both away afterwards.
class DataSet : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process number and the test name keep the files of tests that run side by side in
        // separate processes apart.
        folder =
            std::filesystem::temp_directory_path() / ("dataset-" + std::to_string(::getpid()) + "-" +
                                                      testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        VDetectOptions::Instance().SetDefaults();
    }
    void TearDown() override
    {
        // A test may have changed the options of the one shared instance, so they are put back for
        // whatever runs next in this process.
        VDetectOptions::Instance().SetDefaults();
        std::filesystem::remove_all(folder);
    }
    // The file name is the same for each call, so a second call writes over the first ride. A data
    // set that still has it open should be closed before that.
    std::filesystem::path Ride(const VRideContent& content = {})
    {
        const std::filesystem::path path = folder / "ride.c4f";
        WriteRide(path, content);
        return path;
    }
    // A failed open is recorded but the data set is returned all the same. A test that expects the
    // open to fail therefore opens the path from Ride itself.
    VDataSetPtr OpenRide(const VRideContent& content = {})
    {
        auto dataSet = std::make_shared<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(Ride(content)), VFileOpenMode::Read)) << dataSet->GetLastError();
        return dataSet;
    }

    std::filesystem::path folder;
};

// Gives message and details joined by a bar, so one comparison covers both. A text that ends in
// the bar had no details, and an empty text means that nothing was thrown. Exceptions of unrelated
// types are not caught here and fail the test.
std::wstring ThrownMessage(const std::function<void()>& call)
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

TEST_F(DataSet, FreshSetHoldsEmptyMembersAndGettersRefuseOtherKinds)
{
    VDataSet dataSet;
    // Before the first load the error text is not empty: it says that nothing has been loaded yet.
    EXPECT_EQ(dataSet.GetLastError(), L"Загрузка не производилась");
    EXPECT_FALSE(dataSet.GetParameter(PRM_KURS_BACKUP).loaded);
    EXPECT_EQ(dataSet.GetParameter(PRM_KURS_BACKUP).GetCount(), 0u);
    // Two calls give the same object, so a reference a caller keeps and the one a later call
    // returns see the same series.
    EXPECT_EQ(&dataSet.GetParameter(PRM_LEVEL), &dataSet.GetParameter(PRM_LEVEL));
    EXPECT_EQ(dataSet.GetHeaderWayBounds().size, 20);
    EXPECT_EQ(ThrownMessage([&] { dataSet.GetParameter(PRM_ANP_MODEL_PSP); }),
              L"Параметр ANP_MODEL_PSP не может быть возвращен как VParameter|");
    // The extra argument picks a speed category, and the refusal names that category in its
    // details.
    EXPECT_EQ(ThrownMessage([&] { dataSet.GetParameter(PRM_ANP_REAL, 1); }),
              L"Некорректный код параметра|Фактическое Анп для скорости " + SpeedCategoryText(1));
    EXPECT_EQ(ThrownMessage([&] { dataSet.GetDoubleParameter(PRM_LEVEL); }),
              L"Параметр LEVEL не может быть возвращен как VDoubleParameter|");
    EXPECT_EQ(ThrownMessage([&] { dataSet.GetUlongParameter(PRM_SPEED); }),
              L"Параметр SPEED не может быть возвращен как VUlongParameter|");
}

TEST_F(DataSet, OpenCopiesHeaderTakesOrientationAndLeavesSpeedUnloaded)
{
    const auto forward = OpenRide();
    EXPECT_EQ(forward->GetCarOrientation(), 1);
    // Opening needed the speed for the orientation, yet the series does not count as loaded
    // afterwards: a later Load has to read it.
    EXPECT_FALSE(forward->IsLoaded(PRM_SPEED));
    EXPECT_EQ(forward->GetCarNumber(), L"ВИКС-1");
    EXPECT_EQ(forward->GetDirectionCodeText(), L"24601");
    EXPECT_EQ(forward->GetCarName(), L"ВИКС");
    EXPECT_EQ(forward->GetShiftChief(), L"Иванов");
    EXPECT_TRUE(forward->GetFileAprinfo().isLoaded);
    EXPECT_EQ(forward->GetLastError(), L"");
    // The next OpenRide writes a new ride to the same path, so the first data set lets go of the
    // file beforehand.
    forward->CloseFile();

    VRideContent backward;
    backward.speedSign = -1;
    EXPECT_EQ(OpenRide(backward)->GetCarOrientation(), -1);
}

TEST_F(DataSet, PointsGpsAndBlockQueriesReadTheFrame)
{
    const auto dataSet = OpenRide();
    // A point query does not load the series by itself. It throws until Load has run.
    EXPECT_THROW(dataSet->GetParameterAt(PRM_LEVEL, 3), VSimpleException);
    ASSERT_TRUE(dataSet->Load(PRM_LEVEL));
    ASSERT_TRUE(dataSet->Load(PRM_DPP));
    // Frame 7 worked out by hand: 1000 + 7 × 0.25 = 1001.75 m, level 7 × 0.5 = 3.5, counter 5000 +
    // 7 × 4 = 5028, and it is the frame with the level fault bit.
    const VPoint point = dataSet->GetParameterAt(PRM_LEVEL, 7);
    EXPECT_DOUBLE_EQ(point.coord, 1001.75);
    EXPECT_DOUBLE_EQ(point.value, 3.5);
    EXPECT_EQ(point.corrupt, 1);
    EXPECT_EQ(point.dpp, 5028);
    // The file holds a latitude, but this test has not loaded it at this point, and the point
    // carries 0.
    EXPECT_EQ(point.latitude, 0);

    // 1002.0 m is frame 8. The record tells a missing channel from a zero value by its flags:
    // latitude is there, longitude has no block.
    const VGpsRecord gps = dataSet->GetGpsAtCoord(1002.0);
    EXPECT_TRUE(gps.hasLatitude);
    EXPECT_DOUBLE_EQ(gps.latitude, 0.97);
    EXPECT_FALSE(gps.hasLongitude);
    // 5000 m is far past the ride's end at 1012.25 m, and the answer is a record without values,
    // not the nearest frame's.
    EXPECT_FALSE(dataSet->GetGpsAtCoord(5000.0).hasLatitude);

    EXPECT_EQ(dataSet->GetBlockRecordCount(PRM_LEVEL), static_cast<std::int64_t>(Frames));
    // A missing block is reported as -1, which keeps it apart from a block with 0 records. Its
    // time is null for the same reason.
    EXPECT_EQ(dataSet->GetBlockRecordCount(PRM_PIT_LEFT), -1);
    EXPECT_EQ(dataSet->GetBlockTime(PRM_LEVEL).ToTimeT(), VDateTime(2025, 6, 1, 10, 0, 0, 0).ToTimeT());
    EXPECT_TRUE(dataSet->GetBlockTime(PRM_PIT_LEFT).IsNull());
    // 50 frames have 49 steps between them, 12.25 m in all.
    EXPECT_DOUBLE_EQ(dataSet->GetAbsCoordSpan(), 0.25 * (Frames - 1));
}

TEST_F(DataSet, CorrelationSkipsCorruptFramesAndNeedsBothSeries)
{
    const auto dataSet = OpenRide();
    // Level and gauge both grow linearly along the ride.
    EXPECT_NEAR(dataSet->GetParameterCorrelation(PRM_LEVEL, PRM_WIDTH), 1.0, 1e-9);
    EXPECT_THROW(dataSet->GetParameterCorrelation(PRM_LEVEL, PRM_PIT_LEFT), VSimpleException);
}

TEST_F(DataSet, StartCoordinatesAndDateChangeComeFromTheSeries)
{
    const std::filesystem::path path = Ride();
    {
        VMainFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        // Local times that pass midnight between frames 19 and 20.
        std::tm midnight{};
        // The tm fields count years from 1900 and months from 0, so this is 2 June 2025. The -1
        // below leaves the question of summer time to the system.
        midnight.tm_year = 125;
        midnight.tm_mon = 5;
        midnight.tm_mday = 2;
        midnight.tm_isdst = -1;
        // Midnight is taken in the time zone of the machine, as the recorded times are local. The
        // ride starts 20 seconds before it and each frame is a second later, so frame 20 falls
        // exactly on midnight.
        const auto start = static_cast<std::uint32_t>(std::mktime(&midnight)) - 20;
        std::vector<std::uint32_t> times(Frames);
        for (std::uint64_t i = 0; i < Frames; ++i)
            times[i] = start + static_cast<std::uint32_t>(i);
        WriteSeries(file, GetParameterDataType(PRM_LOCAL_TIME), times, VElementType::UnsignedInt);
    }
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_EQ(dataSet.GetDateChangeIndex(), 20u);

    std::wstring text;
    // Only the latitude is available now, and the ride has no longitude of either kind.
    ASSERT_TRUE(dataSet.Load(PRM_GPS_LATITUDE));
    EXPECT_FALSE(dataSet.FillStartCoordinates(text));
    EXPECT_EQ(text, L"В файле отсутствуют измерения долготы");
    // The refusal is complete: the latitude that was at hand has not been stored on its own.
    EXPECT_EQ(dataSet.GetStartLatitude(), 0);
    // A gyroscope longitude is put into memory only. With it the fill succeeds, and the text names
    // a different source for each of the two coordinates.
    dataSet.GetParameter(PRM_LONGITUDE).Create(Frames, 1, 0.5f);
    ASSERT_TRUE(dataSet.FillStartCoordinates(text));
    EXPECT_DOUBLE_EQ(dataSet.GetStartLatitude(), 0.97);
    EXPECT_DOUBLE_EQ(dataSet.GetStartLongitude(), 0.5);
    // The angles are stored in radians and shown in degrees: 0.97 is 55.577 and 0.5 is 28.648.
    EXPECT_EQ(text,
              L"Источник данных географических к-т начала поездки: широта - GPS (55.577); долгота - гироскоп (28.648)");
}

TEST_F(DataSet, CreatedFileTakesTheSavedSeries)
{
    const std::filesystem::path path = folder / "new.c4f";
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.CreateFile(platform::ToWide(path))) << dataSet.GetLastError();
    // A created file keeps its mode, unlike a ride opened for reading, and the empty name in Save
    // below means this file.
    EXPECT_EQ(dataSet.GetOpenMode(), static_cast<int>(VFileOpenMode::Create));
    ASSERT_TRUE(dataSet.SetStationWay(L"2000", L"Станция", L"Парк 1", L"5"));
    dataSet.GetAbsCoord().Create(Frames, 1, 0.0);
    for (std::uint64_t i = 0; i < Frames; ++i)
        dataSet.GetAbsCoord().GetItem(i) = 10.0 + static_cast<double>(i);
    // Filling a series does not mark it. A code that is not marked here would be missing from the
    // saved file.
    dataSet.MarkChanged(PRM_ABS_COORD);
    // The level is a masked channel: it needs the fault flags beside it.
    ASSERT_TRUE(dataSet.GetCorruptBlocks().Create(Frames));
    dataSet.MarkChanged(PRM_CORRUPT);
    dataSet.GetParameter(PRM_LEVEL).Create(Frames, 1, 4.0f);
    dataSet.MarkChanged(PRM_LEVEL);
    ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();

    VDataSet reopened;
    // The result is not asserted: the new file has no a-priori block, and for such a ride Open
    // returns false although the file is open and its series can be loaded.
    reopened.Open(platform::ToWide(path), VFileOpenMode::Read);
    EXPECT_EQ(reopened.GetStationCodeText(), L"2000");
    EXPECT_EQ(reopened.GetHeaderFrameCount(), Frames);
    ASSERT_TRUE(reopened.Load(PRM_LEVEL)) << reopened.GetLastError();
    EXPECT_FLOAT_EQ(reopened.GetParameter(PRM_LEVEL).GetItem(Frames - 1), 4.0f);
    // A folder that does not exist gives false and not an exception.
    EXPECT_FALSE(VDataSet().CreateFile(platform::ToWide(folder / "no" / "such.c4f")));
}

// A ride saved as a new file over another is whole or none: a parameter that cannot be written, a folder that
// refuses to take the new file, or an exception on the way leaves the other file as it was, and what was to be saved
// stays changed for the next save, which makes the file whole.
TEST_F(DataSet, AFileCreatedOverAnotherIsSavedWholeOrLeavesTheOther)
{
    enum class VFault
    {
        UnwritableParameter,
        FolderRefusesTheFile,
        Exception,
    };
    // The whole file as a string, so that any changed byte shows, in the header as well as in the
    // blocks.
    const auto bytes = [](const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const VFault fault : {VFault::UnwritableParameter, VFault::FolderRefusesTheFile, VFault::Exception})
    {
        SCOPED_TRACE(static_cast<int>(fault));
        // Each round starts from a newly written old file, since the previous round may have
        // replaced it.
        const std::filesystem::path path = Ride();
        const std::string old = bytes(path);
        // Coordinates from 500 m on, so the new file cannot be mistaken for the old one, which
        // starts at 1000 m.
        const auto fill = [](VDataSet& dataSet)
        {
            ASSERT_TRUE(dataSet.SetStationWay(L"2000", L"Станция", L"Парк 1", L"5"));
            dataSet.GetAbsCoord().Create(Frames, 1, 0.0);
            for (std::uint64_t i = 0; i < Frames; ++i)
                dataSet.GetAbsCoord().GetItem(i) = 500.0 + static_cast<double>(i);
            dataSet.MarkChanged(PRM_ABS_COORD);
        };
        if (fault == VFault::Exception)
        {
            // The data set lives inside the block, so it is destroyed on the way out of the
            // exception, before the checks below. Its destructor must neither put the unfinished
            // file in place nor leave the partial one behind.
            EXPECT_THROW(
                {
                    VDataSet dataSet;
                    ASSERT_TRUE(dataSet.CreateFile(platform::ToWide(path)));
                    fill(dataSet);
                    throw VSimpleException(L"прервано", L"");
                },
                VSimpleException);
            EXPECT_TRUE(bytes(path) == old) << "the other file changed";
            EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
            continue;
        }
        VDataSet dataSet;
        // Creating the file over the old one does not touch the old bytes yet. They may change
        // only when a save succeeds.
        ASSERT_TRUE(dataSet.CreateFile(platform::ToWide(path)));
        fill(dataSet);
        // Even root cannot rename into a folder made immutable.
        struct VImmutable
        {
            std::string folder;
            // True while the folder carries the flag. The destructor relies on it, so that a test
            // left early by an assert does not leave a folder that TearDown cannot remove.
            bool on = false;
            void Set(bool to)
            {
                // The command's success and the wanted state are combined: the result is true only
                // if the flag was asked for and chattr returned 0. Clearing always ends in false.
                on = std::system(
                         ("chattr " + std::string(to ? "+i" : "-i") + " '" + folder + "' 2>/dev/null").c_str()) == 0 &&
                     to;
            }
            ~VImmutable()
            {
                if (on)
                    Set(false);
            }
        } immutable{folder.string()};
        if (fault == VFault::UnwritableParameter)
            dataSet.MarkChanged(PRM_LEVEL);
        else if (LacksRoot())
        {
            GTEST_SKIP() << "only root can make the folder immutable";
        }
        else if (immutable.Set(true); !immutable.on)
        {
            GTEST_SKIP() << "chattr cannot make the folder immutable here";
        }
        VLogCapture log;
        EXPECT_FALSE(dataSet.Save(platform::ToWide(path)));
        // Lifted before the checks and the second save, which has to put its file into this very
        // folder.
        if (immutable.on)
            immutable.Set(false);
        EXPECT_FALSE(dataSet.GetLastError().empty());
        EXPECT_TRUE(bytes(path) == old) << "the other file changed";
        // A failed save must not clear the marks, or the next save would leave the coordinate out
        // without a word.
        EXPECT_TRUE(dataSet.IsChanged(PRM_ABS_COORD));

        // Gives the level its values and the fault flags it needs. It is still marked from before,
        // so only the flags are marked here.
        if (fault == VFault::UnwritableParameter)
        {
            ASSERT_TRUE(dataSet.GetCorruptBlocks().Create(Frames));
            dataSet.MarkChanged(PRM_CORRUPT);
            dataSet.GetParameter(PRM_LEVEL).Create(Frames, 1, 4.0f);
        }
        // The same data set saves again without being filled anew, which proves that the failed
        // attempt lost nothing.
        ASSERT_TRUE(dataSet.Save(platform::ToWide(path))) << dataSet.GetLastError();
        EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
        VDataSet reopened;
        reopened.Open(platform::ToWide(path), VFileOpenMode::Read);
        ASSERT_TRUE(reopened.Load(PRM_ABS_COORD)) << reopened.GetLastError();
        // The last frame of the new ride is 500 + 49 = 549 m. The old file would give 1012.25.
        EXPECT_DOUBLE_EQ(reopened.GetAbsCoord().GetItem(Frames - 1), 500.0 + static_cast<double>(Frames - 1));
    }
}

TEST_F(DataSet, RideBoundsRefuseImplausibleCoordinates)
{
    const auto dataSet = OpenRide();
    const VWaySection bounds = dataSet->GetRideBounds();
    EXPECT_EQ(bounds.size, 20);
    EXPECT_NE(bounds, VWaySection());
    VAbsCoordData& coords = dataSet->GetAbsCoord();
    // Both a coordinate far outside any line and one that is not a number sit in the first frame
    // alone, and that is enough to refuse the bounds. The NaN matters because plain range
    // comparisons with it are all false.
    for (double first : {-600000.0, std::nan("")})
    {
        coords.GetItem(0) = first;
        EXPECT_EQ(dataSet->GetRideBounds(), VWaySection());
    }
    // Overwrites the NaN left in frame 0 as well, so this case is purely a ride whose coordinates
    // are all zero.
    for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
        coords.GetItem(i) = 0;
    EXPECT_EQ(dataSet->GetRideBounds(), VWaySection());
}

// Replaces the ride's a-priori block by a tag block of the given entries, the bytes as they are.
void WriteAprinfoTagBlock(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                          std::uint64_t entryCount)
{
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
    // The old block has to go first: with both in the file it would be open which of them a reader
    // finds.
    const std::int64_t old = file.FindBlock(VAprinfo::BLOCK_TYPE_APRINFO, 0);
    ASSERT_GE(old, 0);
    file.DeleteBlock(static_cast<std::size_t>(old));
    VDataBlock block;
    // The entry count goes into the header as given and is not checked against the bytes. A count
    // one higher than the entries present is how a test makes a block that looks cut short.
    ASSERT_TRUE(block.Create(VAprinfo::BLOCK_TYPE_APRINFO, VElementType::UserDefined, bytes.size(), entryCount, 0, 0,
                             VBlockLayout::MultiRecord, VBlockCompression::Plain));
    std::copy(bytes.begin(), bytes.end(), block.GetWritableData());
    ASSERT_TRUE(block.Write(file));
}

std::vector<std::uint8_t> BlockForm(const VTagTree& tree)
{
    // The tree tells its stored size first and then fills a buffer of exactly that size.
    std::vector<std::uint8_t> bytes(tree.GetBlockFormSize());
    tree.WriteBlockForm(bytes);
    return bytes;
}

// One entry of the key whose value has a tag that no reader knows: read as an entry without a value.
std::vector<std::uint8_t> UnknownKindEntry(const std::string& key)
{
    // Twelve bytes surround the key: the tag of the key text, its length, and the tag of the
    // value. For "kmList.0.end", 12 characters long, the entry has 24 bytes and the value tag
    // stands at offset 20.
    std::vector<std::uint8_t> bytes(12 + key.size());
    le::Store<std::uint32_t>(bytes.data(), VFieldTag::Utf8Text);
    le::Store<std::uint32_t>(bytes.data() + 4, static_cast<std::uint32_t>(key.size()));
    std::memcpy(bytes.data() + 8, key.data(), key.size());
    le::Store<std::uint32_t>(bytes.data() + 8 + key.size(), 0x0BADCAFE);
    return bytes;
}

// A-priori data of two kilometres, the ride (1000 m to 1012.25 m) running past the second one's end.
VTagTree TwoKilometres()
{
    VAprinfo aprinfo;
    aprinfo.isLoaded = true;
    aprinfo.absCoordBase = 0;
    aprinfo.absCoordEnd = 1005;
    // Kilometre 7 runs from 0 to 600 m and kilometre 8 from 600 to 1005 m, so they meet without a
    // gap and neither is 1000 m long (600 and 405).
    for (const auto& [km, base, end] : {std::tuple{7, 0.0, 600.0}, std::tuple{8, 600.0, 1005.0}})
    {
        VAprinfoKmRecord record;
        record.km = km;
        record.base = base;
        record.end = end;
        record.len = static_cast<float>(end - base);
        aprinfo.kmList.Add(record);
    }
    // A record outside the kilometres. Its count later tells a whole read, 1, from one of the
    // kilometres only, 0.
    aprinfo.pchList.Add(VAprinfoDistRecord());
    VTagTree tree;
    aprinfo.WriteTags(tree);
    return tree;
}

// A list reads only the kilometres of the a-priori block: the same blocks load or are refused, with the same
// error, and give the same kilometres and bounds as the whole read, however odd the block.
TEST_F(DataSet, OpeningWithTheKilometresOnlyGivesTheBoundsOfTheWholeOpen)
{
    // One way of bending the block. The change works on the tree before it is turned into bytes,
    // the other two on the bytes and the count afterwards, for what a tree cannot express, such as
    // the same key twice.
    struct Case
    {
        const char* what;
        std::function<void(VTagTree&)> change;
        std::uint64_t extraEntries = 0;       // counted but not there: the block is cut short
        std::vector<std::uint8_t> appended{}; // entries after the tree's own
    };
    // Makes the bytes of a single entry. Put after the tree's own entries, it repeats a key that
    // is already there.
    const auto entry = [](const std::function<void(VTagTree&)>& set)
    {
        VTagTree one;
        set(one);
        return BlockForm(one);
    };
    // Each case changes one thing in an otherwise good block. Counts that are too large come in
    // two sizes, because a reader of the kilometres alone sees fewer entries than a reader of the
    // whole tree and could judge them differently.
    const Case cases[] = {
        {"as written", [](VTagTree&) {}},
        {"a kilometre count beyond the whole tree", [](VTagTree& t) { t.SetInt(L"kmList.recCount", 1000000000); }},
        {"a kilometre count beyond the kilometre entries only", [](VTagTree& t) { t.SetInt(L"kmList.recCount", 40); }},
        {"a picket count beyond the tree", [](VTagTree& t) { t.SetInt(L"kmList.1.pk.recCount", 1000000); }},
        {"a negative kilometre count", [](VTagTree& t) { t.SetInt(L"kmList.recCount", -3); }},
        {"range ends of another kind", [](VTagTree& t) { t.SetString(L"absCoordEnd", L"1005"); }},
        {"no kilometres", [](VTagTree& t) { t.SetInt(L"kmList.recCount", 0); }},
        {"a non-ASCII key under the kilometres", [](VTagTree& t) { t.SetInt(L"kmList.0.км", 5); }},
        {"cut short", [](VTagTree&) {}, 1},
        {"a kilometre number repeated: the last one counts", [](VTagTree&) {}, 0,
         entry([](VTagTree& t) { t.SetInt(L"kmList.1.km", 9); })},
        {"a range end repeated", [](VTagTree&) {}, 0, entry([](VTagTree& t) { t.SetDouble(L"absCoordEnd", 1010); })},
        {"a value of an unknown kind under the kilometres", [](VTagTree&) {}, 0, UnknownKindEntry("kmList.0.end")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VTagTree tree = TwoKilometres();
        c.change(tree);
        std::vector<std::uint8_t> bytes = BlockForm(tree);
        bytes.insert(bytes.end(), c.appended.begin(), c.appended.end());
        // Whatever is appended in this table is exactly one entry, so the count grows by one or
        // not at all.
        const std::uint64_t appended = c.appended.empty() ? 0 : 1;
        const std::filesystem::path path = Ride();
        WriteAprinfoTagBlock(path, bytes, tree.GetStoredEntryCount() + appended + c.extraEntries);

        VDataSet whole;
        VDataSet kilometres;
        // The whole open is the yardstick: the test does not say which blocks should load, only
        // that the two ways agree, in the result, in the error text and in what was read.
        const bool wholeOpened = whole.Open(platform::ToWide(path), VFileOpenMode::Read);
        EXPECT_EQ(kilometres.Open(platform::ToWide(path), VFileOpenMode::Read, VAprinfoPart::Kilometres), wholeOpened);
        EXPECT_EQ(kilometres.GetLastError(), whole.GetLastError());
        const VAprinfo& expected = whole.GetFileAprinfo();
        const VAprinfo& read = kilometres.GetFileAprinfo();
        EXPECT_EQ(read.isLoaded, expected.isLoaded);
        EXPECT_EQ(read.kmList.GetCount(), expected.kmList.GetCount());
        EXPECT_EQ(read.absCoordBase, expected.absCoordBase);
        EXPECT_EQ(read.absCoordEnd, expected.absCoordEnd);
        // A point in kilometre 7, one just before the border at 600 m, the start and the end of
        // the ride, the latter past the last kilometre's end, and one before the first kilometre.
        for (double x : {0.0, 599.5, 1000.0, 1012.25, -50.0})
            EXPECT_EQ(read.GetWayCoord(x), expected.GetWayCoord(x)) << x;
        EXPECT_EQ(kilometres.GetRideBounds(), whole.GetRideBounds());
    }
}

// A data set opened with the kilometres only holds an a-priori container that lacks the rest of its block:
// nothing of it reaches the file, neither through the data set's save nor through a copy of the container;
// a reader that asks for the whole block gets it read whole, and may save then.
TEST_F(DataSet, AnOpenWithTheKilometresOnlyWritesNothingBack)
{
    const VTagTree tree = TwoKilometres();
    const std::filesystem::path path = Ride();
    WriteAprinfoTagBlock(path, BlockForm(tree), tree.GetStoredEntryCount());
    const auto bytes = [&path]
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes();
    VAprinfo copy;
    {
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read, VAprinfoPart::Kilometres));
        // Confirms the starting point: the one record outside the kilometres is not there, so
        // writing this container back would lose it.
        ASSERT_EQ(data.GetFileAprinfo().pchList.GetCount(), 0u);
        // The copy outlives the data set and must carry the knowledge of its own incompleteness
        // along with the data.
        copy.Assign(data.GetFileAprinfo());
        // The longer way round: the partial container is handed to the data set's working a-priori
        // data and marked as changed, and the save still has to notice.
        data.GetAprinfo().Assign(data.GetFileAprinfo());
        data.MarkChanged(PRM_APRINFO);
        EXPECT_FALSE(data.Save(platform::ToWide(path)));
        EXPECT_NE(data.GetLastError().find(L"только с километрами"), std::wstring::npos) << data.GetLastError();
    }
    {
        VMainFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        // Here no data set stands between the container and the file, so the container itself has
        // to refuse and say why in its message.
        EXPECT_FALSE(copy.WriteBlock(file, VAprinfo::BLOCK_TYPE_APRINFO));
        EXPECT_NE(copy.message.find(L"не полностью"), std::wstring::npos);
    }
    // Compared after both attempts and with the files closed, so the refusals are known to have
    // left the stored bytes alone.
    EXPECT_EQ(bytes(), before);
    {
        // Without the database the file copy stands in, whole.
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read, VAprinfoPart::Kilometres));
        VIBDatabase offline;
        VLogCapture log;
        // The database object was never connected, so the call falls back on the file's copy. The
        // data set had been opened with the kilometres only, and the missing part is read now: the
        // record outside them is back.
        const VAprinfo& used = data.LoadAprinfoOrUseFile(offline, VDateTime());
        EXPECT_EQ(used.pchList.GetCount(), 1u);
        EXPECT_EQ(used.part, VAprinfoPart::Whole);
    }

    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read, VAprinfoPart::Kilometres));
    // Opening the same file again for the whole block must not be answered from the partial read
    // that is already there.
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_EQ(data.GetFileAprinfo().pchList.GetCount(), 1u);
    EXPECT_EQ(data.GetFileAprinfo().part, VAprinfoPart::Whole);
    EXPECT_TRUE(data.Save(platform::ToWide(path))) << data.GetLastError();
}

// A creep-type list stored out of frame order loads in frame order, so that its frame search finds every record.
TEST_F(DataSet, CreepListsLoadInFrameOrder)
{
    const std::filesystem::path path = Ride();
    for (const std::int32_t code : dataset_codes::UgonCodes)
    {
        VTagTree tree;
        // Out of order and with frame 4 twice. The value of each record is its place in this list,
        // so after sorting one can see which record went where: frame 17 has the value 2.
        const std::vector<std::uint64_t> frames{30, 4, 17, 4};
        for (std::size_t i = 0; i < frames.size(); ++i)
            VUgon{frames[i], static_cast<float>(i), false}.WriteTags(tree, i, L"");
        // The record count is a separate entry of the tree, and without it the four records
        // written above are not announced to the reader.
        tree.SetRecordCount(static_cast<std::int64_t>(frames.size()));
        VMainFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        ASSERT_TRUE(VTagTreeBlock::SaveToDataFile(tree, file, GetParameterDataType(code)));
    }
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    for (const std::int32_t code : dataset_codes::UgonCodes)
    {
        SCOPED_TRACE(code);
        ASSERT_TRUE(dataSet.Load(code)) << dataSet.GetLastError();
        const VUgonList& list = dataSet.GetUgonList(code);
        std::vector<std::uint64_t> order;
        for (const VUgon& record : list.GetRecords())
            order.push_back(record.index);
        EXPECT_EQ(order, (std::vector<std::uint64_t>{4, 4, 17, 30}));
        // The search returns a position, not a frame. In the order 4, 4, 17, 30 frame 17 stands at
        // 2 and frame 30 at 3.
        ASSERT_EQ(list.FindByIndex(17), 2);
        // The value has moved together with its frame, so whole records were sorted and not just
        // the frame numbers.
        EXPECT_FLOAT_EQ(list.GetItem(2).value, 2.0f);
        EXPECT_EQ(list.FindByIndex(30), 3);
    }
}

TEST_F(DataSet, OpenOnAnotherFileOrAfterAFailureDoesNotReportSuccess)
{
    VRideContent station;
    // Without the a-priori block, opening finds the file readable but incomplete.
    station.aprinfo = false;
    const std::filesystem::path path = Ride(station);
    VDataSet dataSet;
    EXPECT_FALSE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_EQ(dataSet.GetLastError().rfind(L"Не загружен параметр: Априорная информация", 0), 0u);
    // False from Open does not mean closed: the file is held and its other blocks can be read. A
    // caller that wants another file has to close this one first.
    EXPECT_TRUE(dataSet.IsOpen());
    // The retry finds the a-priori data still missing.
    EXPECT_FALSE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    // The rest of the ride loads.
    EXPECT_TRUE(dataSet.Load(PRM_LEVEL)) << dataSet.GetLastError();

    const std::filesystem::path other = folder / "other.c4f";
    WriteRide(other);
    // The data set is still bound to the first file. The second, although complete, is refused,
    // the error names the file that is open, and the file name does not change.
    EXPECT_FALSE(dataSet.Open(platform::ToWide(other), VFileOpenMode::Read));
    EXPECT_NE(dataSet.GetLastError().find(platform::ToWide(path)), std::wstring::npos);
    EXPECT_EQ(dataSet.GetFileName(), platform::ToWide(path));
}

// Every code of the parameter table has a row: it loads, fails for want of its block or an input, or is one of
// the codes that have no reader at all.
TEST_F(DataSet, EveryCodeHasALoadingRow)
{
    const auto dataSet = OpenRide();
    // The codes without a reader. A code that gains one has to leave this set, or the comparison
    // at the end of the loop fails.
    const std::set<std::int32_t> unknown{5, 11, 12, 54, 55, 56, 64, 187, 188, 258, 259};
    for (std::int32_t code = 1; code < PARAMETER_CODE_COUNT; ++code)
    {
        SCOPED_TRACE(code);
        // The two joint lists fail for this ride and are only checked for that, whatever the error
        // says.
        if (code == PRM_JOINTS_LEFT || code == PRM_JOINTS_RIGHT)
        {
            EXPECT_FALSE(dataSet->Load(code));
            EXPECT_FALSE(dataSet->IsLoaded(code));
            continue;
        }
        if (dataSet->Load(code))
        {
            // The two codes that stand for a configured gap list may succeed without being loaded
            // themselves, since the list behind them is what gets loaded.
            EXPECT_TRUE(dataSet->IsLoaded(code) || code == PRM_ZAZOR_LEFT_FROM_CONFIG ||
                        code == PRM_ZAZOR_RIGHT_FROM_CONFIG);
            continue;
        }
        const std::wstring& error = dataSet->GetLastError();
        const bool isUnknown = error.find(L"Неизвестный параметр") != std::wstring::npos;
        // Works in both directions: a listed code must fail as unknown, and any other failure must
        // have a different reason.
        EXPECT_EQ(isUnknown, unknown.contains(code)) << error;
    }
    // The loop accepts failures, so these codes, which the ride does hold, make sure that loading
    // really happened.
    EXPECT_TRUE(dataSet->IsLoaded(PRM_LEVEL));
    EXPECT_TRUE(dataSet->IsLoaded(PRM_GPS_LATITUDE));
    EXPECT_TRUE(dataSet->IsLoaded(PRM_DPP));
    EXPECT_TRUE(dataSet->IsLoaded(PRM_HEADER_ADDON));
}

TEST_F(DataSet, LoadFailuresNameTheParameter)
{
    VDataSet closed;
    EXPECT_FALSE(closed.Load(PRM_LEVEL));
    // With no file open the error is about the file and does not name the parameter.
    EXPECT_EQ(closed.GetLastError(), L"Не загружен файл.");

    const auto dataSet = OpenRide();
    struct Case
    {
        std::int32_t code;
        std::wstring error;
    };
    // Codes 0 and 266 belong to no parameter and get the same reason as a known code without a
    // reader. A missing block gives the text of its block status instead.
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
        // Compared right after the load, since the next one in the loop puts its own text in place
        // of this one.
        EXPECT_EQ(dataSet->GetLastError(), c.error);
    }
}

TEST_F(DataSet, SecondLoadOfALoadedCodeSucceedsWithoutReading)
{
    const auto dataSet = OpenRide();
    // A recorded channel, a block that the ride does not have and a computed series. The last
    // shows that a repeated load is also harmless where nothing is read but something is
    // calculated.
    for (std::int32_t code : {PRM_LEVEL, PRM_OPTIONS, PRM_USK_BUKS_SUM_LEFT})
    {
        SCOPED_TRACE(code);
        const bool first = dataSet->Load(code);
        if (code == PRM_OPTIONS)
        {
            // No options are stored in this ride, so there is no loaded state that a second load
            // could find.
            EXPECT_FALSE(first);
            continue;
        }
        EXPECT_TRUE(first) << dataSet->GetLastError();
        const std::wstring before = dataSet->GetLastError();
        EXPECT_TRUE(dataSet->Load(code));
        // The repeated load leaves the error text as it was too, so it cannot hide or invent a
        // message.
        EXPECT_EQ(dataSet->GetLastError(), before);
    }
}

TEST_F(DataSet, MaskedSeriesTakeTheirFaultBitsFromTheFaultBlocks)
{
    VRideContent content;
    // Another frame than the default 7, so the fault bit is shown to come from the file and not
    // from a fixed place.
    content.levelCorruptFrame = 9;
    const auto dataSet = OpenRide(content);
    ASSERT_TRUE(dataSet->Load(PRM_LEVEL)) << dataSet->GetLastError();
    const VParameter& level = dataSet->GetParameter(PRM_LEVEL);
    ASSERT_EQ(level.GetCount(), Frames);
    EXPECT_FLOAT_EQ(level.GetItem(4), 2.0f);
    for (std::uint64_t i = 0; i < Frames; ++i)
        EXPECT_EQ(level.IsCorrupt(i), i == 9) << i;
    // The flags were never asked for: loading a masked channel brings them in.
    EXPECT_TRUE(dataSet->IsLoaded(PRM_CORRUPT));
}

TEST_F(DataSet, FaultFlagsShorterThanTheChannelLeaveEveryFrameReadable)
{
    const std::filesystem::path path = Ride();
    {
        VMainFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        // 25 fault words for 50 frames, with the level bit at frame 3. Frames from 25 on have no
        // word at all.
        std::vector<std::uint32_t> faults(Frames / 2, 0);
        faults[3] = 1u << 2;
        WriteSeries(file, 13, faults, VElementType::UnsignedInt);
    }
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    VLogCapture log;
    ASSERT_TRUE(dataSet.Load(PRM_LEVEL)) << dataSet.GetLastError();
    // The difference in length is not an error that refuses the channel, so the warning in the log
    // is the only sign of it.
    EXPECT_TRUE(log.Has(LogLevelWarn,
                        L"Длина блока сбоев не совпадает с длиной параметра: " + GetParameterDisplayName(PRM_LEVEL)));
    const VParameter& level = dataSet.GetParameter(PRM_LEVEL);
    EXPECT_TRUE(level.IsCorrupt(3));
    // A frame past the end of the flags counts as good, and reading its point must not run past
    // them either.
    EXPECT_FALSE(level.IsCorrupt(Frames - 1));
    EXPECT_NO_THROW(dataSet.GetParameterAt(PRM_LEVEL, Frames - 1));
}

TEST_F(DataSet, AxleBoxSumIsTheLengthOfTheThreeAxes)
{
    const auto dataSet = OpenRide();
    ASSERT_TRUE(dataSet->Load(PRM_USK_BUKS_SUM_LEFT)) << dataSet->GetLastError();
    const VParameter& sum = dataSet->GetParameter(PRM_USK_BUKS_SUM_LEFT);
    ASSERT_EQ(sum.GetCount(), Frames);
    // The root of 9 + 9 + 144 = 162, about 12.73.
    EXPECT_FLOAT_EQ(sum.GetItem(0), std::sqrt(3.0f * 3 + 3 * 3 + 12 * 12));
    // The right side has no axis blocks.
    EXPECT_FALSE(dataSet->Load(PRM_USK_BUKS_SUM_RIGHT));
    // The error begins with the name of the first missing axis, not with that of the sum. Only the
    // beginning is compared, as the reason follows it.
    EXPECT_EQ(dataSet->GetLastError().rfind(MakeNotLoadedText(PRM_USK_BUKS_X_RIGHT, L""), 0), 0u);
}

TEST_F(DataSet, UnloadingASourceUnloadsWhatWasComputedFromIt)
{
    const auto dataSet = OpenRide();
    ASSERT_TRUE(dataSet->Load(PRM_USK_BUKS_SUM_LEFT));
    // A second derived series with another source, so that the sets below show which dependents
    // belong to which source.
    ASSERT_TRUE(dataSet->Load(PRM_TIMESTAMP)) << dataSet->GetLastError();
    // One axis of three is enough to drop the sum. The timestamp stays, since it does not depend
    // on the axle boxes.
    EXPECT_EQ(dataSet->UnloadParameter(PRM_USK_BUKS_Y_LEFT),
              (std::set<std::int32_t>{PRM_USK_BUKS_Y_LEFT, PRM_USK_BUKS_SUM_LEFT}));
    EXPECT_FALSE(dataSet->IsLoaded(PRM_USK_BUKS_SUM_LEFT));
    // The values are gone as well as the flag, so a reader that forgets to ask for the flag finds
    // an empty series and not a stale one.
    EXPECT_EQ(dataSet->GetParameter(PRM_USK_BUKS_SUM_LEFT).GetCount(), 0u);
    EXPECT_EQ(dataSet->UnloadParameter(PRM_SPEED), (std::set<std::int32_t>{PRM_SPEED, PRM_TIMESTAMP}));
    EXPECT_FALSE(dataSet->IsLoaded(PRM_TIMESTAMP));
}

TEST_F(DataSet, UnloadFollowsItsFixedLists)
{
    const auto dataSet = OpenRide();
    ASSERT_TRUE(dataSet->Load(PRM_LEVEL));
    VLogCapture log;
    // The code is in the returned set although it could not be unloaded, and the log carries the
    // error. The set alone is therefore no proof that something was released.
    EXPECT_EQ(dataSet->UnloadParameter(PRM_ANP_REAL), (std::set<std::int32_t>{PRM_ANP_REAL}));
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось выгрузить параметр: " + GetParameterDisplayName(PRM_ANP_REAL)));
    // These two give an empty set and no entry for themselves: unloading does not apply to them.
    EXPECT_TRUE(dataSet->UnloadParameter(PRM_APRINFO_2).empty());
    EXPECT_TRUE(dataSet->UnloadParameter(PRM_DPP).empty());
    // Unloading everything names the latitude too, which this test never loaded, but leaves out
    // the counter, in line with the single call above.
    const std::set<std::int32_t> all = dataSet->UnloadParameter(VDataSet::ALL_CODES);
    EXPECT_TRUE(all.contains(PRM_ABS_COORD) && all.contains(PRM_LEVEL) && all.contains(PRM_GPS_LATITUDE));
    EXPECT_FALSE(all.contains(PRM_DPP));
    EXPECT_FALSE(dataSet->IsLoaded(PRM_LEVEL));
    // The coordinate went with the rest, yet the file is still open, so the level can be read
    // again with all it needs.
    EXPECT_TRUE(dataSet->Load(PRM_LEVEL));
}

TEST_F(DataSet, RemoveParameterBlockDeletesOnlyAReadableBlock)
{
    auto dataSet = std::make_shared<VDataSet>();
    // Opened for writing, since removing a block changes the file at once and not at a later save.
    ASSERT_TRUE(dataSet->Open(platform::ToWide(Ride()), VFileOpenMode::ReadWrite));
    ASSERT_TRUE(dataSet->Load(PRM_KREN));
    EXPECT_FALSE(dataSet->RemoveParameterBlock(PRM_PIT_LEFT));
    // Besides the block, the series already in memory is dropped, so it cannot be used or saved
    // after its block is gone.
    EXPECT_TRUE(dataSet->RemoveParameterBlock(PRM_KREN));
    EXPECT_FALSE(dataSet->IsLoaded(PRM_KREN));
    EXPECT_FALSE(dataSet->HasBlock(PRM_KREN));
    EXPECT_TRUE(dataSet->HasBlock(PRM_LEVEL));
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
        // Results are ignored on purpose: many codes have no block here. The point is to fill
        // memory with as many recorded and derived series as possible, none of which may reach the
        // file unless marked.
        for (std::int32_t code = 1; code < PARAMETER_CODE_COUNT; ++code)
            dataSet->Load(code);
        VParameter& level = dataSet->GetParameter(PRM_LEVEL);
        for (std::uint64_t i = 0; i < level.GetCount(); ++i)
            level.GetItem(i) = 100.0f + static_cast<float>(i);
        dataSet->MarkChanged(PRM_LEVEL);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
        EXPECT_EQ(dataSet->GetLastError(), L"");
        // Saving needs write access, but afterwards the data set is back in the mode it was opened
        // in.
        EXPECT_EQ(dataSet->GetOpenMode(), static_cast<int>(VFileOpenMode::Read));
        EXPECT_FALSE(dataSet->IsChanged(PRM_LEVEL));
        EXPECT_EQ(dataSet->GetHeaderFrameCount(), Frames);
    }
    const auto after = testkit::ReadBlockPayloads(path);
    const auto levelType = static_cast<std::uint32_t>(GetParameterDataType(PRM_LEVEL));
    // Equal numbers of blocks here, together with the search for each old type below, rule out
    // that a derived series was added to the file.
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
    // Frame 3 of the new line is 100 + 3, where the old level had 1.5.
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
        // Puts 50 floats, 200 bytes, behind a header that claims a different number or size of
        // records. The payload itself is sound, only the header is not.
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
        // 50 records of 2 bytes claim 100 bytes for 200, and the floats need 4 each. The other
        // block claims 150 records of 4 bytes, 600 in all, for the same 200.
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
            // The reason in the error is the message kept in the series, so both tell the same
            // story, and the series is left without values.
            EXPECT_EQ(dataSet.GetLastError(), MakeNotLoadedText(code, dataSet.GetParameter(code).message));
            EXPECT_FALSE(dataSet.GetParameter(code).message.empty());
            EXPECT_EQ(dataSet.GetParameter(code).GetCount(), 0u);
        }
        EXPECT_TRUE(dataSet.Load(PRM_WIDTH)) << dataSet.GetLastError();
        EXPECT_TRUE(dataSet.Load(PRM_LEVEL)) << dataSet.GetLastError();
        EXPECT_EQ(dataSet.GetParameter(PRM_WIDTH).GetCount(), Frames);
    }
    // Measured after the data set is destroyed, so neither a failed load nor the closing has
    // tidied up or cut the file.
    EXPECT_EQ(std::filesystem::file_size(path), sizeBefore);
    EXPECT_EQ(testkit::ReadBlockPayloads(path), bytesBefore);
}

// A long channel's payload is summed on a thread beside its decompression: a checksum that fails in any piece of it
// (the first byte, the two sides of the first MiB, the last byte) refuses its Load and LoadAll as a short channel's
// failure does, and none of its values is kept.
TEST_F(DataSet, ALongChannelWhoseChecksumFailsInAnyPieceIsRefusedWithoutItsValues)
{
    constexpr std::uint64_t LongFrames = 300'000; // 1.2 MB of floats
    // Stands for a round without damage. It is no possible offset, as the payload has 1.2 million
    // bytes.
    constexpr std::size_t Unchanged = SIZE_MAX;
    const std::int32_t levelType = GetParameterDataType(PRM_LEVEL);
    std::vector<float> level(LongFrames);
    // The pattern repeats after 7001 frames, from 0 to 70, so the values vary and yet compress
    // well.
    for (std::uint64_t i = 0; i < LongFrames; ++i)
        level[i] = 0.01f * static_cast<float>(i % 7001);
    const std::filesystem::path path = folder / "long.c4f";
    // Byte offsets in the payload: 0, 1048575 and 1048576 on both sides of the first MiB, and
    // 1199999 at the very end. The last round is the control, without which a reader that refused
    // every long channel would pass.
    for (const std::size_t flipped :
         {std::size_t{0}, (std::size_t{1} << 20) - 1, std::size_t{1} << 20, LongFrames * 4 - 1, Unchanged})
    {
        SCOPED_TRACE(flipped);
        std::uint64_t checksumAt = 0;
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
            // Fault words without a single bit set: the level needs them to load, and they must
            // not be the reason for a refusal.
            WriteSeries(file, 13, std::vector<std::uint32_t>(LongFrames, 0), VElementType::UnsignedInt);
            WriteSeries(file, levelType, level, VElementType::Float);
            const std::int64_t index = file.FindBlock(static_cast<std::uint32_t>(levelType), 0);
            ASSERT_GE(index, 0);
            // The stored checksum lies 76 bytes from the block's start. The position is kept so
            // that the file can be changed after it is closed.
            checksumAt = file.GetEntry(static_cast<std::size_t>(index))->offset + 76;
        }
        if (flipped != Unchanged)
        {
            // The stored payload is left alone. Instead the checksum is computed for a copy with
            // one bit flipped and put in place of the right one. Decompression then succeeds and
            // only the comparison fails, as it would if that byte had changed.
            std::string bytes(reinterpret_cast<const char*>(level.data()), level.size() * sizeof(float));
            bytes[flipped] ^= 0x10;
            std::uint8_t crc[4];
            le::Store<std::uint32_t>(crc, ComputeBlockCrc32(bytes.data(), bytes.size()));
            // Opened for reading and writing together, which keeps the existing contents. Output
            // alone would empty the file.
            std::fstream stream(path, std::ios::binary | std::ios::in | std::ios::out);
            stream.seekp(static_cast<std::streamoff>(checksumAt));
            stream.write(reinterpret_cast<const char*>(crc), sizeof crc);
            ASSERT_TRUE(stream.good());
        }
        const bool intact = flipped == Unchanged;
        const std::wstring checksumLine =
            L"Контрольная сумма блока не совпадает с записанной в заголовке [" + std::to_wstring(levelType) + L"]";
        // Both ways of loading get a new data set, so the second cannot lean on what the first
        // left behind.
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
                // The control round compares all values, not a sample, since the pieces are joined
                // again from a long payload.
                EXPECT_EQ(series.GetValues(), VParameterValues<float>(level.begin(), level.end()));
                continue;
            }
            // Nothing may remain of the values that were already unpacked when the checksum turned
            // out wrong.
            EXPECT_EQ(series.GetCount(), 0u);
            EXPECT_FALSE(dataSet.IsLoaded(PRM_LEVEL));
            EXPECT_EQ(dataSet.GetLastError(), MakeNotLoadedText(PRM_LEVEL, series.message));
            EXPECT_TRUE(log.Has(checksumLine));
        }
    }
}

TEST_F(DataSet, ChangedMarkListIsSavedAndReadBack)
{
    const std::filesystem::path path = Ride();
    {
        VDataSet dataSet;
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
        ASSERT_TRUE(dataSet.Load(PRM_OP_MARKS)) << dataSet.GetLastError();
        // The mark from the standard ride must be loaded before another is added, because the save
        // writes the list as a whole.
        ASSERT_EQ(dataSet.GetOpMarkList().GetCount(), 1u);
        VOpMark post;
        post.index = 30;
        post.flags[6] = true;
        dataSet.GetOpMarkList().Add(post);
        dataSet.MarkChanged(PRM_OP_MARKS);
        ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
    }
    VDataSet reopened;
    ASSERT_TRUE(reopened.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(reopened.Load(PRM_OP_MARKS));
    // Both marks are there, the old one at frame 12 first and the new one at frame 30 second, with
    // its flag.
    ASSERT_EQ(reopened.GetOpMarkList().GetCount(), 2u);
    EXPECT_EQ(reopened.GetOpMarkList().GetItem(1).index, 30u);
    EXPECT_TRUE(reopened.GetOpMarkList().GetItem(1).flags[6]);
    // A mark list is no creep list: asking for it under the wrong kind throws and does not return
    // an empty list.
    EXPECT_THROW(reopened.GetUgonList(PRM_OP_MARKS), std::runtime_error);
}

TEST_F(DataSet, SaveKeepsWhatItCannotWrite)
{
    VDataSet fresh;
    const std::wstring bad = platform::ToWide(folder / "missing" / "ride.c4f");
    // The mark is set on a data set that has no file at all, so the save fails before any
    // parameter is looked at.
    fresh.MarkChanged(PRM_LEVEL);
    EXPECT_FALSE(fresh.Save(bad));
    EXPECT_EQ(fresh.GetLastError(), L"Не удалось создать файл(" + bad + L")");
    EXPECT_TRUE(fresh.IsChanged(PRM_LEVEL));

    const auto dataSet = OpenRide();
    // A derived code has no block to write: it stays changed without failing the save.
    dataSet->MarkChanged(PRM_MID_LEVEL);
    ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    EXPECT_TRUE(dataSet->IsChanged(PRM_MID_LEVEL));

    // The level was never loaded: its empty series cannot be written. The failure is reported, the code stays
    // changed, and the stored block is still there.
    dataSet->MarkChanged(PRM_LEVEL);
    VLogCapture log;
    EXPECT_FALSE(dataSet->Save(L""));
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось записать в файл параметр: " + GetParameterDisplayName(PRM_LEVEL)));
    // The text lists whatever is still marked, including the derived mean level that alone did not
    // make the previous save fail.
    EXPECT_EQ(dataSet->GetLastError(), L"Следующие параметры не были записаны:\n" + GetParameterDisplayName(PRM_LEVEL) +
                                           L"\n" + GetParameterDisplayName(PRM_MID_LEVEL));
    EXPECT_TRUE(dataSet->IsChanged(PRM_LEVEL));
    // Read by another data set, since the first holds an empty level. Frame 4 still has the
    // recorded 2.0.
    VDataSet reopened;
    ASSERT_TRUE(reopened.Open(dataSet->GetFileName(), VFileOpenMode::Read));
    ASSERT_TRUE(reopened.Load(PRM_LEVEL));
    EXPECT_FLOAT_EQ(reopened.GetParameter(PRM_LEVEL).GetItem(4), 2.0f);
}

TEST_F(DataSet, HeaderTextsStayWithinTheirFields)
{
    auto dataSet = OpenRide();
    // 15 bytes of room: seven two-byte letters and half of the eighth would fit; the half is left out.
    dataSet->SetCarNumber(L"АБВГДЕЖЗ");
    EXPECT_EQ(dataSet->GetCarNumber(), L"АБВГДЕЖ");
    // A shorter text has to clear what was there before, otherwise the tail of the longer one
    // would be read along.
    dataSet->SetCarNumber(L"X");
    EXPECT_EQ(dataSet->GetCarNumber(), L"X");

    // A car number of 16 letters without its zero, as another machine may write it.
    const std::filesystem::path path = folder / "full.c4f";
    WriteRide(path);
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        // Fills the field's 16 bytes completely, and the X behind them already belongs to what
        // follows. Reading up to a zero byte would run on into it, so the length of the field must
        // end the text.
        std::memset(file.GetUserHeader() + H::CarNumber, 'N', 16);
        file.GetUserHeader()[H::CarNumber + 16] = 'X';
    }
    VDataSet full;
    ASSERT_TRUE(full.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_EQ(full.GetCarNumber(), std::wstring(16, L'N'));
}

// The on-board program names the track distance in the second car field; the older fragment number beside it is
// cleared. The field goes into the file with the header and comes back from it.
TEST_F(DataSet, TheTrackDistanceTextIsWrittenAndReadWithTheHeader)
{
    const std::filesystem::path path = folder / "distance.c4f";
    WriteRide(path);
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        // An older file has a fragment number here: 77 = 2 × 36 + 5, which reads as "25" in base
        // 36.
        le::Store(file.GetUserHeader() + H::FragmentId, std::uint32_t{77});
    }
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
    EXPECT_EQ(dataSet.GetTrackDistanceText(), L"");
    EXPECT_EQ(dataSet.GetFragmentGuid(), L"25");
    // 15 bytes of room, as for the car number.
    dataSet.SetTrackDistanceText(L"ПЧ-12 Лиски");
    // The first eight bytes are "ПЧ-12 " with two letters of two bytes. Three more letters make
    // 14, and a fourth would need 16, one more than fits.
    EXPECT_EQ(dataSet.GetTrackDistanceText(), L"ПЧ-12 Лис");
    dataSet.SetTrackDistanceText(L"ПЧ-12 Ок");
    // Both texts are set before one save, to show that neither field runs into the other when they
    // are stored together.
    dataSet.SetCarNumber(L"ВПС-1");
    ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();

    VDataSet reopened;
    ASSERT_TRUE(reopened.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_EQ(reopened.GetTrackDistanceText(), L"ПЧ-12 Ок");
    EXPECT_EQ(reopened.GetCarNumber(), L"ВПС-1");
    // Setting the distance has cleared the old number, and the cleared state is what reached the
    // file.
    EXPECT_EQ(reopened.GetFragmentGuid(), L"");
}

TEST_F(DataSet, HeaderIdentifiersAndWays)
{
    VDataSet dataSet;
    EXPECT_EQ(dataSet.GetMachineId(), L"");
    // An unset session still has a text, zero in hexadecimal, whereas an unset machine gives an
    // empty one.
    EXPECT_EQ(dataSet.GetSessionId(), L"0x0");
    // Digits go on with lower-case letters: 35 is the last single digit, 36 the first with two,
    // and 255 = 7 × 36 + 3 gives "73".
    EXPECT_EQ(IdToBase36Text(35), L"z");
    EXPECT_EQ(IdToBase36Text(36), L"10");
    EXPECT_EQ(IdToBase36Text(255), L"73");

    // The short field keeps 3 bytes of "1234"; its first 3 bytes agree with the long form, which is taken.
    ASSERT_TRUE(dataSet.SetDirectionWay(L"24601", L"1234", L"Москва - Тверь", L""));
    EXPECT_EQ(dataSet.GetWayName(), L"1234");
    ASSERT_TRUE(dataSet.SetDirectionWay(L"24601", L"12", L"", L""));
    // The new way is shorter than the one before it, so the long form "1234" must not shine
    // through although it begins alike.
    EXPECT_EQ(dataSet.GetWayName(), L"12");
    // An empty name leaves the stored one as it is. An empty direction code, below, is refused
    // altogether.
    EXPECT_EQ(dataSet.GetDirectionName(), L"Москва - Тверь");
    EXPECT_FALSE(dataSet.SetDirectionWay(L"", L"1", L"", L""));

    // The code text is read by its prefix, as in C: 010 is octal and gives 8, 0x1A is hexadecimal
    // and gives 26, and 77 is decimal.
    for (const auto& [text, code] :
         std::vector<std::pair<std::wstring, std::wstring>>{{L"010", L"8"}, {L"0x1A", L"26"}, {L"77", L"77"}})
    {
        ASSERT_TRUE(dataSet.SetStationWay(text, L"Станция", L"Парк", L"3"));
        EXPECT_EQ(dataSet.GetStationCodeText(), code);
        EXPECT_TRUE(dataSet.IsStationRide());
    }
}

// A power cut tears a write of the file header at the disk's 512-byte sectors. A save that moves a ride to another
// way changes the header in several of them: whatever the cut leaves, the ride opens as before or as after.
TEST_F(DataSet, ARideMovedToAnotherWayOpensWhereverAPowerCutTearsTheHeaderOfItsSave)
{
    const std::filesystem::path path = Ride();
    const auto bytes = [](const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The file's identity on the disk. Saving in place keeps it, while renaming a new copy over
    // the path gives another. A failed query yields 0.
    const auto inode = [](const std::filesystem::path& file)
    {
        struct stat facts
        {
        };
        return ::stat(file.c_str(), &facts) == 0 ? facts.st_ino : 0;
    };
    const std::string before = bytes(path);
    // Taken before the save, to find out afterwards which of the two ways the save went.
    const ino_t stored = inode(path);
    {
        VDataSet dataSet;
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
        ASSERT_TRUE(dataSet.SetDirectionWay(L"24602", L"2", L"", L""));
        ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
    }
    const std::string after = bytes(path);
    ASSERT_NE(after, before);

    // A file written where it lies can be left with any mix of the old and the new sectors of its header; a copy
    // renamed over it only as the one or the other.
    constexpr std::size_t Sector = 512;
    // Rounded up, so a header that ends within a sector still counts that sector.
    constexpr std::size_t HeaderSectors = (VDataFileLayout::FileHeaderSize + Sector - 1) / Sector;
    std::vector<std::string> left{before, after};
    // Torn mixtures can arise only if the file was written in place, so they are built only when
    // its identity is unchanged. Otherwise the list holds just the old and the new file.
    if (inode(path) == stored)
        for (unsigned mix = 1; mix + 1 < (1u << HeaderSectors); ++mix)
        {
            // Each bit of the mix stands for one sector and puts the old contents back over the
            // new. The loop leaves out no bits and all bits. The length is cut at the header's
            // end, so that the last sector does not bring back old bytes of the blocks behind it.
            std::string torn = after;
            for (std::size_t sector = 0; sector < HeaderSectors; ++sector)
                if (mix & (1u << sector))
                    torn.replace(sector * Sector, std::min(Sector, VDataFileLayout::FileHeaderSize - sector * Sector),
                                 before, sector * Sector,
                                 std::min(Sector, VDataFileLayout::FileHeaderSize - sector * Sector));
            left.push_back(torn);
        }
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        SCOPED_TRACE(i);
        const std::filesystem::path cut = folder / "после сбоя.c4f";
        // The stream is a temporary and closes at the end of the statement, so the whole file is
        // written before it is opened below.
        std::ofstream(cut, std::ios::binary | std::ios::trunc) << left[i];
        VDataSet reopened;
        // Catches the exception that a damaged header may raise and shows its text in the failure,
        // where a plain call would only end the test.
        const std::wstring refusal = ThrownMessage([&] { reopened.Open(platform::ToWide(cut), VFileOpenMode::Read); });
        ASSERT_EQ(refusal, L"");
        ASSERT_TRUE(reopened.IsOpen());
        // Either direction is right, since a cut may fall before or after the new code was stored.
        // What is not allowed is a third one made of both.
        EXPECT_TRUE(reopened.GetDirectionCodeText() == L"24601" || reopened.GetDirectionCodeText() == L"24602");
        EXPECT_TRUE(reopened.Load(PRM_ABS_COORD));
    }
    // The save without any cut, to make sure that the new way really arrived and the loop did not
    // just accept the old one.
    VDataSet saved;
    ASSERT_TRUE(saved.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_EQ(saved.GetDirectionCodeText(), L"24602");
    EXPECT_EQ(saved.GetWayName(), L"2");
}

TEST_F(DataSet, SourceOptionsChooseTheCode)
{
    const auto dataSet = OpenRide();
    ASSERT_EQ(dataSet->GetCarOrientation(), 1);
    EXPECT_EQ(GetWidthSourceCode(*dataSet), PRM_WIDTH_BACK);
    // Changes the options shared by the whole process. TearDown puts them back, so the order of
    // the tests does not matter.
    VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"ППР");
    EXPECT_EQ(GetWidthSourceCode(*dataSet), PRM_PPR_WIDTH);
    // The sign of the argument picks the side: -1 is left and 5, like any positive number, is
    // right.
    EXPECT_EQ(GetZazorSourceCode(-1), PRM_ZAZOR_LEFT);
    EXPECT_EQ(GetZazorSourceCode(5), PRM_ZAZOR_RIGHT);
    VDetectOptions::Instance().GetVar(L"TEMPERATURE_SOURCE").SetValue(L"Радиоавионика");
    EXPECT_EQ(GetTemperatureSourceCode(-1), PRM_RA_TEMP_LEFT);
    // The chosen code has no reader, and the load says so instead of falling back on another
    // source.
    EXPECT_FALSE(dataSet->Load(GetTemperatureSourceCode(1)));
    EXPECT_NE(dataSet->GetLastError().find(L"Неизвестный параметр"), std::wstring::npos);
    // Goes by what the ride holds: the option still asks for the other source, which has no block
    // here, and the recorded back gauge is found.
    EXPECT_EQ(dataSet->FindAvailableWidthCode(), PRM_WIDTH_BACK);
    VDetectOptions::Instance().GetVar(L"ZAZOR_SOURCE").SetValue(L"ППР");
    EXPECT_EQ(GetZazorSourceCode(1), PRM_PPR_ZAZOR_RIGHT);
    // The alias stands for the chosen gap list and is not recorded itself.
    EXPECT_FALSE(dataSet->Load(PRM_ZAZOR_LEFT_FROM_CONFIG));
    // The error names the list behind the alias, so the user sees which source is missing and not
    // a code that is never stored.
    EXPECT_EQ(dataSet->GetLastError(),
              MakeNotLoadedText(PRM_PPR_ZAZOR_LEFT, dataSet->GetZazorList(PRM_PPR_ZAZOR_LEFT).message));
    EXPECT_FALSE(dataSet->IsLoaded(PRM_ZAZOR_LEFT_FROM_CONFIG));
}
} // namespace
