#pragma once

// Who may call the client on one connection. Calls of any threads go at once as the client lets them, except while a
// thread holds the connection for a bound of its own statement (VIBStatementBound): then the calls of other threads
// wait at the gate until it is given back, and a cancel of the connection's operation is made only once no call of
// theirs is left in the client, so that it meets the bounded thread's statement and no other.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

class VIBCallGate
{
public:
    // One call in the client, from entering the gate until it is left.
    class Call
    {
    public:
        explicit Call(VIBCallGate& gate);
        ~Call();
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        VIBCallGate& gate;
        // Whether the call is another thread's than the holder's, counted as such.
        bool counted;
    };

    // Holds the connection for this thread, once no other thread holds it; the calls of other threads in the client
    // now go on, those that come wait.
    void Hold();
    // Ends the wait of CancelOnceBoundPassed; the connection stays held.
    void EndBound();
    // Gives the connection back: the calls that waited go.
    void GiveBack();
    // On the bound's own thread: once bound has passed without EndBound, and then no other thread's call is in the
    // client, runs cancel (with no call let in meanwhile) and returns true; false when EndBound came first.
    bool CancelOnceBoundPassed(std::chrono::milliseconds bound, const std::function<void()>& cancel);

private:
    // A call of a thread other than the holder's leaves the client: the bound's wait for none left is told.
    void Left();

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::thread::id> holder;
    // Whether a thread holds the connection (holder set): a call that finds it free goes without the mutex.
    std::atomic<bool> held = false;
    bool boundEnded = false;
    // The calls in the client of threads other than the holder. A call counts itself before it looks whether the
    // connection is held, and Hold marks it held before the bound looks at the count (both in one order for every
    // thread), so that either the call sees it held and waits, or the bound sees the call and waits for it.
    std::atomic<std::size_t> othersInClient = 0;
};
