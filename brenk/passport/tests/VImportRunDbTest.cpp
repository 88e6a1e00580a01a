// The import engine driven headless over a list of fake steps whose workers write audit rows on the real server:
// the progress it shows, the phases and the totals of the step's counter, the stepwise commit, a failing step, the
// hooks after the steps, a worker that does not start and a cancelled run.

#include "brenk/passport/VImportRun.h"

#include "baselib/progress/tests/VQuietProgress.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/ImportConnectionLoss.h"
#include "brenk/passport/SrvCodes.h"
#include "brenk/passport/VImportSummary.h"
#include "brenk/passport/VSrvReporter.h"
#include "brenk/passport/tests/PassportDbTest.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "dblib/dblib/VOpenConnections.h"
#include "dblib/dblib/tests/ProgramEndPassed.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace
{
constexpr std::int32_t ImportNumber = -7;

// What the fake steps and the hooks did, in their order.
class VJournal
{
public:
    void Add(const std::string& entry)
    {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard lock(mutex);
        return entries;
    }

    VImportSummary summary;

private:
    mutable std::mutex mutex;
    std::vector<std::string> entries;
};

// One fake importer: it writes an information row per unit of its total in a transaction of its own, committed
// retaining after every cadence of rows, and throws after its last row when it fails.
struct VFakeImporter
{
    std::string entity;
    std::uint32_t total = 0;
    bool fails = false;
    std::uint32_t cadence = 10000;
};

class VFakeWorker : public VImportWorker
{
public:
    VFakeWorker(const boost::shared_ptr<VIBDatabase>& database, VJournal& journal, VImportCounter& counter,
                VFakeImporter importer)
        : database(database), journal(journal), counter(counter), importer(std::move(importer))
    {
    }

    void Work(std::stop_token) noexcept override
    {
        GuardImportWork(
            Utf8ToWString(importer.entity), [this] { Rows(); },
            [this](const std::wstring& message)
            {
                VIBTransaction own;
                VIBTransactionGuard exit(*database, database->StartTransaction(own));
                VSrvReporter reporter(false, ImportNumber, importer.entity, database, own, nullptr);
                reporter.Report(VSrvKind::Error, srv_code::ImportBroken, message);
                exit.Commit();
            },
            [this](const std::wstring& message)
            { journal.summary.Append(Utf8ToWString(importer.entity) + L": " + message); });
        counter.Finish();
    }
    bool WaitForStart() override { return true; }
    bool WaitForEnd() override { return counter.WaitForFinish(std::chrono::milliseconds(20)); }
    void Joined() override { journal.Add("joined " + importer.entity); }

private:
    void Rows()
    {
        journal.Add("work " + importer.entity);
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        VIBTransactionGuard open(*database, transaction);
        VSrvReporter reporter(false, ImportNumber, importer.entity, database, transaction, nullptr);
        counter.Start(importer.total);
        std::uint32_t commits = 0;
        for (std::uint32_t row = 0; row < importer.total; ++row)
        {
            reporter.ReportInfo(L"строка " + std::to_wstring(row));
            CountStepCommit(*database, transaction, commits, importer.cadence, VStepCommitKind::Retaining);
            counter.Advance();
        }
        if (importer.fails)
            throw std::runtime_error("диск переполнен");
        journal.summary.Append(Utf8ToWString(importer.entity) + L": " + std::to_wstring(importer.total));
        open.Commit();
    }

    boost::shared_ptr<VIBDatabase> database;
    VJournal& journal;
    VImportCounter& counter;
    VFakeImporter importer;
};

// A worker whose counts the run's own looks publish, one change of the script per look, so that the run sees each
// of them; its body ends once the script is through.
class VScriptedWorker : public VImportWorker
{
public:
    using VChange = std::function<void(VImportCounter& counter)>;
    VScriptedWorker(VImportCounter& counter, std::vector<VChange> script) : counter(counter), script(std::move(script))
    {
    }

    void Work(std::stop_token) noexcept override
    {
        std::unique_lock lock(mutex);
        through.wait(lock, [this] { return next == script.size(); });
        counter.Finish();
    }
    bool WaitForStart() override { return true; }
    bool WaitForEnd() override
    {
        {
            std::lock_guard lock(mutex);
            if (next < script.size())
            {
                script[next++](counter);
                through.notify_all();
                return false;
            }
        }
        return counter.WaitForFinish(std::chrono::milliseconds(20));
    }
    void Joined() override {}

private:
    VImportCounter& counter;
    std::vector<VChange> script;
    std::mutex mutex;
    std::condition_variable through;
    std::size_t next = 0;
};

// A worker that never says it runs; its body waits for the stop that the run asks for when it gives it up.
class VSilentWorker : public VImportWorker
{
public:
    explicit VSilentWorker(VJournal& journal) : journal(journal) {}

    void Work(std::stop_token stop) noexcept override
    {
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait(lock, stop, [] { return false; });
        journal.Add(stop.stop_requested() ? "stopped" : "not stopped");
    }
    bool WaitForStart() override { return false; }
    bool WaitForEnd() override { return true; }
    void Joined() override { journal.Add("joined silent"); }

private:
    VJournal& journal;
};

// The progress display's calls, as the window would get them; cancelled once the given bar-1 steps are done.
class VRecordedProgress : public VQuietProgress
{
public:
    void SetRange(unsigned bar, unsigned maximum) override { calls.push_back(Call("range", bar, maximum)); }
    void SetPosition(unsigned bar, unsigned value) override { calls.push_back(Call("position", bar, value)); }
    void Step(unsigned bar) override
    {
        calls.push_back("step " + std::to_string(bar));
        ++steps;
    }
    void SetMessage(unsigned line, const std::wstring& text) override
    {
        calls.push_back("message " + std::to_string(line) + " " + WStringToUtf8(text));
    }
    bool IsCancelled() override { return cancelAfter && steps >= *cancelAfter; }

    // The calls that begin with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }

    std::vector<std::string> calls;
    std::optional<unsigned> cancelAfter;

private:
    static std::string Call(const char* name, unsigned bar, unsigned value)
    {
        return std::string(name) + " " + std::to_string(bar) + " " + std::to_string(value);
    }
    unsigned steps = 0;
};

class ImportRunDb : public VPassportDbTest
{
protected:
    static void SetUpTestSuite() { MakeProgramDatabase("importrun"); }
    static void TearDownTestSuite() { DropProgramDatabase(); }
    void SetUp() override { OpenTestDatabase("пакет"); }
    void TearDown() override { CloseTestDatabase(); }

    // A step of the fake importer, noting what it does in the journal.
    VImportStep Step(const VFakeImporter& importer, const std::wstring& label)
    {
        return Step(importer, label, journal);
    }
    VImportStep Step(const VFakeImporter& importer, const std::wstring& label, VJournal& into)
    {
        VImportStep step;
        step.preparing = L"Подготовка к загрузке " + Utf8ToWString(importer.entity) + L"...";
        step.labels = {label};
        step.worker = [this, importer, &into](VImportCounter& counter)
        { return std::make_unique<VFakeWorker>(database, into, counter, importer); };
        return step;
    }
    // The hook that notes itself in the journal.
    std::function<void()> Hook(const std::string& name)
    {
        return [this, name] { journal.Add("after " + name); };
    }
    std::vector<std::string> Audit(const std::string& entity)
    {
        return Rows("select type_bug, code_bug, description from srv_report where import_num = " +
                    std::to_string(ImportNumber) + " and entity = " + Quoted(entity) + " order by id");
    }
    std::string Count(const std::string& entity)
    {
        return Rows("select count(*) from srv_report where type_bug = 'I' and entity = " + Quoted(entity)).at(0);
    }

    VJournal journal;
    VRecordedProgress progress;
};
} // namespace

