#pragma once

// A test of a fixture over a suite database whose own connection the server refuses after the suite's set-up made
// the database (the server restarting between the suite's set-up and the test's): the set-up fails the test, and the
// take-down runs without crashing the test program.

#include "dblib/dblib/tests/VServerGone.h"

#include <gtest/gtest.h>

// The fixture set up and taken down as GoogleTest does it for its suite and one of its tests.
template <class Fixture> class VRefusedTest : public Fixture
{
public:
    static void Run()
    {
        Fixture::SetUpTestSuite();
        {
            VRefusedTest test;
            {
                const VServerGone gone;
                EXPECT_ANY_THROW(test.SetUp());
            }
            test.TearDown();
        }
        Fixture::TearDownTestSuite();
    }

private:
    void TestBody() override {}
};
