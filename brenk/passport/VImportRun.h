#pragma once

// The engine of the passport package imports: a run goes through a list of steps in their order. A step that runs
// gets a worker thread of its own, which the run starts, follows on the progress display (bar 0: the running step,
// bar 1: the steps) and joins before the next step starts; after each step, whether it ran or not, its hook runs.
// The program asked to end (the progress display's cancel) stops the running step's worker and ends the run.
// The importer family says how its workers start and end (VImportWorker); they publish their counts through the
// step's counter (VImportCounter), which the run owns and reads. The run knows no window.
// Beside the run: the guard of every worker, the stepwise commit of the importers and the work that the imports do
// between their steps (the starts of the non-standard kilometres).

#include "brenk/passport/VImportCounter.h"

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

class VIBDatabase;
class VProgressInterface;
class VSrvReporter;
struct VIBTransaction;

// How the run meets the worker of one step, as the importer family arranges it. The run calls Work on the worker
// thread and everything else on its own.
class VImportWorker
{
public:
    virtual ~VImportWorker() = default;
    // The worker's body; never throws. The stop is asked for when the run gives the worker up before its start, and
    // when the run is cancelled (the program asked to end) while the worker runs: a worker that honours it ends early
    // with its uncommitted work rolled back.
    virtual void Work(std::stop_token stop) noexcept = 0;
    // After the thread started: whether the worker said that it runs. False abandons the run.
    virtual bool WaitForStart() = 0;
    // Waits at most the time of one look; true once the worker has ended.
    virtual bool WaitForEnd() = 0;
    // After the join.
    virtual void Joined() = 0;
};

struct VImportStep
{
    // What the step imports ("Категория пути"), for the summary of a run that ends before it.
    std::wstring name;
    // Line 0 before the worker starts.
    std::wstring preparing;
    // Line 0 while the worker runs, by phase (the last one for any phase beyond), with the percentage and the
    // counts after it unless the text is fixed.
    std::vector<std::wstring> labels;
    bool fixedText = false;
    // The bar gets its range only once the published total counts rows: an empty total keeps the preparing text.
    bool waitsForRows = false;
    // Makes the step's worker over the step's counter; empty for a step that does not run.
    std::function<std::unique_ptr<VImportWorker>(VImportCounter& counter)> worker;
    // After the step, whether it ran or not.
    std::function<void()> after;
    // Whether bar 1 steps on after the step.
    bool counted = true;
};

enum class VImportOutcome
{
    // Every step went through.
    Done,
    // A worker did not start, or ended the run: the steps after it did not run.
    Abandoned,
    // The run was cancelled (the program asked to end) between two steps or during one.
    Cancelled,
};

class VImportRun
{
public:
    // The run's time starts now.
    VImportRun();

    // The steps in their order; bar 1 gets "Всего:" and the count of the counted steps as its range. A run that
    // ends before a step (cancelled, or its worker did not start or ended the run) notes that step.
    VImportOutcome Run(VProgressInterface& progress, const std::vector<VImportStep>& steps);

    // The importers' summary lines and, after an empty line, "Импорт выполнен за 00:00:00" since the start; for a
    // run that ended before a step, "Импорт прерван на шаге «...» через 00:00:00: этот шаг и следующие не
    // выполнены" (the step's name, or else its preparing line) instead.
    std::wstring Summary(const std::wstring& lines) const;
    // Whether the run ended before one of its steps.
    bool EndedEarly() const { return endedBefore.has_value(); }
    // Work after every step that ran, after its hook (the index statistics of the tables that the step changed).
    void AfterEachStep(std::function<void()> work) { afterEach = std::move(work); }
    // What ends the run under its steps (the connection lost): asked once a step's worker has ended, when true the
    // run ends before that step, its hook not run, as if its worker had not started; and asked after the hooks of a
    // step that did some work, when true, or when a hook failed meanwhile, the run ends at that step, which is named
    // as the one it reached, also the last one. A hook that fails while it is false fails the run.
    void EndWhen(std::function<bool()> ended) { endsWhen = std::move(ended); }

private:
    bool RunStep(VProgressInterface& progress, const VImportStep& step) const;
    bool Ended() const;

