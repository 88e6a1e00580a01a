// The rows of a way that another program made meanwhile, on the server and in a file of the embedded engine: the
// refusal of an insert by the key it relies on, of the schema's keys and the user's, tells a row made meanwhile, and
// no other refusal does; the periods that a program taking no lock committed after the import's transaction began
// are seen, of the kind and train type that they are.

#include "brenk/gors/package/tests/GorsPeriodKeysFixture.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "brenk/passport/NewPeriodsOfWays.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PeriodKeys.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/WaysLook.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"

#include <string>
#include <thread>
#include <vector>

// An insert takes as made meanwhile only the refusal of the key it relies on; another key's refusal is its error.
TEST_P(GorsPeriodKeys, OnlyTheGuardedKeyTellsARowMadeMeanwhile)
{
    UseRelease();
    Exec("create table usr_two_keys (a integer not null, b integer not null, constraint usr_key_of_a unique (a), "
         "constraint usr_key_of_b unique (b))");
    Exec("insert into usr_two_keys values (1, 1)");
    const VGuardedKey keyOfA{"usr_two_keys", {"A"}};
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    const auto insert = [&](const char* sql)
    { return [&, sql] { database->ExecuteSqlWithParams(transaction, sql, {}); }; };
    EXPECT_FALSE(InsertUnlessMadeMeanwhile(*database, transaction, keyOfA,
                                           insert("insert into usr_two_keys values "
                                                  "(1, 2)"),
                                           L"Строка"));
    try
    {
        InsertUnlessMadeMeanwhile(*database, transaction, keyOfA, insert("insert into usr_two_keys values (2, 1)"),
                                  L"Строка");
        ADD_FAILURE() << "another key's refusal taken as made meanwhile";
    }
    catch (const VIBException& error)
    {
        EXPECT_NE(error.GetFullText().find(L"USR_KEY_OF_B"), std::wstring::npos) << WStringToUtf8(error.GetFullText());
    }
    EXPECT_TRUE(InsertUnlessMadeMeanwhile(*database, transaction, keyOfA,
                                          insert("insert into usr_two_keys values (2, 2)"), L"Строка"));
    // Another program's insert while this transaction holds its rows, waiting for them or after their commit: the
    // same, the key told by the engine.
    const auto other = Connect();
    VIBTransaction held;
    other->StartTransaction(held);
    bool madeMeanwhile = false;
    std::wstring refusal;
    VTestThread racing(
        [&]
        {
            const auto insertHeld = [&](const char* sql)
            { return [&, sql] { other->ExecuteSqlWithParams(held, sql, {}); }; };
            madeMeanwhile = !InsertUnlessMadeMeanwhile(*other, held, keyOfA,
                                                       insertHeld("insert into usr_two_keys values (2, 3)"), L"Строка");
            try
            {
                InsertUnlessMadeMeanwhile(*other, held, keyOfA, insertHeld("insert into usr_two_keys values (3, 2)"),
                                          L"Строка");
            }
            catch (const VIBException& error)
            {
                refusal = error.GetFullText();
            }
        });
    database->Commit(transaction);
    racing.Join();
    other->Rollback(held);
    other->Disconnect();
    EXPECT_TRUE(madeMeanwhile);
    EXPECT_NE(refusal.find(L"USR_KEY_OF_B"), std::wstring::npos) << WStringToUtf8(refusal);
    EXPECT_EQ(Rows("select a, b from usr_two_keys order by a"), (std::vector<std::string>{"1|1", "2|2"}));
    Exec("drop table usr_two_keys");
}