TEST_F(ImportRunDb, ShowsEachStepsCountsOnBarsHalvedToAThousandPositions)
{
    VImportRun run;
    std::vector<VImportStep> steps{Step({"km", 3000}, L"Импорт километров: "), Step({"way", 7}, L"Импорт путей: "),
                                   VImportStep{}};
    steps[2].counted = false;
    EXPECT_EQ(run.Run(progress, steps), VImportOutcome::Done);

    EXPECT_EQ(Count("km"), "3000");
    EXPECT_EQ(Count("way"), "7");
    // Bar 1 counts the counted steps; bar 0 gets each running step's range, 3000 rows halved twice.
    EXPECT_EQ(progress.Calls("range"), (std::vector<std::string>{"range 1 2", "range 0 750", "range 0 7"}));
    EXPECT_EQ(progress.Calls("step"), (std::vector<std::string>{"step 1", "step 1"}));
    const auto messages = progress.Calls("message 0");
    EXPECT_EQ(messages.front(), "message 0 Подготовка к загрузке km...");
    EXPECT_NE(std::find(messages.begin(), messages.end(), "message 0 Импорт километров: 100% (3000 из 3000)"),
              messages.end());
    EXPECT_EQ(messages.back(), "message 0 Импорт путей: 100% (7 из 7)");
    const auto positions = progress.Calls("position 0");
    EXPECT_NE(std::find(positions.begin(), positions.end(), "position 0 750"), positions.end());
    EXPECT_EQ(positions.back(), "position 0 7");

    const std::wstring summary = run.Summary(journal.summary.Text());
    EXPECT_EQ(summary.rfind(L" \u2022 km: 3000\n \u2022 way: 7\n\nИмпорт выполнен за 00:", 0), 0u)
        << WStringToUtf8(summary);
}

