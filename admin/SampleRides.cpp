// The sample rides of a first run, which scripts/run writes before it starts any program of the suite: when the ride
// folder of the database the programs open holds no ride yet, the two sample rides of the test kit (recording-car
// rides over the whole way of the test passport) are written into it, each with the curve marking of its curve, and
// the test passport of their direction is loaded into the database when it holds no direction yet (a new one). With
// the passport comes its repair project, fitted to the samples: the first ride is the ride before the repair, the
// second the ride after it, marked as the evaluation needs, so that the repair program evaluates it at once. Into
// such a database both samples then go as the workstation's user puts a ride there: evaluated ("Оценка ГРК" with the
// passport of the database on the ride date, its results saved into the file) and written with every kind of their
// results ("Занесение поездки в базу"), so that every program lists them. It prints in Russian the folder, each ride
// written and evaluated, and whether the passport was loaded or the database kept its own. The database is the one the
// programs would open; on a computer without one, the first-run database is made and registered here as every
// program makes it, the wait for it announced.
// No arguments; exit code 0 also when there was nothing to do.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include <wx/fileconf.h>
#include <wx/init.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/PlatformLocale.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/dataset/testkit/SampleRepair.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/RideWriter.h"
#include "calclib/detectors/VChainCurveWearBuilder.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "grlib/elements/CurveCardRenderer.h"
#include "grlib/sheets/SheetStageFactory.h"
#include "uilib/database/FirstRunDatabase.h"
#include "uilib/program/ProgramStart.h"
#include "uilib/program/VSettingsFile.h"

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

// The two sample rides of the test kit, each written with its curve marking and named on the output.
void WriteRides(const fs::path& folder)
{
    for (const testkit::VSampleRide& sample : testkit::SampleRides())
    {
        const fs::path path = folder / sample.fileName;
        sample.ride.Write(path);
        if (!testkit::WriteCurveMarking(path, sample.ride))
            throw VSIMPLE_EXCEPTION(L"Не удалось записать разметку кривых в файл " + platform::ToWide(path), L"");
        std::printf("Записан образец поездки: %s\n", path.c_str());
    }
}

// The option sets of the user's option files, as the workstation installs them at its start (a new user's files
// are made with the defaults).
void InstallOptions()
{
    InstallOptionSingleton<VCalcOptions>(GetOptionFilePath(L".calcoptions"));
    InstallOptionSingleton<VDetectOptions>(GetOptionFilePath(L".detectoptions"));
    InstallOptionSingleton<VExportOptions>(GetOptionFilePath(L".exportoptions"));
}

// The second sample is the ride after the repair of the passport: it gets the marks its evaluation reads.
void MarkRideAfterRepair(const fs::path& folder)
{
    const fs::path path = folder / testkit::SampleRides().at(1).fileName;
    std::wstring error;
    if (!testkit::MarkRideAfterRepair(path, error))
        throw VSIMPLE_EXCEPTION(L"Не удалось подготовить поездку после ремонта " + platform::ToWide(path), error);
    std::printf("Размечена поездка после образцового ремонта: %s\n", path.c_str());
}

void Connect(VIBDatabase& database, const VRegisteredDatabase& description, const VApplicationDbAccount& account)
{
    ConnectServerOrEmbedded(database, WStringToString(description.server), WStringToString(description.path),
                            account.user, account.password, VConnectLogging::Quiet);
}

// Loads the passport into a database that holds no direction yet, the new one of a first run; a database with
// passport data of its own is left as it is. True when it was loaded.
bool LoadPassport(VIBDatabase& database)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBTransactionGuard guard(database, transaction);
    VIBDataHandlerParameter directions;
    database.ExecuteQuery(transaction, "select count(*) from adm_direction", directions);
    const bool empty = directions.GetRowCount() == 1 && ReadInt(directions, 0, 0) == 0;
    if (empty)
    {
        database.RunSqlFile(transaction, TG_SAMPLE_PASSPORT, VScriptErrors::Stop);
        for (const std::string& statement : testkit::SampleRepairStatements())
            database.ExecuteSql(transaction, statement.c_str());
    }
    guard.Commit();
    return empty;
}

