// Frame records built from a stored ride.

#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VFrameRecordSource.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/params/VKespParameter.h"
#include "calclib/situation/VSidewayList.h"

using testkit::VSyntheticRide;

namespace
{
class FrameRecord : public testing::Test
{
protected:
    void SetUp() override
    {
        ride.AddCorrupt({PRM_LEVEL, 3000, 3010});
        ride.AddOpMark({1234, {1, 3}});
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    }

    // Puts a float series of a constant value into the data set as a loaded code.
    void SetSeries(std::int32_t code, float value)
    {
        ASSERT_TRUE(dataSet.EnsureFloatParameter(code));
        dataSet.GetParameter(code).Create(dataSet.GetFrameCount(), 1, value);
        dataSet.MarkChanged(code);
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};

TEST_F(FrameRecord, OnlyCoordinatesGiveAFreshRecord)
{
    ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
    const std::uint64_t i = ride.GetFrame(2500);
    const auto before = static_cast<std::uint32_t>(std::time(nullptr));
    const auto frame = dataSet.GetFrameRecord(dataSet.GetAprinfo(), i);
    const auto after = static_cast<std::uint32_t>(std::time(nullptr));

    EXPECT_DOUBLE_EQ(frame->absCoord, ride.GetCoord(i));
    EXPECT_DOUBLE_EQ(frame->coordinate, ride.GetCoord(i));
    EXPECT_DOUBLE_EQ(frame->distance, ride.GetCoord(i));
    EXPECT_EQ(frame->direction, 1);
    EXPECT_EQ(frame->speed, 0.0f);
    EXPECT_EQ(frame->dpp, 0u);
    // Slots of codes not loaded are as a new record has them.
    const VKespParameter fresh;
    for (std::int32_t code : {PRM_PIT_LEFT, PRM_WIDTH, PRM_LEVEL, PRM_PPR_WIDTH, PRM_PPR_POD_LEFT})
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(frame->Slot(code).value, fresh.Slot(code).value);
        EXPECT_TRUE(frame->Slot(code).corrupt);
    }
    // Gap slots hold -1, valid.
    for (std::int32_t code :
         {PRM_ZAZOR_LEFT, PRM_MAG_ZAZOR_RIGHT, PRM_RAIL_LEN_LEFT, PRM_PPR_ZAZOR_LEFT, PRM_RA_ZAZOR_RIGHT})
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(frame->Slot(code).value, -1.0f);
        EXPECT_FALSE(frame->Slot(code).corrupt);
    }
    // The main channels not loaded are corrupt from the start, so their bits are set.
    EXPECT_EQ(frame->corruptFlags & 0x4u, 0x4u);
    EXPECT_EQ(frame->corruptFlags & 0x40000000u, 0u);
    // Without LOCAL_TIME and RIDE_TIME both frame times are the current time.
    EXPECT_GE(frame->systemTime, before);
    EXPECT_LE(frame->systemTime, after);
    EXPECT_GE(frame->measuringTime, before);
    EXPECT_LE(frame->measuringTime, after);
    EXPECT_EQ(frame->baseTime, static_cast<std::uint32_t>(ride.rideDate.ToTimeT()));
    EXPECT_EQ(frame->gpsState, -1);
    EXPECT_EQ(frame->valid, 1);
}

