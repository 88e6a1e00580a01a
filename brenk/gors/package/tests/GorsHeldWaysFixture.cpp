/*
 * Runs an import on a worker thread while a second connection takes the same ways, and reports
 * whether the run ended in time and whether the other side got them. Control passes through the
 * global rowHooks, filled before the run starts: an importer that counts with CountsWithHooks
 * fires a hook's act at its row, and the run stands still until the act returns. One editor
 * scenario takes the ways inside the act, the other on a further thread that the act sets off.
 * Both keep the editor's transaction open until the stop callback, which rolls it back before the
 * run is waited for.
 */
#include "brenk/gors/package/tests/GorsHeldWaysFixture.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/threads/VWorkerThread.h"
#include "baselib/threads/tests/VTestThread.h"
#include "dblib/dblib/VIBException.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <string>

// Rails brace rows of direction 100, a kilometre each, in the order given: (way number, kilometre).
std::vector<VGorsRow> BracesOfWays(std::initializer_list<std::pair<const char*, int>> kilometres)
{
    std::vector<VGorsRow> rows;
    for (const auto& [way, km] : kilometres)
        for (VGorsRow row : GorsKilometreRows(km, km + 1, {"type", "0"}))
        {
            // The number replaces the one that the row already has, so each row from
            // GorsKilometreRows must have a put_nom field. The pair ("2", 5) gives the rows of
            // kilometres 5 to 6 with put_nom "2".
            std::find_if(row.begin(), row.end(), [](const auto& field) { return field.first == "put_nom"; })->second =
                way;
            rows.push_back(row);
        }
    return rows;
}

// Global because the count function gets nothing but the row. The test's thread changes it only
// while no run is under way, so the run's thread reads it without a lock.
std::vector<std::unique_ptr<VRowHook>> rowHooks;

// Counts every row, whatever the hooks do. A hook's counter moves only when both way and kilometre
// match, and its act fires at exactly the second match, not at later ones. Two rows with the same
// way and kilometre would bring the counter to 2 within the first pass, so a hooked row should be
// the only one of its kind.
bool CountsWithHooks(const VBpdPackageReader& row)
{
    // The row's kilometre: its start, or the kilometre of a package of points.
    const std::optional<std::wstring> start = row.GetAttribute(L"begin_km");
    const std::optional<std::wstring> km = start ? start : row.GetAttribute(L"km");
    for (const auto& hook : rowHooks)
        if (row.GetAttribute(L"put_nom") == hook->way && km == hook->km && ++hook->seen == 2)
            hook->act();
    return true;
}

// The lines of the log at the level that name the way of direction 100.
std::vector<std::string> ToldOfWay(const VLogCapture& log, int level, const std::string& way)
{
    // The log names a way in two forms. The space before the number in the second keeps way 2 from
    // matching "12 направления 100".
    std::vector<std::string> told;
    for (const std::string& text : log.Texts(level))
        if (text.find("100 - " + way) != std::string::npos ||
            text.find(" " + way + " направления 100") != std::string::npos)
            told.push_back(text);
    return told;
}

std::vector<std::string> ToldBusy(const VLogCapture& log, const std::string& way)
{
    std::vector<std::string> told;
    for (const std::string& text : ToldOfWay(log, LogLevelError, way))
        if (text.find("занят другой программой") != std::string::npos)
            told.push_back(text);
    return told;
}

boost::shared_ptr<VIBDatabase> GorsHeldWays::HoldWayElevensRecordInTheEditor(VIBTransaction& unsaved,
                                                                             VIBTransaction& import)
{
    UseCurrent();
    // The period ends in 2000 and so lies wholly in the past. It is inserted before the editor's
    // edit begins, so that edit finds it there.
    Exec("insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values (11, '1970-01-01', "
         "'2000-01-01')");
    return HoldWayElevenInTheEditor(unsaved, &import);
}

void GorsHeldWays::TwoWaysOfCurrentBracePeriods(int commitCadence)
{
    TwoWaysOfCurrentPeriods("apr_rails_brace_period", commitCadence);
}

void GorsHeldWays::TwoWaysOfCurrentPeriods(const std::string& periodTable, int commitCadence)
{
    InsertWay(1, "100", 0, 12, "2");
    // The run's context gets the new way too, under the key "direction - way" with the id of the
    // inserted row.
    context.ways[L"100 - 2"] = 12;
    context.commitCadence = commitCadence;
    for (const char* way : {"11", "12"})
        Exec("insert into " + periodTable + " (id, adm_way_id, start_date, end_date) values (" + way + ", " + way +
             ", '2000-01-01', '9999-12-31')");
}

