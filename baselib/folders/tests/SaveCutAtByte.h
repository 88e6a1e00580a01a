#pragma once

// A save in a child process whose files cannot grow beyond the limit, as on a disk that fills: with SIGXFSZ ignored
// the write fails, with its default action the child is killed at that byte (without a core file). The answer is
// 0 when the save returned true, 1 when false, and the signal number as a negative when the child was killed.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <gtest/gtest.h>

inline int SaveCutAtByte(rlim_t limit, bool killedAtLimit, const std::function<bool()>& save)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::signal(SIGXFSZ, killedAtLimit ? SIG_DFL : SIG_IGN);
        const rlimit cut{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &cut);
        ::_exit(save() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}