// Another program that takes no lock (a release before, a query of the user's own) commits a period of the way of
// another start after the import's transaction began, on a way without rows before, alone or after an edit of the
// way: the import sees it as made meanwhile and makes none, so that the way keeps one current period.
TEST_P(GorsPeriodKeys, APeriodMadeWithoutTheLockMeanwhileIsSeen)
{
    UseRelease();
    const auto other = Connect();
    const VPeriodTable braces = PeriodTableOf("APR_RAILS_BRACE");
    for (const bool edited : {false, true})
    {
        SCOPED_TRACE(edited ? "after an edit of the way" : "alone");
        VIBTransaction import;
        database->StartTransaction(import);
        VIBTransaction changing;
        other->StartTransaction(changing);
        if (edited)
            other->ExecuteSql(changing, "update adm_way set ekasui_id = 'E-11' where id = 11");
        other->ExecuteSql(changing, "insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values "
                                    "(11, '2010-01-01', '9999-12-31')");
        other->Commit(changing);
        EXPECT_EQ(FindCurrentPeriod(*database, import, context.ways, braces, L"100", L"1").answer,
                  VPeriodAnswer::Failed);
        database->Commit(import);
        EXPECT_EQ(Rows("select cast(start_date as varchar(10)) from apr_rails_brace_period where adm_way_id = 11"),
                  std::vector<std::string>{"2010-01-01"});
        Exec("delete from apr_rails_brace_period");
        Exec("delete from srv_way_change");
    }
    other->Disconnect();
}

// The periods of one train type made meanwhile by another program refuse the import of that type alone: the import
// of another type makes its own, after an edit of the way too.
TEST_P(GorsPeriodKeys, APeriodOfAnotherTrainTypeMadeMeanwhileRefusesNothing)
{
    struct Case
    {
        const char* name;
        const char* otherType;
        VPeriodAnswer answer;
        std::vector<std::string> periods;
    };
    const std::vector<Case> cases{
        {"another type", "___SPEED_LASTOCHKA___", VPeriodAnswer::Found, {"4|1970-01-01", "6|1970-01-01"}},
        {"the same type", "___SPEED_SAPSAN___", VPeriodAnswer::Failed, {"4|1970-01-01"}},
    };
    UseRelease();
    const auto other = Connect();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        VIBTransaction import;
        database->StartTransaction(import);
        VIBTransaction changing;
        other->StartTransaction(changing);
        other->ExecuteSql(changing, "update adm_way set ekasui_id = 'E-11' where id = 11");
        ASSERT_EQ(FindCurrentPeriod(*other, changing, context.ways, PeriodTableOf(test.otherType), L"100", L"1").answer,
                  VPeriodAnswer::Found);
        other->Commit(changing);
        EXPECT_EQ(FindCurrentPeriod(*database, import, context.ways, PeriodTableOf("___SPEED_SAPSAN___"), L"100", L"1")
                      .answer,
                  test.answer);
        database->Commit(import);
        EXPECT_EQ(Rows("select enu_type_train_id, cast(start_date as varchar(10)) from apr_speed_tr_period where "
                       "adm_way_id = 11 order by 1"),
                  test.periods);
        Exec("delete from apr_speed_tr_period");
        Exec("delete from srv_way_change");
    }
    other->Disconnect();
}

