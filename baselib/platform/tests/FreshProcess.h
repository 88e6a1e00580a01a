#pragma once

// A test's work in a fresh process of its test program, which GoogleTest starts anew on the running test alone (a
// death test of the style that starts the program again): nothing that earlier tests of the process fixed for its
// lifetime is there, whatever tests ran before it (the suite's folders, the embedded engine's threads and the locks
// they held). The child tells its failures on its error output, which the test shows, and ends with exit code 0 when
// it told none; the clean-up runs in the child before it ends, for what the work made that the child's end leaves.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

extern char** environ;

// The environment of the test program at its start (TestMain).
char** TestProgramStartEnvironment();

// The child in the environment of the moment, where the process's choices stand (its engine root, its lock folder:
// the child's engine shares them with the parent's in the same home).
inline void InAFreshProcess(const std::function<void()>& work, const std::function<void()>& cleanUp = {})
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto child = [&work, &cleanUp]
    {
        work();
        const bool failed = ::testing::Test::HasFailure();
        if (cleanUp)
            cleanUp();
        std::_Exit(failed ? 1 : 0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

// The child in the environment that the test program started with, as a program started anew: for a work that makes
// a home of its own, where no choice of this process (a home an earlier test made and removed, the engine root in
// it) may reach.
inline void InAFreshProcessAsStarted(const std::function<void()>& work)
{
    // GoogleTest starts the program again with the environment of the moment.
    char** const now = environ;
    environ = TestProgramStartEnvironment();
    InAFreshProcess(work);
    environ = now;
}