TEST_F(ImportRunDb, EachPhaseOfAStepOfSeveralLabelsGetsItsRangeAndItsLabel)
{
    using VChange = VScriptedWorker::VChange;
    const std::vector<VChange> phases{[](VImportCounter& c) { c.Start(4); }, [](VImportCounter& c) { c.Advance(4); },
                                      [](VImportCounter& c) { c.EnterPhase(1, 2000); },
                                      [](VImportCounter& c) { c.Advance(2000); }};
    const std::vector<VChange> empty{[](VImportCounter& c) { c.Start(0); }};
    const std::vector<VChange> added{[](VImportCounter& c) { c.Start(3); }, [](VImportCounter& c) { c.AddToTotal(2); },
                                     [](VImportCounter& c) { c.Advance(5); }};
    struct
    {
        const char* name;
        std::vector<std::wstring> labels;
        bool waitsForRows;
        std::vector<VChange> script;
        std::vector<std::string> ranges;
        std::string lastMessage;
    } const cases[] = {
        // The second phase: a range of its own, 2000 rows halved once, and the second label.
        {"phases",
         {L"Парки: ", L"Пути: "},
         false,
         phases,
         {"range 1 1", "range 0 4", "range 0 1000"},
         "message 0 Пути: 100% (2000 из 2000)"},
        // One label: the phase keeps the step's range.
        {"one label",
         {L"Импорт: "},
         false,
         phases,
         {"range 1 1", "range 0 4"},
         "message 0 Импорт: 100% (2000 из 2000)"},
        {"empty", {L"Импорт: "}, false, empty, {"range 1 1", "range 0 0"}, "message 0 Импорт: 0% (0 из 0)"},
        // An empty total of a step that waits for rows keeps the preparing text.
        {"empty, waits for rows", {L"Импорт: "}, true, empty, {"range 1 1"}, "message 0 Подготовка..."},
        // Rows counted beside the published total count in the text, the range stays.
        {"added", {L"Импорт: "}, false, added, {"range 1 1", "range 0 3"}, "message 0 Импорт: 100% (5 из 5)"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        VRecordedProgress shown;
        VImportStep step;
        step.preparing = L"Подготовка...";
        step.labels = test.labels;
        step.waitsForRows = test.waitsForRows;
        step.worker = [&test](VImportCounter& counter)
        { return std::make_unique<VScriptedWorker>(counter, test.script); };
        EXPECT_EQ(VImportRun().Run(shown, {step}), VImportOutcome::Done);
        EXPECT_EQ(shown.Calls("range"), test.ranges);
        EXPECT_EQ(shown.Calls("message 0").back(), test.lastMessage);
    }
}

TEST_F(ImportRunDb, AFailingStepKeepsWhatItsStepCommitsCommittedAndTheRunGoesOn)
{
    struct
    {
        std::uint32_t cadence;
        const char* kept;
    } const cases[] = {
        // Never committed on the way: the whole step goes back.
        {10000, "0"},
        // Committed after the fourth and the eighth row: the ninth goes back.
        {2, "8"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.cadence);
        Exec("delete from srv_report");
        VJournal fresh;
        VImportRun run;
        const std::vector<VImportStep> steps{Step({"broken", 9, true, test.cadence}, L"Импорт: ", fresh),
                                             Step({"next", 2}, L"Импорт: ", fresh)};
        EXPECT_EQ(run.Run(progress, steps), VImportOutcome::Done);

        EXPECT_EQ(Count("broken"), test.kept);
        const auto broken = Rows("select type_bug, code_bug, description from srv_report where type_bug = 'E'");
        EXPECT_EQ(broken, std::vector<std::string>{"E|" + std::to_string(srv_code::ImportBroken) +
                                                   "|Импорт прерван ошибкой: диск переполнен"});
        EXPECT_EQ(Count("next"), "2");
        EXPECT_EQ(fresh.summary.Text(), L" \u2022 broken: Импорт прерван ошибкой: диск переполнен\n \u2022 next: 2\n");

        // The end of the run: the summary box, and its audit row without line breaks.
        std::wstring shown;
        {
            VIBTransaction transaction;
            database->StartTransaction(transaction);
            VIBTransactionGuard exit(*database, transaction);
            VSrvReporter reporter(false, ImportNumber, "import", database, transaction, nullptr);
            EXPECT_TRUE(ReportImportSummary(
                L" \u2022 a\n \u2022 b\n\nИмпорт выполнен за 00:00:01", reporter, [&exit] { exit.Commit(); },
                [&shown](const std::wstring& text) { shown = text; },
                [](const std::wstring& text) { ADD_FAILURE() << WStringToUtf8(text); }));
        }
        EXPECT_EQ(shown, L"Импортировано:\n\n \u2022 a\n \u2022 b\n\nИмпорт выполнен за 00:00:01");
        EXPECT_EQ(Audit("import"),
                  std::vector<std::string>{"I|" + std::to_string(srv_code::Information) +
                                           "|Импортировано:\\ • a\\ • b\\\\Импорт выполнен за 00:00:01"});
    }
}

// A summary whose storing fails (the connection dropped while it was committed) is told in one box, which says it is
// not stored and why, and its audit row goes with the transaction.
TEST_F(ImportRunDb, ASummaryThatCannotBeStoredIsToldOnceAsNotStored)
{
    std::vector<std::wstring> shown;
    std::vector<std::wstring> told;
    {
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        VIBTransactionGuard exit(*database, transaction);
        VSrvReporter reporter(false, ImportNumber, "lost", database, transaction, nullptr);
        EXPECT_FALSE(ReportImportSummary(
            L" \u2022 a", reporter, [] { throw std::runtime_error("connection lost"); },
            [&shown](const std::wstring& text) { shown.push_back(text); },
            [&told](const std::wstring& text) { told.push_back(text); }));
    }
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], L"Импортировано:\n\n \u2022 a\n\nИтог импорта не сохранён в базе: connection lost");
    EXPECT_TRUE(Audit("lost").empty());
}

