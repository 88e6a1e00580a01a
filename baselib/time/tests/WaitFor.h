#pragma once

// The tests' wait for a condition: checked again every poll period until it holds or the limit has passed, which
// is generous so that a loaded machine passes; true when it holds.
//
// The limit counts the time the condition takes and the polls between, not a stop of the machine: a poll whose sleep
// lasts longer than Stopped (the host or the process held still for minutes, as a loaded build machine does) counts
// as one poll period, for every thread of the program stood as long, and the one the condition waits for gets the
// time the limit gives it once they run again. A condition that is slow itself is counted in full, and so is every
// stop after the first ForgivenStops, so that the wait still ends: after at most the limit of running time and that
// many stops, on a machine that keeps stopping too.

#include <chrono>
#include <functional>
#include <thread>

template <typename Clock = std::chrono::steady_clock>
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(60),
             std::chrono::milliseconds poll = std::chrono::milliseconds(1))
{
    constexpr std::chrono::seconds Stopped{5};
    constexpr int ForgivenStops = 10;
    typename Clock::duration waited{};
    int forgiven = 0;
    for (;;)
    {
        const auto looked = Clock::now();
        if (condition())
            return true;
        const auto asleep = Clock::now();
        waited += asleep - looked;
        if (waited > limit)
            return false;
        std::this_thread::sleep_for(poll);
        const auto slept = Clock::now() - asleep;
        const bool stopped = slept > Stopped && forgiven < ForgivenStops;
        forgiven += stopped ? 1 : 0;
        waited += stopped ? typename Clock::duration(poll) : slept;
    }
}
