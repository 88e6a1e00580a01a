#include "brenk/ekasui/EkasuiImportDriver.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "brenk/ekasui/EkasuiPackageChecks.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"

#include <boost/format.hpp>

#include <wx/msgdlg.h>

#include <chrono>
#include <thread>

namespace
{
constexpr std::size_t SlotCount = 27;
constexpr std::size_t ParkSlot = 26;
constexpr unsigned OverallSteps = 25;

bool Active(const VIBTransaction* transaction)
{
    return transaction != nullptr && transaction->handle != 0;
}

std::unique_ptr<VSrvReporter> DriverReporter(VEkasuiImportContext& context, VIBTransaction& transaction)
{
    return std::make_unique<VSrvReporter>(context.updateMode, context.importNumber, "import", context.database,
                                          transaction, &context.ways);
}

// Starts the importer on its worker thread, waits for its start, acknowledges it and follows its counters until it
// has ended, looking at them at least every progress poll and at once when it ends; the thread is joined before this
// returns on every path. False when the importer did not start.
bool RunImporter(VEkasuiImportContext& context, const VEkasuiImporter& importer, VProgressWindow& progress)
{
    progress.SetMessage(0, importer.preparing);
    progress.Update();
    context.ResetForImporter();
    // Left early (by an exception too), the thread is asked to stop and joined: before the go it ends at once.
    std::jthread worker([&context, &importer](std::stop_token stop) { RunEkasuiImporter(stop, context, importer); });
    if (!context.WaitForStart(context.startTimeout))
    {
        VLogStream(LogLevelError) << L"Не удалось запустить поточную функцию импорта";
        // A thread that starts after all ends at once: it is joined here, never left behind.
        worker.request_stop();
        worker.join();
        return false;
    }
    context.Go();
    const bool phased = importer.progress.size() > 1;
    bool rangeSet = false;
    unsigned shift = 0;
    for (bool ended = false; !ended;)
    {
        ended = context.WaitForEnd(context.progressPoll);
        const VEkasuiProgress state = context.ReadProgress();
        if (phased && state.phaseChanged)
        {
            context.ClearPhaseChanged();
            rangeSet = false;
        }
        if (!rangeSet && state.total > 0)
        {
            shift = 0;
            while ((state.total >> shift) > 1000)
                ++shift;
            progress.SetRange(0, state.total >> shift);
            rangeSet = true;
        }
        if (rangeSet)
        {
            const std::wstring& prefix = ProgressPrefix(importer, state.phase);
            progress.SetMessage(0, importer.fixedProgressText
                                       ? prefix
                                       : (boost::wformat(L"%s%u%% (%u из %u)") % prefix %
                                          (static_cast<std::uint64_t>(state.done) * 100 / state.total) % state.done %
                                          state.total)
                                             .str());
            progress.SetPosition(0, state.done >> shift);
        }
        progress.Update();
    }
    worker.join();
    return true;
}

// The summary without line breaks, for the audit row.
std::wstring OneLine(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'\n')
            c = L'\\';
    return text;
}

long CountOf(VEkasuiImportContext& context, VIBTransaction& transaction, const char* sql)
{
    return ParseWholeInt32(QueryFirstValue(context.database, transaction, sql)).value_or(-1);
}

// After the kilometres: both transactions committed, the index statistics recomputed (which connects anew), the
// transactions started again and the audit writer made again on the new connection.
void AfterKilometres(VEkasuiImportContext& context, VIBTransaction& transaction,
                     std::unique_ptr<VSrvReporter>& reporter)
{
    VIBDatabase& database = *context.database;
    VIBTransaction* main = context.mainTransaction.get();
    const bool mainActive = Active(main);
    if (mainActive)
        database.Commit(*main);
    reporter.reset();
    database.Commit(transaction);
    UpdateIndexStatistics(context.database, context.applicationUser, context.applicationPassword);
    if (mainActive)
        database.StartTransaction(*main);
    database.StartTransaction(transaction);
    reporter = DriverReporter(context, transaction);
}
} // namespace

