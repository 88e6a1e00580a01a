#include "brenk/ekasui/EkasuiImportDriver.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImportStructure.h"
#include "brenk/ekasui/EkasuiPackageChecks.h"
#include "brenk/ekasui/EkasuiRoadColumns.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/gors/package/ImportSummaryBox.h"
#include "brenk/passport/ImportConnectionLoss.h"
#include "brenk/passport/ImportHoldTable.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/PeriodKeys.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/VPackageSnapshot.h"
#include "brenk/passport/VSrvReporter.h"
#include "brenk/passport/WayChangeRecords.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dbfunc/VWrittenTableStatistics.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBKeptStatements.h"
#include "dblib/dblib/VIBSavepoint.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/VProgressWindow.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/format.hpp>

#include <wx/msgdlg.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <optional>
#include <stop_token>

namespace
{
bool Active(const VIBTransaction* transaction)
{
    return transaction != nullptr && transaction->handle != 0;
}

std::unique_ptr<VSrvReporter> DriverReporter(VEkasuiImportContext& context, VIBTransaction& transaction)
{
    return std::make_unique<VSrvReporter>(context.updateMode, context.importNumber, "import", context.database,
                                          transaction, &context.ways, &context.auditRefused);
}

// The worker of one importer: the start handshake, then the driver looks at its counts at least every progress
// poll and at once when it ends.
class VEkasuiWorker : public VImportWorker
{
public:
    VEkasuiWorker(VEkasuiImportContext& context, VImportCounter& counter, const VEkasuiImporter& importer)
        : context(context), counter(counter), importer(importer)
    {
        // No importer thread exists yet.
        context.ResetForImporter();
    }

    void Work(std::stop_token stop) noexcept override { RunEkasuiImporter(stop, context, counter, importer); }
    bool WaitForStart() override
    {
        if (!context.WaitForStart(context.startTimeout))
            return false;
        context.Go();
        return true;
    }
    bool WaitForEnd() override { return counter.WaitForFinish(context.progressPoll); }
    void Joined() override {}

private:
    VEkasuiImportContext& context;
    VImportCounter& counter;
    const VEkasuiImporter& importer;
};

// The audit row of an importer whose file the package lacks: its entity and its text.
struct VMissingFile
{
    std::string entity;
    std::wstring text;
};

// What the driver's work between the slots uses.
struct VEkasuiDriverRun
{
    wxWindow* parent;
    VEkasuiImportContext& context;
    VIBTransaction& transaction;
    std::unique_ptr<VSrvReporter>& reporter;
    VWrittenTableStatistics& statistics;
    // The writer of the audit rows of the importers whose files the package lacks, in the driver's transaction;
    // made at the first of them. Its rows wait until a worker comes after them (SendMissingFileRows) or the last step
    // ends, then go together; those of a run ended earlier go when the writer goes with the run. The driver's commit
    // on its way to the summary keeps them: no commit of their own between the steps.
    std::unique_ptr<VSrvReporter> missing;
    // The rows written, so that a connection lost before that commit, which takes them with it, has them written
    // again over the connection made again (WriteMissingAgain).
    std::vector<VMissingFile>& missingFiles;
};

// The index statistics of the tables that an entity importer changed by much, renewed in its transaction before the
// commit that ends its rows: no commit of their own between the steps (only the read-only look of whether another
// program holds them, where a table is due). A look there that went through
// stands for the look after that step once the commit holds; one that failed, or whose commit failed, leaves the
// tables it found due to the look after the step.
class VRenewedAtLastCommits
{
public:
    VRenewedAtLastCommits(VEkasuiImportContext& context, VWrittenTableStatistics& statistics)
        : context(context), statistics(statistics)
    {
        context.beforeLastCommit = [this](VIBTransaction& ending)
        { this->statistics.RenewChangedBeforeCommit(ending); };
        context.afterLastCommit = [this] { looked = this->statistics.ConfirmCommitted(); };
    }
    ~VRenewedAtLastCommits()
    {
        context.beforeLastCommit = nullptr;
        context.afterLastCommit = nullptr;
    }
    VRenewedAtLastCommits(const VRenewedAtLastCommits&) = delete;
    VRenewedAtLastCommits& operator=(const VRenewedAtLastCommits&) = delete;

