// A process in which no program or ride ever loaded the detection options: the overstep families that read them
// fail with the option set's error instead of judging by the table's defaults.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "calclib/overstep/VNarrowOverstep.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VRichOverstep.h"
#include "calclib/overstep/VWearOverstep.h"
#include "calclib/overstep/VWidenOverstep.h"
#include "calclib/overstep/VZazorOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/overstep/tests/WaveTestSupport.h"

namespace
{
// Builds an excess of five points, 100 to 104 m, that all hold the given value; the metre also
// serves as the dpp.
VExcessPtr Excess(double value)
{
    VPointSequence points;
    for (double x = 100; x <= 104; ++x)
        points.push_back(WavePoint(x, value, static_cast<std::int32_t>(x)));
    return VExcess::FromPoints(points);
}
} // namespace

TEST(UninitialisedOptions, EveryFamilyThrowsTheOptionSetsError)
{
    // ASSERT ends the test here if anything in this process has already initialised the options,
    // since the cases below would then have no error to show.
    ASSERT_FALSE(VDetectOptions::IsInitialized());
    const VFixedSituation situation;
    struct Case
    {
        const char* family;
        std::function<void()> build;
    };
    // Each lambda delays its construction until the try block runs it. The captured situation
    // outlives them, being declared earlier in the same scope.
    const std::vector<Case> cases{
        {"gap", [&] { VZazorOverstep(WavePoint(100, 40), 12.0, -1, situation); }},
        {"zero gap", [&] { VZeroZazorOverstep(100, 150, 3, 12.0, -1, situation); }},
        {"pit", [&] { VPitOverstep(MakeTestWave(100, 104, 30), 30, 4, -1, 3, situation); }},
        {"rich", [&] { VRichOverstep(MakeTestWave(100, 112, 40), 40, 12, -1, 3, situation); }},
        {"widening", [&] { VWidenOverstep(Excess(1540), 3, situation); }},
        {"narrowing", [&] { VNarrowOverstep(Excess(1510), 3, situation); }},
        {"wear", [&] { VWearOverstep(Excess(18), -1, situation); }},
        {"widening condition",
         [] { VWidenCondition(2, VSpeeds(VSpeed(120), VSpeed(80)), 1520, 1520, 50000, 0).Test(1535, 4); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.family);
        try
        {
            c.build();
            // Reached only when nothing was thrown. The failure is recorded without leaving the
            // loop, so the remaining families are still tried.
            ADD_FAILURE() << "built by the defaults";
        }
        catch (const std::runtime_error& error)
        {
            // A find result of 0 means the message has to begin with this text, letter for letter;
            // whatever follows it is not compared.
            EXPECT_EQ(0u, std::string(error.what()).find("Object class VDetectOptions is not initialaized. "));
        }
    }
}
