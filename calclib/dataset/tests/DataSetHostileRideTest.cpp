// Rides of shapes no car should write, loaded as the programs load them: a coordinate that starts again, jumps or
// runs at random, a series of millions of records beside a ride of a hundred frames, a load that runs out of memory.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/AddressSpace.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

using testkit::VSyntheticRide;

namespace
{
// Frames of one pass of a recorder that counts metres within the kilometre: 1,000 m at 0.25 m.
constexpr std::uint64_t STRETCH = 4000;
constexpr std::uint64_t STRETCHES = 3;
// The moving means of the load: the plain ones over their base, the AWMA ones over the base of the speed.
const std::vector<std::int32_t> MeanCodes{PRM_MID_LEVEL, PRM_MID_CURV, PRM_AWMA_LEVEL_LOW, PRM_AWMA_CURV_LOW};

// The shapes of a coordinate whose load costs are compared with those of the steady ride of the same frames.
enum class VShape
{
    // Counts metres within the kilometre: every STRETCH frames it starts again.
    Sawtooth,
    // Steady up to 0 over the first half; over the second every other frame lies half a mean's window back, so that
    // the windows of the frames between reach back over the whole half and theirs hold the frame alone.
    Jumping,
    // Anywhere over the ride's length (a damaged file).
    Random,
};

std::string ShapeName(const testing::TestParamInfo<VShape>& info)
{
    switch (info.param)
    {
    case VShape::Sawtooth:
        return "Sawtooth";
    case VShape::Jumping:
        return "Jumping";
    case VShape::Random:
        return "Random";
    }
    return "";
}

void Reshape(VAbsCoordData& c, VShape shape)
{
    const std::uint64_t n = c.GetCount();
    const double middle = c.GetItem(n / 2);
    const double halfWindow = MEAN_PARAMETER_BASE::Instance().GetValue() / 2;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> place(0, c.GetLast());
    for (std::uint64_t i = 0; i < n; ++i)
    {
        if (shape == VShape::Sawtooth)
            c.GetItem(i) = c.GetItem(i % STRETCH);
        else if (shape == VShape::Jumping)
            c.GetItem(i) = i < n / 2 ? c.GetItem(i) - middle : (i - n / 2) % 2 == 1 ? -halfWindow : 0.0;
        else
            c.GetItem(i) = place(random);
    }
}

// The plan offset as if computed, frame first of the ride on: a long wave with a short one on it.
void FillPlanOffset(VDataSet& dataSet, std::uint64_t first)
{
    VParameter& offset = dataSet.GetParameter(PRM_PLAN_OFFSET);
    offset.Create(dataSet.GetFrameCount(), 0, 0.0f);
    for (std::uint64_t i = 0; i < offset.GetCount(); ++i)
    {
        const auto frame = static_cast<double>(first + i);
        offset.GetItem(i) = static_cast<float>(20 * std::sin(1e-4 * frame) + 2 * std::sin(0.05 * frame));
    }
    offset.ResetCaches();
}

// The plan irregularities and the horizontal accelerations they cause, each over windows of metres around a frame.
const std::vector<std::int32_t> JaggyCodes{PRM_JAGGY_PLAN, PRM_JAGGY_ACCELERATION_HORIZONTAL};

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// For a forked child: with the address space used up, the load is refused with its message and leaves the code not
// loaded; once the memory is there, the same data set loads it with every frame. Ends the process with 0, or with
// the number of the step that failed.
template <class Load>
[[noreturn]] void RefusedThenLoaded(VDataSet& dataSet, std::int32_t code, std::uint64_t frames, Load load)
{
    auto ballast = UseUpAddressSpace();
    if (load(dataSet) || dataSet.IsLoaded(code))
        std::_Exit(4);
    if (dataSet.GetLastError().find(L"Ошибка при выделении памяти") == std::wstring::npos)
        std::_Exit(5);
    ballast.clear();
    const rlimit free{RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &free) != 0)
        std::_Exit(6);
    if (!load(dataSet) || dataSet.GetParameter(code).GetCount() != frames)
        std::_Exit(7);
    std::_Exit(0);
}