// Another program that takes no lock commits the first periods of a way in two kinds after the import's transaction
// began: the import refuses each of those kinds, whatever kind it took the way for in between (a kind of no such
// period, which makes the way's own row), so that the way keeps one current period of each kind; in a transaction
// that holds as many notes as the server keeps too, and for a way of more rows of changes than a statement lists
// (rows that a third program committed before the import began, which the other one, begun before them, cannot see:
// its write makes a row of its own).
TEST_P(GorsPeriodKeys, AWayWrittenMeanwhileIsRefusedInEachKindMadeMeanwhileAfterATakeOfAnother)
{
    struct Case
    {
        int notes;
        int changeRows;
    };
    UseRelease();
    const auto other = Connect();
    // A block that runs its body the number of times.
    const auto times = [](int count, const std::string& body)
    {
        return "execute block as declare i integer = 0; declare n integer; begin while (i < " + std::to_string(count) +
               ") do begin " + body + " i = i + 1; end end";
    };
    for (const Case test : {Case{0, 0}, Case{1000, 0}, Case{0, 2000}})
    {
        SCOPED_TRACE(std::to_string(test.notes) + " notes before, " + std::to_string(test.changeRows) +
                     " rows of changes");
        VIBTransaction changing;
        other->StartTransaction(changing);
        if (test.changeRows > 0)
            Exec(times(test.changeRows, "insert into srv_way_change (adm_way_id) values (11);"));
        VIBTransaction import;
        database->StartTransaction(import);
        if (test.notes > 0)
            database->ExecuteSql(
                import, times(test.notes, "n = rdb$set_context('USER_TRANSACTION', 'NOTE_' || i, 1);").c_str());
        other->ExecuteSql(changing, "insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values "
                                    "(11, '2010-01-01', '9999-12-31')");
        other->ExecuteSql(changing, "insert into apr_speed_tr_period (adm_way_id, start_date, end_date, "
                                    "enu_type_train_id) values (11, '2010-01-01', '9999-12-31', 4)");
        other->Commit(changing);
        const auto find = [&](const char* table)
        { return FindCurrentPeriod(*database, import, context.ways, PeriodTableOf(table), L"100", L"1").answer; };
        EXPECT_EQ(find("APR_RAILS_BRACE"), VPeriodAnswer::Failed);
        EXPECT_EQ(find("___SPEED_LASTOCHKA___"), VPeriodAnswer::Found);
        EXPECT_EQ(find("___SPEED_SAPSAN___"), VPeriodAnswer::Failed);
        EXPECT_EQ(find("APR_RAILS_BRACE"), VPeriodAnswer::Failed);
        database->Commit(import);
        EXPECT_EQ(Rows("select cast(start_date as varchar(10)) from apr_rails_brace_period where adm_way_id = 11"),
                  std::vector<std::string>{"2010-01-01"});
        EXPECT_EQ(Rows("select enu_type_train_id, cast(start_date as varchar(10)) from apr_speed_tr_period where "
                       "adm_way_id = 11 order by 1"),
                  (std::vector<std::string>{"4|2010-01-01", "6|1970-01-01"}));
        Exec("delete from apr_rails_brace_period");
        Exec("delete from apr_speed_tr_period");
        Exec("delete from srv_way_change");
    }
    other->Disconnect();
}

// A package run's takes of several tables at once (its first table's take carrying every way, the later tables' takes
// after it on the same look): another program that takes no lock commits the first period of a train type of a way
// without rows of changes after the import's transaction began. The braces' take marks the way taken; the take of
// that train type finds its period made meanwhile, and the take of the way for it refuses the way instead of trusting
// the mark, so that no row of the type goes into a period other than the way's current one; the braces' take of the
// way stands.
TEST_P(GorsPeriodKeys, ATakeOfSeveralTablesRefusesTheTableOfAPeriodMadeMeanwhile)
{
    UseRelease();
    const auto other = Connect();
    const VPeriodTable braces = PeriodTableOf("APR_RAILS_BRACE");
    const VPeriodTable sapsan = PeriodTableOf("___SPEED_SAPSAN___");
    VIBTransaction import;
    database->StartTransaction(import);
    VIBTransaction changing;
    other->StartTransaction(changing);
    other->ExecuteSql(changing, "insert into apr_speed_tr_period (adm_way_id, start_date, end_date, "
                                "enu_type_train_id) values (11, '2010-01-01', '9999-12-31', 4)");
    other->Commit(changing);
    VWaysLooked looked = LookAtWays(*database, import, {11});
    TakeWaysForTheirPeriods(*database, import, braces, {11}, {}, looked);
    TakeWaysForTheirPeriods(*database, import, sapsan, {11}, {}, looked);
    std::wstring refusal;
    EXPECT_FALSE(TakeWayForImport(*database, import, {sapsan.periodTable, sapsan.trainType}, 11, L"Путь 11", &refusal,
                                  &looked));
    EXPECT_FALSE(refusal.empty());
    EXPECT_TRUE(TakeWayForImport(*database, import, {braces.periodTable, braces.trainType}, 11, L"Путь 11", nullptr,
                                 &looked));
    database->Commit(import);
    EXPECT_EQ(Rows("select enu_type_train_id, cast(start_date as varchar(10)) from apr_speed_tr_period where "
                   "adm_way_id = 11 order by 1"),
              std::vector<std::string>{"4|2010-01-01"});
    Exec("delete from apr_speed_tr_period");
    Exec("delete from srv_way_change");
    other->Disconnect();
}

