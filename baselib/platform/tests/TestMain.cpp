// The main of every test program: the tests run in the locale the suite's programs take, texts and file names in
// UTF-8 whatever the session of whoever runs them, each test from that locale; a test whose suite could not be set
// up fails; SIGTERM and SIGINT end the program at once.

#include "baselib/platform/PlatformLocale.h"
#include "baselib/platform/tests/FreshProcess.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <string>
#include <vector>

extern char** environ;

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

// Every test begins in the locale that the program took at its start, as the suite's programs run: a locale that an
// earlier test of the process set (the C locale of a test of the narrow conversions) is not left for the next one.
class VStartLocaleForEachTest : public testing::EmptyTestEventListener
{
public:
    VStartLocaleForEachTest() : start(std::setlocale(LC_ALL, nullptr)) {}

private:
    void OnTestStart(const testing::TestInfo&) override { std::setlocale(LC_ALL, start.c_str()); }

    std::string start;
};

// SIGTERM or SIGINT ends a test program as the system ends a program, whatever its tests hold open, until a test takes
// the two itself (a program's end, in a child of its own). The database client sets its own handlers of them at its
// first attach, which end every connection of the process and let the program run on: its end waits for a request
// under way, a row that another connection of the process holds up to the transaction's bound, and the tests after it
// then run on lost connections. The client hands the signal on to the handler it found, this one.
void EndBySignal(int signal)
{
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void EndBySignals()
{
    struct sigaction action = {};
    action.sa_handler = &EndBySignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

// The environment of the test program at its start, as a copy that no later change reaches.
struct VStartEnvironment
{
    std::vector<std::string> variables;
    std::vector<char*> pointers;
};

VStartEnvironment& StartEnvironment()
{
    static VStartEnvironment start;
    return start;
}

void KeepTheStartEnvironment()
{
    VStartEnvironment& start = StartEnvironment();
    for (char** variable = environ; *variable != nullptr; ++variable)
        start.variables.emplace_back(*variable);
    for (std::string& variable : start.variables)
        start.pointers.push_back(variable.data());
    start.pointers.push_back(nullptr);
}
} // namespace

char** TestProgramStartEnvironment()
{
    return StartEnvironment().pointers.data();
}

int main(int argc, char** argv)
{
    KeepTheStartEnvironment();
    EndBySignals();
    platform::UseUtf8CodeSet();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new VFailTestsOfAFailedSuite);
    testing::UnitTest::GetInstance()->listeners().Append(new VStartLocaleForEachTest);
    return RUN_ALL_TESTS();
}
