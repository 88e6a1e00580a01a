#include <gtest/gtest.h>

#include <cstdlib>

#include "baselib/folders/tests/TempFolder.h"
#include "calclib/overstep/VWearOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

TEST(WearOverstep, RestrictionByTheMaximumValueWhenTheDeveloperFileAsksForIt)
{
    TempFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    std::filesystem::create_directories(home.Path() / "Vornek3" / "config");
    home.Write("Vornek3/config/.debug", "WEAR_RESTRICTION_BY_MAX_VALUE=1\n");

    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.planRadius = 300;
    VPointSequence points;
    for (int x = 100; x <= 105; ++x)
    {
        VPoint point;
        point.Init(x, x == 101 ? 19.4 : 12);
        points.push_back(point);
    }
    // In steps of 5 km/h while 19 mm is above the norm: 18 mm up to 100 km/h on a curve of 300 m, 20 mm at 60.
    const VWearOverstep wear(VExcess::FromPoints(points), 1, situation);
    EXPECT_EQ(wear.GetRestrictionSpeeds(), VSpeeds(VSpeed(60), VSpeed(60)));
    // The value stays the rounded maximum.
    EXPECT_EQ(wear.GetValue(), 19);
}
