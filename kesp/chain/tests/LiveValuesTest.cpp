// The live values copied from the frame records of a test-kit ride.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "c4flib/paramdesc/parameters.h"
#include "kesp/chain/VKespLiveValues.h"
#include "kesp/chain/tests/RideFrames.h"

using testkit::VSyntheticRide;

TEST(LiveValues, TheRecordsChannelsPlaceAndCountersAreCopied)
{
    // The channels listed are those the test reads from the frame records of the ride. The fields
    // set by hand below get values unlike one another, so a mix-up of two fields would show.
    RideFrames frames(VSyntheticRide(), {PRM_SPEED, PRM_DPP, PRM_KURS, PRM_LEVEL, PRM_CURV, PRM_WIDTH, PRM_PIT_LEFT,
                                         PRM_WEAR_RIGHT, PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE, PRM_ZAZOR_LEFT});
    // Inside the right curve of 2000 m: level, curvature and course are not zero.
    const VKespParameterPtr frame = frames.At(2200);
    frame->placeTexts[0] = std::make_shared<const std::wstring>(L"Москва - Тверь");
    frame->straightWidthNorm = 1524;
    frame->sleeperKind = 2;
    frame->coordCorrected = true;
    frame->wayPassed = 2200.5;
    frame->measuringTime = 1747215000;
    // The state -1 comes out as 0xFFFF, its low 16 bits.
    frame->gpsState = -1;
    frame->raSysCoord = 220050;
    frame->FindFloatSlot(PRM_USK_BUKS_Z_RIGHT)->value = 3.5f;
    frame->Slot(PRM_RAIL_LEN_RIGHT).value = 24.9f;

    VKespLiveValues values;
    CopyLiveValues(values, *frame);
    EXPECT_EQ(values.wayCoord.km, frame->wayCoord.km);
    EXPECT_EQ(values.wayCoord.m, frame->wayCoord.m);
    EXPECT_EQ(values.speed, frame->speed);
    EXPECT_EQ(values.dpp, static_cast<std::int32_t>(frame->dpp));
    // This compares shared pointers and not texts: the live values must point at the same string
    // object as the record.
    EXPECT_EQ(values.placeTexts[0], frame->placeTexts[0]);
    EXPECT_EQ(values.straightWidthNorm, 1524.0f);
    EXPECT_EQ(values.sleeperKind, 2);
    EXPECT_EQ(values.coordCorrected, 1);
    EXPECT_EQ(values.wayPassed, 2200.5);
    EXPECT_EQ(values.rideTime, 1747215000u);
    EXPECT_EQ(values.gpsStatus, 0xFFFF);
    EXPECT_EQ(values.systemCoordinate, 220050u);
    EXPECT_EQ(values.axleBoxAcceleration[5], 3.5f);
    EXPECT_EQ(values.railLengthRight, 24.9f);
    // Each pair joins a field with the channel it must come from. The frame was picked inside a
    // curve so that level is not zero, which the check after the loop confirms.
    for (const auto& [field, code] : std::vector<std::pair<float, std::int32_t>>{{values.level, PRM_LEVEL},
                                                                                 {values.curv, PRM_CURV},
                                                                                 {values.width, PRM_WIDTH},
                                                                                 {values.pitLeft, PRM_PIT_LEFT},
                                                                                 {values.wearRight, PRM_WEAR_RIGHT}})
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(field, frame->Slot(code).value);
    }
    EXPECT_NE(values.level, 0.0f);
    // Angles in degrees.
    EXPECT_NEAR(values.course, frame->Slot(PRM_KURS).value * 57.2958, 1e-3);
    // The tolerance is so tight that the copy must use the same rounded factor 57.2958. Near 1
    // radian the exact factor would give a result about 0.00002 smaller.
    EXPECT_NEAR(values.gpsLatitude, frame->GpsSlot(PRM_GPS_LATITUDE).value * 57.2958, 1e-9);
    EXPECT_GT(values.gpsLatitude, 50);
}

// A record without a gap keeps the last gap shown; a rail length is copied whatever it holds.
TEST(LiveValues, GapsAreKeptUntilTheNextMeasurementAndRailLengthsAlwaysCopied)
{
    RideFrames frames(VSyntheticRide(), {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT});
    const std::uint64_t joint = frames.Ride().GetJointFrames(-1).at(4);
    const VKespParameterPtr gap = frames.At(frames.Ride().GetCoord(joint));
    // A gap value of zero or more is a measurement, and a negative one means that the record has
    // none. The two fatal checks make sure that the frames found are one of each kind.
    ASSERT_GE(gap->Slot(PRM_ZAZOR_LEFT).value, 0.0f);
    gap->Slot(PRM_MAG_ZAZOR_RIGHT).value = 4;
    gap->Slot(PRM_RAIL_LEN_LEFT).value = 25;
    const VKespParameterPtr after = frames.At(frames.Ride().GetCoord(joint) + 1);
    ASSERT_LT(after->Slot(PRM_ZAZOR_LEFT).value, 0.0f);

    VKespLiveValues values;
    CopyLiveValues(values, *gap);
    // Both records go into the same object, in ride order. The second has no gap, so the left gap
    // and the 4 of the right magnetic gap stay, while its rail length of -1 replaces the 25.
    CopyLiveValues(values, *after);
    EXPECT_EQ(values.zazorLeft, gap->Slot(PRM_ZAZOR_LEFT).value);
    EXPECT_EQ(values.magZazorRight, 4.0f);
    EXPECT_EQ(values.railLengthLeft, -1.0f);
}