class DataSetHostileRide : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
    }

    // The standard ride, changed by edit through a data set and saved.
    template <class Edit> std::filesystem::path WriteChanged(const std::string& name, Edit edit)
    {
        const std::filesystem::path path = folder.Path() / (name + ".c4f");
        ride.Write(path);
        VDataSet dataSet;
        EXPECT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << dataSet.GetLastError();
        for (std::int32_t code : {PRM_ABS_COORD, PRM_LEVEL, PRM_CURV})
            EXPECT_TRUE(dataSet.Load(code)) << dataSet.GetLastError();
        // Off the curves the level and the curvature are 0; a mean whose window reaches past the last value that
        // is not 0 has none. Lifted by 1, every frame has a value, so the stretches are whole wherever their
        // windows are.
        for (std::int32_t code : {PRM_LEVEL, PRM_CURV})
            dataSet.GetParameter(code).AddToValues(1);
        edit(dataSet);
        for (std::int32_t code : {PRM_ABS_COORD, PRM_LEVEL, PRM_CURV})
            dataSet.MarkChanged(code);
        EXPECT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
        return path;
    }

    TempFolder folder;
    VSyntheticRide ride;
};

// Every pass over the same kilometre of the passport, each with the moving means and the plan irregularities of its
// own frames.
TEST_F(DataSetHostileRide, ACoordinateThatStartsAgainLoadsTheWindowsOfItsStretches)
{
    const std::filesystem::path sawtooth = WriteChanged("sawtooth",
                                                        [](VDataSet& set)
                                                        {
                                                            VAbsCoordData& c = set.GetAbsCoord();
                                                            for (std::uint64_t i = STRETCH; i < c.GetCount(); ++i)
                                                                c.GetItem(i) = c.GetItem(i % STRETCH);
                                                        });
    std::vector<std::int32_t> codes = MeanCodes;
    codes.insert(codes.end(), JaggyCodes.begin(), JaggyCodes.end());
    VDataSet whole;
    ASSERT_TRUE(whole.Open(platform::ToWide(sawtooth), VFileOpenMode::Read));
    ASSERT_TRUE(whole.Load(PRM_ABS_COORD));
    FillPlanOffset(whole, 0);
    for (std::int32_t code : codes)
        ASSERT_TRUE(whole.Load(code)) << whole.GetLastError();
    // The means and the irregularities of a frame take at most 100 m around it: the frames 200 m or more from the
    // ends of a stretch have their windows whole in it.
    constexpr std::uint64_t margin = 800;
    for (std::uint64_t k = 0; k < STRETCHES; ++k)
    {
        SCOPED_TRACE("stretch " + std::to_string(k));
        const std::filesystem::path own = WriteChanged("stretch-" + std::to_string(k),
                                                       [k](VDataSet& set)
                                                       {
                                                           EXPECT_TRUE(set.Load(PRM_KURS));
                                                           for (std::int32_t code : {PRM_LEVEL, PRM_CURV, PRM_KURS})
                                                           {
                                                               VParameter& series = set.GetParameter(code);
                                                               const VParameterValues<float> all = series.GetValues();
                                                               series.Create(STRETCH, 1, 0.0f);
                                                               for (std::uint64_t j = 0; j < STRETCH; ++j)
                                                                   series.GetItem(j) = all[k * STRETCH + j];
                                                               series.ResetCaches();
                                                           }
                                                           set.MarkChanged(PRM_KURS);
                                                           VAbsCoordData& c = set.GetAbsCoord();
                                                           const VParameterValues<double> all = c.GetValues();
                                                           c.Create(STRETCH, 1, 0.0);
                                                           for (std::uint64_t j = 0; j < STRETCH; ++j)
                                                               c.GetItem(j) = all[j];
                                                       });
        VDataSet stretch;
        ASSERT_TRUE(stretch.Open(platform::ToWide(own), VFileOpenMode::Read));
        ASSERT_TRUE(stretch.Load(PRM_ABS_COORD));
        FillPlanOffset(stretch, k * STRETCH);
        for (std::int32_t code : codes)
        {
            SCOPED_TRACE(code);
            ASSERT_TRUE(stretch.Load(code)) << stretch.GetLastError();
            const VParameter& expected = stretch.GetParameter(code);
            const VParameter& got = whole.GetParameter(code);
            ASSERT_EQ(expected.GetCount(), STRETCH);
            std::uint64_t valued = 0;
            for (std::uint64_t j = margin; j < STRETCH - margin; ++j)
            {
                ASSERT_NEAR(got.GetItem(k * STRETCH + j), expected.GetItem(j),
                            1e-4 * (1 + std::fabs(expected.GetItem(j))))
                    << "frame " << j;
                ASSERT_EQ(got.IsCorrupt(k * STRETCH + j), expected.IsCorrupt(j)) << "frame " << j;
                valued += expected.GetItem(j) != 0 ? 1 : 0;
            }
            // The first two passes lie off the curves: their irregularities have values.
            if (k < 2)
            {
                EXPECT_GT(valued, (STRETCH - 2 * margin) / 2);
            }
        }
    }
}

