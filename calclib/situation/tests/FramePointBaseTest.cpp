// The common fields that every extracted point takes from its frame.

#include <gtest/gtest.h>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/situation/VFrameExtractors.h"

namespace
{
// Runs the shared base extraction and the level extractor over one frame, so the second must carry
// the same common fields and add only its own value, 12.
TEST(FramePointBase, TakesCoordinateSidewayCountersCodesAndGpsOfTheFrame)
{
    UseDefaultOptions();
    // Must come before the extraction: with this source the point's time is expected to equal
    // baseTime, not the GPS time of 11.5 set below.
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"DATE_TIME_SOURCE").SetValue(L"время начала проезда"));

    VKespParameter frame;
    frame.absCoord = 4321.25;
    frame.sideway = 1;
    frame.dpp = 901;
    frame.baseTime = 1700000000;
    // Differs from frame.dpp on purpose: the point must report 901, not this 5.
    frame.PprCodeSlot(PRM_PPR_DPP).value = 5;
    frame.PprCodeSlot(PRM_PPR_FILE_CODE).value = 17;
    frame.PprCodeSlot(PRM_PPR_KADR_CODE).value = 23;
    frame.GpsSlot(PRM_GPS_TIME).value = 11.5;
    frame.GpsSlot(PRM_GPS_LATITUDE).value = 0.97;
    frame.GpsSlot(PRM_GPS_LONGITUDE).value = 0.65;
    frame.GpsSlot(PRM_GPS_ALTITUDE).value = 180.5;
    frame.Slot(PRM_LEVEL).value = 12;
    frame.Slot(PRM_LEVEL).corrupt = false;

    for (const VPoint& point : {ExtractFramePointBase(frame), VLevelExtractor{}.Extract(frame)})
    {
        EXPECT_EQ(point.coord, 4321.25);
        EXPECT_EQ(point.sideway, 1);
        EXPECT_EQ(point.dpp, 901);
        EXPECT_EQ(point.ppr_file_code, 17);
        EXPECT_EQ(point.ppr_kadr_code, 23);
        EXPECT_EQ(point.latitude, 0.97);
        EXPECT_EQ(point.longitude, 0.65);
        EXPECT_EQ(point.altitude, 180.5);
        EXPECT_EQ(point.time, 1700000000.0);
    }
    EXPECT_EQ(VLevelExtractor{}.Extract(frame).value, 12);
    // The options are one process-wide instance, so the time source set above would otherwise leak
    // into later tests.
    VDetectOptions::Instance().SetDefaults();
}
} // namespace
