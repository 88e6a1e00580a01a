#include "kesp/acquisition/BasicThread.h"

#include <chrono>
#include <exception>
#include <system_error>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"

namespace threads
{

namespace
{

constexpr unsigned PollPeriodMs = 100;

} // namespace

void flag::set()
{
    const std::lock_guard lock(mutex);
    value = true;
}

void flag::reset()
{
    const std::lock_guard lock(mutex);
    value = false;
}

bool flag::is_set() const
{
    const std::lock_guard lock(mutex);
    return value;
}

int check_flags(const flag& a, const flag& b)
{
    if (a.is_set())
        return 0;
    if (b.is_set())
        return 1;
    return -1;
}

int wait_flags(const flag& a, const flag& b)
{
    for (;;)
    {
        if (const int which = check_flags(a, b); which >= 0)
            return which;
        sleep_ms(PollPeriodMs);
    }
}

int wait_flags(const flag& a, const flag& b, const flag& c)
{
    for (;;)
    {
        if (const int which = check_flags(a, b); which >= 0)
            return which;
        if (c.is_set())
            return 2;
        sleep_ms(PollPeriodMs);
    }
}

void sleep_ms(unsigned n)
{
    if (n == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(n));
}

bool basic_thread::start(thread_function function)
{
    {
        const std::lock_guard lock(threadMutex);
        if (thread.joinable())
            throw std::system_error(std::make_error_code(std::errc::device_or_resource_busy),
                                    "basic_thread::start: the thread is running");
        // std::thread throws resource_unavailable_try_again when the system cannot make one.
        thread = std::thread([this, function = std::move(function)] {
            try
            {
                function();
            }
            catch (const VException& e)
            {
                VLogStream(LogLevelError) << L"Ошибка потока: " << e.GetFullText();
                failed.set();
            }
            catch (const std::exception& e)
            {
                VLogStream log(LogLevelError);
                log << L"Ошибка потока: ";
                log.WriteString(e.what());
                failed.set();
            }
            catch (...)
            {
                VLogStream(LogLevelError) << L"Ошибка потока";
                failed.set();
            }
        });
    }
    for (;;)
    {
        if (const int which = check_flags(started, failed); which >= 0)
            return which == 0;
        sleep_ms(PollPeriodMs);
    }
}

bool basic_thread::stop()
{
    std::thread joined;
    {
        const std::lock_guard lock(threadMutex);
        if (thread.joinable() && thread.get_id() == std::this_thread::get_id())
            throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur),
                                    "basic_thread::stop: called from the thread itself");
        joined = std::move(thread);
    }
    const bool wasRunning = joined.joinable();
    if (wasRunning)
    {
        stop_requested.set();
        joined.join();
    }
    stop_requested.reset();
    failed.reset();
    started.reset();
    return wasRunning;
}

bool basic_thread::is_running() const
{
    const std::lock_guard lock(threadMutex);
    return thread.joinable();
}

basic_thread::~basic_thread()
{
    stop();
}

} // namespace threads
