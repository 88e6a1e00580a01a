// The EKASUI driver when the server ends the import's connection under a run, over the suite's database on the real
// server.

#include "brenk/ekasui/tests/EkasuiImportFixture.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

// The server ends the import's connection under an importer (its attachment deleted by another connection), with or
// without an edit in the caller's transaction that the import was allowed to commit at its end: the run ends before
// that importer's step, the connection is made again, and the summary of the run ended early is shown and stored,
// saying that the edit, gone with the connection, was not saved; nothing of the broken importer stays, the next one
// never ran, and the package's version is not stored.
struct VDroppedConnectionCase
{
    const char* name;
    bool edit;
    // What the box and the stored summary say.
    std::wstring told;
};

void PrintTo(const VDroppedConnectionCase& dropped, std::ostream* out)
{
    *out << dropped.name;
}

class EkasuiDroppedConnection : public EkasuiImport, public ::testing::WithParamInterface<VDroppedConnectionCase>
{
};

TEST_P(EkasuiDroppedConnection, TheRunEndsEarlyAndItsSummaryIsShownAndStoredOverTheConnectionMadeAgain)
{
    VSuiteDatabase::Instance().Run({"insert into adm_road (code, name) values ('17', 'Московская')"});
    Context(L"bpd_17_2024", false);
    if (GetParam().edit)
    {
        database->StartTransaction(*transaction);
        database->ExecuteImmediate(*transaction, "insert into adm_road (code, name) values ('18', 'Правка')");
    }
    const VEkasuiImporter dropped = ConnectionDropper(true);
    const auto boxes = Run({dropped, CountingImporter()});
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().message.find(GetParam().told), wxString::npos) << boxes.back().message;
    EXPECT_EQ(boxes.back().title, wxString(L"Импорт выполнен не полностью"));
    ASSERT_TRUE(database->IsConnected());
    const auto summaries = Rows("select description from srv_report where description starting with 'Импортировано:'");
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_NE(summaries[0].find(WStringToUtf8(GetParam().told)), std::string::npos) << summaries[0];
    EXPECT_EQ(summaries[0].find("путей: 2 из 2"), std::string::npos) << "the next importer ran: " << summaries[0];
    EXPECT_EQ(Rows("select count(*) from adm_road where code = '18'"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from adm_direction where code = 'X'"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from srv_ekasui where entity = 'up'"), std::vector<std::string>{"0"});
    EXPECT_FALSE(context->Running());
    // Only the caller's transaction, made again, when it had one.
    EXPECT_EQ(database->GetOpenTransactionCount(), GetParam().edit ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EkasuiDroppedConnection,
    ::testing::Values(VDroppedConnectionCase{"None", false, L"Импорт прерван на шаге «Тип шпал» через "},
                      VDroppedConnectionCase{"Pending", true, L"Несохранённые изменения потеряны"}),
    [](const ::testing::TestParamInfo<VDroppedConnectionCase>& info) { return std::string(info.param.name); });

