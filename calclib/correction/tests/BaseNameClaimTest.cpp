// The held claim of a run's base name: what a claimer killed while it made its claim left in the folder.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/threads/tests/VTestThread.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/correction/BaseNameClaim.h"
#include "calclib/options/tests/DefaultOptions.h"

namespace
{
namespace fs = std::filesystem;

// The claim file of its own made at the path as a claimer makes it, under its lock; -1 when it is not.
int MakeLocked(const fs::path& own)
{
    const int handle = ::open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    struct flock whole
    {
    };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return handle >= 0 && ::fcntl(handle, F_OFD_SETLK, &whole) == 0 ? handle : -1;
}

// A process killed right after it made its claim file of its own for the claim, before it moved it there.
pid_t KillWhileMaking(const fs::path& claim)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        MakeLocked(ClaimInMaking(claim, ::getpid(), 0));
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) ? child : -1;
}
} // namespace

// The next held claim in the folder removes the claim file a killed claimer made and never moved to its name, of
// whichever name; one that a live process holds stays (a descriptor handed on from a maker that has ended), until
// nobody holds it.
TEST(BaseNameClaim, AClaimInMakingOfAKilledClaimerGoesWithTheNextClaimAndAHeldOneStays)
{
    UseDefaultOptions();
    TempFolder folder;
    const VAprinfo aprinfo;
    const fs::path claim = folder.Path() / "Поездка 1 от 1 января.c4f.claim";
    const pid_t killed = KillWhileMaking(claim);
    ASSERT_GT(killed, 0);
    const fs::path left = ClaimInMaking(claim, killed, 0);
    ASSERT_TRUE(fs::exists(left));

    const fs::path held = ClaimInMaking(claim, killed, 1);
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0)
    {
        ::close(release[1]);
        const char made = MakeLocked(held) >= 0 ? 'y' : 'n';
        char ignored = 0;
        if (::write(ready[1], &made, 1) == 1)
            (void)::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    ::close(release[0]);
    char made = 0;
    ASSERT_EQ(::read(ready[0], &made, 1), 1);
    ASSERT_EQ(made, 'y');

    VBaseNameClaim first = ClaimFreeBaseName(aprinfo, folder.Wide(), 1'000'000, L".c4f", true);
    EXPECT_TRUE(first.refused.empty());
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::exists(held));

    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    ::close(ready[0]);
    ::close(ready[1]);
    const VBaseNameClaim second = ClaimFreeBaseName(aprinfo, folder.Wide(), 1'000'000, L".c4f", true);
    EXPECT_TRUE(second.refused.empty());
    EXPECT_NE(second.baseName, first.baseName);
    EXPECT_FALSE(fs::exists(held));
}

// Programs that name their files of one stem at once (imports of one second): each writes its file under a name of
// its own, held until the file is in place, and none replaces another's; no claim is left behind.
TEST(BaseNameClaim, ProgramsThatClaimNumberedNamesAtOnceKeepTheirOwnFiles)
{
    TempFolder folder;
    constexpr int programs = 6;
    const std::vector<int> codes = RunProgramsAtOnce(
        programs,
        [&](int p)
        {
            // Held until the file is in place, let go before the program ends.
            const VBaseNameClaim claim = ClaimFreeName(
                folder.Wide(), 100, [](std::int64_t n) { return L"Тележка " + std::to_wstring(n) + L".c4f"; }, L"",
                true);
            const bool written = claim.refused.empty() &&
                                 ReplaceFileContents(folder.Path() / platform::ToPath(claim.baseName), std::to_string(p));
            return written ? 0 : 1;
        });
    EXPECT_EQ(codes, std::vector<int>(programs, 0));
    std::set<std::string> contents;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path()))
    {
        names.insert(entry.path().filename().string());
        std::ifstream file(entry.path());
        contents.insert(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    }
    std::set<std::string> expected;
    for (int n = 100; n < 100 + programs; ++n)
        expected.insert("Тележка " + std::to_string(n) + ".c4f");
    EXPECT_EQ(names, expected);
    EXPECT_EQ(contents.size(), static_cast<std::size_t>(programs));
}