// A summary row that the database refuses while the connection holds is told once as not stored, and what the run's
// transaction held besides (an earlier audit row of the run) is stored all the same, as it was before the summary.
TEST_F(ImportRunDb, ARefusedSummaryRowIsToldOnceAndTheRunsOtherAuditRowsAreKept)
{
    Exec("create exception summary_refused 'refused'");
    Exec("create trigger refuse_summary for srv_report before insert as begin"
         " if (new.entity = 'refused' and new.description <> 'earlier') then exception summary_refused; end");
    std::vector<std::wstring> shown;
    std::vector<std::wstring> told;
    {
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        VIBTransactionGuard exit(*database, transaction);
        VSrvReporter reporter(false, ImportNumber, "refused", database, transaction, nullptr);
        ASSERT_TRUE(reporter.ReportInfo(L"earlier"));
        EXPECT_TRUE(ReportImportSummary(
            L" \u2022 a", reporter, [&exit] { exit.Commit(); },
            [&shown](const std::wstring& text) { shown.push_back(text); },
            [&told](const std::wstring& text) { told.push_back(text); }));
    }
    Exec("drop trigger refuse_summary");
    Exec("drop exception summary_refused");
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], L"Импортировано:\n\n \u2022 a\n\nИтог импорта не сохранён в базе: запись итога отклонена базой");
    EXPECT_EQ(Audit("refused"), std::vector<std::string>{"I|" + std::to_string(srv_code::Information) + "|earlier"});
}