    std::chrono::steady_clock::time_point start;
    std::function<void()> afterEach;
    std::function<bool()> endsWhen;
    // The name of the step before which the run ended.
    std::optional<std::wstring> endedBefore;
};

// Which directions and ways an import takes, by the entry of the import dialog's filter.
enum class VImportScope : int
{
    All = 0,
    MainOnly = 1,
    StationOnly = 2,
    // The one chosen direction and way.
    OneWay = 3,
};

// The mode line that opens the audit trail of an import ("Полный импорт", "Частичный импорт (только главные)",
// "Частичный импорт (только станционные)", "Частичный импорт (06001 - 1)"): logged and written as an information
// row of the reporter.
void ReportImportMode(VSrvReporter& reporter, VImportScope scope, const std::wstring& direction,
                      const std::wstring& way);

// The summary at the end of a run: to the program log, written as an information row of the reporter without its
// line breaks and stored (store: the commit of the reporter's transaction), and then shown ("Импортировано:", an empty
// line, the summary). When it cannot be stored (the connection dropped at that moment, or the database refused its
// row) it is shown once, with that it is not stored and why (SummaryNotStoredText, through tellNotStored); stored
// while the import's audit rows that the reporter counts (Refused) were refused, it is shown through tellNotStored
// with their count and the first refusal. True when the transaction was stored (a refused row leaves the rest of it
// to be stored as it was), so the caller goes on.
bool ReportImportSummary(const std::wstring& summary, VSrvReporter& reporter, const std::function<void()>& store,
                         const std::function<void(const std::wstring& text)>& show,
                         const std::function<void(const std::wstring& text)>& tellNotStored);

// The guard of every worker's work: whatever escapes it is logged with the importer's name as "Импорт прерван
// ошибкой: " and its text (a stop, and an error of the database once the program's end has aborted the connections,
// as ImportStoppedText), written into the audit trail by writeBreak (which rolls the work back first) and told by
// tellSummary. Nothing leaves the guard; a failing writeBreak is logged.
void GuardImportWork(const std::wstring& name, const std::function<void()>& work,
                     const std::function<void(const std::wstring& message)>& writeBreak,
                     const std::function<void(const std::wstring& message)>& tellSummary) noexcept;

// How an importer's stepwise commit ends its transaction: committed and begun again, or committed retaining.
enum class VStepCommitKind
{
    Restart,
    Retaining,
};

// The count of the stepwise commit: one attempt more (or attempts); true once the count before it is past the
// cadence, and the count starts again.
bool StepCommitDue(std::uint32_t& count, std::uint32_t cadence, int attempts = 1);
// The step's transaction committed in the kind given.
void CommitStep(VIBDatabase& database, VIBTransaction& transaction, VStepCommitKind kind);
// The stepwise commit of the importers: the transaction committed whenever the count says it is due.
void CountStepCommit(VIBDatabase& database, VIBTransaction& transaction, std::uint32_t& count, std::uint32_t cadence,
                     VStepCommitKind kind, int attempts = 1);

// The starts of the non-standard kilometres cleared, in a transaction of their own that one commit ends: one begun
// after the ways that an import replaced, whose cascade deleted kilometres, were committed, so that it never updates
// a deleted row.
void ClearKmStarts(const boost::shared_ptr<VIBDatabase>& database);

// The starts of the non-standard kilometres computed again, in a transaction of their own that one commit ends.
void RecalculateKmStarts(const boost::shared_ptr<VIBDatabase>& database);

// An importer asks at each row: once the stop of its thread is asked for (the program ends), its work ends there
// with VImportStopped, its guard rolls its transaction back and tells the stop (ImportStoppedText), and the run is
// told as ended early.
void StopImportIfAsked(const std::stop_token& stop);
inline constexpr const wchar_t* ImportStoppedText = L"Импорт остановлен: программа завершает работу";
class VImportStopped : public std::runtime_error
{
public:
    VImportStopped() : std::runtime_error("the import was asked to stop") {}
};