    // After each step.
    void AfterStep()
    {
        if (!looked.exchange(false))
            statistics.RenewChanged();
    }

private:
    VEkasuiImportContext& context;
    VWrittenTableStatistics& statistics;
    // Set on the importer's thread, read on the driver's once the step has ended.
    std::atomic<bool> looked{false};
};

// After the kilometres: the statistics of the indexes of the tables that the import has written so far. A refusal of
// this work between the steps is shown, and the run goes on (ShowingRefusalsBetweenSteps).
void AfterKilometres(VEkasuiDriverRun& run)
{
    ShowingRefusalsBetweenSteps(run.parent, *run.context.database, [&run] { run.statistics.RenewWritten(); });
}

// After the administrative structure: the absolute starts of the kilometres; cleared, they are computed from the
// kilometres' lengths until the next run computes them.
void AfterAdministration(VEkasuiDriverRun& run)
{
    ShowingRefusalsBetweenSteps(run.parent, *run.context.database,
                                [&run] { RecalculateKmStarts(run.context.database); });
}

// How the driver ends a line of the entity list.
struct VEkasuiLineEnd
{
    void (*after)(VEkasuiDriverRun& run) = nullptr;
    // Whether bar 1 steps on after the line.
    bool counted = true;
    // The line runs only when the filter takes more than the main ways (the parks).
    bool stations = false;
};

// By line of the entity list (EkasuiEntityTitles).
const std::vector<VEkasuiLineEnd>& LineEnds()
{
    static const std::vector<VEkasuiLineEnd> ends = []
    {
        std::vector<VEkasuiLineEnd> lines(EkasuiEntityTitles().size());
        lines.at(0).after = AfterKilometres;
        lines.at(1).after = AfterAdministration;
        // The line classes and the parks are left out of bar 1's count.
        lines.at(25).counted = false;
        lines.at(26).counted = false;
        lines.at(26).stations = true;
        return lines;
    }();
    return ends;
}

// Whether the line of the slot runs: checked, and the parks only when the filter takes more than the main ways.
bool LineRuns(const VEkasuiImportContext& context, const std::vector<bool>& checked, std::size_t slot)
{
    return slot < checked.size() && checked[slot] &&
           !(LineEnds().at(slot).stations && context.filter == VEkasuiFilter::MainOnly);
}

// The importers of each file (a file that several importers walk has its rows kept for them).
std::map<VEkasuiFileKey, std::size_t> ReadersOf(const std::vector<VEkasuiFileKey>& files)
{
    std::map<VEkasuiFileKey, std::size_t> readers;
    for (const VEkasuiFileKey& file : files)
        ++readers[file];
    return readers;
}

// The entity files of the running lines' importers read to their ends ahead of them, in the order of the steps,
// while the driver checks the package and the run goes on; the context takes them while these live. A file that
// several importers walk is parsed once: its rows are kept for them.
class VEkasuiFilesAhead
{
public:
    VEkasuiFilesAhead(VEkasuiImportContext& context, const std::vector<VEkasuiFileKey>& files)
        : context(context),
          files(files,
                [folder = context.folder, bound = context.keptFileBound,
                 readers = ReadersOf(files)](const VEkasuiFileKey& file, const std::stop_token& stop)
                {
                    const auto walking = readers.find(file);
                    const std::size_t kept = walking != readers.end() && walking->second > 1 ? walking->second : 0;
                    return ReadEkasuiFileWhole(folder, file, stop, kept, bound);
                })
    {
        context.readAhead = &this->files;
    }
    ~VEkasuiFilesAhead() { context.readAhead = nullptr; }
    VEkasuiFilesAhead(const VEkasuiFilesAhead&) = delete;
    VEkasuiFilesAhead& operator=(const VEkasuiFilesAhead&) = delete;

private:
    VEkasuiImportContext& context;
    VEkasuiFileReadAhead files;
};

// The absence of the file that the importer looks for first, when the package lacks it.
std::optional<std::wstring> ItsFileMissing(const VEkasuiImportContext& context, const VEkasuiImporter& importer)
{
    return importer.lacksFile ? importer.lacksFile(context.folder) : std::nullopt;
}

std::vector<VEkasuiFileKey> FilesReadWhole(const VEkasuiImportContext& context, const std::vector<bool>& checked,
                                           const std::vector<VEkasuiImporter>& importers)
{
    std::vector<VEkasuiFileKey> files;
    for (std::size_t slot = 0; slot < LineEnds().size(); ++slot)
        if (LineRuns(context, checked, slot))
            for (const VEkasuiImporter& importer : importers)
                if (importer.slot == slot && importer.readsWhole != nullptr && !ItsFileMissing(context, importer))
                {
                    const VEkasuiEntity& entity = importer.readsWhole();
                    files.emplace_back(entity.file, entity.root, entity.row, entity.wayAttribute,
                                       entity.filterAttribute);
                }
    return files;
}

// The audit rows of the importers without their files that wait, sent before a worker writes its own, so that the
// trail keeps the order of the steps.
void SendMissingFileRows(VEkasuiDriverRun& run) noexcept
{
    if (run.missing)
        run.missing->SendHeld();
}

// The step of an importer on a worker of its own, with its handshake.
VImportStep WorkerStep(VEkasuiDriverRun& run, const VEkasuiImporter& importer)
{
    VImportStep step;
    step.name = EkasuiEntityTitles().at(importer.slot);
    step.preparing = importer.preparing;
    step.labels = importer.progress;
    step.fixedText = importer.fixedProgressText;
    // An importer without rows keeps its preparing text.
    step.waitsForRows = true;
    step.worker = [&run, &importer](VImportCounter& counter)
    {
        SendMissingFileRows(run);
        return std::make_unique<VEkasuiWorker>(run.context, counter, importer);
    };
    step.counted = false;
    return step;
}

// The step of an importer whose file the package lacks: what the importer does on finding no file, done by the
// driver between the steps in its own transaction, through one audit writer for all of them. A failure to write the
// audit row is logged, as the audit writer logs a row that it cannot write.
VImportStep MissingFileStep(VEkasuiDriverRun& run, const VEkasuiImporter& importer, std::wstring missing)
{
    VImportStep step;
    step.name = EkasuiEntityTitles().at(importer.slot);
    step.counted = false;
    step.after = [&run, &importer, missing = std::move(missing)]
    {
        VLogStream(LogLevelDebug) << L">>>" << importer.name << L"()";
        try
        {
            const std::string entity = WStringToString(importer.entity);
            if (!run.missing)
            {
                run.missing = std::make_unique<VSrvReporter>(run.context.updateMode, run.context.importNumber, entity,
                                                             run.context.database, run.transaction, &run.context.ways,
                                                             &run.context.auditRefused);
                run.missing->HoldRows();
            }
            run.missing->SetEntity(entity);
            ReportEkasuiFileMissing(*run.missing, missing);
            run.missingFiles.push_back({entity, missing});
        }
        catch (...)
        {
            WriteLog(LogLevelError, importer.name + L": " + CurrentExceptionText(VErrorText::FullText));
        }
    };
    return step;
}

// The steps of the engine: the importers of each running line in their order; the line's end after its last one, or
// alone for a line that does not run.
std::vector<VImportStep> EngineSteps(VEkasuiDriverRun& run, const std::vector<bool>& checked,
                                     const std::vector<VEkasuiImporter>& importers)
{
    std::vector<VImportStep> steps;
    for (std::size_t slot = 0; slot < LineEnds().size(); ++slot)
    {
        const VEkasuiLineEnd& end = LineEnds()[slot];
        const bool runs = LineRuns(run.context, checked, slot);
        const std::size_t first = steps.size();
        for (const VEkasuiImporter& importer : importers)
            if (runs && importer.slot == slot)
            {
                std::optional<std::wstring> missing = ItsFileMissing(run.context, importer);
                steps.push_back(missing ? MissingFileStep(run, importer, std::move(*missing))
                                        : WorkerStep(run, importer));
            }
        if (steps.size() == first)
            steps.emplace_back().name = EkasuiEntityTitles().at(slot);
        VImportStep& last = steps.back();
        if (end.after != nullptr)
            last.after = [&run, after = end.after, own = std::move(last.after)]
            {
                if (own)
                    own();
                after(run);
            };
        last.counted = end.counted;
    }
    // The audit rows of missing files go with the last step that has work after it (the last missing file's, or a
    // later one), so that a connection lost on their way ends the run there, as each row written at its own step
    // did; the driver's commit on its way to the summary keeps them.
    const auto last = std::find_if(steps.rbegin(), steps.rend(), [](const VImportStep& step) { return !!step.after; });
    if (last != steps.rend())
        last->after = [&run, own = std::move(last->after)]
        {
            own();
            SendMissingFileRows(run);
        };
    return steps;
}

// The audit rows of the missing files written again, each with its entity, after the connection was made again
// after the run: the driver's transaction that held them went with the connection that was lost.
void WriteMissingAgain(VSrvReporter& reporter, const std::vector<VMissingFile>& missing)
{
    for (const VMissingFile& file : missing)
    {
        reporter.SetEntity(file.entity);
        reporter.Report(VSrvKind::Error, srv_code::FileMissing, file.text);
    }
    reporter.SetEntity("import");
}

// The tables of the road column whose rows the running lines' importers give their road and delete by it: an entity
// importer's own (EkasuiEntityMarkedTables), none of one that writes no such row, every table for any other.
std::vector<std::string> ImportersRoadRowTables(const VEkasuiImportContext& context, const std::vector<bool>& checked,
                                                const std::vector<VEkasuiImporter>& importers)
{
    std::vector<std::string> tables;
    for (std::size_t slot = 0; slot < LineEnds().size(); ++slot)
        if (LineRuns(context, checked, slot))
            for (const VEkasuiImporter& importer : importers)
                if (importer.slot == slot && !importer.writesNoRoadRows && !ItsFileMissing(context, importer))
                {
                    if (importer.readsWhole == nullptr)
                        return EkasuiRoadColumnTables();
                    const std::vector<std::string> own = EkasuiEntityMarkedTables(importer.readsWhole());
                    tables.insert(tables.end(), own.begin(), own.end());
                }
    return tables;
}

// The tables where the rows left without their road are looked for before the run: those that its importers write
// (ImportersRoadRowTables), every table unless the stored versions stay as they name the roads whatever the run
// stores (the road of the package's name, known before the checks, EkasuiVersionedRoadsStay). The marking gives the
// rows the one road that the versions name (EkasuiRoadMarks.h): a run that adds a road to them or the first road
// would give a row left to a later run another road or none.
std::vector<std::string> RoadRowTablesWritten(VEkasuiImportContext& context, VIBTransaction& transaction,
                                              const std::vector<bool>& checked,
                                              const std::vector<VEkasuiImporter>& importers)
{
    const std::vector<std::string> tables = ImportersRoadRowTables(context, checked, importers);
    const std::vector<std::string>& all = EkasuiRoadColumnTables();
    const bool every = std::all_of(all.begin(), all.end(),
                                   [&tables](const std::string& table)
                                   {
                                       return std::any_of(tables.begin(), tables.end(),
                                                          [&table](const std::string& named)
                                                          { return boost::iequals(named, table); });
                                   });
    if (!every &&
        !EkasuiVersionedRoadsStay(context.database, transaction, RoadCodeOfPackageName(context.packageName)))
        return all;
    return tables;
}

// What the importers need of a database made before it, looked at first in the run's transaction: a database brought
// up already, as every import after the first finds it, costs the bring-ups no transaction of their own. Otherwise
// each bring-up runs in transactions of its own, the import's structure first, and the run's transaction is begun
// again after them, so that it sees what they changed; what they told goes into the summary. False when triggers of
// the last release that another program keeps from being brought up stay: the import is then not whole, the ways'
// changes go on being recorded as that release records them. The rows left without their road are looked for in the
// tables written (RoadRowTablesWritten) alone.
bool BringUpTheStructure(VEkasuiImportContext& context, VIBTransaction& transaction,
                         const std::vector<std::string>& written)
{
    VIBDatabase& database = *context.database;
    if (EkasuiImportStructureBroughtUp(database, transaction,
                                       {PeriodKeysLook(), WayChangeRecordsLook(), ImportHoldTableLook()}, written,
                                       context.roadColumnTables))
        return true;
    database.Rollback(transaction);
    if (const std::wstring told = BringUpEkasuiImportStructure(database, context.roadColumnTables); !told.empty())
        context.AppendSummary(told);
    if (const std::wstring told = BringUpPeriodKeys(database); !told.empty())
        context.AppendSummary(told);
    bool todays = true;
    if (const std::wstring told = BringUpWayChangeRecords(database, &todays); !told.empty())
        context.AppendSummary(told);
    if (const std::wstring told = BringUpImportHoldTable(database); !told.empty())
        context.AppendSummary(told);
    database.StartTransaction(transaction);
    return todays;
}

// The directions and the ways that the database holds, counted in one query.
std::pair<long, long> DirectionsAndWays(VEkasuiImportContext& context, VIBTransaction& transaction)
{
    VIBDataHandlerParameter counts;
    context.database->QueryWithParams(
        transaction, "select (select count(id) from adm_direction), (select count(id) from adm_way) from rdb$database",
        {}, counts);
    return {static_cast<long>(counts.GetField(0, 0).GetInt()), static_cast<long>(counts.GetField(0, 1).GetInt())};
}

// The line of the directions and ways used, and the package's version after a whole run that reached a direction.
void StoreUsedAndVersion(VEkasuiImportContext& context, VIBTransaction& transaction, VSrvReporter& reporter,
                         long wayRows, bool whole)
{
    const auto [directions, ways] = DirectionsAndWays(context, transaction);
    const std::wstring used = (boost::wformat(L"Использовано направлений (включая станции и парки): %ld из %lu; "
                                              L"путей: %ld из %ld") %
                               directions % static_cast<unsigned long>(context.directionNames.size()) % ways % wayRows)
                                  .str();
    VLogStream(LogLevelInfo) << used;
    reporter.ReportInfo(used);
    if (whole && directions >= 1 &&
        IsAfterHronoDate(context.packageVersion,
                         GetEkasuiVersion(context.database, transaction, context.roadCode, L"up")))
        SetEkasuiVersion(context, transaction, context.roadCode, L"up", context.packageVersion);
}
} // namespace