// A sweeper that takes a claimer's file of its own for a leftover while the claimer makes it (the claimer lives in a
// pid namespace of another, where its pid names no process) costs the claimer nothing: it claims under a new one.
TEST(BaseNameClaim, AClaimInMakingSweptAwayUnderTheClaimerIsMadeAgain)
{
    TempFolder folder;
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    std::atomic<bool> done{false};
    VTestThread sweeper(
        [&]
        {
            while (!done)
                RemoveLeftoversOfEndedProcesses(
                    folder.Path(), [ended](std::string_view name) { return name.ends_with(".claim") ? ended : 0; },
                    VLeftoverOwners::Any);
        });
    int refused = 0;
    for (int n = 0; n < 3000; ++n)
    {
        const VBaseNameClaim claim = ClaimFreeName(
            folder.Wide(), n, [](std::int64_t k) { return L"Тележка " + std::to_wstring(k) + L".c4f"; }, L"", true);
        refused += claim.refused.empty() ? 0 : 1;
    }
    done = true;
    sweeper.Join();
    EXPECT_EQ(refused, 0);
}

// A name whose claim the file system takes is claimed however close to the name limit it comes: the claimer's file
// of its own, which adds its process and count, is cut to fit, and is still swept when its claimer is killed.
TEST(BaseNameClaim, ANameCloseToTheLimitIsClaimed)
{
    TempFolder folder;
    std::wstring stem;
    for (int n = 0; n < 120; ++n)
        stem += L"ж";
    for (const std::wstring& suffix : {std::wstring(L".c4f"), std::wstring(L"")})
    {
        const fs::path killedClaim = folder.Path() / platform::ToPath(stem + suffix + L".claim");
        const pid_t killed = KillWhileMaking(killedClaim);
        ASSERT_GT(killed, 0);
        const fs::path left = ClaimInMaking(killedClaim, killed, 0);
        ASSERT_TRUE(fs::exists(left));
        VBaseNameClaim claim = ClaimFreeName(folder.Wide(), 1, [&stem](std::int64_t) { return stem; }, suffix, true);
        EXPECT_TRUE(claim.refused.empty()) << WStringToString(claim.refused);
        EXPECT_FALSE(fs::exists(left));
        const fs::path longest =
            ClaimInMaking(folder.Path() / platform::ToPath(stem + suffix + L".claim"), 2147483647, 4294967295u);
        EXPECT_LE(longest.filename().string().size(), 255u);
        EXPECT_TRUE(IsUtf8Text(longest.filename().string()));
    }
}

// A folder that refuses the claim tells the user the file whose name could not be claimed and the system's reason,
// never the claim file's name.
TEST(BaseNameClaim, ARefusedClaimNamesTheFileAndWhy)
{
    TempFolder folder;
    const fs::path plain = folder.Path() / "обычный файл";
    std::ofstream(plain) << "x";
    struct Case
    {
        fs::path folder;
        int error;
    };
    const Case cases[] = {{folder.Path() / "нет такой папки", ENOENT}, {plain, ENOTDIR}};
    for (const Case& c : cases)
        for (const bool held : {false, true})
        {
            SCOPED_TRACE(c.folder.string() + (held ? " held" : ""));
            const VBaseNameClaim claim = ClaimFreeName(
                platform::ToWide(c.folder), 7, [](std::int64_t n) { return L"Поездка " + std::to_wstring(n); }, L".c4f",
                held);
            const std::wstring named = platform::ToWide(c.folder / "Поездка 7.c4f");
            EXPECT_EQ(claim.refused,
                      L"Не удалось занять имя файла " + named + L": " + StringToWString(std::strerror(c.error)));
            EXPECT_EQ(claim.baseName, L"Поездка 7");
        }
}
