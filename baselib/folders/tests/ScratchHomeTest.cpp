// The test script gives every test of a run a scratch home: the suite's folders, settings and logs of whoever
// runs the tests are never written. Its folders are named as a Russian user's are, with Cyrillic letters and a space.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

namespace fs = std::filesystem;

namespace
{
bool IsBelow(const fs::path& path, const fs::path& folder)
{
    const std::string inside = fs::weakly_canonical(path).string();
    const std::string root = fs::weakly_canonical(folder).string();
    return inside.size() > root.size() && inside.compare(0, root.size(), root) == 0 && inside[root.size()] == '/';
}

bool HasCyrillicLetterAndSpace(const std::string& path)
{
    const std::wstring text = StringToWString(path);
    const bool cyrillic = std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x410 && c <= 0x44F; });
    return cyrillic && text.find(L' ') != std::wstring::npos;
}
} // namespace

TEST(TestRun, TheScratchFoldersHaveCyrillicNamesWithASpace)
{
    for (const char* name : {"HOME", "TMPDIR", "TG_DB_SCRATCH"})
    {
        SCOPED_TRACE(name);
        const char* folder = std::getenv(name);
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(HasCyrillicLetterAndSpace(folder)) << folder;
    }
    EXPECT_TRUE(HasCyrillicLetterAndSpace(ScratchFolder().string()));
}

TEST(TestRun, HomeAndUserFoldersAreAScratchFolder)
{
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_NE(fs::weakly_canonical(home), fs::weakly_canonical(user->pw_dir)) << "tests run in the real home";
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"})
    {
        SCOPED_TRACE(name);
        const char* folder = std::getenv(name);
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(IsBelow(folder, home)) << folder;
    }
    // The suite's own tree is made in the scratch home at its first use.
    const fs::path root(platform::ToPath(VDirectory::Instance().GetRootDir().GetFullName()));
    EXPECT_TRUE(IsBelow(root, home)) << root;
    EXPECT_TRUE(fs::is_directory(root / "log"));
}