namespace
{
// The editor's edit that takes the way of the id (a period of the way categories, whose table's take it meets).
void TakeWay(VIBDatabase& editor, VIBTransaction& edit, const std::string& wayId)
{
    // The insert is left uncommitted: the way stays taken for as long as the caller keeps the
    // transaction open.
    const std::string insert = "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (" + wayId +
                               ", '2000-01-01', '2001-01-01')";
    editor.ExecuteSql(edit, insert.c_str());
}

// A refused start (a loaded server) leaves no transaction to roll back: the next attempt starts one anew.
void RollBackIfStarted(VIBDatabase& editor, VIBTransaction& edit)
{
    if (edit.handle != 0)
        editor.Rollback(edit);
}

// One attempt of the editor that lies in wait: the way taken, or the attempt's transaction ended.
void TryToTakeWay(VIBDatabase& editor, VIBTransaction& edit, const std::string& wayId, std::atomic<bool>& held)
{
    try
    {
        // A way held by the run fails the insert at once instead of blocking this thread, which
        // lets the caller's loop look at its end flag between attempts. held is set only after the
        // insert succeeded, and the transaction then stays open.
        editor.StartTransactionWithoutWaiting(edit);
        TakeWay(editor, edit, wayId);
        held = true;
    }
    catch (const VIBException&)
    {
        RollBackIfStarted(editor, edit);
    }
}

} // namespace

bool GorsHeldWays::RunWithTheHook(const VGorsImporter& importer, const wchar_t* rowWay, const wchar_t* rowKm,
                                  std::function<void()> act, const std::function<void()>& stop)
{
    return RunWithTheHooks(importer, {{rowWay, rowKm, std::move(act)}}, stop);
}

bool GorsHeldWays::RunWithTheHooks(const VGorsImporter& importer, std::vector<VHookAt> hooks,
                                   const std::function<void()>& stop)
{
    rowHooks.clear();
    // Each hook lives behind a pointer because its atomic counter makes VRowHook neither copyable
    // nor movable.
    for (VHookAt& hook : hooks)
        rowHooks.push_back(std::unique_ptr<VRowHook>(new VRowHook{hook.way, hook.km, std::move(hook.act)}));
    VWorkerThread importing;
    importing.Start(
        [&]
        {
            VImportCounter progress;
            RunGorsImporter(context, progress, importer);
        });
    // False when the run still works after a minute, perhaps waiting for what the test holds. The
    // stop below lets that go, so the wait after it can finish.
    const bool ended = WaitFor([&] { return importing.IsIdle(); }, std::chrono::seconds(60));
    // The run is waited for on every way out of the stop, so that nothing of it outlives the test's objects.
    stop();
    const std::exception_ptr failure = importing.Wait();
    // Cleared only once the thread is done, since the run may call the hooks up to its end.
    rowHooks.clear();
    FailOn(failure, "the import");
    return ended;
}

GorsHeldWays::VEditorRun GorsHeldWays::RunWhileTheEditorTakes(const VGorsImporter& importer,
                                                              const std::vector<std::string>& wayIds,
                                                              const wchar_t* rowWay, const wchar_t* rowKm, int wait,
                                                              int attempts)
{
    const auto editor = Connect();
    VIBTransaction edit;
    std::atomic<bool> held = false;
    const auto take = [&]
    {
        // All the ways are taken in one transaction: if the second of two fails, the first is
        // rolled back with it and the next attempt starts from the first again. The run stands at
        // its row meanwhile, and that time counts towards its minute: 3 attempts of 10 seconds for
        // one way can use up 30 of the 60.
        for (int attempt = 0; attempt < attempts && !held; ++attempt)
            try
            {
                editor->StartTransactionWaitingAtMost(edit, wait);
                for (const std::string& wayId : wayIds)
                    TakeWay(*editor, edit, wayId);
                held = true;
            }
            catch (const VIBException&)
            {
                RollBackIfStarted(*editor, edit);
            }
    };
    VEditorRun run;
    run.ended = RunWithTheHook(importer, rowWay, rowKm, take,
                               [&]
                               {
                                   run.held = held;
                                   if (held)
                                       editor->Rollback(edit);
                               });
    editor->Disconnect();
    return run;
}

GorsHeldWays::VEditorRun GorsHeldWays::RunWhileTheEditorLiesInWait(const VGorsImporter& importer,
                                                                   const std::string& wayId, const wchar_t* rowWay,
                                                                   const wchar_t* rowKm,
                                                                   const std::function<void()>& atRow)
{
    const auto editor = Connect();
    VIBTransaction edit;
    std::atomic<bool> held = false;
    std::atomic<bool> begun = false;
    std::atomic<bool> over = false;
    VWorkerThread lying;
    lying.Start(
        [&]
        {
            // The bound is longer than the run's minute, so a run that never reaches the row ends
            // this wait through over, and the loop below then makes no attempt.
            WaitFor([&] { return begun || over; }, std::chrono::minutes(2));
            while (!held && !over)
                TryToTakeWay(*editor, edit, wayId, held);
        });
    VEditorRun run;
    run.ended = RunWithTheHook(importer, rowWay, rowKm,
                               [&]
                               {
                                   if (atRow)
                                       atRow();
                                   // Set after atRow, so the editor's first attempt meets what
                                   // atRow has done.
                                   begun = true;
                               },
                               [&]
                               {
                                   // The thread is told to end and waited for before held and edit
                                   // are read; otherwise a last attempt could still take the way
                                   // after held was read as false, and its transaction would stay
                                   // open. The failure is reported last, after the way is let go.
                                   over = true;
                                   const std::exception_ptr failure = lying.Wait();
                                   run.held = held;
                                   if (held)
                                       editor->Rollback(edit);
                                   FailOn(failure, "the editor");
                               });
    editor->Disconnect();
    return run;
}