TEST_F(FrameRecord, LoadedChannelsFillTheirSlotsAndBits)
{
    for (std::int32_t code : {PRM_SPEED, PRM_DPP, PRM_PIT_LEFT, PRM_LEVEL, PRM_WIDTH, PRM_CURV, PRM_GPS_LATITUDE,
                              PRM_ZAZOR_LEFT, PRM_OP_MARKS})
        ASSERT_TRUE(dataSet.Load(code)) << dataSet.GetLastError();

    const std::uint64_t i = ride.GetFrame(2500);
    auto frame = dataSet.GetFrameRecord(dataSet.GetAprinfo(), i);
    EXPECT_FLOAT_EQ(frame->speed, static_cast<float>(ride.Value(PRM_SPEED, i)));
    EXPECT_EQ(frame->dpp, static_cast<std::uint32_t>(ride.Value(PRM_DPP, i)));
    for (std::int32_t code : {PRM_PIT_LEFT, PRM_LEVEL, PRM_WIDTH, PRM_CURV})
    {
        SCOPED_TRACE(code);
        EXPECT_FLOAT_EQ(frame->Slot(code).value, static_cast<float>(ride.Value(code, i)));
        EXPECT_FALSE(frame->Slot(code).corrupt);
    }
    EXPECT_DOUBLE_EQ(frame->GpsSlot(PRM_GPS_LATITUDE).value, ride.Value(PRM_GPS_LATITUDE, i));
    EXPECT_EQ(frame->corruptFlags & (0x4u | 0x2u | 0x1000u | 0x40u), 0u);

    // A corrupt LEVEL frame sets the level bit.
    frame = dataSet.GetFrameRecord(dataSet.GetAprinfo(), ride.GetFrame(3005));
    EXPECT_TRUE(frame->Slot(PRM_LEVEL).corrupt);
    EXPECT_EQ(frame->corruptFlags & 0x4u, 0x4u);

    // A gap record at the frame gives its value; the frame after it holds -1.
    const std::uint64_t joint = ride.GetJointFrames(-1).at(3);
    frame = dataSet.GetFrameRecord(dataSet.GetAprinfo(), joint);
    EXPECT_FLOAT_EQ(frame->Slot(PRM_ZAZOR_LEFT).value, ride.GetGap(-1, joint));
    frame = dataSet.GetFrameRecord(dataSet.GetAprinfo(), joint + 1);
    EXPECT_EQ(frame->Slot(PRM_ZAZOR_LEFT).value, -1.0f);

    // The operator mark at its frame, in the frame-word layout, and nowhere else.
    const std::uint64_t markFrame = ride.GetFrame(1234);
    frame = dataSet.GetFrameRecord(dataSet.GetAprinfo(), markFrame);
    VOpMarkFlags flags{};
    flags[1] = flags[3] = true;
    EXPECT_EQ(frame->opMarkWord, VOpMark::PackFlagsAlt(flags));
    EXPECT_EQ(frame->opMark.flags, flags);
    frame = dataSet.GetFrameRecord(dataSet.GetAprinfo(), markFrame + 1);
    EXPECT_EQ(frame->opMarkWord, 0u);
}

TEST_F(FrameRecord, ReverseDirectionCountsFromTheLastFrameAndNegatesGradient)
{
    ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
    SetSeries(PRM_GRADIENT, 2.5f);
    dataSet.SetMoveDirection(-1);
    const std::uint64_t last = dataSet.GetFrameCount() - 1;
    const auto frame = dataSet.GetFrameRecord(dataSet.GetAprinfo(), 100);
    EXPECT_EQ(frame->direction, -1);
    EXPECT_EQ(frame->moveDirection, -1);
    EXPECT_DOUBLE_EQ(frame->distance, ride.GetCoord(last) - ride.GetCoord(100));
    EXPECT_FLOAT_EQ(frame->Slot(PRM_GRADIENT).value, -2.5f);
}

TEST_F(FrameRecord, MagneticGapAndRailLengthShareTheirBit)
{
    ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
    for (std::int32_t code : {PRM_MAG_ZAZOR_LEFT, PRM_RAIL_LEN_LEFT})
    {
        VDataSet other;
        ASSERT_TRUE(other.Open(platform::ToWide(path), VFileOpenMode::Read));
        ASSERT_TRUE(other.Load(PRM_ABS_COORD));
        other.GetZazorList(code).Add(VZazor(50, 7.0f, 1));
        other.MarkChanged(code);
        const auto frame = other.GetFrameRecord(other.GetAprinfo(), 50);
        EXPECT_FLOAT_EQ(frame->Slot(code).value, 7.0f);
        EXPECT_EQ(frame->corruptFlags & 0xC0000000u, 0x40000000u) << code;
    }
}

