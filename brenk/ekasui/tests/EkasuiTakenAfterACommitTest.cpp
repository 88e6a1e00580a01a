// An entity file's run whose way another run took and committed on after the run's transaction began, and before the
// run took the way again (after a step commit, or for an update's delete): the run begins its transaction again and
// takes the way in it, so that its rows end whole, never refused by the other's commit.

#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/EkasuiSpeedRepairImporters.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/testkit/EkasuiPackageTestData.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// A run over way 1 and the rows stored before it: at the row of the way that the database lacks, once the rows
// committed before it are seen (the run's step commit landed, letting way 1 go), another run writes way 1 (or the
// case's way) and commits, before the run's next take of that way.
struct VTakeCase
{
    const char* name;
    std::vector<VGorsRow> stored;
    std::vector<VGorsRow> rows;
    // The rows seen committed before the other run writes.
    int committedBefore;
    Lines left;
    // The way that the other run writes.
    int way = 1;
};

const VGorsRow Changed{{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
const VGorsRow Deleted{{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00:00"}};

const VTakeCase TakeCases[] = {
    // Way 1's rows, then a row of way 9 of direction 11000, which the database lacks. A full import committing
    // within its rows: way 1's take after the commit (TakeAgain).
    {"TheTakeAfterAStepCommit",
     {},
     {BoltSlotRow("101", "1", 1), BoltSlotRow("102", "1", 2), BoltSlotRow("103", "1", 3), BoltSlotRow("201", "9", 1),
      BoltSlotRow("104", "1", 4)},
     3,
     {"11000|1|101", "11000|1|102", "11000|1|103", "11000|1|104"}},
    // An update whose delete of a stored row of way 1 comes after a step commit of way 2's rows, sent as way 3's row
    // comes, and after the other run's commit (TakeForDeletes).
    {"TheTakeOfAnUpdatesDelete",
     {BoltSlotRow("101", "1", 1), BoltSlotRow("102", "1", 2)},
     {BoltSlotRow("301", "2", 1, Changed), BoltSlotRow("302", "2", 2, Changed), BoltSlotRow("303", "2", 3, Changed),
      BoltSlotRow("401", "3", 1, Changed), BoltSlotRow("201", "9", 1, Changed), BoltSlotRow("101", "1", 1, Deleted)},
     5,
     {"11000|1|102", "11000|2|301", "11000|2|302", "11000|2|303", "11000|3|401"}},
    // Way 1's rows, the row of way 9, then way 2's first row: way 2, taken ahead with the file's ways, is let go by the
    // step commit and taken at its first row after it.
    {"TheFirstTakeOfAWayAfterAStepCommit",
     {},
     {BoltSlotRow("101", "1", 1), BoltSlotRow("102", "1", 2), BoltSlotRow("103", "1", 3), BoltSlotRow("201", "9", 1),
      BoltSlotRow("301", "2", 1)},
     3,
     {"11000|1|101", "11000|1|102", "11000|1|103", "11000|2|301"},
     2},
};
// Once the watcher sees the rows committed given (of the table counted), the other run writes the way given (a period
// of its way categories) and commits, the query given run before its commit: whether the rows were seen first.
bool CommitOnAWay(VIBDatabase& watcher, VIBDatabase& other, int committedBefore, const char* query = nullptr,
                  int way = 1, const std::string& counted = "apr_boltslot")
{
    const std::string count = "select count(*) from " + counted;
    const bool seen = WaitFor(
        [&]
        {
            VIBTransaction look;
            watcher.StartReadOnlyTransaction(look);
            VIBDataHandlerParameter found;
            watcher.QueryWithParams(look, count.c_str(), {}, found);
            watcher.Commit(look);
            return found.GetField(0, 0).GetInt() == committedBefore;
        });
    VIBTransaction writing;
    // Without waiting: a way that the run still held fails the test instead of holding it.
    other.StartTransactionWithoutWaiting(writing);
    const std::string insert = "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (" +
                               std::to_string(way) + ", '2000-01-01', '2001-01-01')";
    other.ExecuteSql(writing, insert.c_str());
    if (query != nullptr)
    {
        VIBDataHandlerParameter done;
        other.QueryWithParams(writing, query, {}, done);
    }
    other.Commit(writing);
    return seen;
}
} // namespace

class EkasuiTakenAfterACommit : public EkasuiBothKindsDbTest
{
protected:
    void SetUp() override
    {
        EkasuiBothKindsDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
        AddWay(1, "11000", 0, 2, "2");
        AddWay(1, "11000", 0, 3, "3");
        Exec("insert into srv_way_change (adm_way_id) values (1)");
        Exec("insert into srv_way_change (adm_way_id) values (2)");
    }

    // The importer run while another run commits on the way given at the first row of a way that the database lacks,
    // once the rows given of the table counted are seen committed (CommitOnAWay): whether they were seen first. Nothing
    // of the run is told as another program's change of a way.
    bool RunWithACommitBetween(const VEkasuiImporter& importer, int committedBefore, int way = 1,
                               const std::string& counted = "apr_boltslot")
    {
        const auto watcher = ConnectAnother();
        const auto other = ConnectAnother();
        bool committedBetween = false;
        context.resolveWay = [&](VIBTransaction&, const std::wstring&,
                                 const std::wstring&) -> std::optional<std::int32_t>
        {
            committedBetween = CommitOnAWay(*watcher, *other, committedBefore, nullptr, way, counted);
            return std::nullopt;
        };
        VLogCapture log;
        Run(importer);
        for (const auto& connection : {watcher, other})
            connection->Disconnect();
        for (const int level : {LogLevelWarn, LogLevelError})
            for (const std::string& text : log.Texts(level))
                EXPECT_EQ(text.find("другой программой"), std::string::npos) << text;
        return committedBetween;
    }
};

TEST_P(EkasuiTakenAfterACommit, AWayThatAnotherRunCommittedOnSinceTheTransactionBeganIsTakenInOneBegunAgain)
{
    for (const VTakeCase& take : TakeCases)
    {
        SCOPED_TRACE(take.name);
        Exec("delete from apr_waycat_period");
        Exec("delete from apr_boltslot");
        Exec("delete from srv_ekasui");
        // A step commit after every third insert attempt.
        context.commitInterval = 1;
        context.resolveWay = {};
        if (!take.stored.empty())
        {
            Write("NAKL", take.stored);
            Run(BoltslotImporter);
            ASSERT_EQ(Rows("select count(*) from apr_boltslot"), Lines{std::to_string(take.stored.size())});
        }
        Write("NAKL", take.rows, take.stored.empty() ? "2024-01-15T00:00:00" : "2024-02-01T00:00:00");
        EXPECT_TRUE(RunWithACommitBetween(BoltslotImporter, take.committedBefore, take.way));
        EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id")), take.left);
        EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), Lines{"1"});
    }
}

// Way 1's first rows committed by the run's step, then another import takes way 1, clears it and writes its own row
// of the table, and commits, before the run's rows of way 1 to come: the run's take again, refused by that commit,
// begins its transaction again, which sees the other's rows; way 1 ends as the other's whole, the run's rows to come
// refused and told so.
TEST_P(EkasuiTakenAfterACommit, AWayThatTheRunBeganAndAnotherImportWroteSinceIsRefusedForItsRowsToCome)
{
    const VTakeCase& take = TakeCases[0];
    context.commitInterval = 1;
    Write("NAKL", take.rows, "2024-01-15T00:00:00");
    const auto watcher = ConnectAnother();
    const auto other = ConnectAnother();
    bool wrote = false;
    context.resolveWay = [&](VIBTransaction&, const std::wstring&, const std::wstring&) -> std::optional<std::int32_t>
    {
        if (wrote)
            return std::nullopt;
        wrote = WaitFor(
            [&]
            {
                VIBTransaction look;
                watcher->StartReadOnlyTransaction(look);
                VIBDataHandlerParameter found;
                watcher->QueryWithParams(look, "select count(*) from apr_boltslot", {}, found);
                watcher->Commit(look);
                return found.GetField(0, 0).GetInt() == take.committedBefore;
            });
        VIBTransaction writing;
        other->StartTransactionWithoutWaiting(writing);
        for (const char* sql :
             {"update srv_way_change set date_comp = current_timestamp where adm_way_id = 1",
              "delete from apr_boltslot where apr_boltslot_period_id in (select id from apr_boltslot_period where "
              "adm_way_id = 1)",
              "insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m, bpd_id) select id, "
              "5, 0, 5, 100, 901 from apr_boltslot_period where adm_way_id = 1 and end_date = '9999-12-31'"})
            other->ExecuteSql(writing, sql);
        other->Commit(writing);
        return std::nullopt;
    };
    VLogCapture log;
    Run(BoltslotImporter);
    for (const auto& connection : {watcher, other})
        connection->Disconnect();
    EXPECT_TRUE(wrote);
    EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id")), Lines{"11000|1|901"});
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                            [](const std::string& text)
                            {
                                return text.find("другой программой") != std::string::npos &&
                                       text.find("строки не загружены") != std::string::npos;
                            }))
        << ::testing::PrintToString(errors);
}