// The connection lost under a later importer keeps the audit row of an earlier importer whose file the package
// lacks, as that importer's own transaction kept it: the row is stored before the later step starts.
TEST_F(EkasuiImport, TheAuditRowOfAMissingFileOutlivesTheConnectionLostUnderALaterImporter)
{
    VSuiteDatabase::Instance().Run({"insert into adm_road (code, name) values ('17', 'Московская')"});
    Context(L"bpd_17_2024", false);
    const VEkasuiImporter dropped = ConnectionDropper(false);
    Run({ChamferedJointImporter, dropped});
    ASSERT_TRUE(database->IsConnected());
    EXPECT_EQ(Rows("select type_bug || '|' || code_bug || '|' || entity || '|' || description from srv_report where "
                   "code_bug = -2"),
              std::vector<std::string>{"E|-2|upsext|Файл UPSEXT.xml не существует."});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// While it lives, the server ends the connection that writes a row (by default the audit row of the missing file
// UPSEXT.xml) or commits it: a trigger of the event (a table's, or the commit's), when the condition holds, notes that
// it was reached and waits for a row that the test holds, and the test, once the note is there, deletes the writer's
// attachment from a connection of its own and lets the row go. The trigger is dropped at the end (made anew over one a
// killed run left); its two small tables, which the connection made again after the run holds while it lives, stay, and
// are made anew by the next run.
class VAttachmentEndedByTheMissingFileRow
{
public:
    explicit VAttachmentEndedByTheMissingFileRow(const std::string& event = "for srv_report after insert",
                                                 const std::string& condition = "new.description containing 'UPSEXT'")
    {
        const auto& suite = VSuiteDatabase::Instance();
        suite.Run({"recreate table test_gate (id integer)", "recreate table test_gate_reached (id bigint)",
                   "insert into test_gate values (1)",
                   "create or alter trigger test_end_writer " + event + " as begin if (" + condition +
                       ") then begin in autonomous transaction do insert into test_gate_reached values "
                       "(current_connection); update "
                       "test_gate set id = 2; end end"});
        holder = suite.Connect();
        holder->StartTransaction(hold);
        holder->ExecuteImmediate(hold, "update test_gate set id = 3");
        ender = VTestThread(
            [this]
            {
                reached = WaitFor(
                    [] {
                        return QueryInteger(*VSuiteDatabase::Instance().Connect(),
                                            "select count(*) from test_gate_reached") > 0;
                    });
                VSuiteDatabase::Instance().Run({"delete from mon$attachments where mon$attachment_id = (select first 1 "
                                                "id from test_gate_reached)"});
                holder->Rollback(hold);
            });
    }
    ~VAttachmentEndedByTheMissingFileRow()
    {
        ender.Join();
        holder->Disconnect();
        VSuiteDatabase::Instance().Run({"drop trigger test_end_writer"});
    }
    VAttachmentEndedByTheMissingFileRow(const VAttachmentEndedByTheMissingFileRow&) = delete;
    VAttachmentEndedByTheMissingFileRow& operator=(const VAttachmentEndedByTheMissingFileRow&) = delete;

    bool reached = false;

private:
    boost::shared_ptr<VIBDatabase> holder;
    VIBTransaction hold;
    VTestThread ender;
};

// The connection lost between two steps, where no later importer meets it (the driver writes the audit row of a
// missing file, and no worker comes after): the run ends at that step and is told and stored over the connection
// made again as the run ended early by the lost connection, and the package's version is not stored.
TEST_F(EkasuiImport, AConnectionLostBetweenTheStepsEndsTheRunThereAndIsToldAsLost)
{
    VSuiteDatabase::Instance().Run({"insert into adm_road (code, name) values ('17', 'Московская')"});
    Context(L"bpd_17_2024", false);
    std::vector<VShownDialog> boxes;
    bool reached = false;
    {
        VAttachmentEndedByTheMissingFileRow ending;
        boxes = Run({ChamferedJointImporter});
        reached = ending.reached;
    }
    ASSERT_TRUE(reached);
    ASSERT_FALSE(boxes.empty());
    const std::wstring ended =
        L"Импорт прерван на шаге «" + EkasuiEntityTitles().at(ChamferedJointImporter.slot) + L"»";
    const std::wstring lost = L"Соединение с базой потеряно во время импорта";
    EXPECT_EQ(boxes.back().title, wxString(L"Импорт выполнен не полностью"));
    EXPECT_NE(boxes.back().message.find(ended), wxString::npos) << boxes.back().message;
    EXPECT_NE(boxes.back().message.find(lost), wxString::npos) << boxes.back().message;
    ASSERT_TRUE(database->IsConnected());
    const auto summaries = Rows("select description from srv_report where description starting with 'Импортировано:'");
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_NE(summaries[0].find(WStringToUtf8(ended)), std::string::npos) << summaries[0];
    EXPECT_NE(summaries[0].find(WStringToUtf8(lost)), std::string::npos) << summaries[0];
    EXPECT_EQ(Rows("select count(*) from srv_ekasui where entity = 'up'"), std::vector<std::string>{"0"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// The connection lost in the driver's own work between two steps, the kilometres' starts computed again after the
// administrative structure: the run ends at that step and tells the loss once, in its summary stored over the
// connection made again, as when a step meets it; no error box comes before the summary's.
TEST_F(EkasuiImport, AConnectionLostInTheWorkBetweenTheStepsIsToldOnceInTheSummary)
{
    VSuiteDatabase::Instance().Run(
        {"insert into adm_road (code, name) values ('17', 'Московская')",
         "insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Москва — Тверь', 0)",
         "insert into adm_way (adm_direction_id, code) select id, '1' from adm_direction where code = '100'",
         "insert into tpl_nst_km_period (adm_way_id, start_date) select id, '2000-01-01' from adm_way",
         "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) select id, 3, 0, 1200, 1200 from "
         "tpl_nst_km_period"});
    Context(L"bpd_17_2024", false);
    std::vector<VShownDialog> boxes;
    bool reached = false;
    {
        VAttachmentEndedByTheMissingFileRow ending("for tpl_nst_km before update", "new.abs_start is not null");
        boxes = Run({});
        reached = ending.reached;
    }
    ASSERT_TRUE(reached);
    ASSERT_EQ(boxes.size(), 1u) << boxes.front().message;
    const std::wstring ended = L"Импорт прерван на шаге «" + EkasuiEntityTitles().at(1) + L"»";
    EXPECT_EQ(boxes.back().title, wxString(L"Импорт выполнен не полностью"));
    EXPECT_NE(boxes.back().message.find(ended), wxString::npos) << boxes.back().message;
    EXPECT_NE(boxes.back().message.find(L"Соединение с базой потеряно во время импорта"), wxString::npos)
        << boxes.back().message;
    ASSERT_TRUE(database->IsConnected());
    EXPECT_EQ(Rows("select count(*) from srv_report where description starting with 'Импортировано:'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// The connection lost as the driver commits the run's transaction on its way to the summary (the audit row of a
// missing file waits in it): the connection is made again and the summary of the run is stored over it, telling the
// loss, as when the loss comes after the run's last step and before that commit. The commit's trigger is seen by
// connections made after it, so the import's connection is made again first.
TEST_F(EkasuiImport, AConnectionLostAsTheRunsTransactionIsCommittedIsToldInTheSummaryStoredOverANewOne)
{
    VSuiteDatabase::Instance().Run({"insert into adm_road (code, name) values ('17', 'Московская')"});
    std::vector<VShownDialog> boxes;
    bool reached = false;
    {
        VAttachmentEndedByTheMissingFileRow ending(
            "on transaction commit",
            "exists (select 1 from srv_report where rdb$record_version = current_transaction and code_bug = -2)");
        database->Disconnect();
        database->Connect(VConnectLogging::Quiet);
        Context(L"bpd_17_2024", false);
        boxes = Run({ChamferedJointImporter});
        reached = ending.reached;
    }
    ASSERT_TRUE(reached);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes.back().message.find(L"Соединение с базой потеряно во время импорта"), wxString::npos)
        << boxes.back().message;
    EXPECT_EQ(boxes.back().message.find(L"Итог импорта не сохранён"), wxString::npos) << boxes.back().message;
    ASSERT_TRUE(database->IsConnected());
    EXPECT_EQ(Rows("select count(*) from srv_report where description starting with 'Импортировано:'"),
              std::vector<std::string>{"1"});
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// The connection lost in what the driver keeps under a savepoint of its own for one commit with what came before it:
// the kilometres' starts cleared before the steps (the check's rows and the kilometre length go with it) and the run's
// end after the summary. The run is told with that it is not done or its summary not stored, and why; nothing escapes
// the driver, no transaction stays open and, what is told not stored, the database lacks.
TEST_F(EkasuiImport, AConnectionLostUnderTheDriversSavepointsIsToldAsNotStored)
{
    AddRoadWithAKilometre();
    const struct
    {
        const char* event;
        const char* condition;
        const wchar_t* told;
        bool goesOn;
    } cases[] = {
        {"for tpl_nst_km before update", "new.abs_start is null", L"Импорт не выполнен", false},
        {"for srv_report after insert", "new.description starting with 'Использовано'", L"Итог импорта не сохранён",
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.event);
        std::vector<VShownDialog> boxes;
        bool reached = false;
        {
            VAttachmentEndedByTheMissingFileRow ending(c.event, c.condition);
            Context(L"bpd_17_2024", false).kilometreLength = L"1300";
            VModalDialogRecorder recorder(wxID_YES);
            EXPECT_EQ(RunEkasuiImport(frame, *context, std::vector<bool>(27, true), {CountingImporter()},
                                      [] { return true; }),
                      c.goesOn);
            boxes = recorder.GetDialogs();
            reached = ending.reached;
        }
        ASSERT_TRUE(reached);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().message.find(c.told), wxString::npos) << boxes.back().message;
        EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
        // The fixture's reads go over the import's connection, which the run ended.
        database->Disconnect();
        database->Connect(VConnectLogging::Quiet);
        EXPECT_EQ(Rows("select count(*) from srv_report where description starting with 'Импортировано:'"),
                  std::vector<std::string>{"0"});
        EXPECT_EQ(Rows("select count(*) from tpl_nst_km where abs_start is not null"), std::vector<std::string>{"1"});
    }
}

namespace
{
// A connection made as connect makes it, again while the server refuses it for a moment (a server busy ending the
// connections that it was told to end may not answer the question of its version): the test's own connections are
// no part of what it checks.
void ConnectWhenTheServerAnswers(const std::function<void()>& connect)
{
    std::wstring refused;
    if (!WaitFor(
            [&]
            {
                try
                {
                    connect();
                    return true;
                }
                catch (const VException& error)
                {
                    refused = error.GetFullText();
                    return false;
                }
            }))
        throw std::runtime_error("the server refused the test's connection: " + WStringToUtf8(refused));
}

boost::shared_ptr<VIBDatabase> SuiteConnection()
{
    boost::shared_ptr<VIBDatabase> connected;
    ConnectWhenTheServerAnswers([&] { connected = VSuiteDatabase::Instance().Connect(); });
    return connected;
}

// The rows of every table of the database but the audit and the versions: what an import stored, to compare.
std::vector<std::string> StoredRows(VIBDatabase& database)
{
    VIBTransaction reading;
    database.StartReadOnlyTransaction(reading);
    VIBTransactionGuard end(database, reading);
    VIBDataHandlerParameter tables;
    database.ExecuteQuery(reading,
                          "select trim(rdb$relation_name) from rdb$relations where rdb$system_flag = 0 and "
                          "rdb$view_blr is null and rdb$relation_name not in ('SRV_REPORT', 'SRV_EKASUI') and "
                          "rdb$relation_name not starting with 'TEST_' order by 1",
                          tables);
    std::vector<std::string> rows;
    for (std::size_t table = 0; table < tables.GetRowCount(); ++table)
    {
        const std::string name = WStringToString(ReadText(tables, table, 0));
        VIBDataHandlerParameter count;
        database.ExecuteQuery(reading, ("select count(*) from " + name).c_str(), count);
        rows.push_back(name + " " + std::to_string(count.GetField(0, 0).GetInt()));
    }
    return rows;
}
} // namespace

// The server ends the import's connection at a moment of the run drawn from its requests, from its first to after
// its last (the moment itself lands where the import is when the other connection's delete reaches the server): a
// run whose summary is told whole, or that stored the package's version, stored every row that the run without the
// loss stores, and no run leaves a transaction open or stores its summary twice.
TEST_F(EkasuiImport, AConnectionLostAtAnyMomentOfTheRunIsNeverToldWholeWithoutItsRows)
{
    const auto start = [this]
    {
        VSuiteDatabase::Instance().Run(
            {"delete from srv_report", "delete from srv_ekasui", "delete from adm_direction", "delete from adm_road"});
        AddKitRoad();
    };
    WriteKitPackage(EkasuiTestPackageRows());
    start();
    Context(L"bpd_17_2024-05-01", false);
    const std::uint64_t before = database->Requests();
    Run(EkasuiImporters());
    const std::uint64_t requests = database->Requests() - before;
    const std::vector<std::string> whole = StoredRows(*SuiteConnection());
    const std::string version = "2024-05-01T10:20:30";
    ASSERT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'up'"), std::vector<std::string>{version});

    std::vector<std::uint64_t> moments;
    constexpr std::uint64_t Spread = 40;
    for (std::uint64_t i = 0; i < Spread; ++i)
        moments.push_back(1 + i * requests / Spread);
    for (std::uint64_t i = 0; i < 6; ++i)
        moments.push_back(requests - 3 + i);
    for (const std::uint64_t moment : moments)
    {
        SCOPED_TRACE("the connection ended at request " + std::to_string(moment) + " of " + std::to_string(requests));
        start();
        Context(L"bpd_17_2024-05-01", false);
        const std::string id = Rows("select current_connection from rdb$database").at(0);
        const std::uint64_t from = database->Requests();
        // The delete goes over a connection made before, so that it lands a few requests after the moment.
        const boost::shared_ptr<VIBDatabase> ending = SuiteConnection();
        std::atomic<bool> over = false;
        std::atomic<bool> endedNot = false;
        VTestThread ender(
            [&]
            {
                while (!over && database->Requests() - from < moment)
                    std::this_thread::yield();
                if (over)
                    return;
                try
                {
                    VIBTransaction deleting;
                    ending->StartTransaction(deleting);
                    ending->ExecuteImmediate(deleting,
                                             ("delete from mon$attachments where mon$attachment_id = " + id).c_str());
                    ending->Commit(deleting);
                }
                catch (...)
                {
                    endedNot = true;
                }
            });
        // A loss in the driver's own statements before its summary goes on to the caller; one in its steps before
        // the importers is told in the box of an import not done, which the driver answers with false.
        std::vector<VShownDialog> boxes;
        bool threw = false;
        bool done = false;
        try
        {
            VModalDialogRecorder recorder(wxID_YES);
            done = RunEkasuiImport(frame, *context, std::vector<bool>(27, true), EkasuiImporters(), [] { return true; });
            boxes = recorder.GetDialogs();
        }
        catch (const VException&)
        {
            threw = true;
        }
        if (!threw && !done)
        {
            ASSERT_FALSE(boxes.empty());
            EXPECT_NE(boxes.back().message.find(L"Импорт не выполнен"), wxString::npos) << boxes.back().message;
        }
        over = true;
        ender.Join();
        ASSERT_FALSE(endedNot);
        EXPECT_NE(threw, !boxes.empty());
        // A loss after the run's last request leaves the connection lost.
        if (!database->Responds())
        {
            database->Disconnect();
            ConnectWhenTheServerAnswers([this] { database->Connect(VConnectLogging::Quiet); });
        }
        const auto toldWhole = std::find_if(boxes.begin(), boxes.end(),
                                            [](const VShownDialog& box)
                                            { return box.message.find(L"Импорт выполнен за") != wxString::npos; });
        const auto stored = StoredRows(*SuiteConnection());
        const auto versions = Rows("select ekasui_ver from srv_ekasui where entity = 'up' and ekasui_ver <> ''");
        if (toldWhole != boxes.end())
        {
            EXPECT_EQ(stored, whole) << toldWhole->message;
        }
        if (!versions.empty())
        {
            EXPECT_EQ(stored, whole) << boxes.back().message;
        }
        EXPECT_LE(QueryInteger(*SuiteConnection(),
                               "select count(*) from srv_report where description starting with 'Импортировано:'"),
                  1);
        EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
        if (HasFailure())
            break;
    }
}
