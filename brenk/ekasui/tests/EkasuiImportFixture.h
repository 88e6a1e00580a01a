#pragma once

// The fixture of the EKASUI driver's tests over the suite's database on the real server: the package of two
// directions and their ways in a Cyrillic folder, the import context and its test display.

#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/EkasuiImportDriver.h"
#include "brenk/ekasui/EkasuiImporters.h"
#include "brenk/ekasui/VImportFromEKASUIDialog.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/tests/PassportDialogTest.h"
#include "brenk/testkit/EkasuiPackageTestData.h"
#include "brenk/testkit/PassportTestData.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "uilib/common/tests/DialogDriving.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/tests/VSuiteDatabase.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/frame.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <thread>

inline const std::vector<VGorsRow> Directions{
    {{"UP_NOM", "100"}, {"NAME", "Москва — Тверь"}, {"TYPE", "Направление"}, {"SITEID", "17"}},
    {{"UP_NOM", "Ст'1"}, {"NAME", "Станция 'Б'"}, {"TYPE", "Станция"}, {"SITEID", "17"}},
};
// The ways of UP.xml's direction and station, of its road as an export names it.
inline const std::vector<VGorsRow> Ways{{{"UP_NOM", "100"}, {"NOM", "1"}, {"SITEID", "17"}},
                                        {{"UP_NOM", "Ст'1"}, {"NOM", "2"}, {"SITEID", "17"}}};

class EkasuiImport : public VPassportDialogTest
{
protected:
    EkasuiImport() : VPassportDialogTest("пакет ЕКАСУИ") {}
    void SetUp() override
    {
        EnsureWxStarted();
        const auto& settings = VSuiteDatabase::Instance().Settings();
        SetServiceAdminAccount({settings.user, settings.password});
        // The index statistics connect again with the application account.
        SetApplicationDbAccount({settings.user, settings.password});
        VSuiteDatabase::Instance().Run({"delete from srv_report", "delete from srv_ekasui", "delete from adm_direction",
                                        "delete from adm_road", "delete from srv_options",
                                        "insert into srv_options (default_km_length) values (1000)"});
        OpenTheEditor();
        WriteEkasuiRows(folder / "UP.xml", "UP", Directions, "2024-05-01T10:20:30");
        WriteEkasuiRows(folder / "WAY.XML", "WAY", Ways);
    }
    // A context as the dialog leaves it after "XML-FULL" or "XML-UPDATE".
    VEkasuiImportContext& Context(const std::wstring& name, bool update)
    {
        context = std::make_unique<VEkasuiImportContext>();
        context->folder = platform::ToWide(folder);
        context->packageName = name;
        context->database = database;
        context->mainTransaction = transaction;
        context->updateMode = update;
        const auto& settings = VSuiteDatabase::Instance().Settings();
        context->applicationUser = settings.user;
        context->applicationPassword = settings.password;
        return *context;
    }
    // The driver over the context with the slots checked (every one unless told); the boxes it showed, each
    // answered Yes.
    std::vector<VShownDialog> Run(const std::vector<VEkasuiImporter>& importers,
                                  const std::vector<bool>& checked = std::vector<bool>(27, true))
    {
        VModalDialogRecorder boxes(wxID_YES);
        EXPECT_TRUE(RunEkasuiImport(frame, *context, checked, importers, [] { return true; }));
        return boxes.GetDialogs();
    }
    // The package of the test kit in place of the fixture's files, over the road 17 with the package's station.
    void WriteKitPackage(const std::map<std::string, std::vector<VGorsRow>>& rows,
                         const std::string& versionDate = "2024-05-01T10:20:30")
    {
        std::filesystem::remove_all(folder);
        WriteEkasuiTestPackage(folder, rows, versionDate);
    }
    void AddKitRoad()
    {
        VSuiteDatabase::Instance().Run(
            {"delete from adm_station", "delete from adm_ekasui_code",
             "insert into adm_road (code, name, start_date) values ('17', 'Московская', '2000-01-01')",
             "insert into adm_station (code, name, adm_road_id) select '123456', 'Станция А', id from adm_road "
             "where code = '17'"});
    }
    // Road 17 with a way (way 1 of direction 100) whose kilometre 3 is 1,200 m long from 2000, committed: a run clears
    // and computes again the kilometre's start.
    void AddRoadWithAKilometre()
    {
        VSuiteDatabase::Instance().Run(
            {"insert into adm_road (code, name) values ('17', 'Московская')",
             "insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
             "insert into adm_way (adm_direction_id, code) select id, '1' from adm_direction",
             "insert into tpl_nst_km_period (adm_way_id, start_date) select id, '2000-01-01' from adm_way",
             "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) select id, 3, 0, 1200, 1200 from "
             "tpl_nst_km_period"});
    }
    // The transactions that a run of the importers over the package of road 17 started: the server's transaction
    // numbers before and after it, each read in a transaction of its own.
    long long TransactionsOfARun(const std::vector<VEkasuiImporter>& importers)
    {
        const auto transactions = [this]
        { return std::stoll(Rows("select current_transaction from rdb$database").front()); };
        const long long before = transactions();
        Context(L"bpd_17_2024-05-01", false);
        Run(importers);
        return transactions() - before;
    }
    std::vector<std::string> Audit()
    {
        return Rows("select type_bug || '|' || code_bug || '|' || description from srv_report order by id");
    }

    std::unique_ptr<VEkasuiImportContext> context;
};

// An importer of slot 15 that reads WAY.xml's count into the summary and writes one audit row.
inline VEkasuiImporter CountingImporter()
{
    return {15,
            L"ImportCounting",
            L"way",
            L"Подготовка...",
            {L"Импорт: "},
            false,
            [](VEkasuiImportContext& context, VIBTransaction& transaction)
            {
                context.Progress().Start(3000);
                context.Progress().Advance(3000);
                VSrvReporter reporter(context.updateMode, context.importNumber, "way", context.database, transaction,
                                      &context.ways);
                reporter.Report(VSrvKind::Error, -17, L"Путь не найден", L"Ст'1", L"2");
                context.AppendSummary(L"путей: 2 из 2");
                context.database->Commit(transaction);
            }};
}

// An importer of slot 7 (the sleeper types) that inserts the direction "X" in its transaction, then does the rest.
inline VEkasuiImporter DirectionWriter(const wchar_t* name,
                                       std::function<void(VEkasuiImportContext&, VIBTransaction&)> rest)
{
    return {7,
            name,
            L"gb",
            L"",
            {L""},
            false,
            [rest](VEkasuiImportContext& context, VIBTransaction& transaction)
            {
                context.database->ExecuteImmediate(transaction,
                                                   "insert into adm_direction (code, name) values ('X', 'X')");
                rest(context, transaction);
            }};
}

// A direction writer whose connection the server ends under it (then, when asked, a commit over the connection gone).
inline VEkasuiImporter ConnectionDropper(bool commitAfter)
{
    return DirectionWriter(L"ImportDropped",
                           [commitAfter](VEkasuiImportContext& context, VIBTransaction& transaction)
                           {
                               const std::wstring id = QueryFirstValue(context.database, transaction,
                                                                       "select current_connection from rdb$database");
                               VSuiteDatabase::Instance().Run(
                                   {"delete from mon$attachments where mon$attachment_id = " + WStringToUtf8(id)});
                               if (commitAfter)
                                   context.database->Commit(transaction);
                           });
}
