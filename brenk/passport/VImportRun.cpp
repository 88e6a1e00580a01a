#include "brenk/passport/VImportRun.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/ImportConnectionLoss.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "dblib/dblib/VOpenConnections.h"

#include <boost/format.hpp>

#include <algorithm>
#include <exception>
#include <functional>
#include <thread>

namespace
{
// The bar of the running step and the bar of the steps.
constexpr unsigned StepBar = 0;
constexpr unsigned RunBar = 1;
// The most positions that the step's bar gets: its counts are halved until they fit.
constexpr std::uint32_t BarPositions = 1000;

unsigned Halvings(std::uint32_t total)
{
    unsigned shift = 0;
    while ((total >> shift) > BarPositions)
        ++shift;
    return shift;
}

const std::wstring& Label(const VImportStep& step, std::uint8_t phase)
{
    static const std::wstring none;
    if (step.labels.empty())
        return none;
    return phase + 1u < step.labels.size() ? step.labels[phase] : step.labels.back();
}

// The summary without line breaks, for the audit row.
std::wstring OneLine(std::wstring text)
{
    std::replace(text.begin(), text.end(), L'\n', L'\\');
    return text;
}

std::wstring ModeLine(VImportScope scope, const std::wstring& direction, const std::wstring& way)
{
    switch (scope)
    {
    case VImportScope::All:
        return L"Полный импорт";
    case VImportScope::MainOnly:
        return L"Частичный импорт (только главные)";
    case VImportScope::StationOnly:
        return L"Частичный импорт (только станционные)";
    case VImportScope::OneWay:
        return L"Частичный импорт (" + direction + L" - " + way + L")";
    }
    return {};
}
} // namespace

VImportRun::VImportRun() : start(std::chrono::steady_clock::now()) {}

VImportOutcome VImportRun::Run(VProgressInterface& progress, const std::vector<VImportStep>& steps)
{
    progress.SetRange(RunBar, static_cast<unsigned>(std::count_if(
                                  steps.begin(), steps.end(), [](const VImportStep& step) { return step.counted; })));
    progress.SetMessage(RunBar, L"Всего:");
    endedBefore.reset();
    for (const VImportStep& step : steps)
    {
        const auto endBefore = [&](VImportOutcome outcome)
        {
            endedBefore = step.name.empty() ? step.preparing : step.name;
            VLogStream(LogLevelError) << L"Импорт прерван на шаге «" << *endedBefore << L"»";
            return outcome;
        };
        if (progress.IsCancelled())
            return endBefore(VImportOutcome::Cancelled);
        if (step.worker && !RunStep(progress, step))
            return endBefore(VImportOutcome::Abandoned);
        // Asked to end while the step ran: its worker stopped at its next row, and the step's hook does not run.
        if (step.worker && progress.IsCancelled())
            return endBefore(VImportOutcome::Cancelled);
        if (step.worker && Ended())
            return endBefore(VImportOutcome::Abandoned);
        try
        {
            if (step.after)
                step.after();
            if (step.worker && afterEach)
                afterEach();
        }
        catch (...)
        {
            if (!Ended())
                throw;
            VLogStream(LogLevelError) << CurrentExceptionText(VErrorText::FullText);
            return endBefore(VImportOutcome::Abandoned);
        }
        // What ends the run can happen between two steps too, where no worker of a later step would meet it.
        if ((step.worker || step.after) && Ended())
            return endBefore(VImportOutcome::Abandoned);
        if (step.counted)
            progress.Step(RunBar);
    }
    return VImportOutcome::Done;
}

bool VImportRun::RunStep(VProgressInterface& progress, const VImportStep& step) const
{
    VImportCounter counter;
    const std::unique_ptr<VImportWorker> worker = step.worker(counter);
    // Left early, by an exception too, the thread is asked to stop and joined: it is never left behind. The worker
    // starts before the display is drawn, so that the step's first queries do not wait for the drawing.
    std::jthread thread([&worker](std::stop_token stop) { worker->Work(stop); });
    progress.SetMessage(StepBar, step.preparing);
    progress.Update();
    if (!worker->WaitForStart())
    {
        VLogStream(LogLevelError) << L"Не удалось запустить поточную функцию импорта";
        thread.request_stop();
        thread.join();
        return false;
    }
    bool rangeSet = false;
    unsigned shift = 0;
    for (bool ended = false; !ended;)
    {
        ended = worker->WaitForEnd();
        const VImportStepState state = counter.Look();
        // Only a step of several labels gives each phase a range of its own.
        if (state.phaseChanged && step.labels.size() > 1)
        {
            counter.ClearPhaseChanged();
            rangeSet = false;
        }
        if (!rangeSet && state.started && (state.total > 0 || !step.waitsForRows))
        {
            shift = Halvings(state.total);
            progress.SetRange(StepBar, state.total >> shift);
            rangeSet = true;
        }
        if (rangeSet)
        {
            const std::wstring& label = Label(step, state.phase);
            progress.SetMessage(StepBar, step.fixedText ? label
                                                        : (boost::wformat(L"%s%u%% (%u из %u)") % label %
                                                           (static_cast<std::uint64_t>(state.done) * 100 /
                                                            std::max<std::uint32_t>(state.total, 1)) %
                                                           state.done % state.total)
                                                              .str());
            progress.SetPosition(StepBar, state.done >> shift);
        }
        progress.Update();
        // The program asked to end (SIGTERM): the worker is asked to stop and waited for.
        if (!ended && !thread.get_stop_token().stop_requested() && progress.IsCancelled())
            thread.request_stop();
    }
    thread.join();
    worker->Joined();
    return true;
}

bool VImportRun::Ended() const
{
    return endsWhen && endsWhen();
}

