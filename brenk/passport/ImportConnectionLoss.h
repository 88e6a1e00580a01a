#pragma once

// An import whose connection the server ended or the network lost during its run: the run ends at the step that
// met it once a request told the loss or the connection, after a refused request, no longer responds
// (EndsWhenConnectionLost, what ends the run, VImportRun::EndWhen), during a step's work or between two steps, and
// the driver makes the connection again after the run to store the summary of the run ended early
// (ConnectAgainAfterTheRun). The one way a driver goes from its run to its summary (BeginTheSummary): a connection
// made again or a database that refuses the next transaction is told with the summary, never escapes.

#include "baselib/strlib/VException.h"
#include "brenk/passport/VImportRun.h"

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

class VIBDatabase;
struct VIBTransaction;

// True when the connection no longer responds; a failure of the question is logged and taken as lost too.
bool ImportConnectionLost(VIBDatabase& database) noexcept;

// What ends a run whose connection is lost (VImportRun::EndWhen), asked after every step: a connection known lost
// (a request told it) ends the run at once; one that answered every request since the last question met no loss,
// and is not asked (a loss that came since refuses the next request, which the next question sees); after a
// refused request the connection is asked whether it still responds (ImportConnectionLost), as a refusal need not
// tell the loss itself.
std::function<bool()> EndsWhenConnectionLost(VIBDatabase& database);

// The box of a summary that could not be stored: the summary, that it is not stored in the database, and why.
std::wstring SummaryNotStoredText(const std::wstring& summary, const std::wstring& why);

// The connection is made again as it was made; its transactions ended with it: the run's (transaction) is left
// unstarted, and the caller's that was open (main) is begun anew. appendSummary gets the line that the connection
// was lost (or, when the program's end aborted it, that the import was stopped as the program ends:
// ImportStoppedText), and, when main held edits, which the import was to commit at its end, the line that they were
// lost with it. When the connection cannot be made, tellNotStored gets the text of the box: the summary and that it
// is not stored; false is returned.
bool ConnectAgainAfterTheRun(VIBDatabase& database, VIBTransaction& transaction, VIBTransaction* main,
                             const std::function<void(const std::wstring& line)>& appendSummary,
                             const std::function<std::wstring()>& summary,
                             const std::function<void(const std::wstring& text)>& tellNotStored);

// The same for a driver's run over its context, whose AppendSummary takes the line and whose Summary, given to the
// run's, is the summary.
template <class Context, class Run>
bool ConnectAgainAfterTheRun(VIBDatabase& database, VIBTransaction& transaction, VIBTransaction* main, Context& context,
                             const Run& run, const std::function<void(const std::wstring& text)>& tellNotStored)
{
    return ConnectAgainAfterTheRun(
        database, transaction, main, [&context](const std::wstring& line) { context.AppendSummary(line); },
        [&run, &context] { return run.Summary(context.Summary()); }, tellNotStored);
}

// From the run to its summary: the run's transaction committed while the connection responds, or else, also when the
// connection is lost in that commit, the connection made again (ConnectAgainAfterTheRun); then the transaction begun
// anew and begun (the summary's writer made in it). A database that refuses any of it (a full disk, a transaction
// refused) is logged and told by tellNotStored with the summary, which it keeps from being stored
// (SummaryNotStoredText); nothing escapes. True when the summary goes on to be stored.
bool BeginTheSummary(VIBDatabase& database, VIBTransaction& transaction, VIBTransaction* main,
                     const std::function<void(const std::wstring& line)>& appendSummary,
                     const std::function<std::wstring()>& summary, const std::function<void()>& begun,
                     const std::function<void(const std::wstring& text)>& tellNotStored);

// The same for a driver's run over its context.
template <class Context, class Run>
bool BeginTheSummary(VIBDatabase& database, VIBTransaction& transaction, VIBTransaction* main, Context& context,
                     const Run& run, const std::function<void()>& begun,
                     const std::function<void(const std::wstring& text)>& tellNotStored)
{
    return BeginTheSummary(
        database, transaction, main, [&context](const std::wstring& line) { context.AppendSummary(line); },
        [&run, &context] { return run.Summary(context.Summary()); }, begun, tellNotStored);
}

// Within a handler of what work ahead threw (AheadUnlessLost): rethrows it when the connection is lost, else logs it.
void GoOnWhenLost(VIBDatabase& database);

// Work that an import does ahead for many ways at once, which each way does again itself where the work told nothing
// of it (the read ahead of their periods, their new periods made together; never the grouped look at the ways, whose
// failure each way's take would tell as another program's change of the way, and which throws instead): a refusal
// of the database while the connection holds (a statement refused, a full disk) gives nothing, and each way then
// meets the refusal itself, with its own words; so also any other failure of the work (no memory, a full disk, odd
// text read as a number), which each way meets again or not where its own work is smaller. A lost connection goes on
// to the caller, which ends the run and tells the loss once, and so does a stop that the program's end asked
// (VImportStopped) and a fault of the program's own (std::logic_error: an index out of range, an argument refused),
// which the ways' smaller work need not meet again and which the run then tells. The one rule of every caller of such
// work.
template <class Work> auto AheadUnlessLost(VIBDatabase& database, Work&& work) -> decltype(work())
{
    try
    {
        return work();
    }
    catch (const VImportStopped&)
    {
        throw;
    }
    catch (const std::logic_error&)
    {
        throw;
    }
    catch (const VException&)
    {
        GoOnWhenLost(database);
    }
    catch (const std::exception&)
    {
        GoOnWhenLost(database);
    }
    return {};
}