// An import whose connection the program's end aborted makes no connection again to store its summary: the summary is
// told once as not stored, with why, and nothing waits on a new connection. Its summary says that the program's end
// stopped it, not that the connection was lost.
TEST_F(ImportRunDb, ASummaryAfterTheProgramsEndIsToldAsNotStoredWithoutAConnectionMadeAgain)
{
    std::vector<std::wstring> told;
    std::vector<std::wstring> lines;
    VIBTransaction transaction;
    {
        const VProgramEndPassed end;
        EXPECT_FALSE(ConnectAgainAfterTheRun(
            *database, transaction, nullptr, [&lines](const std::wstring& line) { lines.push_back(line); },
            [] { return std::wstring(L" \u2022 a"); }, [&told](const std::wstring& text) { told.push_back(text); }));
        EXPECT_FALSE(database->IsConnected());
    }
    EXPECT_EQ(lines, std::vector<std::wstring>{ImportStoppedText});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind(L"Импортировано:\n\n \u2022 a\n\nИтог импорта не сохранён в базе: соединение с базой "
                            L"прервано и не восстановлено.\n",
                            0),
              0u)
        << WStringToString(told[0]);
    EXPECT_NE(told[0].find(L"Программа завершается"), std::wstring::npos) << WStringToString(told[0]);
    database->Connect(VConnectLogging::Quiet);
}

// A worker whose request fails because its connection was aborted, by the program's end or by the server: the
// program's end tells the import stopped as the program ends, the server's end tells the error.
TEST_F(ImportRunDb, AWorkersRequestAbortedByTheProgramsEndIsToldAsTheImportStopped)
{
    for (const bool byTheEnd : {true, false})
    {
        SCOPED_TRACE(byTheEnd ? "the program's end" : "the server");
        VIBDatabase worker;
        ConnectAnother(worker);
        VIBTransaction transaction;
        worker.StartTransaction(transaction);
        std::vector<std::wstring> told;
        {
            std::optional<VProgramEndPassed> end;
            if (byTheEnd)
            {
                end.emplace();
                VOpenConnections::Instance().AbortAll();
            }
            else
                Exec("delete from mon$attachments where mon$attachment_id <> current_connection and "
                     "mon$system_flag = 0");
            GuardImportWork(
                L"шаг", [&] { worker.ExecuteImmediate(transaction, "update srv_report set code_bug = 0 where 1 = 0"); },
                [](const std::wstring&) {}, [&told](const std::wstring& message) { told.push_back(message); });
        }
        worker.Disconnect();
        ASSERT_EQ(told.size(), 1u);
        if (byTheEnd)
            EXPECT_EQ(told[0], ImportStoppedText);
        else
            EXPECT_EQ(told[0].rfind(L"Импорт прерван ошибкой: ", 0), 0u) << WStringToUtf8(told[0]);
        // The abort reached the test's own connection too.
        database->Disconnect();
        database->Connect(VConnectLogging::Quiet);
    }
}