// A file of a table of ways (repairs) or of periods of the rows' dates (temporary restrictions) over way 1 and way 9,
// which the database lacks: the look ahead looks at way 1 and leaves it to its rows' take. Another run commits on
// way 1 at the row of way 9, after the run's transaction began: before any step commit, or once the step commit of
// way 1's first rows let it go. Way 1's rows are all written after a take in the transaction begun again, nothing
// told of another program.
TEST_P(EkasuiTakenAfterACommit, AWayLeftToItsRowsTakeIsTakenInATransactionBegunAgain)
{
    struct Case
    {
        const char* name;
        const VEkasuiImporter* importer;
        const char* entity;
        std::string counted;
        std::string left;
        // Way 9's row comes after this many of way 1's rows (the rows seen committed before the other run writes),
        // then the rest of way 1's four.
        int committedBefore;
    };
    const std::string restrictions = "select p.adm_way_id, t.bpd_id from apr_tempspeed t join apr_tempspeed_period p "
                                     "on p.id = t.apr_tempspeed_period_id order by t.bpd_id";
    const Case cases[] = {
        {"repairs, before any step commit", &RepairImporter, "REM", "repair_project",
         "select adm_way_id, bpd_id from repair_project order by bpd_id", 0},
        {"temporary restrictions, before any step commit", &TempSpeedImporter, "WRN", "apr_tempspeed", restrictions, 0},
        {"repairs, after a step commit", &RepairImporter, "REM", "repair_project",
         "select adm_way_id, bpd_id from repair_project order by bpd_id", 3},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        for (const char* table :
             {"apr_waycat_period", "repair_project", "apr_tempspeed", "apr_tempspeed_period", "srv_ekasui"})
            Exec(std::string("delete from ") + table);
        // A step commit after every third insert attempt.
        context.commitInterval = 1;
        const std::string idName = std::string(test.entity) + "ID";
        const VGorsRow values =
            std::string(test.entity) == "REM"
                ? VGorsRow{{"TYPE", "1"}, {"DATEREM", "2024-04-01"}}
                : VGorsRow{{"B_DATE", "2024-03-01T00:00:00"}, {"E_DATE", "2024-03-15T23:59:59"}, {"SPEED", "40"}};
        const auto row = [&](int id, const std::string& way)
        {
            VGorsRow made{{"SITEID", "1"},
                          {"UP_NOM", "11000"},
                          {"PUT_NOM", way},
                          {idName, std::to_string(id)},
                          {"BEGIN_KM", std::to_string(id)},
                          {"BEGIN_M", "0"},
                          {"END_KM", std::to_string(id)},
                          {"END_M", "900"}};
            made.insert(made.end(), values.begin(), values.end());
            return made;
        };
        std::vector<VGorsRow> rows;
        for (int id = 1; id <= 4; ++id)
        {
            if (id == test.committedBefore + 1)
                rows.push_back(row(9, "9"));
            rows.push_back(row(id, "1"));
        }
        Write(test.entity, rows);
        EXPECT_TRUE(RunWithACommitBetween(*test.importer, test.committedBefore, 1, test.counted));
        EXPECT_EQ(Rows(test.left), (Lines{"1|1", "1|2", "1|3", "1|4"}));
        EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), Lines{"1"});
    }
}

