#pragma once

// A thread of a test. Its job runs on the suite's guarded worker: whatever escapes the job is carried to the test's
// own thread and fails the test with its message when the thread is joined, where on a bare std::thread it would end
// the whole test program and every test after it. The thread is joined at the latest when the object goes, so that
// nothing of the job outlives the test's objects it uses, and an ASSERT that leaves the test early still joins it.
// A job that takes a stop token (an import run, which ends early once asked) is asked to stop when its thread goes,
// before the join, as std::jthread asks it, so that a test left early does not wait for a job that waits for the test.

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>

class VWorkerThread;

class VTestThread
{
public:
    VTestThread();
    // Starts the job at once; the part names the job in the failure ("the import failed: ...").
    explicit VTestThread(std::function<void()> job, const char* part = "a thread of the test");
    // Starts a job that takes the thread's stop token, which RequestStop and the thread's end ask to stop.
    explicit VTestThread(std::function<void(std::stop_token)> job, const char* part = "a thread of the test");
    // Starts the function on its arguments, which are copied as std::thread copies them (std::ref shares one).
    template <typename Function, typename... Arguments>
        requires(sizeof...(Arguments) > 0 && std::invocable<std::decay_t<Function>&, std::decay_t<Arguments>&...>)
    explicit VTestThread(Function&& function, Arguments&&... arguments)
        : VTestThread(std::bind_front(std::forward<Function>(function), std::forward<Arguments>(arguments)...))
    {
    }
    VTestThread(VTestThread&& other) noexcept;
    // Asks the job of this object to stop and joins it first.
    VTestThread& operator=(VTestThread&& other) noexcept;
    // Asks the job to stop, then joins it.
    ~VTestThread();

    // Waits for the job; true when it went through, false (and the test failed with its message) when it raised.
    // Nothing to wait for (not started, or joined already) is true.
    bool Join();
    // Whether a job was started and not joined yet.
    bool Joinable() const;
    // Asks a job that takes the stop token to stop; a job that takes none runs on to its end.
    void RequestStop();

private:
    std::unique_ptr<VWorkerThread> worker;
    std::stop_source stop;
    const char* part = nullptr;
};

// A failure of a thread of the test, taken on the test's own thread: the test fails with the failure's message,
// after the part that failed. Nothing when there is no failure.
void FailOn(const std::exception_ptr& failure, const char* part);
