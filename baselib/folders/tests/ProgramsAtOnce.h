#pragma once

// Programs that work on one folder at once, for what two programs (two cars' computers on one share, two runs of one
// second) do to each other's files: forked children that each wait until every other is made, then run their part.

#include <sys/wait.h>
#include <unistd.h>

#include <vector>

// The exit code of each program in its order, -1 for one that was not made or did not end by itself. A program's part
// is given its number and returns its exit code; it ends with _exit, so nothing of the test's process runs after it.
template <class Part>
std::vector<int> RunProgramsAtOnce(int programs, const Part& part)
{
    int go[2];
    if (::pipe(go) != 0)
        return std::vector<int>(static_cast<std::size_t>(programs), -1);
    std::vector<pid_t> children;
    for (int p = 0; p < programs; ++p)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            ::close(go[1]);
            char started = 0;
            int code = 125;
            // The parent closes its end once every program is made: the read ends then, with nothing read.
            if (::read(go[0], &started, 1) == 0)
                try
                {
                    code = part(p);
                }
                catch (...)
                {
                    code = 126;
                }
            ::_exit(code);
        }
        children.push_back(child);
    }
    ::close(go[0]);
    ::close(go[1]);
    std::vector<int> codes;
    for (const pid_t child : children)
    {
        int status = 0;
        const bool ended = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status);
        codes.push_back(ended ? WEXITSTATUS(status) : -1);
    }
    return codes;
}
