/*
 * Turns one decoded frame record into the flat set of live values, overwriting the caller's
 * structure in place. Plain fields are copied directly, channel values are looked up by parameter
 * code through small helpers, and the positions and the course go from radians to degrees. The
 * gaps are the exception to overwriting, so they carry over only if the caller passes the same
 * structure for record after record.
 */
#include "kesp/chain/VKespLiveValues.h"

#include "c4flib/paramdesc/parameters.h"

namespace
{
// The degrees of the stored radians, with the factor the on-board display has always used.
constexpr double DEGREES_PER_RADIAN = 57.2958;

// The order is that of the elements of shortUnevenness: index 3, for example, is PRM_SHNR07, the
// right side on the 0.7 m base.
constexpr std::int32_t SHORT_UNEVENNESS[] = {PRM_SHNL02, PRM_SHNR02, PRM_SHNL07, PRM_SHNR07, PRM_SHNL15, PRM_SHNR15};
constexpr std::int32_t AXLE_BOX[] = {PRM_USK_BUKS_X_LEFT,  PRM_USK_BUKS_Y_LEFT,  PRM_USK_BUKS_Z_LEFT,
                                     PRM_USK_BUKS_X_RIGHT, PRM_USK_BUKS_Y_RIGHT, PRM_USK_BUKS_Z_RIGHT};

float Value(const VKespParameter& frame, std::int32_t code)
{
    return frame.Slot(code).value;
}

// The axle-box channels lie outside the chain's slots; the decoded frame finds them by their codes.
float CodedValue(const VKespParameter& frame, std::int32_t code)
{
    return frame.FindFloatSlot(code)->value;
}

// A negative value means no gap in this record: with 12 in the field, -1 leaves 12, while 0 counts
// as a measurement and replaces it. A NaN fails the comparison too and changes nothing.
void CopyGap(float& field, const VKespParameter& frame, std::int32_t code)
{
    if (const float gap = Value(frame, code); gap >= 0)
        field = gap;
}
} // namespace

void CopyLiveValues(VKespLiveValues& values, const VKespParameter& frame)
{
    values.wayCoord = frame.wayCoord;
    values.speed = frame.speed;
    // Copies shared pointers, not characters: the texts stay alive as long as these values hold
    // them, even after the record is gone.
    values.placeTexts = frame.placeTexts;
    values.straightWidthNorm = frame.straightWidthNorm;
    values.straightLevelNorm = frame.straightLevelNorm;
    values.sleeperKind = frame.sleeperKind;
    values.dpp = static_cast<std::int32_t>(frame.dpp);
    values.wayPassed = frame.wayPassed;
    values.coordCorrected = frame.coordCorrected ? 1 : 0;
    values.rideTime = frame.measuringTime;

    values.pitLeft = Value(frame, PRM_PIT_LEFT);
    values.pitRight = Value(frame, PRM_PIT_RIGHT);
    values.richLeft = Value(frame, PRM_RICH_LEFT);
    values.richRight = Value(frame, PRM_RICH_RIGHT);
    values.tempLeft = Value(frame, PRM_TEMP_LEFT);
    values.tempRight = Value(frame, PRM_TEMP_RIGHT);
    values.wearLeft = Value(frame, PRM_WEAR_LEFT);
    values.wearRight = Value(frame, PRM_WEAR_RIGHT);
    CopyGap(values.zazorLeft, frame, PRM_ZAZOR_LEFT);
    CopyGap(values.zazorRight, frame, PRM_ZAZOR_RIGHT);
    CopyGap(values.magZazorLeft, frame, PRM_MAG_ZAZOR_LEFT);
    CopyGap(values.magZazorRight, frame, PRM_MAG_ZAZOR_RIGHT);

    // The factor is a double, so the product keeps double precision: 0.5 rad becomes 28.6479
    // degrees. The altitude below is no angle and goes in unscaled.
    values.gpsLatitude = frame.GpsSlot(PRM_GPS_LATITUDE).value * DEGREES_PER_RADIAN;
    values.gpsLongitude = frame.GpsSlot(PRM_GPS_LONGITUDE).value * DEGREES_PER_RADIAN;
    values.gpsAltitude = frame.GpsSlot(PRM_GPS_ALTITUDE).value;
    // Only the low 16 bits are kept; the initial 0xFFFF lasts until the first record is copied.
    values.gpsStatus = static_cast<std::uint16_t>(frame.gpsState);

    values.accelerationVertical = Value(frame, PRM_USK_VERT);
    values.accelerationHorizontal = Value(frame, PRM_USK_HOR);
    values.accelerationLinear = Value(frame, PRM_USK_LINEAR);
    values.widthFront = Value(frame, PRM_WIDTH_FRONT);
    values.width = Value(frame, PRM_WIDTH);
    values.widthBack = Value(frame, PRM_WIDTH_BACK);
    values.gyroLatitude = Value(frame, PRM_LATITUDE) * DEGREES_PER_RADIAN;
    values.gyroLongitude = Value(frame, PRM_LONGITUDE) * DEGREES_PER_RADIAN;
    values.level = Value(frame, PRM_LEVEL);
    values.gradient = Value(frame, PRM_GRADIENT);
    values.curv = Value(frame, PRM_CURV);
    // The product is a double, narrowed explicitly because this field is a float, unlike the
    // latitudes and longitudes.
    values.course = static_cast<float>(Value(frame, PRM_KURS) * DEGREES_PER_RADIAN);
    values.roll = Value(frame, PRM_KREN);
    values.pitch = Value(frame, PRM_TANGAGE);

    values.pprWidth = Value(frame, PRM_PPR_WIDTH);
    values.pprWearLeft = Value(frame, PRM_PPR_IZN_LEFT);
    values.pprWearRight = Value(frame, PRM_PPR_IZN_RIGHT);
    values.pprWearIntLeft = Value(frame, PRM_PPR_IZN_INT_LEFT);
    values.pprWearIntRight = Value(frame, PRM_PPR_IZN_INT_RIGHT);
    values.pprWearExtLeft = Value(frame, PRM_PPR_IZN_EXT_LEFT);
    values.pprWearExtRight = Value(frame, PRM_PPR_IZN_EXT_RIGHT);
    values.pprWearVertLeft = Value(frame, PRM_PPR_IZN_VERT_LEFT);
    values.pprWearVertRight = Value(frame, PRM_PPR_IZN_VERT_RIGHT);
    values.pprCantLeft = Value(frame, PRM_PPR_POD_LEFT);
    values.pprCantRight = Value(frame, PRM_PPR_POD_RIGHT);
    values.pprTiltLeft = Value(frame, PRM_PPR_NAK_LEFT);
    values.pprTiltRight = Value(frame, PRM_PPR_NAK_RIGHT);

    // The table sets the loop's bound, so it must not outgrow the six elements of the target
    // array.
    for (std::size_t i = 0; i < std::size(SHORT_UNEVENNESS); ++i)
        values.shortUnevenness[i] = Value(frame, SHORT_UNEVENNESS[i]);
    values.railLengthLeft = Value(frame, PRM_RAIL_LEN_LEFT);
    values.railLengthRight = Value(frame, PRM_RAIL_LEN_RIGHT);
    for (std::size_t i = 0; i < std::size(AXLE_BOX); ++i)
        values.axleBoxAcceleration[i] = CodedValue(frame, AXLE_BOX[i]);
    values.systemCoordinate = frame.raSysCoord;
}