// The update's delete of TheTakeOfAnUpdatesDelete, a transaction of the run after the other run's commit refused at
// its start, as a full disk refuses it (a trigger of the database's transaction starts that the other run arms with
// its commit, for the run's next transaction of the case's kind, once): the run ends there with the refusal told as
// it is, never as another program's change of the way, with what it committed before stored whole and the other
// run's commit standing.
TEST_P(EkasuiTakenAfterACommit, ATransactionThatTheDatabaseRefusesAtItsStartEndsTheRunWithItsCommittedRowsWhole)
{
    struct Case
    {
        const char* name;
        // The transactions of the run that the trigger refuses: a condition on the starting one (t) and the others
        // of the run's connection (o).
        const char* refused;
        Lines left;
    };
    const Case cases[] = {
        // The run's transaction begun again after its commit, a snapshot that writes beside no other snapshot (the
        // run's hold of its ways reads what others committed): its rows of ways 2 and 3, committed by that commit,
        // and the stored rows of way 1, whose delete never went.
        {"the transaction begun again",
         "t.mon$isolation_mode = 1 and not exists (select * from mon$transactions o where o.mon$attachment_id = "
         "current_connection and o.mon$transaction_id <> current_transaction and o.mon$read_only = 0 and "
         "o.mon$isolation_mode = 1)",
         {"11000|1|101", "11000|1|102", "11000|2|301", "11000|2|302", "11000|2|303", "11000|3|401"}},
        // The look at way 1 for its delete, a snapshot that waits for nothing beside the run's: the step's row of way
        // 3, not committed yet, undone with the run.
        {"the look at the way",
         "t.mon$isolation_mode = 1 and t.mon$lock_timeout = 0 and exists (select * from mon$transactions o where "
         "o.mon$attachment_id = current_connection and o.mon$transaction_id <> current_transaction and "
         "o.mon$read_only = 0)",
         {"11000|1|101", "11000|1|102", "11000|2|301", "11000|2|302", "11000|2|303"}},
    };
    const VTakeCase& take = TakeCases[1];
    context.commitInterval = 1;
    Exec("create exception tg_no_room 'no room on the disk'");
    Exec("create sequence tg_start_refusal");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Exec("delete from apr_waycat_period");
        Exec("delete from apr_boltslot");
        Exec("delete from srv_ekasui");
        context.resolveWay = {};
        Write("NAKL", take.stored);
        Run(BoltslotImporter);
        ASSERT_EQ(Rows("select count(*) from apr_boltslot"), Lines{"2"});
        Write("NAKL", take.rows, "2024-02-01T00:00:00");
        const std::string run = Rows("select current_connection from rdb$database").at(0);
        Exec("alter sequence tg_start_refusal restart with 100");
        Exec("create trigger tg_start_refusal on transaction start as begin if (current_connection = " + run +
             ") then if (exists (select * from mon$transactions t where t.mon$transaction_id = current_transaction "
             "and t.mon$read_only = 0 and " +
             test.refused + ")) then if (gen_id(tg_start_refusal, 1) = 1) then exception tg_no_room; end");
        const auto watcher = ConnectAnother();
        const auto other = ConnectAnother();
        bool committedBetween = false;
        context.resolveWay = [&](VIBTransaction&, const std::wstring&,
                                 const std::wstring&) -> std::optional<std::int32_t>
        {
            committedBetween = CommitOnAWay(*watcher, *other, take.committedBefore,
                                            "select gen_id(tg_start_refusal, -gen_id(tg_start_refusal, 0)) from "
                                            "rdb$database");
            return std::nullopt;
        };
        VLogCapture log;
        Run(BoltslotImporter);
        for (const auto& connection : {watcher, other})
            connection->Disconnect();
        const std::string starts = Rows("select gen_id(tg_start_refusal, 0) from rdb$database").at(0);
        Exec("drop trigger tg_start_refusal");
        EXPECT_TRUE(committedBetween);
        EXPECT_NE(starts, "0") << "no transaction of the kind started";
        EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id")), test.left);
        EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), Lines{"1"});
        for (const int level : {LogLevelWarn, LogLevelError})
            for (const std::string& text : log.Texts(level))
                EXPECT_EQ(text.find("другой программой"), std::string::npos) << text;
        // The audit tells the run broken off by the refusal, not ended.
        const std::vector<std::string> audit = Audit();
        EXPECT_TRUE(std::any_of(audit.begin(), audit.end(),
                                [](const std::string& line)
                                {
                                    return line.starts_with("E|") &&
                                           line.find("Импорт прерван ошибкой") != std::string::npos &&
                                           line.find("no room on the disk") != std::string::npos;
                                }))
            << ::testing::PrintToString(audit);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EkasuiTakenAfterACommit,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
