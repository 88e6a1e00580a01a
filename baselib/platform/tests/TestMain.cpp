// The main of every test program: the tests run in the locale the suite's programs take, texts and file names in
// UTF-8 whatever the session of whoever runs them; a test whose suite could not be set up fails.

#include "baselib/platform/PlatformLocale.h"

#include <gtest/gtest.h>

namespace
{
// GoogleTest passes over the tests of a suite whose SetUpTestSuite failed (a server or a display that is gone) and
// prints them as skipped, which CTest counts as not failed: each such test fails instead, so that a run whose
// services went away fails on its retry too.
class VFailTestsOfAFailedSuite : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override
    {
        const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
        if (suite != nullptr && suite->ad_hoc_test_result().Failed())
            ADD_FAILURE() << "not run: the set-up of its suite failed (above)";
    }
};
} // namespace

int main(int argc, char** argv)
{
    platform::UseUtf8CodeSet();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new VFailTestsOfAFailedSuite);
    return RUN_ALL_TESTS();
}