// What ends the run (the connection lost) met between two steps, in the hook of a step without a worker: the run
// ends at that step, named as the one reached, and no later step runs; so also when the hook fails once the run is
// ended, while a hook that fails with the run going on fails the run.
TEST_F(ImportRunDb, WhatEndsTheRunBetweenTwoStepsEndsItAtTheStepThatMetIt)
{
    struct Case
    {
        const char* name;
        bool ends;
        bool fails;
    };
    for (const Case& test :
         {Case{"ended", true, false}, Case{"ended and failed", true, true}, Case{"failed going on", false, true}})
    {
        SCOPED_TRACE(test.name);
        VJournal fresh;
        bool ended = false;
        std::vector<VImportStep> steps{Step({"a", 1}, L"", fresh), VImportStep{}, Step({"c", 1}, L"", fresh)};
        steps[1].name = L"между";
        steps[1].after = [&]
        {
            fresh.Add("after b");
            ended = test.ends;
            if (test.fails)
                throw std::runtime_error("соединение потеряно");
        };
        VImportRun run;
        run.EndWhen([&ended] { return ended; });
        if (!test.ends)
        {
            EXPECT_THROW(run.Run(progress, steps), std::runtime_error);
            continue;
        }
        EXPECT_EQ(run.Run(progress, steps), VImportOutcome::Abandoned);
        EXPECT_EQ(fresh.Entries(), (std::vector<std::string>{"work a", "joined a", "after b"}));
        EXPECT_TRUE(run.EndedEarly());
        EXPECT_NE(run.Summary(L"").find(L"Импорт прерван на шаге «между»"), std::wstring::npos);
    }
}

TEST_F(ImportRunDb, EachHookRunsOnceAfterItsStepWhetherTheStepRanOrNot)
{
    std::vector<VImportStep> steps{Step({"a", 1}, L""), Step({"b", 1}, L""), Step({"c", 1}, L"")};
    steps[0].after = Hook("a");
    // The second step is not checked: its worker never starts, its hook runs all the same.
    steps[1].worker = nullptr;
    steps[1].after = Hook("b");
    EXPECT_EQ(VImportRun().Run(progress, steps), VImportOutcome::Done);
    EXPECT_EQ(journal.Entries(),
              (std::vector<std::string>{"work a", "joined a", "after a", "after b", "work c", "joined c"}));
    EXPECT_EQ(progress.Calls("step").size(), 3u);
}

TEST_F(ImportRunDb, AWorkerThatDoesNotStartAbandonsTheRunAndIsStoppedAndJoined)
{
    std::vector<VImportStep> steps{Step({"a", 1}, L""), VImportStep{}, Step({"c", 1}, L"")};
    steps[1].worker = [this](VImportCounter&) { return std::make_unique<VSilentWorker>(journal); };
    steps[1].after = Hook("silent");
    steps[1].name = L"Пути";
    VImportRun run;
    EXPECT_EQ(run.Run(progress, steps), VImportOutcome::Abandoned);
    // The summary tells the run ended early, at the step that did not start.
    EXPECT_TRUE(run.EndedEarly());
    EXPECT_EQ(run.Summary(L"a").rfind(L"a\nИмпорт прерван на шаге «Пути» через 00:", 0), 0u) << run.Summary(L"a");
    // Stopped and joined before the run returned; neither its hook nor a later step ran.
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"work a", "joined a", "stopped"}));
    EXPECT_EQ(Count("c"), "0");
}

TEST_F(ImportRunDb, ACancelledRunStopsBeforeTheNextStep)
{
    std::vector<VImportStep> steps{Step({"a", 1}, L""), Step({"b", 1}, L"")};
    steps[0].after = Hook("a");
    steps[1].after = Hook("b");
    progress.cancelAfter = 1;
    steps[1].preparing = L"Подготовка путей...";
    VImportRun run;
    EXPECT_EQ(run.Run(progress, steps), VImportOutcome::Cancelled);
    // A step without a name is named by its preparing line.
    EXPECT_TRUE(run.EndedEarly());
    const std::wstring summary = run.Summary(L"a");
    EXPECT_NE(summary.find(L"\nИмпорт прерван на шаге «Подготовка путей...» через 00:"), std::wstring::npos) << summary;
    EXPECT_NE(summary.find(L": этот шаг и следующие не выполнены"), std::wstring::npos) << summary;
    EXPECT_EQ(summary.find(L"выполнен за"), std::wstring::npos) << summary;
    EXPECT_EQ(journal.Entries(), (std::vector<std::string>{"work a", "joined a", "after a"}));
    EXPECT_EQ(Count("a"), "1");
    EXPECT_EQ(Count("b"), "0");
}

