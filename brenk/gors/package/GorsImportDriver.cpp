#include "brenk/gors/package/GorsImportDriver.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/gors/package/GorsAdministrationImport.h"
#include "brenk/gors/package/GorsCurvePointImport.h"
#include "brenk/gors/package/GorsDirectionWayImport.h"
#include "brenk/gors/package/GorsKilometreImport.h"
#include "brenk/gors/package/GorsRepairImport.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/GorsSpeedImport.h"
#include "brenk/gors/package/GorsStationImport.h"
#include "brenk/gors/package/GorsStructureImport.h"
#include "brenk/gors/package/GorsSwitchImport.h"
#include "brenk/gors/package/ImportSummaryBox.h"
#include "brenk/gors/package/VGorsPackageChecks.h"
#include "brenk/passport/ImportConnectionLoss.h"
#include "brenk/passport/ImportHoldTable.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PeriodKeys.h"
#include "brenk/passport/VBpdPackageReader.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/VPackageSnapshot.h"
#include "brenk/passport/VSrvReporter.h"
#include "brenk/passport/WayChangeRecords.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dbfunc/VWrittenTableStatistics.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBKeptStatements.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"

#include <boost/format.hpp>

#include <wx/msgdlg.h>

#include <limits>
#include <optional>
#include <stdexcept>
#include <stop_token>

namespace
{
// The number of this import: one below the smallest GORS number of SRV_REPORT, -1 where the table holds none; none
// when the numbers below are used up (SRV_REPORT keeps 16-bit numbers). The GORS imports number their runs downward
// from -1 and the EKASUI imports theirs upward from 1: the EKASUI numbers, and the 0 of neither, are left out, so that
// a table of EKASUI imports alone gives the first GORS number, never 0 or one of theirs.
std::optional<std::int32_t> NextImportNumber(VIBDatabase& database, VIBTransaction& transaction)
{
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction, "select min(import_num) from srv_report where import_num < 0", rows);
    const VIBField& smallest = rows.GetField(0, 0);
    if (smallest.IsNull())
        return -1;
    const std::int64_t number = smallest.GetInt() - 1;
    if (number < std::numeric_limits<std::int16_t>::min())
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

// The modes are the entries of the import dialog's filter, as the engine's scopes are.
static_assert(static_cast<int>(VGorsImportMode::MainOnly) == static_cast<int>(VImportScope::MainOnly) &&
              static_cast<int>(VGorsImportMode::StationOnly) == static_cast<int>(VImportScope::StationOnly) &&
              static_cast<int>(VGorsImportMode::OneDirection) == static_cast<int>(VImportScope::OneWay));

// Commits and starts the transaction again, so that its work is saved and the transaction goes on.
void CommitAndGoOn(VIBDatabase& database, VIBTransaction& transaction)
{
    database.Commit(transaction);
    database.StartTransaction(transaction);
}

// The worker of one importer: the driver looks at its counts at least every poll wait until its work ends.
class VGorsWorker : public VImportWorker
{
public:
    VGorsWorker(VGorsImportContext& context, VImportCounter& counter, const VGorsImporter& importer)
        : context(context), counter(counter), importer(importer)
    {
    }

