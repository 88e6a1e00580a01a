/*
 * Decides whether a failure during an import means a lost connection, and gets the run from its
 * work transaction to the one that stores its summary. BeginTheSummary commits the work; if the
 * connection is gone, it connects again, adds the loss to the summary and starts a new
 * transaction. When that fails too, the summary is handed to a callback as text, so the user still
 * sees what was imported.
 */
#include "brenk/passport/ImportConnectionLoss.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "brenk/passport/VImportRun.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VOpenConnections.h"

// An exception while asking counts as a loss. It is handled entirely inside, so a caller in its
// own catch block can still rethrow its original exception.
bool ImportConnectionLost(VIBDatabase& database) noexcept
{
    try
    {
        return !database.Responds();
    }
    catch (...)
    {
        VLogStream(LogLevelError) << CurrentExceptionText(VErrorText::FullText);
        return true;
    }
}

std::function<bool()> EndsWhenConnectionLost(VIBDatabase& database)
{
    // The closure keeps a reference, so the database must outlive it. The connection is probed
    // only after new refusals: with 3 refusals known, a fourth causes one probe, and if the
    // connection answers, later calls return false unprobed until a fifth.
    return [&database, answered = database.Refusals()]() mutable
    {
        if (database.IsLost())
            return true;
        if (database.Refusals() == answered)
            return false;
        const bool lost = ImportConnectionLost(database);
        answered = database.Refusals();
        return lost;
    };
}

// Must be called from a catch block, as the bare throw needs a current exception. A lost
// connection passes the exception on; any other failure is logged and the import continues.
void GoOnWhenLost(VIBDatabase& database)
{
    if (database.IsLost())
        throw;
    VLogStream(LogLevelDebug) << L"Работа наперёд для многих путей не выполнена, каждый путь выполнит её сам: "
                              << CurrentExceptionText(VErrorText::FullText);
}

std::wstring SummaryNotStoredText(const std::wstring& summary, const std::wstring& why)
{
    return L"Импортировано:\n\n" + summary + L"\n\nИтог импорта не сохранён в базе: " + why;
}

bool ConnectAgainAfterTheRun(VIBDatabase& database, VIBTransaction& transaction, VIBTransaction* main,
                             const std::function<void(const std::wstring& line)>& appendSummary,
                             const std::function<std::wstring()>& summary,
                             const std::function<void(const std::wstring& text)>& tellNotStored)
{
    // Has to be read before the handles are reset below, because it decides later whether main is
    // started again.
    const bool mainOpen = main != nullptr && main->handle != 0;
    // The program's end aborts every connection once its bound has passed: that is no loss of the connection.
    appendSummary(VOpenConnections::Instance().Ended() ? ImportStoppedText
                                                       : L"Соединение с базой потеряно во время импорта");
    if (mainOpen && main->executed)
        appendSummary(L"Несохранённые изменения потеряны: соединение с базой прервано до их сохранения");
    // The old handles belong to the lost connection, so both are cleared before reconnecting. Only
    // main is restarted here; BeginTheSummary starts the other.
    transaction = VIBTransaction();
    if (main != nullptr)
        *main = VIBTransaction();
    try
    {
        database.Disconnect();
        database.Connect(VConnectLogging::Quiet);
        if (mainOpen)
            database.StartTransaction(*main);
        VLogStream(LogLevelInfo) << L"Соединение с базой потеряно во время импорта и восстановлено";
        return true;
    }
    catch (...)
    {
        const std::wstring reason = CurrentExceptionText(VErrorText::FullText);
        VLogStream(LogLevelError) << L"Итог импорта не сохранён: " << reason;
        tellNotStored(SummaryNotStoredText(summary(), L"соединение с базой прервано и не восстановлено.\n" + reason));
        return false;
    }
}

namespace
{
// The run's transaction committed over its connection; false when the connection no longer responds, before the
// commit or in it. A refusal of a connection that still responds goes on to the caller.
bool CommittedOverItsConnection(VIBDatabase& database, VIBTransaction& transaction)
{
    if (!database.Responds())
        return false;
    try
    {
        database.Commit(transaction);
        return true;
    }
    catch (...)
    {
        if (ImportConnectionLost(database))
            return false;
        // The connection still responds, so the commit itself was refused; its exception goes on
        // to BeginTheSummary, which reports it.
        throw;
    }
}
} // namespace

bool BeginTheSummary(VIBDatabase& database, VIBTransaction& transaction, VIBTransaction* main,
                     const std::function<void(const std::wstring& line)>& appendSummary,
                     const std::function<std::wstring()>& summary, const std::function<void()>& begun,
                     const std::function<void(const std::wstring& text)>& tellNotStored)
{
    try
    {
        // Reconnecting is tried only when the commit found the connection lost. If that fails, the
        // user has already been told, so this returns without a second message.
        if (!CommittedOverItsConnection(database, transaction) &&
            !ConnectAgainAfterTheRun(database, transaction, main, appendSummary, summary, tellNotStored))
            return false;
        database.StartTransaction(transaction);
        // Runs inside the try, so an exception from it is also reported as a summary not stored.
        begun();
        return true;
    }
    catch (...)
    {
        const std::wstring reason = CurrentExceptionText(VErrorText::FullText);
        VLogStream(LogLevelError) << L"Итог импорта не сохранён: " << reason;
        tellNotStored(SummaryNotStoredText(summary(), reason));
        return false;
    }
}
