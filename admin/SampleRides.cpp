// The sample rides of a first run, which scripts/run writes before it starts the workstation: when the ride folder of
// the database the workstation opens holds no ride yet, two rides made by the test kit are written into it, and the
// test passport of their direction is loaded into the database when it holds no direction yet (a new one). The
// database is the one the workstation would open; on a computer without one, the first-run database is made and
// registered here as the workstation makes it.
// No arguments; exit code 0 also when there was nothing to do.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include <wx/fileconf.h>
#include <wx/init.h>

#include "admin/mainframe/DatabaseOpening.h"
#include "baselib/folders/VDirectory.h"
#include "baselib/platform/PlatformLocale.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

namespace fs = std::filesystem;

namespace
{
bool HoldsRides(const fs::path& folder)
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
    {
        const fs::path extension = entry.path().extension();
        if (extension == ".c4f" || extension == ".s4f")
            return true;
    }
    return false;
}

// The rides lie on the main way 1 (the test kit's own) of the direction of the test passport, kilometres 1 to 12
// with its long kilometre 5, on two days.
void WriteRides(const fs::path& folder)
{
    testkit::VSyntheticRide ride;
    ride.directionCode = 12345;
    ride.directionName = L"Москва - Петушки";
    ride.SetKilometres(1, {1000, 1000, 1000, 1000, 1099, 1000, 1000, 1000, 1000, 1000, 1000, 500});
    ride.Write(folder / "sample-2025-05-14.c4f");
    ride.rideDate = VDateTime{2025, 6, 2, 11, 15, 0, 0};
    ride.AddDefect({PRM_WIDTH, 2500, 8, 14});
    ride.Write(folder / "sample-2025-06-02.c4f");
}

// Loads the passport into a database that holds no direction yet, the new one of a first run; a database with
// passport data of its own is left as it is. True when it was loaded.
bool LoadPassport(const VRegisteredDatabase& description, const VApplicationDbAccount& account)
{
    VIBDatabase database;
    const std::string path = WStringToString(description.path);
    if (description.server.empty())
        database.ConnectEmbedded(path.c_str(), account.user.c_str(), account.password.c_str(), VConnectLogging::Quiet);
    else
        database.Connect(WStringToString(description.server).c_str(), path.c_str(), account.user.c_str(),
                         account.password.c_str(), VConnectLogging::Quiet);
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBDataHandlerParameter directions;
    database.ExecuteQuery(transaction, "select count(*) from adm_direction", directions);
    const bool empty = directions.GetRowCount() == 1 && ReadInt(directions, 0, 0) == 0;
    if (empty)
        database.RunSqlFile(transaction, TG_SAMPLE_PASSPORT, VScriptErrors::Stop);
    database.Commit(transaction);
    database.Disconnect();
    return empty;
}

int Run()
{
    const VDirectory& folders = VDirectory::Instance();
    wxFileConfig descriptions(wxEmptyString, wxEmptyString,
                              VFileName(folders.GetConfigDir(), L".databases").GetFullName(), wxEmptyString,
                              wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
    const VApplicationDbAccount account = ReadApplicationAccount(descriptions);
    const VRegisteredDatabase description = ParseDatabaseString(ReadOrCreateDatabaseDescription(
        descriptions, account, WStringToString(folders.GetSqlDir().GetFullName())));
    descriptions.Flush();
    const fs::path folder(platform::ToPath(description.ridesFolder));
    if (HoldsRides(folder))
    {
        std::printf("The ride folder %s holds rides already: no sample rides written\n", folder.c_str());
        return 0;
    }
    fs::create_directories(folder);
    const bool loaded = LoadPassport(description, account);
    WriteRides(folder);
    std::printf("Two sample rides written into %s%s\n", folder.c_str(),
                loaded ? ", their passport loaded into the new database" : "; the database keeps its own passport");
    return 0;
}
} // namespace

int main()
{
    platform::UseUserLocale();
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;
    try
    {
        return Run();
    }
    catch (const VException& error)
    {
        std::fprintf(stderr, "%s\n", WStringToString(error.GetFullText()).c_str());
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
    }
    return 1;
}
