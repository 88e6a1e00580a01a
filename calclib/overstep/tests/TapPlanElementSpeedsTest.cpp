#include <gtest/gtest.h>

#include <cstdlib>

#include "baselib/folders/tests/TempFolder.h"
#include "calclib/overstep/VTapOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

// Its own process: the developer settings are read once per process, and this one takes the speeds over the plan
// element.
TEST(TapOverstep, SpeedsOverThePlanElementWhenTheDeveloperFileAsksForThem)
{
    TempFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    std::filesystem::create_directories(home.Path() / "Vornek3" / "config");
    home.Write("Vornek3/config/.debug", "SPEED_CHANGE_ALGORITHM=3\n");

    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFamilySituation situation;
    situation.speeds = PF(120, 80);
    situation.planElementSpeeds = PF(60, 60);
    EXPECT_EQ(VAnpFrameRun::GetSpeedsForTap(100, situation), PF(60, 60));

    VAnpFrameRun run;
    for (double x = 100; x <= 140; x += 1)
    {
        std::array<VPoint, 9> points;
        for (VPoint& point : points)
            point = FamilyPoint(x, 0, static_cast<std::int32_t>(x));
        points[VAnpFrameRecord::LEVEL_B].value = 2.8 * (x - 100);
        run.Push(VAnpFrameRecord(points));
    }
    // Judged at the 60 km/h of the plan element, not at the 120 km/h of the place.
    const VTapOverstep tap(run, 0, situation);
    EXPECT_EQ(tap.GetSpeeds(), PF(60, 60));
    EXPECT_EQ(tap.GetRestrictionSpeeds(), PF(55, 60));
}
