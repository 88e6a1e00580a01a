#pragma once

// A thread of a test. Its job runs on the suite's guarded worker: whatever escapes the job is carried to the test's
// own thread and fails the test with its message when the thread is joined, where on a bare std::thread it would end
// the whole test program and every test after it. The thread is joined at the latest when the object goes, so that
// nothing of the job outlives the test's objects it uses, and an ASSERT that leaves the test early still joins it.

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class VWorkerThread;

class VTestThread
{
public:
    VTestThread();
    // Starts the job at once; the part names the job in the failure ("the import failed: ...").
    explicit VTestThread(std::function<void()> job, const char* part = "a thread of the test");
    // Starts the function on its arguments, which are copied as std::thread copies them (std::ref shares one).
    template <typename Function, typename... Arguments>
        requires(sizeof...(Arguments) > 0 && std::invocable<std::decay_t<Function>&, std::decay_t<Arguments>&...>)
    explicit VTestThread(Function&& function, Arguments&&... arguments)
        : VTestThread(std::bind_front(std::forward<Function>(function), std::forward<Arguments>(arguments)...))
    {
    }
    VTestThread(VTestThread&& other) noexcept;
    // Joins the job of this object first.
    VTestThread& operator=(VTestThread&& other) noexcept;
    ~VTestThread();

    // Waits for the job; true when it went through, false (and the test failed with its message) when it raised.
    // Nothing to wait for (not started, or joined already) is true.
    bool Join();
    // Whether a job was started and not joined yet.
    bool Joinable() const;

private:
    std::unique_ptr<VWorkerThread> worker;
    const char* part = nullptr;
};

// A failure of a thread of the test, taken on the test's own thread: the test fails with the failure's message,
// after the part that failed. Nothing when there is no failure.
void FailOn(const std::exception_ptr& failure, const char* part);
