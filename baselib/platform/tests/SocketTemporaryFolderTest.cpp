// The temporary folder that a program hands its libraries for their local sockets.

#include "baselib/platform/SocketTemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
// Sets the variable for one test and gives back what it was.
class VHeldVariable
{
public:
    VHeldVariable(const char* name, const char* value) : name(name)
    {
        if (const char* was = std::getenv(name))
            previous = was;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~VHeldVariable()
    {
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }
    VHeldVariable(const VHeldVariable&) = delete;
    VHeldVariable& operator=(const VHeldVariable&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A folder of a Russian user's home, longer than a socket's name allows, as a session gives it.
const std::string LongFolder =
    "/home/Пётр Иванов/Документы/Временные файлы программы измерений/поездка 2025";
} // namespace

// Each case: TMPDIR, XDG_RUNTIME_DIR, and the TMPDIR the program then has.
TEST(SocketTemporaryFolder, ALongTemporaryFolderGivesWayToAShortOneTheUserMayWrite)
{
    struct Case
    {
        const char* tmpdir;
        const char* runtime;
        std::string expected;
    };
    const std::string missingRuntime = "/run/user/no such user";
    for (const Case& c : {Case{"/tmp", "/run/user/0", "/tmp"},
                          Case{nullptr, nullptr, ""},
                          Case{LongFolder.c_str(), "/tmp", "/tmp"},
                          Case{LongFolder.c_str(), missingRuntime.c_str(), "/tmp"},
                          Case{LongFolder.c_str(), nullptr, "/tmp"},
                          Case{LongFolder.c_str(), LongFolder.c_str(), "/tmp"}})
    {
        SCOPED_TRACE(std::string(c.tmpdir ? c.tmpdir : "(none)") + " / " + (c.runtime ? c.runtime : "(none)"));
        ASSERT_GT(LongFolder.size(), platform::LongestSocketTemporaryFolder);
        const VHeldVariable tmpdir("TMPDIR", c.tmpdir);
        const VHeldVariable runtime("XDG_RUNTIME_DIR", c.runtime);
        const std::string changed = platform::KeepTemporaryFolderShortForSockets();
        EXPECT_EQ(Variable("TMPDIR"), c.expected);
        EXPECT_EQ(changed, c.tmpdir && c.expected != c.tmpdir ? c.tmpdir : "");
    }
}
