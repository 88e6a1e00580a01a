#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "c4flib/paramdesc/parameters.h"
#include "calclib/detectors/VWaveOverstepDetector.h"
#include "calclib/detectors/tests/DetectorTestSupport.h"
#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VRichOverstep.h"

using testkit::VSyntheticDefect;
using testkit::VSyntheticRide;

namespace
{
struct VExpected
{
    double at;       // m, centre of the defect
    double length;   // m, of the defect
    float amplitude; // mm
    std::size_t degree;
    double overstepLength; // m
};

void ExpectOversteps(const std::vector<VBasicOverstepPtr>& found, const std::vector<VExpected>& expected,
                     std::uint32_t type)
{
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const VExpected& e = expected[i];
        SCOPED_TRACE(e.at);
        EXPECT_EQ(found[i]->GetTypeCode(), static_cast<int>(type));
        EXPECT_EQ(found[i]->GetDegree(), e.degree);
        // The ripple moves the extremums a little.
        EXPECT_NEAR(found[i]->GetValue(), std::fabs(e.amplitude), 1);
        EXPECT_NEAR(found[i]->GetLength(), e.overstepLength, 1);
        EXPECT_LE(std::fabs(found[i]->GetCoord() - e.at), e.length / 2);
    }
}
} // namespace

// A bump of length l is a wave of l/2 from its foot to its peak: a pit of L = l/2 and the bump's amplitude, graded
// by the pit band of 120 km/h under ЦДИ-436/р (1: 10 to 12, 2: above 12 to 20, 3: above 20 to 25, 4: above 25).
TEST(PitOverstepDetector, DefectsAlongTheRideGiveTheDegreesOfTheNorms)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    const std::vector<VExpected> cases{
        {6, 8, 16, 2, 4},     // at the very start of the ride
        {1000, 8, 11, 1, 4},  //
        {2000, 10, 22, 3, 5}, //
        {3000, 6, -30, 4, 3}, // a bump downwards
        {4000, 8, 8, 0, 0},   // below every band: no overstep
        {10094, 8, 18, 2, 4}, // at the very end of the ride
    };
    VSyntheticRide ride;
    for (const VExpected& c : cases)
        ride.AddDefect(VSyntheticDefect{PRM_PIT_LEFT, c.at, c.length, c.amplitude});
    std::vector<VExpected> expected;
    for (const VExpected& c : cases)
        if (c.degree > 0)
            expected.push_back(c);

    VFixedDetectorSituation situation;
    VPitOverstepDetector detector(-1, situation, situation);
    ExpectOversteps(RunRide(detector, ReadChannel(ride, PRM_PIT_LEFT)), expected, PIT_LEFT_TYPE);
}
