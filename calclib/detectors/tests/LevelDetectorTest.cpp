#include <gtest/gtest.h>

#include <vector>

#include <boost/make_shared.hpp>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/detectors/VLevelOverstepDetector.h"
#include "calclib/detectors/tests/GaugeTestSupport.h"
#include "calclib/overstep/VLevelOverstep.h"

using testkit::VSyntheticDefect;
using testkit::VSyntheticRide;
using Lines = std::vector<std::string>;

// At 120/90 km/h ЦДИ-436/р grades a level deviation 1: 9 to 12 mm, 2: above 12 to 20, 3: to 25, 4: above 25. A
// bump passes each band on either flank; degree 4 and 3 runs under 10 m and degree 2 and 1 runs under 20 m go, and
// the lower runs they separated join.
TEST(LevelOverstepDetector436, BumpsAlongTheRideGiveTheDegreesOfTheNorms)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 50, 100, 15});   // at the very start
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 3000, 200, 22}); // degree 3 between degree 2 flanks
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 5000, 100, -30}); // degree 4, its lower flanks too short
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 7000, 80, 21});  // a degree 3 top under 10 m: its flanks join
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 9950, 100, 15}); // at the very end
    VFixedGaugeSituation situation;
    VLevelOverstepDetector436 detector(situation);
    const auto found = RunRide(detector, ReadChannel(ride, PRM_LEVEL, 0));
    EXPECT_EQ(Describe(found), (Lines{"2:27@50=15", "2:29@2969=20", "3:34@3000=22", "2:29@3031=20", "4:25@5000=30",
                                      "2:35@6996=20", "2:27@9950=15"}));
    for (const auto& o : found)
        EXPECT_EQ(o->GetTypeCode(), static_cast<int>(LEVEL_TYPE));
}

// An episode lasts while the deviation from the zero line is above the degree 1 norm, and only its end releases
// its oversteps; a deviation of exactly 9 mm ends it.
TEST(LevelOverstepDetector436, AnEpisodeEndsAtTheDegreeOneNorm)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedGaugeSituation situation;
    situation.zeroLineB = 5;
    VLevelOverstepDetector436 detector(situation);
    const auto points = ShapedChannel(0, 100, [](double x) { return x >= 20 && x <= 80 ? (x == 50 ? 14 : 22) : 0; });
    std::vector<std::string> released;
    for (const VPoint& point : points)
    {
        detector.Put(point);
        for (; detector.HasData(); detector.Pop())
            released.push_back(std::to_string(static_cast<int>(point.coord)) + " " + Describe({detector.Front()})[0]);
    }
    EXPECT_EQ(released, (Lines{"50 2:30@35=17", "80 2:30@65=17"}));
}

// Under ЦП-617 at 120/80 km/h a level deviation is 2: above 8 to 20 mm, 3: to 25, 4: above 25; runs of at least
// 1 m become oversteps as soon as they close, and oversteps put into the detector pass through.
TEST(LevelOverstepDetector, BumpsAlongTheRideGiveTheDegreesOfTheEarlierNorms)
{
    VInstructionGuard instruction(L"ЦП-617");
    VSyntheticRide ride = StraightRide();
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 25, 50, 15});    // at the very start
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 3000, 100, 22}); // degree 3 between degree 2 flanks
    ride.AddDefect(VSyntheticDefect{PRM_LEVEL, 9975, 50, -15}); // at the very end
    ride.AddCorrupt(testkit::VSyntheticCorrupt{PRM_LEVEL, 3010, 3011});
    VFixedGaugeSituation situation;
    situation.speeds = VSpeeds(VSpeed(120), VSpeed(80));
    VLevelOverstepDetector detector(situation);
    // The corrupt frames cut the right flank of the middle bump.
    EXPECT_EQ(Describe(RunRide(detector, ReadChannel(ride, PRM_LEVEL, 0))),
              (Lines{"2:23@25=15", "2:20@2982=20", "3:17@3000=22", "2:1@3009=20", "2:17@3020=19", "2:23@9975=15"}));

    VPoint point;
    point.Init(10, 30);
    const auto passed = boost::make_shared<VLevelOverstep>(VExcess::FromPoints({point}), 4, situation);
    detector.Put(VBasicOverstepPtr(passed));
    ASSERT_TRUE(detector.HasData());
    EXPECT_EQ(detector.Front(), passed);
    detector.Pop();
}