// The moving means and the plan irregularities with their accelerations, loaded over each shape at 100,000 and
// 400,000 frames, cost within a few times what they cost over the steady ride of the same frames, loaded beside
// it: no window costs the distance from the last one or a slice of the ride.
class DataSetHostileRideCost : public DataSetHostileRide, public testing::WithParamInterface<VShape>
{
protected:
    // CPU seconds of the loads, their inputs read first.
    static double LoadSeconds(const std::filesystem::path& path)
    {
        VDataSet dataSet;
        EXPECT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        for (std::int32_t code : {PRM_ABS_COORD, PRM_LEVEL, PRM_CURV, PRM_APRINFO, PRM_PLAN_ELEM_LIST})
            EXPECT_TRUE(dataSet.Load(code)) << dataSet.GetLastError();
        FillPlanOffset(dataSet, 0);
        const double start = CpuSeconds();
        for (const std::vector<std::int32_t>& codes : {MeanCodes, JaggyCodes})
            for (std::int32_t code : codes)
                EXPECT_TRUE(dataSet.Load(code)) << dataSet.GetLastError();
        return CpuSeconds() - start;
    }
};

TEST_P(DataSetHostileRideCost, LoadsCostAFewTimesThoseOfTheSteadyRide)
{
    for (std::uint64_t kilometres : {25, 100})
    {
        SCOPED_TRACE(std::to_string(kilometres * 4000) + " frames");
        ride.ClearPassport();
        // The ride ends 750 m into its last kilometre, as rides do: a lookup over the whole sawtooth finds ends in
        // passes far apart.
        std::vector<double> lengths(kilometres, 1000);
        lengths.back() = 750;
        ride.SetKilometres(1, lengths);
        ride.AddSpeed({0, ride.GetLength() + 1, 160, 90});
        const std::string size = std::to_string(kilometres);
        const double steady = LoadSeconds(WriteChanged("steady-" + size, [](VDataSet&) {}));
        const double shaped =
            LoadSeconds(WriteChanged("shaped-" + size, [](VDataSet& set) { Reshape(set.GetAbsCoord(), GetParam()); }));
        // A few hundredths of a second beside the factor for the grain of the clock.
        ASSERT_LT(shaped, 5 * steady + 0.05) << "steady " << steady << " s, shaped " << shaped << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DataSetHostileRideCost,
                         testing::Values(VShape::Sawtooth, VShape::Jumping, VShape::Random), ShapeName);

// The deviation statistics take their windows by track position: over a coordinate that starts again they would
// join the frames of different passes, and are refused with the frame named. A step back of 5 cm (the coordinate
// corrected at a marker) keeps them.
TEST_F(DataSetHostileRide, StatisticsRefuseACoordinateThatGoesBack)
{
    const std::filesystem::path sawtooth = WriteChanged("sawtooth",
                                                        [](VDataSet& set)
                                                        {
                                                            VAbsCoordData& c = set.GetAbsCoord();
                                                            for (std::uint64_t i = STRETCH; i < c.GetCount(); ++i)
                                                                c.GetItem(i) = c.GetItem(i % STRETCH);
                                                        });
    VDataSet refused;
    ASSERT_TRUE(refused.Open(platform::ToWide(sawtooth), VFileOpenMode::Read));
    EXPECT_FALSE(refused.Load(PRM_STATISTICS));
    EXPECT_NE(refused.GetLastError().find(L"Координата поездки идет назад на кадре 4000"), std::wstring::npos)
        << refused.GetLastError();
    const std::filesystem::path stepped = WriteChanged("stepped",
                                                       [](VDataSet& set)
                                                       {
                                                           VAbsCoordData& c = set.GetAbsCoord();
                                                           c.GetItem(5000) = c.GetItem(4999) - 0.05;
                                                       });
    VDataSet kept;
    ASSERT_TRUE(kept.Open(platform::ToWide(stepped), VFileOpenMode::Read));
    EXPECT_TRUE(kept.Load(PRM_STATISTICS)) << kept.GetLastError();
}

// A ride whose odometer ran ahead until the first reference marker, 20 m over its first kilometres: the records
// from the marker on leave the recorder corrected, 20 m back. Its pickets take those metres twice, as they always
// have; the statistics are still given.
TEST_F(DataSetHostileRide, StatisticsKeepACoordinateCorrectedBackAtAMarker)
{
    const std::filesystem::path corrected = WriteChanged("corrected",
                                                         [](VDataSet& set)
                                                         {
                                                             VAbsCoordData& c = set.GetAbsCoord();
                                                             for (std::uint64_t i = 5000; i < c.GetCount(); ++i)
                                                                 c.GetItem(i) -= 20;
                                                         });
    VDataSet kept;
    ASSERT_TRUE(kept.Open(platform::ToWide(corrected), VFileOpenMode::Read));
    EXPECT_TRUE(kept.Load(PRM_STATISTICS)) << kept.GetLastError();
}

// The GPS status, a series of 16-bit words, stored with twice the ride's frames: refused by its record count,
// the block named.
TEST_F(DataSetHostileRide, AGpsStatusOfAnotherLengthIsRefusedByName)
{
    const std::filesystem::path path = WriteChanged("gps-status",
                                                    [](VDataSet& set)
                                                    {
                                                        set.GetGpsStatus().Create(2 * set.GetFrameCount(), 1, 3);
                                                        set.MarkChanged(PRM_GPS_STATUS);
                                                    });
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_FALSE(dataSet.Load(PRM_GPS_STATUS));
    EXPECT_NE(dataSet.GetLastError().find(L"Число записей блока " + GetParameterDisplayName(PRM_GPS_STATUS)),
              std::wstring::npos)
        << dataSet.GetLastError();
}

// A speed of a damaged ride so near 0 that the time stamps computed from it run beyond any clock (their seconds
// beyond the 64-bit counts, then infinite): such stamps count as 0 seconds, so they make no change of the date.
TEST_F(DataSetHostileRide, TimeStampsBeyondAnyClockMakeNoDateChange)
{
    const std::filesystem::path path = WriteChanged("stamps",
                                                    [](VDataSet& set)
                                                    {
                                                        ASSERT_TRUE(set.Load(PRM_SPEED));
                                                        VParameter& speed = set.GetParameter(PRM_SPEED);
                                                        for (std::uint64_t i = 0; i < speed.GetCount(); ++i)
                                                            speed.GetItem(i) = 1e-38f;
                                                        set.MarkChanged(PRM_SPEED);
                                                    });
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(dataSet.Load(PRM_TIMESTAMP));
    ASSERT_GT(dataSet.GetParameter(PRM_TIMESTAMP).GetItem(1), 1e19f);
    EXPECT_EQ(dataSet.GetDateChangeIndex(), 0u);
}

// Four float series of 64 Mi records each (honest headers, zstd frames of a few bytes a megabyte) beside a
// coordinate of 101 frames: each is refused by its header, naming it, before its records take memory. In a child
// process whose address space may grow by 64 MB only, the 256 MB of one series would not fit.
TEST_F(DataSetHostileRide, ASeriesFarLongerThanItsRideIsRefusedWithoutItsMemory)
{
    ride.ClearPassport();
    ride.SetKilometres(1, {25});
    const std::filesystem::path path = folder.Path() / "long-series.c4f";
    ride.Write(path);
    ASSERT_EQ(ride.GetFrameCount(), 101U);
    const std::vector<std::int32_t> codes{PRM_LEVEL, PRM_CURV, PRM_WIDTH, PRM_KURS};
    for (std::int32_t code : codes)
        testkit::ReplaceWithZeroSeries(path, GetParameterDataType(code), 64U << 20);
    ASSERT_LT(std::filesystem::file_size(path), 200'000U);
    const auto refused = [&path, &codes]
    {
        const rlimit limit{MappedBytes() + (rlim_t{64} << 20), RLIM_INFINITY};
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            std::_Exit(2);
        VDataSet dataSet;
        if (!dataSet.Open(platform::ToWide(path), VFileOpenMode::Read))
            std::_Exit(3);
        for (std::int32_t code : codes)
        {
            if (dataSet.Load(code))
                std::_Exit(4);
            const std::wstring error = dataSet.GetLastError();
            if (error.find(L"не совпадает с числом кадров поездки") == std::wstring::npos ||
                error.find(L"(67108864)") == std::wstring::npos || error.find(L"(101)") == std::wstring::npos)
                std::_Exit(5);
        }
        // The means of the series fail with them.
        for (std::int32_t code : MeanCodes)
            if (dataSet.Load(code))
                std::_Exit(6);
        std::_Exit(0);
    };
    EXPECT_EXIT(refused(), ::testing::ExitedWithCode(0), "");
    // The message names the block.
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_FALSE(dataSet.Load(PRM_LEVEL));
    EXPECT_NE(dataSet.GetLastError().find(L"Число записей блока " + GetParameterDisplayName(PRM_LEVEL)),
              std::wstring::npos)
        << dataSet.GetLastError();
}

// A load whose memory is not there (a machine short of it) is a refused load with its message, and the member it
// was building is not left half made: once the memory is there, the same data set loads it.
TEST_F(DataSetHostileRide, ALoadOutOfMemoryIsRefusedWithItsMessage)
{
#ifdef __SANITIZE_ADDRESS__
    // The address checker ends the program when its allocator finds no memory, instead of throwing.
    GTEST_SKIP() << "the address checker gives no std::bad_alloc to refuse";
#endif
    ride.ClearPassport();
    ride.SetKilometres(1, std::vector<double>(100, 1000));
    const std::filesystem::path path = folder.Path() / "long-ride.c4f";
    ride.Write(path);
    const std::uint64_t frames = ride.GetFrameCount();
    const auto refused = [&path, frames]
    {
        VDataSet dataSet;
        if (!dataSet.Open(platform::ToWide(path), VFileOpenMode::Read) || !dataSet.Load(PRM_LEVEL))
            std::_Exit(2);
        // The mean's 400,000 frames (1.6 MB) find no room.
        RefusedThenLoaded(dataSet, PRM_MID_LEVEL, frames, [](VDataSet& d) { return d.Load(PRM_MID_LEVEL); });
    };
    EXPECT_EXIT(refused(), ::testing::ExitedWithCode(0), "");
}

// A series of megabytes, which takes memory of its own instead of the heap's, is refused as well when that memory is
// not there, whether its Load reads it, LoadAll's worker threads read it ahead, or a mean is made of it; once the
// memory is there, the same data set loads it.
TEST_F(DataSetHostileRide, ALargeSeriesOutOfMemoryIsRefusedWithItsMessage)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address checker gives no std::bad_alloc to refuse";
#endif
    // 1,200,000 frames: 4.8 MB of values in each float series, beyond the heap's share.
    ride.ClearPassport();
    ride.SetKilometres(1, std::vector<double>(300, 1000));
    const std::filesystem::path path = folder.Path() / "very-long-ride.c4f";
    ride.Write(path);
    const std::uint64_t frames = ride.GetFrameCount();
    struct VCase
    {
        const char* name;
        bool together;
        std::vector<std::int32_t> codes;
    };
    const std::vector<VCase> cases{
        {"Load", false, {PRM_LEVEL}},
        {"LoadAll", true, {PRM_LEVEL, PRM_WIDTH}},
        {"a mean", false, {PRM_MID_CURV}},
    };
    for (const VCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        const auto load = [&row](VDataSet& dataSet)
        { return row.together ? dataSet.LoadAll(row.codes) : dataSet.Load(row.codes[0]); };
        const auto refused = [&]
        {
            VDataSet dataSet;
            if (!dataSet.Open(platform::ToWide(path), VFileOpenMode::Read) || !dataSet.Load(PRM_CURV))
                std::_Exit(2);
            RefusedThenLoaded(dataSet, row.codes[0], frames, load);
        };
        EXPECT_EXIT(refused(), ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
