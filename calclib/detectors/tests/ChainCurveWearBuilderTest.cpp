// A marked curve of a data set reads its wear oversteps from the chain's curve wear checks.

#include <gtest/gtest.h>

#include <algorithm>

#include "calclib/detectors/VChainCurveWearBuilder.h"
#include "calclib/overstep/VWearOverstep.h"
#include "calclib/situation/tests/CurveRideFixture.h"

namespace
{

// Each test fills the wear channels of the data set, then asks the marked curve for its oversteps,
// which reach the chain's checks through the builder installed in SetUp.
class ChainCurveWear : public CurveRide
{
protected:
    void SetUp() override
    {
        CurveRide::SetUp();
        InstallChainCurveWearBuilder();
    }
    // The builder is set through a free function, not on the fixture, so it would outlast this
    // test unless reset.
    void TearDown() override { SetCurveWearOverstepBuilder(nullptr); }

    // Counts by type code because the list can also hold other oversteps, such as summary wear.
    std::size_t CountWear(const VCurveWearOversteps& oversteps) const
    {
        return static_cast<std::size_t>(std::count_if(oversteps.begin(), oversteps.end(),
                                                      [](const auto& o) { return o->GetTypeCode() == WEAR_TYPE; }));
    }

    // The wear of the first test, 1110 to 1120, lies inside the flat part between 1050 and 1250.
    const VCurve curve = MakeMarkedCurve({{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}},
                                         {{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}});
};

TEST_F(ChainCurveWear, WearAboveTheNormInsideTheCurveIsOneOverstep)
{
    // Passenger 120 km/h: 22 mm over ten metres of the working face (the default wear source) is above the norm.
    const auto wear = [](std::uint64_t i) { return i >= 1110 && i <= 1120 ? 22.0 : 3.0; };
    Fill(PRM_PPR_IZN_INT_LEFT, wear);
    Fill(PRM_PPR_IZN_INT_RIGHT, wear);
    const VCurveWearOversteps oversteps = curve.GetWearOversteps(*dataSet);
    // Must stop the test on a zero count, since found would then be the end iterator and is
    // dereferenced below.
    ASSERT_EQ(CountWear(oversteps), 1u);
    const auto found = std::find_if(oversteps.begin(), oversteps.end(),
                                    [](const auto& o) { return o->GetTypeCode() == WEAR_TYPE; });
    EXPECT_NEAR((*found)->GetStart(), 1110, 1.0);
    EXPECT_NEAR((*found)->GetEnd(), 1120, 1.0);
    EXPECT_DOUBLE_EQ((*found)->GetValue(), 22);
}

TEST_F(ChainCurveWear, WearWithinTheNormGivesNone)
{
    // The same 3 mm surrounds the worn stretch in the test above, so that background alone adds no
    // overstep there.
    Fill(PRM_PPR_IZN_INT_LEFT, [](std::uint64_t) { return 3.0; });
    Fill(PRM_PPR_IZN_INT_RIGHT, [](std::uint64_t) { return 3.0; });
    EXPECT_EQ(CountWear(curve.GetWearOversteps(*dataSet)), 0u);
}

} // namespace
