#include "calclib/dataset/testkit/RecordingCarRide.h"

#include "c4flib/paramdesc/parameters.h"

namespace testkit
{
namespace
{
// The test passport places its kilometres as the database's passports do: kilometre km begins at metre 1, at
// 1000 × km + 1 up to kilometre 5 (1099 m long) and 99 m further on after it.
double PassportCoord(std::int32_t km, double m)
{
    return 1000.0 * km + m + (km > 5 ? 99 : 0);
}

// The objects of the test passport on the ride date; those of other periods (the temporary restriction of 2024,
// the repair) do not hold on it.
void PlaceOnTestPassport(VSyntheticRide& ride)
{
    ride.ClearPassport();
    ride.directionCode = 12345;
    ride.directionName = L"Москва - Петушки";
    // Moved in whole: GCC 12 takes the assignment of the literal for an overlapping copy.
    ride.wayText = std::string("1");
    ride.SetKilometres(1, {1000, 1000, 1000, 1000, 1099, 1000, 1000, 1000, 1000, 1000, 1000, 500});
    ride.SetOrigin(PassportCoord(1, 1), 1);
    const double end = ride.GetStart() + ride.GetLength();
    ride.AddSpeed({ride.GetStart(), PassportCoord(4, 0), 120, 80});
    ride.AddSpeed({PassportCoord(4, 0), PassportCoord(6, 0), 60, 60});
    ride.AddSpeed({PassportCoord(6, 0), end, 120, 80});
    ride.AddGauge({PassportCoord(3, 1), PassportCoord(4, 1), 1530});
    ride.AddBridge({ride.GetStart(), PassportCoord(1, 200)});
    ride.AddBridge({PassportCoord(3, 1), PassportCoord(3, 150)});
    ride.AddStation({PassportCoord(7, 1), PassportCoord(8, 1), PassportCoord(7, 500), L"Купавна", 230000});
    ride.AddSwitch({PassportCoord(7, 100), 1, L"3", 1});
    VSyntheticCurve curve;
    curve.start = PassportCoord(10, 100);
    curve.transitionIn = 100;
    curve.circle = 300;
    curve.transitionOut = 100;
    curve.radius = 500;
    curve.level = 100;
    curve.orientation = 1;
    curve.gauge = 1530;
    ride.AddCurve(curve);
}
} // namespace

const std::vector<std::int32_t>& RecordingCarChannels()
{
    static const std::vector<std::int32_t> codes = {
        PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH, PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT, PRM_USK_VERT,
        PRM_USK_HOR,     PRM_USK_LINEAR, PRM_RIDE_TIME, PRM_LOCAL_TIME,       PRM_GPS_TIME,
    };
    return codes;
}

VSyntheticRide RecordingCarRide()
{
    VSyntheticRide ride;
    for (std::int32_t code : RecordingCarChannels())
        ride.AddChannel(code);
    return ride;
}

std::vector<VSampleRide> SampleRides()
{
    VSyntheticRide first = RecordingCarRide();
    PlaceOnTestPassport(first);
    VSyntheticRide second = first;
    second.rideDate = VDateTime{2025, 6, 2, 11, 15, 0, 0};
    // The track's own faults, which every gauge channel measures alike.
    for (std::int32_t code : {PRM_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH})
        second.AddDefect({code, PassportCoord(2, 450), 40, 17});
    second.AddDefect({PRM_PIT_LEFT, PassportCoord(8, 500), 10, 20});
    second.AddDefect({PRM_RICH_RIGHT, PassportCoord(9, 500), 20, 30});
    second.AddDefect({PRM_LEVEL, PassportCoord(11, 500), 20, 25});
    second.AddDefect({PRM_ZAZOR_LEFT, PassportCoord(6, 800), 1, 33});
    return {{"sample-2025-05-14.c4f", first}, {"sample-2025-06-02.c4f", second}};
}

} // namespace testkit