    void Work(std::stop_token stop) noexcept override { RunGorsImporter(context, counter, importer, stop); }
    bool WaitForStart() override { return true; }
    bool WaitForEnd() override { return counter.WaitForFinish(context.pollWait); }
    void Joined() override
    {
        if (!counter.Look().started)
            VLogStream(LogLevelError) << L"Поточная функция импорта остановлена при попытке запуска";
    }

private:
    VGorsImportContext& context;
    VImportCounter& counter;
    const VGorsImporter& importer;
};

// What the driver's work between the steps uses.
struct VGorsDriverRun
{
    wxWindow* parent;
    VGorsImportContext& context;
    VIBTransaction& transaction;
    std::unique_ptr<VSrvReporter>& reporter;
    VWrittenTableStatistics& statistics;
    // The entity of the driver's rows: "import_gors", then "import" from the kilometres on.
    std::string entity = "import_gors";
};

// How long the removal of the ways waits for a row that another transaction holds.
constexpr unsigned char WayRemovalLockSeconds = 5;

// How many rows of the query (the way's id bound) refer to the ways.
std::int64_t CountOverWays(VIBDatabase& database, VIBTransaction& transaction, const char* query,
                           const std::vector<std::pair<std::wstring, std::int64_t>>& ways)
{
    std::int64_t count = 0;
    for (const auto& way : ways)
    {
        VIBDataHandlerParameter rows;
        database.QueryCachedWithParams(transaction, query, {MakeInt64Param(way.second)}, rows);
        count += rows.GetField(0, 0).GetInt();
    }
    return count;
}

// The question before the ways that the package no longer gives go: it names the ways and counts what goes or
// loses its way with them beside their passport rows: every repair project (with all under it), among them those
// evaluated and those that users made (no package gave them an id), the EKASUI way codes, the speed projects and
// the rides.
std::wstring WayRemovalQuestion(VIBDatabase& database, VIBTransaction& transaction,
                                const std::vector<std::pair<std::wstring, std::int64_t>>& ways)
{
    std::wstring names;
    for (const auto& way : ways)
        names += (names.empty() ? L"" : L", ") + way.first;
    const auto count = [&](const char* query) { return CountOverWays(database, transaction, query, ways); };
    return (boost::wformat(L"Пакет не содержит путей, которые хранятся в БД: %s.\nС ними будут удалены их "
                           L"паспортные данные, а также ремонтов: %d (из них с оценками: %d, созданных "
                           L"пользователями: %d), кодов путей ЕКАСУИ: %d, проектов скоростей: %d; поездок, которые "
                           L"потеряют путь: %d.\nУдалить эти пути?") %
            names % count("select count(*) from repair_project p where p.adm_way_id = ?") %
            count("select count(*) from repair_project p where p.adm_way_id = ? and exists (select 1 from "
                  "repair_estim e where e.repair_project_id = p.id)") %
            count("select count(*) from repair_project p where p.adm_way_id = ? and p.bpd_id is null") %
            count("select count(*) from adm_ekasui_code c where c.adm_way_id = ?") %
            count("select count(*) from speed_project p where p.adm_way_id = ?") %
            count("select count(*) from msr_trail t where t.adm_way_id = ?"))
        .str();
}

// The ways of the package road that a clearing import found no longer in the package go after the question, and
// leave the context's way table; "Нет" keeps them and all that refers to them. The question is read in a
// transaction that ends before it is asked, so that nothing is held while the user thinks; the ways then go in a
// transaction of their own that locks them and deletes them only when the question it reads again is the one that
// the user answered: what changed meanwhile is asked anew.
void RemoveWaysNotGiven(VGorsDriverRun& run)
{
    VGorsImportContext& context = run.context;
    auto ways = std::move(context.waysNotGiven);
    context.waysNotGiven.clear();
    if (ways.empty())
        return;
    VIBDatabase& database = *context.database;
    std::wstring question;
    {
        VIBTransaction reading;
        database.StartReadOnlyTransaction(reading);
        VIBTransactionGuard end(database, reading);
        question = WayRemovalQuestion(database, reading, ways);
    }
    for (;;)
    {
        const bool remove = context.confirmWayRemoval
                                ? context.confirmWayRemoval(question)
                                : VMessageBox(question, L"Импорт данных из БПД ГОРС",
                                              wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, run.parent) == wxID_YES;
        if (!remove)
        {
            run.reporter->ReportInfo(L"Пути, которых нет в пакете, сохранены: " + std::to_wstring(ways.size()));
            context.AppendSummary(L"путей, которых нет в пакете, сохранено: " + std::to_wstring(ways.size()));
            return;
        }
        // The question is on the GUI thread: a way or a row under it that another transaction holds is waited
        // for a few seconds, not without end, and then the ways stay, as they do when a row that refers to them
        // came after the question was read again.
        VIBTransaction transaction;
        database.StartTransactionWaitingAtMost(transaction, WayRemovalLockSeconds);
        VIBTransactionGuard exit(database, transaction);
        try
        {
            // The ways that are still there, locked against every change until the delete is committed.
            std::vector<std::pair<std::wstring, std::int64_t>> present;
            for (const auto& way : ways)
            {
                VIBDataHandlerParameter rows;
                database.QueryCachedWithParams(transaction, "select id from adm_way where id = ? with lock",
                                               {MakeInt64Param(way.second)}, rows);
                if (rows.GetRowCount() != 0)
                    present.push_back(way);
            }
            const std::wstring now =
                present.empty() ? std::wstring() : WayRemovalQuestion(database, transaction, present);
            if (now != question)
            {
                ways = std::move(present);
                if (ways.empty())
                    return;
                question = now;
                continue;
            }
            for (const auto& way : ways)
                database.ExecuteCachedWithParams(transaction, "delete from adm_way where id = ?",
                                                 {MakeInt64Param(way.second)});
            exit.Commit();
            break;
        }
        catch (const VIBException& error)
        {
            // A way held, or a row that refers to it added by a transaction that this one does not see (the
            // cascade refuses to pass over it): another user works on the ways.
            if (!error.HasCode(isc_lock_timeout) && !error.HasCode(isc_update_conflict) &&
                !error.HasCode(isc_foreign_key))
                throw;
            VLogStream(LogLevelError) << error.GetFullText();
            const std::wstring kept =
                L"Пути, которых нет в пакете, заняты другим пользователем и сохранены: " + std::to_wstring(ways.size());
            run.reporter->Report(VSrvKind::Error, srv_code::InsertRefused, kept);
            context.AppendSummary(L"путей, которых нет в пакете, занятых другим пользователем, сохранено: " +
                                  std::to_wstring(ways.size()));
            // What the user asked for is not done.
            context.refusedRows += static_cast<std::int32_t>(ways.size());
            return;
        }
    }
    for (const auto& way : ways)
        context.ways.erase(way.first);
    context.AppendSummary(L"путей, которых нет в пакете, удалено: " + std::to_wstring(ways.size()));
}

// After the ways: the ways that the package no longer gives removed when the user says so, the context's tables
// read anew; the kilometres' absolute starts are cleared (not in the driver's transaction, begun before the ways
// were removed) and computed anew after the administrative structure. A refusal of any of this work between the steps
// is shown and the run goes on; a connection lost ends the run there (ShowingRefusalsBetweenSteps).
void AfterWays(VGorsDriverRun& run)
{
    VIBDatabase& database = *run.context.database;
    ShowingRefusalsBetweenSteps(run.parent, database, [&run] { RemoveWaysNotGiven(run); });
    ShowingRefusalsBetweenSteps(run.parent, database, [&run] { ReadGorsTables(run.context); });
    ShowingRefusalsBetweenSteps(run.parent, database, [&run] { ClearKmStarts(run.context.database); });
}

// After the kilometres: the statistics of the indexes of the tables that the run has written so far; the driver's
// rows carry the entity "import" from now on.
void AfterKilometres(VGorsDriverRun& run)
{
    ShowingRefusalsBetweenSteps(run.parent, *run.context.database, [&run] { run.statistics.RenewWritten(); });
    VGorsImportContext& context = run.context;
    run.entity = "import";
    run.reporter = std::make_unique<VSrvReporter>(false, context.importNumber, run.entity, context.database,
                                                  run.transaction, &context.ways, &context.auditRefused);
}

void AfterAdministration(VGorsDriverRun& run)
{
    ShowingRefusalsBetweenSteps(run.parent, *run.context.database,
                                [&run] { RecalculateKmStarts(run.context.database); });
}

// One importer of the run with the driver's work that follows it.
struct VGorsStepRecord
{
    const VGorsImporter* importer;
    void (*after)(VGorsDriverRun& run);
};

// The importers in the order in which they run.
const std::vector<VGorsStepRecord>& GorsSteps()
{
    static const std::vector<VGorsStepRecord> steps{{&GorsDirectionImporter(), nullptr},
                                                    {&GorsWayImporter(), AfterWays},
                                                    {&GorsKilometreImporter(), AfterKilometres},
                                                    {&GorsAdministrationImporter(), AfterAdministration},
                                                    {&GorsStructureImporter(), nullptr},
                                                    {&GorsStationImporter(), nullptr},
                                                    {&GorsSwitchImporter(), nullptr},
                                                    {&GorsSpeedImporter(), nullptr},
                                                    {&GorsCrosstieImporter(), nullptr},
                                                    {&GorsLeftSideImporter(), nullptr},
                                                    {&GorsWayCategoryImporter(), nullptr},
                                                    {&GorsRailsBraceImporter(), nullptr},
                                                    {&GorsBoltslotImporter(), nullptr},
                                                    {&GorsLongRailsImporter(), nullptr},
                                                    {&GorsRailsSectionsImporter(), nullptr},
                                                    {&GorsRepairImporter(), nullptr},
                                                    {&GorsCurvePointImporter(), nullptr}};
    return steps;
}

// The directions and ways cleared first take every way's passport rows with them: the clearing waits until the
// directions and ways that replace them are there and every package of the folder has been read whole. Otherwise
// the box names the files and nothing runs.
bool WholeForClearing(wxWindow* parent, const std::wstring& folder)
{
    std::vector<std::wstring> lines;
    for (const wchar_t* first : {L"UP.00.xml", L"WAY.00.xml"})
        if (!FindPackageFile(platform::ToPath(folder), first))
            lines.push_back(std::wstring(L"Файл ") + first + L" не существует.");
    for (const VPackageFileProblem& problem : CheckPackageFolder(folder))
        lines.push_back(PackageFileProblemText(problem));
    if (lines.empty())
        return true;
    std::wstring text = L"Пакет загружен не полностью. Направления-пути и данные не очищены, импорт не выполнен.";
    for (const std::wstring& line : lines)
        text += L"\n" + line;
    VLogStream(LogLevelError) << text;
    ShowErrorMessage(text, parent);
    return false;
}

// The steps of the engine: the checked importers run, every hook runs.
std::vector<VImportStep> EngineSteps(VGorsDriverRun& run, const std::vector<bool>& checked)
{
    std::vector<VImportStep> steps;
    for (std::size_t index = 0; index < GorsSteps().size(); ++index)
    {
        const VGorsStepRecord& record = GorsSteps()[index];
        const VGorsImporter& importer = *record.importer;
        VImportStep step;
        step.name = importer.title;
        step.preparing = importer.preparing;
        step.labels = {importer.running};
        if (index < checked.size() && checked[index])
            step.worker = [&run, &importer](VImportCounter& counter)
            { return std::make_unique<VGorsWorker>(run.context, counter, importer); };
        if (record.after != nullptr)
            step.after = [&run, after = record.after] { after(run); };
        steps.push_back(std::move(step));
    }
    return steps;
}
} // namespace

