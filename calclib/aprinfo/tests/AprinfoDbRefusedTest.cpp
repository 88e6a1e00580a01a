// The shared suite database of the a-priori tests when the server refuses to make it (the server restarting under
// the test program): the suite's set-up fails the suite, whose tests then do not run, and what would reach the
// database that was never made fails with the reason instead of crashing the program.

#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include "dblib/dblib/tests/VServerGone.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace
{
// The suite fixture, set up and taken down by the test as GoogleTest does it for a suite and its tests.
class VRefusedSuite : public AprinfoDb
{
public:
    static void MakeSuite() { SetUpTestSuite(); }
    static void DropSuite() { TearDownTestSuite(); }
    void Open() { SetUp(); }
    using AprinfoDb::Connect;
    using AprinfoDb::SuitePath;

private:
    void TestBody() override {}
};
} // namespace

TEST(AprinfoDbRefused, ASuiteDatabaseThatTheServerRefusedFailsTheSuiteAndNothingReachesIt)
{
    {
        const VServerGone gone;
        EXPECT_NONFATAL_FAILURE(VRefusedSuite::MakeSuite(), "the suite database was not made");
    }
    VRefusedSuite test;
    VIBDatabase database;
    const std::vector<std::function<void()>> uses{
        [&] { test.Open(); },
        [&] { VRefusedSuite::Connect(database); },
        [&] { VRefusedSuite::SuitePath(); },
    };
    for (const auto& use : uses)
        EXPECT_THROW(use(), std::runtime_error);
    EXPECT_FALSE(database.IsConnected());
    VRefusedSuite::DropSuite();
}