// "Оценка ГРК" of the ride with the passport of the database on its ride date, the results saved into the file.
void Evaluate(const fs::path& path, VIBDatabase& database, const VSheetStageFactory& sheets)
{
    const std::wstring file = platform::ToWide(path);
    const auto ride = std::make_unique<VDataSet>();
    if (!ride->OpenWithLosses(file, VFileOpenMode::Read) || !ride->LoadAprinfoFromDB(database, VDateTime()))
        throw VSIMPLE_EXCEPTION(L"Не удалось загрузить априорные данные для файла " + file, ride->GetLastError());
    std::vector<VBasicOverstepPtr> oversteps;
    std::vector<VKESPKmDataPtr> kms;
    std::vector<VPicture> images;
    std::wstring outputFolder, imageFolder;
    if (!RedecodeRide(true, false, false, *ride, ride->GetAprinfo(), nullptr, 0, UINT64_MAX, oversteps, kms, images,
                      outputFolder, imageFolder, sheets))
        throw VSIMPLE_EXCEPTION(L"Перешифровка файла " + file + L" завершена с ошибкой", L"");
    std::printf("Оценён образец поездки: %s\n", path.c_str());
}

// Both samples evaluated and written into the database with every kind of results the ride writer has, as a new
// user's "Занесение поездки в базу" offers them.
void EvaluateAndStoreRides(const fs::path& folder, const boost::shared_ptr<VIBDatabase>& database)
{
    const VSheetStageFactory sheets = MakeSheetStageFactory();
    std::vector<VFileName> files;
    for (const testkit::VSampleRide& sample : testkit::SampleRides())
    {
        Evaluate(folder / sample.fileName, *database, sheets);
        files.emplace_back(platform::ToWide(folder / sample.fileName));
    }
    std::set<int> kinds;
    for (const VMainWayStep& step : GetMainWaySteps())
        if (step.kind >= 0)
            kinds.insert(step.kind);
    std::vector<VFileName> written;
    const std::wstring errors = WriteRideToDatabase(database, files, false, false, kinds, written, {});
    if (!errors.empty() || written.size() != files.size())
        throw VSIMPLE_EXCEPTION(L"Образцы поездок не занесены в базу", errors);
    std::printf("Образцы поездок занесены в базу данных\n");
}

// What a first start tells, printed: the file set aside, and the database being made (the line before the wait).
VFirstRunTell PrintedTell()
{
    const auto print = [](const std::wstring& text) { std::printf("%s\n", WStringToString(text).c_str()); };
    return {print,
            [print](const std::wstring& text) -> std::shared_ptr<void>
            {
                print(text);
                std::fflush(stdout);
                return nullptr;
            }};
}

int Run()
{
    const VDirectory& folders = VDirectory::Instance();
    VSettingsFile descriptions(VFileName(folders.GetConfigDir(), L".databases").GetFullName());
    const VApplicationDbAccount account = ReadApplicationAccount(descriptions);
    const VRegisteredDatabase description = ParseDatabaseString(ReadOrCreateDatabaseDescription(
        descriptions, account, WStringToString(folders.GetSqlDir().GetFullName()), PrintedTell()));
    descriptions.Flush();
    const fs::path folder(platform::ToPath(description.ridesFolder));
    std::printf("Папка поездок: %s\n", folder.c_str());
    if (HoldsRides(folder))
    {
        std::printf("В папке поездок уже есть поездки: образцы не записаны\n");
        return 0;
    }
    fs::create_directories(folder);
    const auto database = boost::make_shared<VIBDatabase>();
    Connect(*database, description, account);
    const bool loaded = LoadPassport(*database);
    std::printf(loaded ? "Тестовый паспорт загружен в новую базу данных\n"
                       : "В базе данных свой паспорт: тестовый паспорт не загружен\n");
    InstallOptions();
    WriteRides(folder);
    if (loaded)
    {
        MarkRideAfterRepair(folder);
        EvaluateAndStoreRides(folder, database);
    }
    database->Disconnect();
    return 0;
}
} // namespace

int main()
{
    PrepareProgramEnvironment();
    platform::UseUserLocale();
    StartProgramWithoutWindow();
    wxInitializer toolkit;
    if (!toolkit.IsOk())
        return 1;
    // The rides are evaluated and written as the workstation does it: the wear oversteps of a marked curve from the
    // detector chain, the curve rows with the curve's card.
    InstallChainCurveWearBuilder();
    InstallCurveCardRenderer();
    try
    {
        return Run();
    }
    catch (...)
    {
        std::fprintf(stderr, "%s\n", WStringToString(CurrentErrorText(VErrorText::FullText)).c_str());
    }
    return 1;
}
