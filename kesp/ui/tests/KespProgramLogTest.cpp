/*
 * Runs RotateLegacyLog on temporary folders and checks which files are left. A single log moves to
 * the backup folder under its name plus a stamp of its modification time, and backups of that log
 * with too old a stamp are deleted and returned. File times are set by hand, so the expected names
 * are known beforehand.
 */
#include "kesp/ui/KespProgramLog.h"
#include "baselib/platform/WidePaths.h"

#include <sys/time.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"

namespace fs = std::filesystem;

namespace
{
void WriteAt(const fs::path& file, std::int64_t time)
{
    // The temporary stream closes at the end of this statement, so its write can't change the time
    // set below.
    std::ofstream(file) << "x";
    const struct timeval times[2] = {{static_cast<time_t>(time), 0}, {static_cast<time_t>(time), 0}};
    ASSERT_EQ(::utimes(file.c_str(), times), 0);
}

constexpr std::int64_t Written = 1700000000;
} // namespace

TEST(KespProgramLog, OldSingleLogMovesToTheBackupsAndOldBackupsGo)
{
    TempFolder folder;
    const fs::path logs = folder.Path() / "log";
    const fs::path backups = folder.Path() / "logbackup";
    fs::create_directories(logs);
    fs::create_directories(backups);
    WriteAt(logs / "kesp.log", Written);
    // The two stamps lie either side of the limit: 2600001 seconds before the log's own time goes,
    // 2600000 stays.
    const std::wstring tooOld = L"kesp.log" + LegacyLogStamp(Written - 2600001);
    const std::wstring keptOld = L"kesp.log" + LegacyLogStamp(Written - 2600000);
    WriteAt(backups / platform::ToPath(tooOld), 0);
    // Both backups get file time 0, yet this one must survive: age is read from the stamp in the
    // name.
    WriteAt(backups / platform::ToPath(keptOld), 0);
    // Old as well, but of another log, so it must stay.
    WriteAt(backups / "other.log.20000101_000000", 0);

    const std::vector<std::wstring> removed =
        RotateLegacyLog(platform::ToWide(logs), platform::ToWide(backups), L"kesp.log");

    EXPECT_EQ(removed, std::vector<std::wstring>{platform::ToWide(backups / platform::ToPath(tooOld))});
    EXPECT_FALSE(fs::exists(logs / "kesp.log"));
    EXPECT_TRUE(fs::exists(backups / platform::ToPath(L"kesp.log" + LegacyLogStamp(Written))));
    EXPECT_TRUE(fs::exists(backups / platform::ToPath(keptOld)));
    EXPECT_TRUE(fs::exists(backups / "other.log.20000101_000000"));

    // A second start finds no single log and leaves every backup alone, however old.
    WriteAt(backups / platform::ToPath(tooOld), 0);
    EXPECT_TRUE(RotateLegacyLog(platform::ToWide(logs), platform::ToWide(backups), L"kesp.log").empty());
    EXPECT_TRUE(fs::exists(backups / platform::ToPath(tooOld)));
}

TEST(KespProgramLog, BackupFolderIsMadeWhenMissing)
{
    TempFolder folder;
    WriteAt(folder.Path() / "kesp.log", Written);
    const fs::path backups = folder.Path() / "logbackup";
    RotateLegacyLog(folder.Wide(), platform::ToWide(backups), L"kesp.log");
    EXPECT_TRUE(fs::exists(backups / platform::ToPath(L"kesp.log" + LegacyLogStamp(Written))));
}