// Every unique key of the suite's schema that an insert guards, the period tables' and the directions' and ways', a
// user's unique index and a user's key of a quoted Cyrillic name: a duplicate that it refuses is made meanwhile,
// whatever words the message tells it in.
TEST_P(GorsPeriodKeys, EveryGuardedKeyOfTheSchemaTellsARowMadeMeanwhile)
{
    UseCurrent();
    Exec("create table usr_marks (adm_way_id bigint not null, start_date date not null)");
    Exec("create unique index usr_mark_of_way on usr_marks (adm_way_id, start_date)");
    Exec("create table usr_notes (adm_way_id bigint not null, start_date date not null, constraint \"ключ заметок\" "
         "unique (adm_way_id, start_date))");
    // Each key: its table and columns, and the row that it holds once.
    std::vector<std::pair<VGuardedKey, std::string>> keys{
        {{"adm_direction", {"code"}},
         "insert into adm_direction (id, code, name) select max(id) + 1, '900', 'Н' from adm_direction"},
        {{"adm_way", {"adm_direction_id", "code"}},
         "insert into adm_way (id, adm_direction_id, code) select max(id) + 1, 1, '9' from adm_way"},
        {{"usr_marks", {"adm_way_id", "start_date"}}, "insert into usr_marks values (11, '2000-01-01')"},
        {{"usr_notes", {"start_date", "ADM_WAY_ID"}}, "insert into usr_notes values (11, '2000-01-01')"},
    };
    for (const std::string& row :
         Rows("select trim(c.rdb$relation_name), list(trim(s.rdb$field_name)) from rdb$relation_constraints c join "
              "rdb$index_segments s on s.rdb$index_name = c.rdb$index_name where c.rdb$constraint_type = 'UNIQUE' and "
              "trim(c.rdb$relation_name) like '%\\_PERIOD' escape '\\' group by 1"))
    {
        const std::string table = row.substr(0, row.find('|'));
        const bool train = row.find("ENU_TYPE_TRAIN_ID") != std::string::npos;
        VGuardedKey key{table, {"adm_way_id", "start_date"}};
        if (train)
            key.columns.emplace_back("enu_type_train_id");
        keys.push_back({key, "insert into " + table + " (adm_way_id, start_date" +
                                 (train ? ", enu_type_train_id" : "") + ") values (11, '2000-01-01'" +
                                 (train ? ", 4" : "") + ")"});
    }
    ASSERT_GT(keys.size(), 20u);
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    for (const auto& entry : keys)
    {
        const VGuardedKey& key = entry.first;
        const std::string& sql = entry.second;
        SCOPED_TRACE(key.table);
        const auto insert = [&] { database->ExecuteSql(transaction, sql.c_str()); };
        try
        {
            EXPECT_TRUE(InsertUnlessMadeMeanwhile(*database, transaction, key, insert, L"Строка"));
            EXPECT_FALSE(InsertUnlessMadeMeanwhile(*database, transaction, key, insert, L"Строка"));
        }
        catch (const std::exception& error)
        {
            ADD_FAILURE() << error.what();
        }
    }
    database->Rollback(transaction);
    Exec("drop table usr_marks");
    Exec("drop table usr_notes");
}

// An insert that its table's trigger cannot complete, since another program wrote the way's rows after this
// transaction began, was made by no one: its error goes on, so that the way is told busy, not its row made meanwhile.
TEST_P(GorsPeriodKeys, AConflictInATriggerIsNoRowMadeMeanwhile)
{
    UseRelease();
    Exec("insert into apr_curve_period (adm_way_id, start_date, end_date) values (11, '2000-01-01', '2001-01-01')");
    VIBTransaction import;
    database->StartTransaction(import);
    Exec("insert into apr_curve_period (adm_way_id, start_date, end_date) values (11, '2001-01-02', '2002-01-01')");
    const auto insert = [&]
    {
        database->ExecuteSql(import,
                             "insert into apr_rails_brace_period (adm_way_id, start_date) values (11, '2000-01-01')");
    };
    EXPECT_THROW(InsertUnlessMadeMeanwhile(*database, import, {"apr_rails_brace_period", {"adm_way_id", "start_date"}},
                                           insert, L"Период"),
                 VIBException);
    database->Rollback(import);
    EXPECT_EQ(Rows(PeriodsOfWay11), std::vector<std::string>{"0"});
}
