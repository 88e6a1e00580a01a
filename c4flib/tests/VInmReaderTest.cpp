/*
 * Checks how VInmReader handles files of 512-byte frames: Load counts the frames, finds the outer
 * ones with a valid coordinate and gathers statistics between them. Small cases build their frames
 * with Frame, while richer ones use the shared SmallInm fixture. The later tests use the
 * statistic, the bounds text and the block read without a full Load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VInmFrame.h"
#include "c4flib/VInmReader.h"
#include "c4flib/tests/C4fFixtures.h"

namespace
{
// Fields that are not set stay zero. The ride time is split into two 16-bit halves: 1700000000 is
// stored as 61696 low and 25939 high.
std::string Frame(double coordinate, std::uint32_t rideTime = 1700000000, std::uint16_t version = 9)
{
    std::string frame(512, '\0');
    le::Store(frame.data() + InmFrame::AbsCoord, coordinate);
    le::Store(frame.data() + InmFrame::TimeLow, static_cast<std::uint16_t>(rideTime & 0xFFFF));
    le::Store(frame.data() + InmFrame::TimeHigh, static_cast<std::uint16_t>(rideTime >> 16));
    le::Store(frame.data() + InmFrame::Version, version);
    return frame;
}
} // namespace

// The count is the size divided by 512 and rounded down, so 1023 bytes give 1 frame. An incomplete
// tail or an empty file is no error, and GetFileSize still reports the full size.
TEST(InmReader, FrameCountIgnoresABrokenLastFrame)
{
    const std::vector<std::pair<std::size_t, std::uint64_t>> cases = {
        {0, 0}, {511, 0}, {1023, 1}, {1024, 2}, {1100, 2}};
    for (const auto& [size, frames] : cases)
    {
        SCOPED_TRACE(size);
        TempFolder folder;
        const auto path = folder.Write("f.inm", std::string(size, '\0'));
        VInmReader reader;
        ASSERT_TRUE(reader.Load(platform::ToWide(path)));
        EXPECT_EQ(reader.GetFrameCount(), frames);
        EXPECT_EQ(reader.GetFileSize(), size);
        EXPECT_EQ(reader.GetStatus(), VInmStatus::Ok);
    }
}

TEST(InmReader, BoundsAreTheOuterFramesWithAValidCoordinate)
{
    TempFolder folder;
    const auto path = folder.Write("f.inm", fixture::SmallInm());
    VInmReader reader;
    ASSERT_TRUE(reader.Load(platform::ToWide(path)));
    const VInmFrameBounds& first = reader.GetFirst();
    const VInmFrameBounds& last = reader.GetLast();
    // Indices start at 0, and the coordinate grows by 0.25 per frame: 34 frames from 1000.75 lead
    // to 1009.25.
    EXPECT_EQ(first.index, 3);
    EXPECT_EQ(last.index, 37);
    EXPECT_DOUBLE_EQ(first.absCoord, 1000.75);
    EXPECT_DOUBLE_EQ(last.absCoord, 1009.25);
    EXPECT_EQ(first.dpp, 5012u);
    EXPECT_EQ(last.sysCoord, 737u);
    EXPECT_EQ(first.veltaTime, 1700000003u);
    EXPECT_EQ(reader.GetVersion(), 9u);
    EXPECT_EQ(reader.GetRideTime(), 1700000100);

    // GPS only in frames 15 to 25.
    EXPECT_TRUE(first.HasGps());
    // Both bounds borrow the position from the nearest frame that has one, looking inward: frame 3
    // takes it from frame 15, and frame 37 from frame 25.
    EXPECT_DOUBLE_EQ(first.gpsLatitude, 0.97 + 0.015);
    EXPECT_EQ(first.gpsTime, 40015);
    EXPECT_EQ(first.gpsStatus, 3);
    EXPECT_DOUBLE_EQ(last.gpsAltitude, 175.0);
    EXPECT_EQ(last.gpsTime, 40025);
}

TEST(InmReader, StatisticsCoverTheFramesBetweenTheBounds)
{
    TempFolder folder;
    const auto path = folder.Write("f.inm", fixture::SmallInm());
    VInmReader reader;
    ASSERT_TRUE(reader.Load(platform::ToWide(path)));
    ASSERT_TRUE(reader.HasStatistics());
    // Both bounds are included, 37 - 3 + 1 = 35.
    EXPECT_EQ(reader.GetStatistic(VInmReader::WidthStandard).samples.size(), 35u);
    // PPR gauges of exactly 1400 and 1600 are no measurements.
    EXPECT_EQ(reader.GetStatistic(VInmReader::PprWidth).samples.size(), 33u);
    EXPECT_DOUBLE_EQ(reader.GetStatistic(VInmReader::DppToVerticalWear).mean, 3.0);
    EXPECT_EQ(reader.GetStatistic(VInmReader::DppToVerticalWear).samples.size(), 5u);
    EXPECT_DOUBLE_EQ(reader.GetStatistic(VInmReader::DppToPpr).median, 7.0);
    EXPECT_DOUBLE_EQ(reader.GetStatistic(VInmReader::Speed).mean, 80.0);
    EXPECT_DOUBLE_EQ(reader.GetStatistic(VInmReader::WidthFront).deviation, 0.0);
}

TEST(InmReader, EarlyRideTimeFallsBackToTheFileTime)
{
    TempFolder folder;
    // The stored time lies just below one billion seconds and is not accepted, so the reader takes
    // the last write time of the file just created.
    const auto path = folder.Write("f.inm", Frame(10.0, 999999999) + Frame(11.0, 999999999));
    VInmReader reader;
    ASSERT_TRUE(reader.Load(platform::ToWide(path)));
    EXPECT_EQ(reader.GetRideTime(), reader.GetLastWriteTime());
    EXPECT_GT(reader.GetRideTime(), 1000000000);
}

// Zero, negative, NaN and too large coordinates are all rejected. Load still succeeds, but the
// version stays 0 although the frames carry 9.
TEST(InmReader, FileWithoutValidCoordinatesHasNoBounds)
{
    TempFolder folder;
    const auto path = folder.Write("f.inm", Frame(0.0) + Frame(-1.0) + Frame(std::nan("")) + Frame(2.5e7));
    VInmReader reader;
    ASSERT_TRUE(reader.Load(platform::ToWide(path)));
    EXPECT_EQ(reader.GetFirst().index, -1);
    EXPECT_EQ(reader.GetLast().index, -1);
    EXPECT_EQ(reader.GetVersion(), 0u);
    EXPECT_TRUE(reader.GetStatistic(VInmReader::Speed).samples.empty());
}

TEST(InmReader, MissingFileSetsItsStatus)
{
    TempFolder folder;
    VInmReader reader;
    EXPECT_FALSE(reader.Load(platform::ToWide(folder.Path() / "missing.inm")));
    EXPECT_EQ(reader.GetStatus(), VInmStatus::NoFileFacts);
    // After the failed load these calls report failure too, instead of working without a file.
    EXPECT_FALSE(reader.ReadBounds());
    EXPECT_FALSE(reader.GatherStatistics());
}

// The deviation divides by the sample count: the squares sum to 5, and 5 / 4 = 1.25. For an even
// count the median is the upper middle value, so 1, 2, 3, 4 gives 3 and not 2.5. No samples give
// zeros.
TEST(InmStatistic, MeanDeviationAndUpperMedian)
{
    VInmStatistic statistic;
    statistic.samples = {4, 1, 3, 2};
    statistic.Compute();
    EXPECT_DOUBLE_EQ(statistic.mean, 2.5);
    EXPECT_DOUBLE_EQ(statistic.deviation, std::sqrt(1.25));
    EXPECT_DOUBLE_EQ(statistic.median, 3.0);
    EXPECT_EQ(FormatInmStatistic(statistic, VInmStatisticForm::Mean), L"2.500000");
    EXPECT_EQ(FormatInmStatistic(statistic, VInmStatisticForm::MeanMedian), L"2.500000 / 3.000000");
    EXPECT_EQ(FormatInmStatistic(statistic, VInmStatisticForm::MeanMedianDeviation), L"2.500000 / 3.000000 / 1.118034");

    VInmStatistic empty;
    empty.Compute();
    EXPECT_EQ(empty.mean, 0.0);
    EXPECT_EQ(empty.median, 0.0);
}

TEST(InmFrameBounds, GpsTextInDegrees)
{
    VInmFrameBounds bounds;
    EXPECT_FALSE(bounds.HasGps());
    // The angles are in radians: a quarter of pi prints as 45, while 4.0 exceeds pi and prints as
    // dashes.
    bounds.gpsLatitude = std::acos(-1.0) / 4;
    bounds.gpsLongitude = 4.0;
    bounds.gpsAltitude = 12.5;
    bounds.gpsTime = 300;
    EXPECT_TRUE(bounds.HasGps());
    EXPECT_EQ(bounds.FormatGps(), L"45.000000 /  -- / 12.500000 / 300");
    bounds.gpsLatitude = -3.2;
    // Pi itself is still in range and prints as 180, whereas -3.2 is just outside. The expected
    // number format also differs from the first text, 12.5 against 12.500000.
    bounds.gpsLongitude = std::acos(-1.0);
    EXPECT_EQ(bounds.FormatGps(), L" -- / 180 / 12.5 / 300");
    bounds.gpsLatitude = std::nan("");
    EXPECT_TRUE(bounds.HasGps());
}

TEST(InmFrameBlock, ReadsWholeFramesAtAPosition)
{
    TempFolder folder;
    const auto path = folder.Write("f.inm", fixture::SmallInm());
    VInmReader reader;
    ASSERT_TRUE(reader.Open(VFileName(platform::ToWide(path))));
    VInmFrameBlock block;
    ASSERT_TRUE(block.Read(reader.GetStream(), 30, 10));
    EXPECT_EQ(block.GetFrameCount(), 10u);
    // Block indices count from the start position, so frame 9 of the block is frame 39 of the
    // file.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.GetFrame(9)), 512), fixture::InmFrameBytes(39));
    // Asking for frames 35 to 44 is refused as a whole, not shortened. The read of frame 0 that
    // follows on the same stream is refused as well.
    EXPECT_FALSE(block.Read(reader.GetStream(), 35, 10));
    EXPECT_FALSE(block.Read(reader.GetStream(), 0, 1));
}
