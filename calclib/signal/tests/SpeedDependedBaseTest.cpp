/*
 * Checks the norm tables that depend on speed and their smoothing along the track. The first test
 * reads each table through the common base pointer around its speed limits; the second gives
 * SmoothedBase a speed for each coordinate and compares the result with a mean worked out by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calclib/signal/SpeedDependedBase.h"

namespace
{

struct BaseCase
{
    std::string name;
    std::shared_ptr<SPEED_DEPENDED_BASE> base;
    std::vector<std::pair<std::int32_t, double>> norms;
};

} // namespace

TEST(SpeedDependedBase, BandEdgesAndUnsetSpeed)
{
    // An upper limit belongs to its band: 140 still gives 40, 141 gives 60. LEVEL_OTVOD_BASE
    // differs at 60, which already gives 30.
    const std::vector<BaseCase> cases{
        {"ACCELERATION_BASE",
         std::make_shared<ACCELERATION_BASE>(),
         {{-1, 40}, {0, 40}, {140, 40}, {141, 60}, {160, 60}, {161, 90}, {200, 90}, {201, 120}, {250, 120}, {251, 40}}},
        {"JAGGY_BASE",
         std::make_shared<JAGGY_BASE>(),
         {{-1, 60}, {120, 60}, {121, 70}, {140, 70}, {141, 100}, {161, 120}, {201, 150}, {250, 150}, {251, 60}}},
        {"JAGGY_OTVOD_BASE",
         std::make_shared<JAGGY_OTVOD_BASE>(),
         {{-1, 30}, {140, 30}, {141, 30}, {161, 40}, {200, 40}, {201, 50}, {250, 50}, {251, 30}}},
        {"ANP_BASE", std::make_shared<ANP_BASE>(), {{-1, 30}, {60, 30}, {61, 50}, {140, 50}, {141, 70}, {400, 70}}},
        {"PSI_BASE", std::make_shared<PSI_BASE>(), {{-1, 20}, {60, 20}, {61, 30}, {140, 30}, {141, 40}}},
        {"LEVEL_OTVOD_BASE",
         std::make_shared<LEVEL_OTVOD_BASE>(),
         {{-1, 20}, {59, 20}, {60, 30}, {140, 30}, {141, 40}}},
    };
    for (const BaseCase& c : cases)
    {
        for (const auto& [speed, norm] : c.norms)
        {
            SCOPED_TRACE(c.name + " at " + std::to_string(speed));
            EXPECT_EQ(c.base->GetNorm(VSpeed(speed)), norm);
        }
    }
    EXPECT_EQ(ANP_BASE().ConstantNorm(), 55);
    EXPECT_EQ(PSI_BASE().ConstantNorm(), 35);
    EXPECT_EQ(LEVEL_OTVOD_BASE().ConstantNorm(), 30);
}

TEST(SpeedDependedBase, SmoothedBaseAveragesAcrossASpeedChange)
{
    // 100 km/h (base 50) up to x + 4, 160 km/h (base 70) from x + 5 on.
    const double x = 1000;
    const VSpeedAtCoord speedAt = [x](double at) { return at < x + 5 ? VSpeed(100) : VSpeed(160); };
    // The mean takes 21 points a metre apart, x - 10 to x + 10: 1170 / 21 is about 55.7.
    EXPECT_DOUBLE_EQ(SmoothedBase(ANP_BASE(), x, speedAt), (15 * 50.0 + 6 * 70.0) / 21);
    // Equal ends: the base at x itself, even if the speed differs in between.
    const VSpeedAtCoord dip = [x](double at) { return at == x ? VSpeed(160) : VSpeed(100); };
    // Averaging would give about 51 here, so 70 proves the shortcut.
    EXPECT_EQ(SmoothedBase(ANP_BASE(), x, dip), 70);
}