bool RunEkasuiImport(wxWindow* parent, VEkasuiImportContext& context, const std::vector<bool>& checked,
                     const std::vector<VEkasuiImporter>& importers,
                     const std::function<bool()>& confirmPendingChanges)
{
    VIBTransaction* main = context.mainTransaction.get();
    if (Active(main) && main->executed && !confirmPendingChanges())
        return false;
    const auto start = std::chrono::steady_clock::now();
    VIBDatabase& database = *context.database;
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBTransactionGuard exit(database, transaction);
    std::unique_ptr<VSrvReporter> reporter;

    // The entity importers create the directions and ways that the database lacks.
    context.resolveWay = CreatingWayResolver(context);
    const VPackageCheck check = CheckEkasuiPackage(parent, context, transaction, reporter);
    if (!check.goOn)
    {
        // The refusal is kept: its audit rows tell why the package was not imported.
        reporter.reset();
        exit.Commit();
        return true;
    }

    StoreDefaultKmLength(context.database, transaction, MakeTextParam(context.kilometreLength));
    database.CommitRetaining(transaction);
    ClearNstKmAbsStart(context.database, transaction);

    {
        VProgressWindow progress(2, L"Импорт данных из ЕКАСУИ", false, parent);
        progress.SetRange(1, OverallSteps);
        progress.SetMessage(1, L"Всего:");
        for (std::size_t slot = 0; slot < SlotCount; ++slot)
        {
            const bool runs = slot < checked.size() && checked[slot] &&
                              !(slot == ParkSlot && context.filter == VEkasuiFilter::MainOnly);
            if (runs)
                for (const VEkasuiImporter& importer : importers)
                    if (importer.slot == slot && !RunImporter(context, importer, progress))
                    {
                        reporter.reset();
                        exit.Disarm();
                        database.Rollback(transaction);
                        return true;
                    }
            if (slot == 0)
                AfterKilometres(context, transaction, reporter);
            if (slot == 1)
            {
                VIBTransaction recalculation;
                database.StartTransaction(recalculation);
                VIBTransactionGuard recalculated(database, recalculation);
                RecalcNstKmAbsStart(context.database, recalculation);
                recalculated.Commit();
            }
            if (slot < 25)
                progress.Step(1);
        }
    }

    // The counts and the stored version are read in a transaction that sees what the importers committed.
    reporter.reset();
    database.Commit(transaction);
    database.StartTransaction(transaction);
    reporter = DriverReporter(context, transaction);

    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    const std::wstring summary =
        context.Summary() + (boost::wformat(L"\nИмпорт выполнен за %02lld:%02lld:%02lld") %
                             static_cast<long long>(seconds / 3600) % static_cast<long long>(seconds / 60 % 60) %
                             static_cast<long long>(seconds % 60))
                                .str();
    VMessageBox(L"Импортировано:\n\n" + summary, L"Результаты импорта", wxOK | wxICON_INFORMATION, parent);
    VLogStream(LogLevelInfo) << L"Импортировано:\n" << summary;
    reporter->ReportInfo(L"Импортировано:\\" + OneLine(summary));
    database.CommitRetaining(transaction);

    const long directions = CountOf(context, transaction, "select count(id) from adm_direction");
    const long ways = CountOf(context, transaction, "select count(id) from adm_way");
    const std::wstring used = (boost::wformat(L"Использовано направлений (включая станции и парки): %ld из %lu; "
                                              L"путей: %ld из %ld") %
                               directions % static_cast<unsigned long>(context.directionNames.size()) % ways %
                               static_cast<long>(check.wayRows))
                                  .str();
    VLogStream(LogLevelInfo) << used;
    reporter->ReportInfo(used);
    if (directions >= 1 &&
        IsAfterHronoDate(context.packageVersion,
                         GetEkasuiVersion(context.database, transaction, context.roadCode, L"up")))
        SetEkasuiVersion(context.database, transaction, context.roadCode, L"up", context.packageVersion);
    reporter.reset();
    exit.Commit();
    if (Active(main))
        database.CommitRetaining(*main);
    return true;
}
