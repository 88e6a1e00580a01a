// The process-wide situation; these tests share one process, in this order: the first runs before any
// installer.

#include "baselib/threads/tests/VTestThread.h"
#include "calclib/situation/VSituation.h"

#include "SituationTestSupport.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>

TEST(SituationInstance, ReadingBeforeAnInstallerRanIsAnError)
{
    InstallDefaultDetectOptions();
    try
    {
        // Both calls stand inside the try, so the test holds whichever of them raises the error.
        VSituation::CheckInstance(VSituation::Instance());
        FAIL() << "no error before installation";
    }
    catch (const std::runtime_error& error)
    {
        const std::string text = error.what();
        // Position 0 means that the message starts with this text; what follows it is left open.
        EXPECT_EQ(0u, text.find("Object class VSituation is not initialaized.")) << text;
    }
}

TEST(SituationInstance, TheCheckedInstanceIsAnErrorUntilAnInstallerRanAndThenTheInstance)
{
    InstallDefaultDetectOptions();
    // Holds only while no earlier test in this process has installed a situation, hence ASSERT:
    // the checks below mean nothing otherwise.
    ASSERT_FALSE(VSituation::IsInitialised());
    EXPECT_THROW(VSituation::CheckedInstance(), std::runtime_error);
    VSituation::Install(StandardPassport());
    EXPECT_EQ(&VSituation::Instance(), &VSituation::CheckedInstance());
    EXPECT_EQ(100, VSituation::CheckedInstance().GetKmNum(10));
}

TEST(SituationInstance, InstallingAgainReplacesTheRideAndKeepsTheFlag)
{
    InstallDefaultDetectOptions();
    VSituation& installed = VSituation::Install(StandardPassport());
    EXPECT_EQ(&installed, &VSituation::CheckInstance(VSituation::Instance()));
    EXPECT_EQ(100, installed.GetKmNum(10));
    // Leaves a joint report behind, so that the second installation has something to discard.
    installed.DescribeJointPosition(10, -1);
    ASSERT_EQ(1u, installed.GetJointDetections(-1).size());
    ASSERT_EQ(1u, installed.GetSwitches().cards.size());

    VSituation::Install(BarePassport());
    EXPECT_TRUE(VSituation::IsInitialised());
    const VSituation& second = VSituation::CheckInstance(VSituation::Instance());
    // The bare passport counts from km 1 where the standard one starts at km 100, which tells the
    // two rides apart.
    EXPECT_EQ(1, second.GetKmNum(10));
    EXPECT_TRUE(second.GetJointDetections(-1).empty());
    EXPECT_TRUE(second.GetSwitches().cards.empty());
    EXPECT_FALSE(second.GetPassportPlanZeroLineRef().HasPoints());
}

// An evaluation tried out aside on a copy of the ride's situation runs on the ride's thread while the window, the
// print queue and the other threads go on with the ride's own: what they read and write must stay the ride's.
TEST(SituationInstance, AStandInAnswersOnlyOnTheThreadThatMadeIt)
{
    InstallDefaultDetectOptions();
    VSituation& ride = VSituation::Install(StandardPassport());
    VSituation copy = ride;
    std::promise<void> standing;
    std::promise<void> written;
    std::future<void> writtenFuture = written.get_future();
    const VSituation* seenAside = nullptr;
    VTestThread aside(
        [&]
        {
            // Redirects the instance for this thread for as long as the object lives, here to the
            // end of the lambda.
            const VSituationStandIn standIn(copy);
            seenAside = &VSituation::CheckedInstance();
            standing.set_value();
            writtenFuture.wait();
            VSituation::Instance().DescribeJointPosition(20, -1);
        });
    standing.get_future().wait();
    EXPECT_EQ(&ride, &VSituation::Instance());
    EXPECT_EQ(&ride, &VSituation::CheckedInstance());
    // Reports 10 here and 20 on the other thread, so a write that reached the wrong situation
    // would show in the lists below.
    VSituation::CheckedInstance().DescribeJointPosition(10, -1);
    written.set_value();
    aside.Join();

    // Read only after Join, which orders the other thread's writes to seenAside and copy before
    // these reads.
    EXPECT_EQ(&copy, seenAside);
    EXPECT_EQ(&ride, &VSituation::Instance());
    ASSERT_EQ(1u, ride.GetJointDetections(-1).size());
    EXPECT_EQ(10, ride.GetJointDetections(-1).front());
    ASSERT_EQ(1u, copy.GetJointDetections(-1).size());
    EXPECT_EQ(20, copy.GetJointDetections(-1).front());
}
