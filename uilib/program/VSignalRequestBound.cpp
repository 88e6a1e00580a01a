#include "uilib/program/VSignalRequestBound.h"

#include "baselib/threads/VWorkerThread.h"
#include "dblib/dblib/VOpenConnections.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include <semaphore.h>

namespace
{
constexpr std::array<int, 2> Signals = {SIGTERM, SIGINT};

// The handlers set before, which the signal reaches after the wake.
std::array<struct sigaction, Signals.size()>& Before()
{
    static std::array<struct sigaction, Signals.size()> before{};
    return before;
}

// Posted by the handler (sem_post is safe in a signal handler), waited for by the thread.
sem_t& Wake()
{
    static sem_t wake;
    return wake;
}

// The thread that waits for the signal, stopped and joined at the end of the process.
class VSignalWait
{
public:
    explicit VSignalWait(std::chrono::milliseconds bound)
    {
        // The connections outlive the thread that may reach them.
        VOpenConnections::Instance();
        ::sem_init(&Wake(), 0, 0);
        worker.Start(
            [this, bound]
            {
                // Every signal sets the bound (a second one while it runs, or after it passed, changes nothing of
                // it), until the process ends.
                while (!stopping)
                {
                    while (::sem_wait(&Wake()) != 0 && errno == EINTR)
                    {
                    }
                    if (!stopping)
                        VOpenConnections::Instance().AbortAllAfter(bound);
                }
            });
    }
    VSignalWait(const VSignalWait&) = delete;
    VSignalWait& operator=(const VSignalWait&) = delete;
    ~VSignalWait()
    {
        stopping = true;
        ::sem_post(&Wake());
    }

private:
    std::atomic<bool> stopping{false};
    // Last, so that it is joined once the stop is told.
    VWorkerThread worker;
};

// The signal to the handler set before ours.
void HandOn(int signal, siginfo_t* information, void* context)
{
    for (std::size_t i = 0; i < Signals.size(); ++i)
    {
        if (Signals[i] != signal)
            continue;
        const struct sigaction& before = Before()[i];
        if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr)
            before.sa_sigaction(signal, information, context);
        else if (before.sa_handler == SIG_DFL)
        {
            // No handler before: the signal ends the process as it would have.
            ::signal(signal, SIG_DFL);
            ::raise(signal);
        }
        else if (before.sa_handler != SIG_IGN)
            before.sa_handler(signal);
    }
}

// The interrupted code finds errno as it left it: sem_post and the handler before may each change it.
void OnSignal(int signal, siginfo_t* information, void* context)
{
    const int saved = errno;
    ::sem_post(&Wake());
    HandOn(signal, information, context);
    errno = saved;
}
} // namespace

void ArmSignalRequestBound(std::chrono::milliseconds bound)
{
    static VSignalWait wait(bound);
    for (std::size_t i = 0; i < Signals.size(); ++i)
    {
        struct sigaction current
        {
        };
        if (::sigaction(Signals[i], nullptr, &current) != 0 ||
            ((current.sa_flags & SA_SIGINFO) != 0 && current.sa_sigaction == &OnSignal))
            continue;
        struct sigaction action
        {
        };
        action.sa_sigaction = &OnSignal;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        ::sigaction(Signals[i], &action, &Before()[i]);
    }
}
