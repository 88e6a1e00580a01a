/*
 * Checks how the settings object moves between a text file and memory. StoreWith writes a settings
 * file into a temporary folder and hands back the store that a VKespConfig reads from and saves
 * to; copies of the settings share that store but hold their own values. The tests go through
 * defaults, saving, rejected files, refused saves and the database description. The last one
 * covers the process-wide instance and needs a process in which it has not been started yet.
 */
#include "kesp/acquisition/VKespConfig.h"
#include "baselib/platform/WidePaths.h"

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// The store remembers the path inside the folder, so the folder must outlive any save made through
// it.
std::shared_ptr<VFileConfig> StoreWith(const TempFolder& folder, const std::string& text)
{
    return std::make_shared<VFileConfig>(platform::ToWide(folder.Write(".realtime", text)));
}

// Including the line ending stops a prefix from matching: "WindowWidth=-1" is not found in
// "WindowWidth=-10". It also checks that a save writes CRLF, although the input texts here use a
// bare LF.
bool FileHasLine(const std::string& bytes, const std::string& line)
{
    return bytes.find(line + "\r\n") != std::string::npos;
}
} // namespace

TEST(VKespConfig, ValuesReadFromTheStoreOrTakeTheirDefaults)
{
    TempFolder folder;
    const VKespConfig settings(StoreWith(folder, "Maximized=0\nWindowWidth=800\nPacketFormat=x1\nRecv1=10.0.0.1\n"
                                                 "Recv3=10.0.0.3\nControlSenders=10.0.0.9\n"));
    EXPECT_FALSE(settings.Maximized.value);
    EXPECT_TRUE(settings.Maximized.found);
    EXPECT_EQ(settings.WindowWidth.value, 800);
    EXPECT_TRUE(settings.WindowWidth.found);
    // The height is missing from the file, so it takes the default -1 and found stays false; found
    // tells a default from a value that was read.
    EXPECT_EQ(settings.WindowHeight.value, -1);
    EXPECT_FALSE(settings.WindowHeight.found);
    EXPECT_TRUE(settings.PacketFormat.found) << "a text that is not a number is still found";
    // Recv2 is not set, so the list closes the gap: two entries, in slot order, with no empty text
    // between them.
    EXPECT_EQ(settings.GetReceivers(), (std::vector<std::wstring>{L"10.0.0.1", L"10.0.0.3"}));
    EXPECT_EQ(settings.ControlSenders.value, L"10.0.0.9");

    struct Default
    {
        const char* name;
        bool actual;
        bool expected;
    };
    // None of these keys is in the file above, so each row checks a default. Most are true, which
    // a plain zero-initialised flag would fail.
    const std::vector<Default> flags = {
        {"CompactMode", settings.CompactMode.value, false},
        {"IndicateOptSwitches", settings.IndicateOptSwitches.value, true},
        {"CommitStopRide", settings.CommitStopRide.value, true},
        {"DebugLogging", settings.DebugLogging.value, true},
        {"SensorCoord", settings.SensorCoord.value, true},
        {"ExtraChrouteKeepGoing", settings.ExtraChrouteKeepGoing.value, true},
        {"StartFromButton", settings.StartFromButton.value, true},
        {"ControlMessages", settings.ControlMessages.value, false},
        {"ChrouteWriteImmediately", settings.ChrouteWriteImmediately.value, true},
        {"StartKMS", settings.StartKMS.value, true},
        {"StartStation", settings.StartStation.value, false},
        {"AutoStartConfirmCoord", settings.AutoStartConfirmCoord.value, true},
        {"startedByControl", settings.startedByControl.value, false},
    };
    for (const Default& d : flags)
    {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.actual, d.expected);
    }
    EXPECT_EQ(settings.ChrouteButton.value, 1);
    EXPECT_EQ(settings.TypeOfTrail.value, -1);
    EXPECT_EQ(settings.DataSource.value, 0);
    EXPECT_EQ(settings.ControlPort.value, 2424);
    EXPECT_EQ(settings.DatabaseUser.value, L"VELTA");
    EXPECT_EQ(settings.DatabasePassword.value, L"") << "the password has no default";
    // An empty key ties the value to no entry of the file, although these settings do have a
    // store.
    EXPECT_TRUE(settings.startedByControl.key.empty());
}

TEST(VKespConfig, SaveWritesItsListAndADestroyedCopyWritesNothing)
{
    TempFolder folder;
    VKespConfig settings(StoreWith(folder, "Sensor=192.168.0.2\n"));
    settings.ExpressBell.value = true;
    settings.Save();
    const std::string first = ReadFileBytes(folder.Path() / ".realtime");
    // Covers three origins: a value read from the file (Sensor), one changed in memory
    // (ExpressBell), and defaults that the file never held, such as WindowWidth=-1.
    for (const char* line : {"Sensor=192.168.0.2", "ExpressBell=1", "Maximized=1", "WindowWidth=-1", "ChrouteButton=1",
                             "MCHFilePath=", "ControlPort=2424", "ErrorMsgbox=0"})
        EXPECT_TRUE(FileHasLine(first, line)) << line;
    for (const char* line : {"StartRideWinWidth=-1", "StartRideWinHeight=-1", "TypeOfTrail=-1"})
        EXPECT_TRUE(FileHasLine(first, line)) << line;
    // These are deliberately absent from a saved file: the run-time flag has no key, and the
    // database login must not reach the settings text.
    for (const char* key : {"startedByControl", "DatabaseUser", "DatabasePassword"})
        EXPECT_EQ(first.find(key), std::string::npos) << key;

    {
        // The inner block destroys the copy before the checks below, so a destructor that saved
        // would be caught. Assigning to an unbound object also shows that assignment passes on the
        // store and the database pointers.
        VKespConfig rideCopy;
        rideCopy = settings;
        rideCopy.TypeOfTrail.value = 2;
        rideCopy.StartFromButton.value = false;
        rideCopy.Sensor.value = L"10.0.0.7";
        rideCopy.startedByControl.value = true;
        EXPECT_EQ(rideCopy.store, settings.store);
        EXPECT_EQ(rideCopy.database, settings.database) << "the registered database is shared, not copied";
    }
    // The copy a ride or a control packet changed leaves the shared store as it was.
    EXPECT_EQ(settings.store->tree.GetString(L"TypeOfTrail", L""), L"-1");
    EXPECT_EQ(settings.store->tree.GetString(L"Sensor", L""), L"192.168.0.2");
    // Saving the unchanged original again must give the same bytes, with no line added, lost or
    // reordered.
    settings.Save();
    const std::string second = ReadFileBytes(folder.Path() / ".realtime");
    EXPECT_EQ(second, first);
}