std::wstring VImportRun::Summary(const std::wstring& lines) const
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    const std::wstring time = (boost::wformat(L"%02lld:%02lld:%02lld") % static_cast<long long>(seconds / 3600) %
                               static_cast<long long>(seconds / 60 % 60) % static_cast<long long>(seconds % 60))
                                  .str();
    if (endedBefore)
        return lines + L"\nИмпорт прерван на шаге «" + *endedBefore + L"» через " + time +
               L": этот шаг и следующие не выполнены";
    return lines + L"\nИмпорт выполнен за " + time;
}

void ReportImportMode(VSrvReporter& reporter, VImportScope scope, const std::wstring& direction,
                      const std::wstring& way)
{
    const std::wstring mode = ModeLine(scope, direction, way);
    VLogStream(LogLevelInfo) << mode;
    reporter.ReportInfo(mode);
}

bool ReportImportSummary(const std::wstring& summary, VSrvReporter& reporter, const std::function<void()>& store,
                         const std::function<void(const std::wstring& text)>& show,
                         const std::function<void(const std::wstring& text)>& tellNotStored)
{
    VLogStream(LogLevelInfo) << L"Импортировано:\n" << summary;
    // The count outlives the reporter, which store may end.
    const VSrvRefused* const refused = reporter.Refused();
    std::wstring reason;
    bool stored = false;
    try
    {
        // A row the database refuses leaves the rest of the transaction to be stored as it was.
        const bool written = reporter.ReportInfo(L"Импортировано:\\" + OneLine(summary));
        store();
        stored = true;
        if (!written)
            reason = L"запись итога отклонена базой";
    }
    catch (...)
    {
        reason = CurrentExceptionText(VErrorText::FullText);
    }
    if (!reason.empty())
    {
        VLogStream(LogLevelError) << L"Итог импорта не сохранён: " << reason;
        tellNotStored(SummaryNotStoredText(summary, reason));
        return stored;
    }
    // The audit rows that the database refused leave the trail of the import short: the import is not told done.
    if (refused != nullptr && refused->rows > 0)
    {
        const std::wstring told = L"Журнал импорта сохранён не полностью: база отклонила строк журнала: " +
                                  std::to_wstring(refused->rows) + L"; " + refused->first;
        VLogStream(LogLevelError) << told;
        tellNotStored(L"Импортировано:\n\n" + summary + L"\n\n" + told);
        return true;
    }
    show(L"Импортировано:\n\n" + summary);
    return true;
}

void GuardImportWork(const std::wstring& name, const std::function<void()>& work,
                     const std::function<void(const std::wstring& message)>& writeBreak,
                     const std::function<void(const std::wstring& message)>& tellSummary) noexcept
{
    try
    {
        std::wstring message;
        try
        {
            work();
            return;
        }
        catch (const VImportStopped&)
        {
            message = ImportStoppedText;
        }
        catch (const VException& failure)
        {
            // A request that the program's end aborted (its connection, once the end's bound passed) fails as on a
            // lost connection: the import was stopped, nothing was lost.
            message = VOpenConnections::Instance().Ended() ? std::wstring(ImportStoppedText)
                                                           : L"Импорт прерван ошибкой: " + failure.GetFullText();
        }
        catch (const std::exception& failure)
        {
            message = L"Импорт прерван ошибкой: " + StringToWString(failure.what());
        }
        catch (...)
        {
            message = L"Импорт прерван ошибкой: Неизвестное исключение";
        }
        VLogStream(LogLevelError) << name << L": " << message;
        try
        {
            writeBreak(message);
        }
        catch (const VException& failure)
        {
            VLogStream(LogLevelError) << name << L": " << failure.GetFullText();
        }
        catch (const std::exception& failure)
        {
            VLogStream(LogLevelError) << name << L": " << StringToWString(failure.what());
        }
        tellSummary(message);
    }
    catch (...)
    {
        // The report of the error failed itself (no memory): the worker still ends.
    }
}

bool StepCommitDue(std::uint32_t& count, std::uint32_t cadence, int attempts)
{
    count += static_cast<std::uint32_t>(attempts - 1);
    if (count++ <= cadence)
        return false;
    count = 0;
    return true;
}

void CommitStep(VIBDatabase& database, VIBTransaction& transaction, VStepCommitKind kind)
{
    if (kind == VStepCommitKind::Retaining)
        database.CommitRetaining(transaction);
    else
    {
        // Committed and begun again: the prepared statements go on in the new transaction.
        database.Commit(transaction);
        database.StartTransaction(transaction);
    }
}

void CountStepCommit(VIBDatabase& database, VIBTransaction& transaction, std::uint32_t& count, std::uint32_t cadence,
                     VStepCommitKind kind, int attempts)
{
    if (StepCommitDue(count, cadence, attempts))
        CommitStep(database, transaction, kind);
}

namespace
{
// One step over the kilometre starts in a transaction of its own, committed when it ends without an error: one end of
// a transaction, one wait for the disk.
void InItsOwnTransaction(VIBDatabase& database, const std::function<void(VIBTransaction& transaction)>& step)
{
    VIBTransaction transaction;
    database.StartTransaction(transaction);
    VIBTransactionGuard guard(database, transaction);
    step(transaction);
    guard.Commit();
}
} // namespace

void ClearKmStarts(const boost::shared_ptr<VIBDatabase>& database)
{
    InItsOwnTransaction(*database,
                        [&database](VIBTransaction& transaction) { EmptyNstKmAbsStart(*database, transaction); });
}

void RecalculateKmStarts(const boost::shared_ptr<VIBDatabase>& database)
{
    InItsOwnTransaction(*database,
                        [&database](VIBTransaction& transaction) { ComputeNstKmAbsStart(*database, transaction); });
}

void StopImportIfAsked(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw VImportStopped();
}
