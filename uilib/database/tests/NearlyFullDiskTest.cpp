// The embedded database on a disk with less room than a write needs: the program opens it and shows what is stored,
// and only a write is refused, with what to do. The database's disk is a memory file system mounted on the data
// folder of the home in a mount namespace of the test's own (only root mounts it); the engine's lock folder stays on
// the roomy disk of the home.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>


#include <wx/fileconf.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/tests/FreshProcess.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/FirstRunDatabase.h"
#include "uilib/database/tests/DatabaseOpeningTestSupport.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::size_t kDisk = 64u << 20;
// Less than the 16 MB a write needs, more than an attach and its reads take.
constexpr std::size_t kLeft = 8u << 20;

// The text of the refusal of a write, empty when the write went through.
std::string WriteRefusal(VIBDatabase& database)
{
    try
    {
        VIBTransaction transaction;
        database.StartTransaction(transaction);
        database.ExecuteSql(transaction, "insert into adm_road (code, name) values ('98', 'Вторая')");
        database.Commit(transaction);
        return {};
    }
    catch (const VException& error)
    {
        return WStringToString(error.what()) + "\n" + WStringToString(error.GetDetails());
    }
}

// The second start on the nearly full disk: it opens the database, reads the roads the first start left and settles
// the chosen road by them; its write is refused.
bool ReadsOnTheNearlyFullDisk(const std::wstring& expected)
{
    int version = 0;
    std::vector<std::wstring> roads;
    if (!OpenFirstRunDatabase(expected, version, roads) || !Check(HasRoad(roads, L"Первая"), "the stored road read"))
        return false;
    wxFileConfig descriptions(wxString(), wxString(),
                              VFileName(VDirectory::Instance().GetConfigDir(), L".databases").GetFullName(), wxString(),
                              wxCONFIG_USE_LOCAL_FILE);
    VIBDatabase database;
    ConnectDescribedDatabase(nullptr, database, ParseDatabaseString(expected), ReadApplicationAccount(descriptions));
    std::wstring road = L"Первая";
    SettleRoadName(database, road);
    const std::string refusal = WriteRefusal(database);
    return Check(road == L"Первая", "the road settled") &&
           Check(refusal.starts_with("На диске файла базы данных ") &&
                     refusal.find("для записи в базу данных нужно не меньше 16 МБ") != std::string::npos,
                 "the write refused: " + refusal);
}

bool OpensOnANearlyFullDisk()
{
    if (!Check(EnterOwnMountNamespace(), "a mount namespace of its own"))
        return false;
    const fs::path home = TemporaryScratchOf("nearly-full-disk");
    const fs::path data = home / "Vornek3" / "data";
    fs::create_directories(data);
    bool opened = false;
    {
        SmallFileSystem disk(kDisk, data);
        const std::wstring expected = FirstRunText(home);
        const auto made = [&]
        {
            int version = 0;
            std::vector<std::wstring> roads;
            return OpenFirstRunDatabase(expected, version, roads, L"Первая");
        };
        const bool ready =
            Check(disk.Mounted(), disk.SkipReason()) && Check(ExitCode(ForkStart(home, made)) == 0, "made");
        if (ready)
            disk.Fill();
        opened = ready && Check(disk.Resize(kDisk + kLeft), "under 16 MB left") &&
                 Check(ExitCode(ForkStart(home, [&] { return ReadsOnTheNearlyFullDisk(expected); })) == 0,
                       "opened and read");
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return opened;
}
} // namespace

TEST(NearlyFullDisk, TheEmbeddedDatabaseOpensAndReadsWhileItsWritesAreRefused)
{
    if (LacksRoot())
        GTEST_SKIP() << "a small disk needs root";
    // Started anew: the embedded engine's root of an earlier test's home, removed since, does not reach the start.
    InAFreshProcessAsStarted([] { EXPECT_TRUE(OpensOnANearlyFullDisk()); });
}
