// The sample rides of a first run, which scripts/run writes before it starts any program of the suite: when the ride
// folder of the database the programs open holds no ride yet, the two sample rides of the test kit (recording-car
// rides over the whole way of the test passport) are written into it, and the test passport of their direction is
// loaded into the database when it holds no direction yet (a new one). With the passport comes its repair project,
// fitted to the samples: the first ride is the ride before the repair, the second the ride after it, marked as the
// evaluation needs, so that the repair program evaluates it at once. It prints the folder, each ride written and
// whether the passport was loaded or the database kept its own. The database is the one the programs would open; on
// a computer without one, the first-run database is made and registered here as every program makes it.
// No arguments; exit code 0 also when there was nothing to do.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include <wx/fileconf.h>
#include <wx/init.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/PlatformLocale.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/dataset/testkit/SampleRepair.h"
#include "calclib/options/VCalcOptions.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/database/FirstRunDatabase.h"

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

// The two sample rides of the test kit, each written and named on the output.
void WriteRides(const fs::path& folder)
{
    for (const testkit::VSampleRide& sample : testkit::SampleRides())
    {
        const fs::path path = folder / sample.fileName;
        sample.ride.Write(path);
        std::printf("Sample ride written: %s\n", path.c_str());
    }
}

// The second sample is the ride after the repair of the passport: it gets the marks its evaluation reads.
void MarkRideAfterRepair(const fs::path& folder)
{
    VCalcOptions::Instance().SetDefaults();
    VCalcOptions::SetInitialized();
    const fs::path path = folder / testkit::SampleRides().at(1).fileName;
    std::wstring error;
    if (!testkit::MarkRideAfterRepair(path, error))
        throw VSIMPLE_EXCEPTION(L"Не удалось подготовить поездку после ремонта " + platform::ToWide(path), error);
    std::printf("The ride after the sample repair marked: %s\n", path.c_str());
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
    {
        database.RunSqlFile(transaction, TG_SAMPLE_PASSPORT, VScriptErrors::Stop);
        for (const std::string& statement : testkit::SampleRepairStatements())
            database.ExecuteSql(transaction, statement.c_str());
    }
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
    std::printf("Ride folder: %s\n", folder.c_str());
    if (HoldsRides(folder))
    {
        std::printf("The ride folder holds rides already: no sample rides written\n");
        return 0;
    }
    fs::create_directories(folder);
    const bool loaded = LoadPassport(description, account);
    std::printf(loaded ? "The test passport loaded into the new database\n"
                       : "The database keeps its own passport: the test passport not loaded\n");
    WriteRides(folder);
    if (loaded)
        MarkRideAfterRepair(folder);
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