bool RunEkasuiImport(wxWindow* parent, VEkasuiImportContext& context, const std::vector<bool>& checked,
                     const std::vector<VEkasuiImporter>& importers, const std::function<bool()>& confirmPendingChanges)
{
    VIBTransaction* main = context.mainTransaction.get();
    if (Active(main) && main->executed && !confirmPendingChanges())
        return false;
    // The package as it is now, copied once: every importer reads the files that the checks read, whatever
    // happens to the package's own files while the import runs.
    const VPackageSnapshot snapshot(platform::ToPath(context.folder));
    const VSnapshotFolderName reading(context.folder, snapshot);
    // The files that the importers need whole are read to their ends while the driver checks the package and the
    // first steps run; each importer still refuses its file, before any of its rows is stored, when it breaks off.
    const VEkasuiFilesAhead filesAhead(context, FilesReadWhole(context, checked, importers));
    VImportRun run;
    VIBDatabase& database = *context.database;
    // The run's transactions, the importers' and the driver's, prepare each of their texts once.
    const VIBKeptStatements kept(database);
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBTransactionGuard exit(database, transaction);
    const bool todays = BringUpTheStructure(context, transaction,
                                            RoadRowTablesWritten(context, transaction, checked, importers));
    std::unique_ptr<VSrvReporter> reporter;

    // The entity importers create the directions and ways that the database lacks.
    context.resolveWay = CreatingWayResolver(context);
    // A check that the database refuses stores nothing: the transaction is rolled back.
    VPackageCheck check;
    if (!CheckingThePackage(
            parent, [&context] { return context.Summary(); },
            [&] { check = CheckEkasuiPackage(parent, context, transaction, reporter); }))
        return false;
    if (!check.goOn)
    {
        // The refusal is kept: its audit rows tell why the package was not imported; a commit that the database
        // refuses is told after the refusal.
        AfterTheSummary(parent,
                        [&]
                        {
                            reporter.reset();
                            exit.Commit();
                        });
        return true;
    }

    // What the run stores before its steps, refused, is told as a refused check is. The kilometre length and the
    // check's audit rows go with the commit of the kilometres' starts cleared, which keeps them when the clear alone
    // is refused: one wait for the disk before the steps.
    if (!CheckingThePackage(
            parent, [&context] { return context.Summary(); },
            [&]
            {
                StoreDefaultKmLength(context.database, transaction, MakeTextParam(context.kilometreLength));
                ClearNstKmAbsStart(context.database, transaction);
            }))
        return false;

    std::vector<VMissingFile> missingFiles;
    {
        VProgressWindow progress(2, L"Импорт данных из ЕКАСУИ", false, parent);
        // The audit rows that each step writes are read by no statement of the import.
        VWrittenTableStatistics statistics(database, nullptr, {SrvReportTable});
        VEkasuiDriverRun driver{parent, context, transaction, reporter, statistics, {}, missingFiles};
        // A table whose size a step changed by much has its indexes' statistics renewed before the next step plans
        // its statements: an entity importer's in the commit that ends its rows, the other steps' after them.
        VRenewedAtLastCommits atLastCommits(context, statistics);
        run.AfterEachStep([&atLastCommits] { atLastCommits.AfterStep(); });
        // A connection that the server ended or the network lost ends the run at the step that met it.
        run.EndWhen(EndsWhenConnectionLost(database));
        // The window has no cancel button: the run goes through unless an importer does not start or the program is
        // asked to end (SIGTERM), when the summary names the step it reached. A run cut short keeps what its
        // importers committed but not the package's version, since an update takes only the rows changed after the
        // version stored.
        run.Run(progress, EngineSteps(driver, checked, importers));
    }

    // The counts and the stored version are read in a transaction that sees what the importers committed; over a
    // connection made again when the run lost its own. A database that refuses the commit or the new transaction (a
    // full disk) is told with the summary, which it keeps from being stored.
    reporter.reset();
    // A run through all its steps stores the package's version even beside a refused bring-up, which loses no row of
    // the package; its box still tells the import as not whole.
    const bool whole = !run.EndedEarly();
    // Told only when the connection was lost and is made again, before the summary's transaction begins.
    bool madeAgain = false;
    if (!BeginTheSummary(
            database, transaction, main,
            [&context, &madeAgain](const std::wstring& line)
            {
                madeAgain = true;
                context.AppendSummary(line);
            },
            [&run, &context] { return run.Summary(context.Summary()); },
            [&]
            {
                reporter = DriverReporter(context, transaction);
                if (madeAgain)
                    WriteMissingAgain(*reporter, missingFiles);
            },
            ImportSummaryBox(parent, false)))
    {
        if (!whole)
            KmStartsAfterTheRun(parent, context.database, false);
        return true;
    }

    // The run's end (the line of the directions and ways used, and the version) goes with the summary in one commit;
    // refused by the database, it alone is taken back, and the summary is committed without it.
    std::exception_ptr endRefused;
    const auto storeWithTheEnd = [&]
    {
        endRefused = WorkOrItsRefusal(
            database, transaction, "IMPORT_END", L"Окончание импорта не отменено",
            [&] { StoreUsedAndVersion(context, transaction, *reporter, static_cast<long>(check.wayRows), whole); });
        reporter.reset();
        exit.Commit();
    };
    // A drop while the summary is stored is told in its box alone.
    if (!ReportImportSummary(run.Summary(context.Summary()), *reporter, storeWithTheEnd,
                             ImportSummaryBox(parent, whole && todays), ImportSummaryBox(parent, false)))
    {
        if (!whole)
            KmStartsAfterTheRun(parent, context.database, false);
        return true;
    }

    // What follows the stored summary, refused by the database (a full disk), is told after it, each on its own: the
    // run's end, the kilometres' starts, and the main window's transaction where it ran a statement (the edits that
    // the user let the import commit), committed so that it sees the new data, which neither a refused end nor a
    // refused computation of the starts (another program holding a kilometre) keeps from it. One that ran none holds
    // nothing to keep, and its end would only wait for the disk: the window ends it when it reads the new data.
    if (endRefused)
        AfterTheSummary(parent, [&endRefused] { std::rethrow_exception(endRefused); });
    if (!whole)
        KmStartsAfterTheRun(parent, context.database, true);
    if (Active(main) && main->executed)
        AfterTheSummary(parent, [&database, main] { database.CommitRetaining(*main); });
    return true;
}