TEST_F(FrameRecord, PprSlotsReportIntoTheirOwnWord)
{
    ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
    SetSeries(PRM_PPR_WIDTH, 1521.0f);
    const VKespParameter fresh;
    const auto frame = dataSet.GetFrameRecord(dataSet.GetAprinfo(), 10);
    EXPECT_FLOAT_EQ(frame->Slot(PRM_PPR_WIDTH).value, 1521.0f);
    EXPECT_FALSE(frame->Slot(PRM_PPR_WIDTH).corrupt);
    // The PPR channels not loaded are corrupt, each with its own bit; a loaded, valid PPR gauge is not.
    EXPECT_EQ(frame->pprCorruptFlags, 0x7FEu);
}
// A frame strictly inside an exit to a side track carries the exit flag; the ends of the exit and the other
// kinds of sideway do not.
TEST_F(FrameRecord, FramesInsideASideTrackExitCarryItsFlag)
{
    ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
    const std::uint64_t inside = ride.GetFrame(3550);
    EXPECT_EQ(dataSet.GetFrameRecord(dataSet.GetAprinfo(), inside)->sideway, 0);

    dataSet.AddSideway(3500, 3600, SIDEWAY_EXIT);
    dataSet.AddSideway(5500, 5600, SIDEWAY_UNMARKED);
    ASSERT_TRUE(dataSet.IsLoaded(PRM_SIDEWAYS));
    struct Case
    {
        double at;
        std::uint8_t flag;
    };
    const std::vector<Case> cases{{3550, 1}, {3500.25, 1}, {3500, 0}, {3600, 0}, {3400, 0}, {5550, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(dataSet.GetFrameRecord(dataSet.GetAprinfo(), ride.GetFrame(c.at))->sideway, c.flag);
    }
}

// A source kept over many frames gives the records that the data set gives one at a time, also in blocks that
// earlier records have left.
TEST_F(FrameRecord, ASourceGivesTheRecordsOfTheDataSet)
{
    for (std::int32_t code : {PRM_SPEED, PRM_DPP, PRM_PIT_LEFT, PRM_LEVEL, PRM_WIDTH, PRM_GPS_LATITUDE, PRM_ZAZOR_LEFT,
                              PRM_OP_MARKS})
        ASSERT_TRUE(dataSet.Load(code)) << dataSet.GetLastError();
    SetSeries(PRM_PPR_WIDTH, 1521.0f);
    SetSeries(PRM_GRADIENT, 2.5f);
    dataSet.AddSideway(3500, 3600, SIDEWAY_EXIT);
    const VFrameRecordSource source(dataSet);
    std::vector<std::uint64_t> frames{ride.GetFrame(1234), ride.GetFrame(3005), ride.GetFrame(3550),
                                      ride.GetJointFrames(-1).at(3)};
    for (std::uint64_t i : frames)
    {
        SCOPED_TRACE(i);
        // The records of each frame are let go before the next frame, whose records may take their blocks.
        const auto made = source.Make(dataSet.GetAprinfo(), i);
        const auto expected = dataSet.GetFrameRecord(dataSet.GetAprinfo(), i);
        EXPECT_EQ(made->absCoord, expected->absCoord);
        EXPECT_EQ(made->speed, expected->speed);
        EXPECT_EQ(made->dpp, expected->dpp);
        EXPECT_EQ(made->corruptFlags, expected->corruptFlags);
        EXPECT_EQ(made->pprCorruptFlags, expected->pprCorruptFlags);
        EXPECT_EQ(made->opMarkWord, expected->opMarkWord);
        EXPECT_EQ(made->sideway, expected->sideway);
        EXPECT_EQ(made->baseTime, expected->baseTime);
        for (std::int32_t code : {PRM_PIT_LEFT, PRM_LEVEL, PRM_WIDTH, PRM_GRADIENT, PRM_ZAZOR_LEFT, PRM_PPR_WIDTH,
                                  PRM_RICH_LEFT})
        {
            SCOPED_TRACE(code);
            EXPECT_EQ(made->Slot(code).value, expected->Slot(code).value);
            EXPECT_EQ(made->Slot(code).corrupt, expected->Slot(code).corrupt);
        }
        EXPECT_EQ(made->GpsSlot(PRM_GPS_LATITUDE).value, expected->GpsSlot(PRM_GPS_LATITUDE).value);
    }
}

} // namespace
