#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <map>

#include "baselib/time/tests/WaitFor.h"

namespace
{
using namespace std::chrono_literals;

// A clock that stands still but for the jumps given for its calls: the call's number (from 1) and how far the clock
// moves just before it answers. WaitFor asks it three times a round: before the look, after it and after the poll.
struct ScriptedClock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ScriptedClock>;
    static constexpr bool is_steady = true;

    static time_point now()
    {
        if (const auto jump = jumps.find(++calls); jump != jumps.end())
            current += jump->second;
        return current;
    }

    static inline time_point current{};
    static inline std::size_t calls = 0;
    static inline std::map<std::size_t, duration> jumps;
};

struct VWaitCase
{
    const char* what;
    std::map<std::size_t, ScriptedClock::duration> jumps;
    // The look at which the condition holds; 0: never.
    std::size_t holdsAt;
    bool held;
    std::size_t looks;
};

// The limit is one second of the scripted clock, the poll a millisecond.
TEST(WaitFor, AStopOfTheMachineDoesNotUseTheLimitUpAndASlowConditionStillEndsTheWait)
{
    // A machine that stops for an hour in every poll.
    std::map<std::size_t, ScriptedClock::duration> everyPoll;
    for (std::size_t poll = 1; poll <= 5000; ++poll)
        everyPoll[3 * poll] = 1h;
    const VWaitCase cases[] = {
        {"a machine that keeps stopping: ten stops are forgiven, the eleventh uses the limit up", everyPoll, 0, false,
         12},
        {"a machine that keeps stopping, with the condition holding after its tenth stop", everyPoll, 11, true, 11},
        {"a stop of ten minutes in a poll: the condition gets its second after it", {{3, 10min}}, 4, true, 4},
        {"a stop in each of the first polls", {{3, 1h}, {6, 1h}, {9, 1h}}, 5, true, 5},
        {"polls of 300 ms use the limit up, with a last look after it",
         {{3, 300ms}, {6, 300ms}, {9, 300ms}, {12, 300ms}},
         0,
         false,
         5},
        {"a look that takes ten seconds uses the limit up at once", {{2, 10s}}, 0, false, 1},
        {"the condition that holds at the first look", {}, 1, true, 1},
    };
    for (const VWaitCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        ScriptedClock::calls = 0;
        ScriptedClock::jumps = c.jumps;
        std::size_t looks = 0;
        const bool held = WaitFor<ScriptedClock>([&] { return ++looks == c.holdsAt; }, 1s, 1ms);
        EXPECT_EQ(held, c.held);
        EXPECT_EQ(looks, c.looks);
    }
}
} // namespace