const std::vector<const VGorsImporter*>& GorsImporters()
{
    static const std::vector<const VGorsImporter*> importers = []
    {
        std::vector<const VGorsImporter*> records;
        for (const VGorsStepRecord& step : GorsSteps())
            records.push_back(step.importer);
        return records;
    }();
    return importers;
}

void ReadGorsTables(VGorsImportContext& context)
{
    VIBTransaction reading;
    context.database->StartReadOnlyTransaction(reading);
    VIBTransactionGuard exit(*context.database, reading);
    VIBDataHandlerParameter ways;
    context.database->ExecuteQuery(reading,
                                   "select d.code, w.code, w.id from adm_way w left join adm_direction d on "
                                   "w.adm_direction_id = d.id order by d.code, w.code",
                                   ways);
    for (std::size_t row = 0; row < ways.GetRowCount(); ++row)
        context.ways.emplace(ReadText(ways, row, 0) + L" - " + ReadText(ways, row, 1),
                             static_cast<std::int32_t>(ways.GetField(row, 2).GetInt()));
    VIBDataHandlerParameter directions;
    context.database->ExecuteQuery(reading, "select d.code, d.enu_dir_type_id, d.name from adm_direction d",
                                   directions);
    for (std::size_t row = 0; row < directions.GetRowCount(); ++row)
    {
        const std::wstring code = ReadText(directions, row, 0);
        const VIBField& type = directions.GetField(row, 1);
        context.directionTypes.emplace(code, type.IsNull() ? gors_direction::Other
                                                           : static_cast<std::int32_t>(type.GetInt()));
        context.directionNames.emplace(code, ReadText(directions, row, 2));
    }
}

