/*
 * Runs one picket of simulated frames through a width-corruption detector and checks when it
 * reports, what the record holds and what it logs. Each run uses a fresh detector, so the two runs
 * of a test share nothing but the installed situation.
 */
#include <gtest/gtest.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/kmscore/VPkCorruptDetector.h"
#include "calclib/kmscore/tests/KmTestSupport.h"

namespace
{
class PkCorruptDetector : public testing::Test
{
protected:
    void SetUp() override { InstallKmTestSituation(); }

    // Picket 2 of km 100 ([100, 200) m) in 40 frames, the first `bad` with corrupt channels, then the first
    // frame of picket 3.
    std::vector<VBasicOverstepPtr> RunPicket(int bad, double offset = 0)
    {
        VWidthCorruptDetector detector(0, 23, 25, situation);
        std::vector<VKespParameterPtr> frames;
        // One corrupt frame weighs 2.5 % of the 40 from 100 to 197.5 m; the 41st, at 200 m, only
        // carries the ride past the picket.
        for (int i = 0; i <= 40; ++i)
            frames.push_back(MakeFrame(offset + 100 + 2.5 * i, i < bad));
        return Drain(detector, frames);
    }

    VFixedSituation situation;
};
} // namespace

TEST_F(PkCorruptDetector, APicketAboveTheShareIsReported)
{
    EXPECT_TRUE(RunPicket(10).empty()); // 25 %
    // Created after the first run, so the message found below can only come from the second.
    VLogCapture log;
    const std::vector<VBasicOverstepPtr> found = RunPicket(11); // 27.5 %
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetTypeCode(), 23);
    EXPECT_DOUBLE_EQ(found[0]->GetValue(), 27.5);
    EXPECT_DOUBLE_EQ(found[0]->GetStart(), 100);
    EXPECT_DOUBLE_EQ(found[0]->GetEnd(), 198);
    EXPECT_EQ(found[0]->GetGroup(), 3);
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Сбои: км 100 пк 2 23 27"));
}

TEST_F(PkCorruptDetector, APicketOutsideTheAprioriDataIsNeverReported)
{
    // The passport ends at 10100 m.
    EXPECT_TRUE(RunPicket(40, 10000).empty());
}
