// The gate of one connection's client calls, held for bounds again and again while other threads call without
// pause: a bound's cancel never meets another thread's call in the client, and the holder's own calls go while it
// holds.

#include "dblib/dblib/VIBCallGate.h"

#include "baselib/threads/tests/VTestThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{
// Calls of other threads than the holder's, each in the client a moment and then out of it as long, so that a hold
// often finds none in it; the count of those in it now.
class VCallers
{
public:
    VCallers(VIBCallGate& gate, int threads)
    {
        for (int i = 0; i < threads; ++i)
            callers.emplace_back(
                [this, &gate]
                {
                    while (!done.load())
                    {
                        {
                            const VIBCallGate::Call call(gate);
                            ++inClient;
                            Pause();
                            --inClient;
                        }
                        ++calls;
                        Pause();
                    }
                });
    }

    ~VCallers()
    {
        done = true;
        for (VTestThread& caller : callers)
            caller.Join();
    }

    VCallers(const VCallers&) = delete;
    VCallers& operator=(const VCallers&) = delete;

    std::atomic<int> inClient{0};
    std::atomic<long> calls{0};

private:
    static void Pause()
    {
        for (int spin = 0; spin < 20; ++spin)
            std::this_thread::yield();
    }

    std::atomic<bool> done{false};
    std::vector<VTestThread> callers;
};
} // namespace

// Each hold lets its bound pass at once, so that its cancel comes while the callers come and go: every other hold
// is watched on the holder's own thread right after the hold, so that the cancel comes as close to it as it can; the
// others on a watch of their own while the holder calls. The holder also calls before its bound and after the
// cancel. The cancel finds no other thread's call in the client and none comes in while it runs; the callers go on
// between holds.
TEST(CallGate, ACancelMeetsNoOtherThreadsCallAcrossManyHolds)
{
    VIBCallGate gate;
    VCallers callers(gate, 6);
    int cancels = 0;
    std::atomic<int> metOthers{0};
    const auto cancelOnce = [&]
    {
        return gate.CancelOnceBoundPassed(std::chrono::milliseconds(0),
                                          [&]
                                          {
                                              for (int spin = 0; spin < 50; ++spin)
                                              {
                                                  if (callers.inClient.load() != 0)
                                                      ++metOthers;
                                                  std::this_thread::yield();
                                              }
                                          });
    };
    constexpr int holds = 6000;
    for (int hold = 0; hold < holds; ++hold)
    {
        gate.Hold();
        bool cancelled = false;
        if (hold % 2 == 0)
            cancelled = cancelOnce();
        else
        {
            {
                const VIBCallGate::Call own(gate);
            }
            VTestThread watch([&] { cancelled = cancelOnce(); });
            // The holder's own call while its bound waits: it goes, and neither waits for the other.
            {
                const VIBCallGate::Call own(gate);
            }
            watch.Join();
        }
        cancels += cancelled ? 1 : 0;
        {
            const VIBCallGate::Call own(gate);
        }
        gate.EndBound();
        gate.GiveBack();
        // The callers are let in again before the next hold: a hold that shut them out for good is seen as a hang.
        const long before = callers.calls.load();
        while (hold % 100 == 0 && callers.calls.load() == before)
            std::this_thread::yield();
    }
    EXPECT_EQ(metOthers.load(), 0);
    EXPECT_EQ(cancels, holds);
    EXPECT_GT(callers.calls.load(), holds);
}