// Work ahead for many ways that fails while the connection holds gives nothing, whatever it throws: a statement that
// the database refuses, odd text read as a number, no memory, a full disk; the transaction goes on, so that each way
// does the work itself. A stop that the program's end asked goes on to the run, and so do a fault of the program's own
// and any failure once the connection is lost.
TEST_F(ImportRunDb, WorkAheadThatFailsGivesNothingUnlessTheConnectionIsLostOrTheImportIsStopped)
{
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    VIBTransactionGuard open(*database, transaction);
    const auto query = [&](const std::string& sql)
    {
        VIBDataHandlerParameter rows;
        database->QueryCachedWithParams(transaction, sql, {}, rows);
        return rows;
    };
    const std::pair<const char*, std::function<void()>> faults[] = {
        {"refused", [&] { query("select x from no_such_table"); }},
        {"odd text", [&] { query("select '1x' from rdb$database").GetField(0, 0).GetInt(); }},
        {"no memory", [] { throw std::bad_alloc(); }},
        {"full disk", [] { throw std::system_error(ENOSPC, std::generic_category(), "запись"); }},
    };
    for (const auto& [name, fault] : faults)
    {
        SCOPED_TRACE(name);
        const std::function<void()>& work = fault;
        std::optional<int> ahead;
        EXPECT_NO_THROW(ahead = AheadUnlessLost(*database,
                                                [&]
                                                {
                                                    work();
                                                    return std::optional<int>(1);
                                                }));
        EXPECT_FALSE(ahead);
        EXPECT_EQ(query("select 1 from rdb$database").GetRowCount(), 1u);
    }
    EXPECT_THROW(AheadUnlessLost(*database,
                                 []
                                 {
                                     throw VImportStopped();
                                     return true;
                                 }),
                 VImportStopped);
    // A fault of the program's own work ahead ends the run with its error: the ways' own work need not meet it.
    EXPECT_THROW(AheadUnlessLost(*database,
                                 []
                                 {
                                     return std::vector<int>{}.at(1) == 0;
                                 }),
                 std::out_of_range);

    VIBDatabase lost;
    ConnectAnother(lost);
    VIBTransaction cut;
    lost.StartTransaction(cut);
    VIBDataHandlerParameter attachment;
    lost.QueryCachedWithParams(cut, "select current_connection from rdb$database", {}, attachment);
    Exec("delete from mon$attachments where mon$attachment_id = " + std::to_string(attachment.GetField(0, 0).GetInt()));
    // The database was taken away as the work ran (its request meets the loss), and the work then runs out of memory.
    EXPECT_THROW(AheadUnlessLost(lost,
                                 [&]
                                 {
                                     try
                                     {
                                         lost.ExecuteImmediate(cut, "update srv_report set code_bug = 0 where 1 = 0");
                                     }
                                     catch (const VException&)
                                     {
                                     }
                                     throw std::bad_alloc();
                                     return true;
                                 }),
                 std::bad_alloc);
    EXPECT_TRUE(lost.IsLost());
    lost.Disconnect();
}

// A cadence past what two bytes hold, and a block of rows counted as as many attempts at once, commit once the count
// is past the cadence: the count neither wraps nor cuts the cadence.
TEST(StepCommitCount, CommitsAfterTheCadenceWhateverItsSizeAndTheBlocksCounted)
{
    struct
    {
        std::uint32_t cadence;
        int block;
        std::uint32_t rows;
        std::vector<std::uint32_t> commitsAfter;
    } const cases[] = {
        {100000, 1, 250000, {100002, 200004}},
        {100000, 70000, 280000, {140000, 280000}},
        {3, 1, 10, {5, 10}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.cadence);
        std::uint32_t count = 0;
        std::vector<std::uint32_t> commitsAfter;
        for (std::uint32_t rows = 0; rows < test.rows;)
        {
            rows += static_cast<std::uint32_t>(test.block);
            if (StepCommitDue(count, test.cadence, test.block))
                commitsAfter.push_back(rows);
        }
        EXPECT_EQ(commitsAfter, test.commitsAfter);
    }
}
