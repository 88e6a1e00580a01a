#pragma once

// The thread base of the on-board program's worker threads and the locked flag they signal with.
//
// Every wait between threads is a poll of flags with a short sleep between looks: no condition variables and no
// events. Every flag has its own mutex and no code holds two of them at once, so there is no lock order to keep.

#include <functional>
#include <mutex>
#include <thread>

namespace threads
{

// A boolean guarded by its own mutex; false after construction.
class flag
{
public:
    void set();
    void reset();
    bool is_set() const;

private:
    mutable std::mutex mutex;
    bool value = false;
};

// Looks once, without sleeping: 0 if a is set, else 1 if b is set, else -1.
int check_flags(const flag& a, const flag& b);
// Polls every 100 ms until one is set: 0 for a, 1 for b; a is tested first.
int wait_flags(const flag& a, const flag& b);
// The same with three flags: 0, 1 or 2, tested in that order.
int wait_flags(const flag& a, const flag& b, const flag& c);
// Sleeps the calling thread for n milliseconds; 0 yields the rest of the time slice.
void sleep_ms(unsigned n);

// The base of a worker thread. The thread function raises `started` once its setup has succeeded or `failed`
// when it did not, before it blocks on anything else, and polls `stop_requested` often enough for `stop` to
// return in reasonable time (`stop` waits without a time-out). An exception that escapes the thread function
// is logged and raises `failed`.
class basic_thread
{
public:
    // The work of the thread; a derived class passes a function of its own that reaches the derived object.
    using thread_function = std::function<void()>;

    basic_thread() = default;
    basic_thread(const basic_thread&) = delete;
    basic_thread& operator=(const basic_thread&) = delete;

    // Runs the function in a new thread and blocks until it has raised `started` (true) or `failed` (false),
    // looking every 100 ms; `started` wins when both are raised. Throws std::system_error when the thread cannot
    // be created (no flag changes) or when a thread of this object is still running.
    virtual bool start(thread_function function);
    // When a thread runs: raises `stop_requested`, joins the thread and returns true; otherwise returns false.
    // Either way `stop_requested`, `failed` and `started` are reset after, so the object can start again. Throws
    // std::system_error (resource deadlock) when called from the thread function itself.
    bool stop();
    // Whether a thread exists: between a `start` and the matching `stop`, even after `failed`.
    bool is_running() const;

    flag started;
    flag failed;
    flag stop_requested;

protected:
    // A derived object stops its thread in its own destructor, before its members go; this stop is only the
    // last guard against a running thread outliving the object.
    ~basic_thread();

private:
    mutable std::mutex threadMutex;
    std::thread thread;
};

} // namespace threads