bool RunGorsImport(wxWindow* parent, VGorsImportContext& context, const std::vector<bool>& checked,
                   const std::function<bool()>& confirmPendingChanges)
{
    VIBTransaction* main = context.mainTransaction.get();
    if (main != nullptr && main->handle != 0 && main->executed && !confirmPendingChanges())
        return false;
    // The package as it is now, copied once: a file that changes or breaks off while the import runs changes
    // nothing of what the import checked and writes.
    const VPackageSnapshot snapshot(platform::ToPath(context.folder));
    const VSnapshotFolderName reading(context.folder, snapshot);
    const bool clearsWays = checked.size() > 1 && (checked[0] || checked[1]);
    if (context.clearDirectionsAndWays && clearsWays && !WholeForClearing(parent, context.folder))
        return false;
    // Clearing keeps the row of a way that the package gives again, and with it the way's passport rows, which went
    // with the way before: the package's rows replace them, as when the data is cleared.
    if (context.clearDirectionsAndWays && clearsWays)
        context.clearData = true;
    // The checked importers' packages are read to their ends while the driver prepares the run and the first steps
    // run.
    std::vector<const VGorsImporter*> reads;
    for (std::size_t index = 0; index < checked.size() && index < GorsImporters().size(); ++index)
        if (checked[index])
            reads.push_back(GorsImporters()[index]);
    const VGorsPackageChecks packages(context, reads);
    VImportRun run;
    VIBDatabase& database = *context.database;
    // A database of an earlier release gets the unique keys of its periods, today's records of a way's change and
    // the table of the ways that imports keep first, in transactions of their own.
    if (const std::wstring told = BringUpPeriodKeys(database); !told.empty())
        context.AppendSummary(told);
    bool todays = true;
    if (const std::wstring told = BringUpWayChangeRecords(database, &todays); !told.empty())
        context.AppendSummary(told);
    if (const std::wstring told = BringUpImportHoldTable(database); !told.empty())
        context.AppendSummary(told);
    // The run's transactions, the importers' and the driver's, prepare each of their texts once.
    const VIBKeptStatements kept(database);
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBTransactionGuard exit(database, transaction);

    // What the run stores before its steps, refused, is told under the summary's lines as a refused check of an
    // EKASUI package is; a connection lost meanwhile goes on to the caller, which connects again.
    std::unique_ptr<VSrvReporter> reporter;
    if (!CheckingThePackage(
            parent, [&context] { return context.Summary(); },
            [&]
            {
                const std::optional<std::int32_t> number = NextImportNumber(database, transaction);
                if (!number)
                    throw std::runtime_error(WStringToString(L"номера импорта ГОРС исчерпаны"));
                context.importNumber = *number;
                // The counts of this run alone, whatever an earlier run over the context left.
                context.keptStored = 0;
                context.refusedRows = 0;
                context.auditRefused = {};
                reporter = std::make_unique<VSrvReporter>(false, context.importNumber, "import_gors", context.database,
                                                          transaction, &context.ways, &context.auditRefused);
                ReportImportMode(*reporter, static_cast<VImportScope>(context.mode), context.chosenDirectionCode,
                                 context.chosenWayCode);
                StoreDefaultKmLength(context.database, transaction, MakeInt32Param(context.kilometreLength));
            },
            &database))
        return false;
    // A run cut short between its ways and its administrative structure left the kilometres' starts cleared: the
    // empty ones are computed again before this run goes on, committed with the run's opening rows by the commit
    // that ends their computation and keeps the transaction (one commit, not two); when the database refuses it, the
    // opening rows are committed alone, and a connection lost goes on to the caller (ShowingRefusalsBetweenSteps).
    if (!ShowingRefusalsBetweenSteps(parent, database,
                                     [&context, &transaction] { RecalcNstKmAbsStart(context.database, transaction); }))
        CommitAndGoOn(database, transaction);

    std::string entity;
    {
        VProgressWindow progress(2, L"Импорт данных из БПД ГОРС", false, parent);
        // The audit rows that each step writes are read by no statement of the import.
        VWrittenTableStatistics statistics(database, nullptr, {SrvReportTable});
        VGorsDriverRun driver{parent, context, transaction, reporter, statistics};
        // A table whose size a step changed by much has its indexes' statistics renewed before the next step plans
        // its statements; a failure of that is logged and the run goes on.
        run.AfterEachStep([&statistics] { statistics.RenewChanged(); });
        // A connection that the server ended or the network lost ends the run at the step that met it.
        run.EndWhen(EndsWhenConnectionLost(database));
        // The window has no cancel button: the run goes through unless an importer does not start or the program
        // is asked to end (SIGTERM), when the summary names the step it reached.
        run.Run(progress, EngineSteps(driver, checked));
        entity = driver.entity;
    }

    // The summary goes in a transaction of its own that sees what the run committed, over a connection made again
    // when the run lost its own; a database that refuses the commit or the new transaction (a full disk) is told with
    // the summary, which it keeps from being stored.
    reporter.reset();
    if (!BeginTheSummary(
            database, transaction, main, context, run,
            [&]
            {
                reporter = std::make_unique<VSrvReporter>(false, context.importNumber, entity, context.database,
                                                          transaction, &context.ways, &context.auditRefused);
            },
            ImportSummaryBox(parent, false)))
    {
        if (run.EndedEarly())
            KmStartsAfterTheRun(parent, context.database, false);
        return true;
    }
    // Rows refused, stored rows kept because their replacements were refused, steps not run, or triggers of the last
    // release that another program kept from being brought up: the run is not done, and the box says so.
    const bool done = context.keptStored == 0 && context.refusedRows == 0 && !run.EndedEarly() && todays;
    // A drop while the summary is stored is told in its box alone.
    const bool stored = ReportImportSummary(
        run.Summary(context.Summary()), *reporter,
        [&]
        {
            reporter.reset();
            exit.Commit();
        },
        ImportSummaryBox(parent, done), ImportSummaryBox(parent, false));
    // A run ended between its ways, whose step cleared the kilometres' starts, and its administrative structure,
    // whose step computes them, has them computed again at its end.
    if (run.EndedEarly())
        KmStartsAfterTheRun(parent, context.database, stored);
    // The main window's transaction where it ran a statement (the edits that the user let the import commit),
    // committed so that it sees the new data, and begun again; a refused commit is told after the summary as the end
    // not saved, a refused beginning as the import saved without the window's next transaction. One that ran none
    // holds nothing to keep, and its end would only wait for the disk: the window ends it when it reads the new data.
    if (stored && main != nullptr && main->handle != 0 && main->executed &&
        AfterTheSummary(parent, [&database, main] { database.Commit(*main); }))
        BeginAfterTheImport(parent, [&database, main] { database.StartTransaction(*main); });
    return true;
}
