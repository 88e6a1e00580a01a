// Its own process: the developer settings are read once, and this one reads a ".debug" with window bases far
// outside their sane ranges.

#include <gtest/gtest.h>

#include <cstdlib>

#include "baselib/folders/tests/TempFolder.h"
#include "calclib/kmscore/VLevelWeightCalculator.h"
#include "calclib/kmscore/VMeanCalculator.h"
#include "calclib/kmscore/tests/KmTestSupport.h"

TEST(DeveloperLimits, WindowBasesStayWithinTheHeldStretch)
{
    TempFolder home;
    setenv("HOME", home.Path().c_str(), 1);
    std::filesystem::create_directories(home.Path() / "Vornek3" / "config");
    home.Write("Vornek3/config/.debug",
               "DEFAULT_MEAN_BASE=100000\nCORRUPT_EXPAND=-40\nMEAN_PROFILE_BASE=nan\nLEVEL_WEIGHT_BASE=-5\n"
               "LEVEL_WEIGHT_SCALE=0\n");
    InstallKmTestSituation();

    const VMeanBases bases = VMeanBases::Read();
    EXPECT_DOUBLE_EQ(bases.mean, VMeanCalculatorBase::WINDOW);
    EXPECT_DOUBLE_EQ(bases.corruptExpand, 0);
    EXPECT_DOUBLE_EQ(bases.profile, 60); // an unreadable value keeps the default
    EXPECT_DOUBLE_EQ(LevelWeightWindow(), 2);

    // The running means stay exact: no window reaches records that have left the stage.
    VMeanCalculatorExperiment experiment;
    std::vector<VKespParameterPtr> frames;
    for (int x = 0; x <= 400; ++x)
    {
        frames.push_back(MakeFrame(x));
        frames.back()->Slot(PRM_LEVEL).Check(static_cast<float>(x % 7), false);
        experiment.Put(frames.back());
        while (experiment.HasData())
            experiment.Pop();
    }
    // At 200 m the ±80 m window holds 161 frames of x mod 7.
    double sum = 0;
    for (int x = 120; x <= 280; ++x)
        sum += x % 7;
    EXPECT_NEAR(frames[200]->means[0].level.value, sum / 161, 1e-4);
}