TEST(VKespConfig, UnboundSettingsSaveNothing)
{
    VLogCapture log;
    VKespConfig settings;
    settings.Maximized.value = false;
    // Without a store the whole save counts as a success and leaves just a debug message, whereas
    // a single value without a key reports false.
    EXPECT_TRUE(settings.Save());
    EXPECT_TRUE(log.Has(LogLevelDebug, L"KESP CONFIG = NULL"));
    EXPECT_TRUE(settings.Maximized.key.empty());
    EXPECT_FALSE(settings.Maximized.Save());
}

TEST(VKespConfig, RejectedSettingsFileKeepsDefaultsAndStaysUnchanged)
{
    TempFolder folder;
    // The repeated key makes the store reject the whole file, even though both lines agree.
    // Maximized therefore keeps its default true instead of the 0 written here, and the save must
    // not replace the text with defaults.
    const std::string broken = "Maximized=0\nMaximized=0\n";
    VKespConfig settings(StoreWith(folder, broken));
    EXPECT_TRUE(settings.Maximized.value);
    EXPECT_FALSE(settings.Maximized.found);
    settings.Save();
    EXPECT_EQ(ReadFileBytes(folder.Path() / ".realtime"), broken);
}

// A settings file the save may not replace stays as it was, and the program log tells why.
TEST(VKespConfig, ARefusedSaveIsLoggedWithItsReason)
{
    TempFolder folder;
    VKespConfig settings(StoreWith(folder, "Maximized=0\n"));
    const std::filesystem::path file = folder.Path() / ".realtime";
    // Root writes a read-only file: its save is refused by the folder taken away instead.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot)
        settings.store->path = platform::ToWide(folder.Path() / "нет папки" / ".realtime");
    else
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    VLogCapture log;
    std::wstring refusal;
    EXPECT_FALSE(settings.Save(&refusal));
    EXPECT_NE(refusal.find(StringToWString(std::strerror(asRoot ? ENOENT : EACCES))), std::wstring::npos)
        << WStringToString(refusal);
    // The log line must end with the same text the caller received, so both tell one reason.
    EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось сохранить настройки KESP: " + refusal));
    EXPECT_EQ(ReadFileBytes(file), "Maximized=0\n");
}

TEST(VKespConfig, CurrentDatabaseComesFromTheDatabasesFile)
{
    TempFolder folder;
    VKespConfig settings;
    // The entry has four parts separated by semicolons: name, server, path and rides folder.
    // Loading works here on settings that have no store.
    const auto databases = folder.Write(".databases", "Database=Дорога;localhost;/data/road.fdb;/rides\n");
    settings.LoadDatabase(platform::ToWide(databases));
    EXPECT_TRUE(settings.Database.found);
    EXPECT_EQ(settings.database->name, L"Дорога");
    EXPECT_EQ(settings.database->path, L"/data/road.fdb");
    EXPECT_EQ(settings.database->ridesFolder, L"/rides");

    // "Database1" must not be taken for "Database". The key then counts as missing: found turns
    // false, but the description loaded before stays in use.
    settings.LoadDatabase(platform::ToWide(folder.Write("other", "Database1=x;y;z;w\n")));
    EXPECT_FALSE(settings.Database.found);
    EXPECT_EQ(settings.database->path, L"/data/road.fdb") << "a missing key keeps the previous description";

    // An entry that is present but has two parts instead of four is an error and throws, unlike a
    // missing one.
    EXPECT_THROW(settings.LoadDatabase(platform::ToWide(folder.Write("bad", "Database=only;two\n"))),
                 std::runtime_error);
}

TEST(VKespConfig, ProcessWideSettingsOnlyAfterStartUp)
{
    // Must run before StartKespConfig below: once the instance exists, this call no longer throws.
    // Another test in the same process that started it earlier would break this check.
    EXPECT_THROW(GetKespConfig(), std::runtime_error);
    TempFolder folder;
    folder.Write(".realtime", "CompactMode=1\n");
    folder.Write(".databases", "Database=n;srv;/p.fdb;f\n");
    // One call reads both files of the folder, the settings and the database description, and
    // returns the same object that GetKespConfig hands out afterwards.
    VKespConfig& started = StartKespConfig(folder.Wide());
    EXPECT_EQ(&GetKespConfig(), &started);
    EXPECT_EQ(&GetKespConfig(), &GetKespConfig());
    EXPECT_TRUE(started.CompactMode.value);
    EXPECT_EQ(started.database->server, L"srv");
    // A save would have added TypeOfTrail with its default -1, so its absence from the tree shows
    // that starting up saved nothing.
    EXPECT_FALSE(started.store->tree.Contains(L"TypeOfTrail")) << "the start-up temporary wrote nothing back";
}
