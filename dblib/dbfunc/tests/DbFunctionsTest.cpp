/*
 * Tests how a Firebird database describes itself (version, identifier, ages of its last backup and
 * validation, files folder) and how a query of one column is read into strings. One fixture makes
 * the service tables and each test fills them with the rows it needs, while the other leaves them
 * out so that the same calls fail. Rows are dated relative to current_date, so the expected ages
 * do not depend on the day of the run. Several tests end by checking that no transaction stays
 * open on the shared connection, after success and after a throw alike.
 */
#include "dblib/dbfunc/DbFunctions.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <climits>
#include <functional>
#include <stdexcept>
#include <utility>

namespace
{
class DatabaseInfo : public DbTest
{
protected:
    void CreateTables() override
    {
        // Recreate drops a table of the same name first, so a test starts from empty tables in
        // either case.
        Run({"recreate table srv_version (id integer, version integer, date_comp timestamp, "
             "last_backup timestamp, last_check timestamp)",
             "recreate table srv_backup (id integer, time_backup timestamp)",
             "recreate table srv_db_info (db_id integer)", "recreate table srv_local_folder (path varchar(255))"});
    }
};

// A database without the service tables: every query of its description fails.
class MissingServiceTables : public DbTest
{
};

// The description is compared line by line, converted to narrow strings first. A line counts only
// once its '\n' is met.
std::vector<std::string> Lines(const std::wstring& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char c : WStringToString(text))
    {
        if (c == '\n')
        {
            lines.push_back(line);
            line.clear();
        }
        else
            line += c;
    }
    // Text after the last break would be missing from the result, so it is reported here; the
    // check is not fatal and the comparison still runs.
    EXPECT_TRUE(line.empty()) << "the text ends with a line break";
    return lines;
}
} // namespace

// Without a connection nothing throws: the numbers come back as -1 and the text keeps all seven
// labels, with a replacement or nothing after each.
TEST_F(DatabaseInfo, DisconnectedDatabaseIsDescribedAsUnavailable)
{
    VIBDatabase none;
    EXPECT_EQ(none.GetDbVersion(), -1);
    EXPECT_EQ(none.DaysSinceBackup(), -1);
    EXPECT_EQ(
        Lines(GetDatabaseInfoText(none)),
        (std::vector<std::string>{"Путь к базе данных: ", "Версия базы данных: база данных недоступна",
                                  "ID базы данных: ", "Кодовая страница: нет соединения с базой",
                                  "Время с последнего резервного копирования: информация отсутствует",
                                  "Время с последней проверки: информация отсутствует", "Путь к файлам через БД: "}));
}

TEST_F(DatabaseInfo, DescriptionOfAPopulatedDatabase)
{
    // The newer backup is yesterday at 19:12 (0.8 of a day). One day is expected at whatever hour
    // the test runs, so calendar dates are compared, not spans of 24 hours. The version row's
    // date_comp, 40 days old, must not win over srv_backup.
    Run({"insert into srv_version (id, version, date_comp, last_check) values (1, 800, current_date - 40, "
         "current_date - 3)",
         "insert into srv_backup (id, time_backup) values (1, cast(current_date - 10 as timestamp) + 0.5)",
         "insert into srv_backup (id, time_backup) values (2, cast(current_date - 1 as timestamp) + 0.8)",
         "insert into srv_db_info (db_id) values (41)", "insert into srv_db_info (db_id) values (42)",
         "insert into srv_local_folder (path) values ('\\\\server\\files')"});
    EXPECT_EQ(Lines(GetDatabaseInfoText(*db)),
              (std::vector<std::string>{
                  "Путь к базе данных: " + Scratch().Path(), "Версия базы данных: 800", "ID базы данных: 42",
                  "Кодовая страница: WIN1251", "Время с последнего резервного копирования: 1 день",
                  "Время с последней проверки: 3 дня", "Путь к файлам через БД: \\\\server\\files"}));
    // The limit itself is still in time: an age of 1 day is overdue at 0 but not at 1, and a check
    // 3 days old is overdue at 2 but not at 3.
    EXPECT_FALSE(db->IsBackupOverdue(1));
    EXPECT_TRUE(db->IsBackupOverdue(0));
    EXPECT_TRUE(db->IsCheckOverdue(2));
    EXPECT_FALSE(db->IsCheckOverdue(3));
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
}

TEST_F(DatabaseInfo, EmptyTablesGiveNoVersionAndTheAgeOfTheOldestVersionRow)
{
    // A connected database without a version row gives 0, which keeps it apart from the -1 of a
    // missing connection.
    EXPECT_EQ(db->GetDbVersion(), 0);
    EXPECT_EQ(GetDatabaseId(*db), L"");
    EXPECT_EQ(GetLocalFolder(*db), L"");
    // With srv_backup empty the age is taken from date_comp, and from the older row: 5 days, not
    // the 2 of version 700.
    Run({"insert into srv_version (id, version, date_comp) values (1, 650, current_date - 5)",
         "insert into srv_version (id, version, date_comp) values (2, 700, current_date - 2)"});
    EXPECT_EQ(db->DaysSinceBackup(), 5);
}

TEST_F(DatabaseInfo, OldStructuresReadTheirBackupDateFromTheNewestVersion)
{
    // Here last_backup of the row with version 590 counts, so 4 days and not 9. The reminder stays
    // off even though 4 is over the limit of 0.
    Run({"insert into srv_version (id, version, last_backup) values (1, 580, current_date - 9)",
         "insert into srv_version (id, version, last_backup) values (2, 590, current_date - 4)"});
    EXPECT_EQ(db->DaysSinceBackup(), 4);
    EXPECT_FALSE(db->IsBackupOverdue(0)) << "no backup reminder before version 594 of the newest row";
}

TEST_F(DatabaseInfo, ValidationAgeNeedsVersion769)
{
    // Version 700 is below the threshold, so the stored check of 100 days ago is ignored: the age
    // is unknown and nothing is overdue even at 0.
    Run({"insert into srv_version (id, version, date_comp, last_check) values (1, 700, current_date, "
         "current_date - 100)"});
    EXPECT_EQ(db->DaysSinceCheck(), -1);
    EXPECT_FALSE(db->IsCheckOverdue(0));
    // The age is -1 again, but at version 800 it means a check that never took place, which is
    // overdue at 30 days. A limit of INT_MAX still answers false, so the answer for a missing
    // check depends on the limit too.
    Run({"update srv_version set version = 800, last_check = null"});
    EXPECT_EQ(db->DaysSinceCheck(), -1);
    EXPECT_TRUE(db->IsCheckOverdue(30)) << "never validated";
    EXPECT_FALSE(db->IsCheckOverdue(INT_MAX));
}

TEST_F(DatabaseInfo, ConnectWritesItsInformationLine)
{
    Run({"insert into srv_version (id, version) values (1, 777)"});
    // The capture has to exist before the connection is made, since the line is written during
    // Connect.
    VLogCapture log;
    VIBDatabase other;
    Connect(other, VConnectLogging::Normal);
    const auto info = log.Texts(3);
    ASSERT_EQ(info.size(), 1u);
    // A find from position 0 that returns 0 tests the prefix only; the server's version after it
    // varies and is checked by its family below.
    EXPECT_EQ(info[0].rfind("Соединение с БД: 127.0.0.1:" + Scratch().Path() + "(WIN1251) Версия сервера: ", 0), 0u)
        << info[0];
    EXPECT_TRUE(Contains(info[0], "Firebird 3")) << info[0];
    EXPECT_TRUE(Contains(info[0], " Версия БД: 777")) << info[0];
}

TEST_F(DatabaseInfo, SelectStringsReadsOneColumn)
{
    Run({"insert into srv_local_folder (path) values ('a')", "insert into srv_local_folder (path) values ('б')"});
    EXPECT_EQ(SelectStrings(db, L"select path from srv_local_folder order by path"),
              (std::vector<std::wstring>{L"a", L"б"}));

    VIBTransaction transaction;
    db->StartTransaction(transaction);
    // The element already there shows that the call appends to the vector instead of replacing its
    // contents, and that a number arrives as text.
    std::vector<std::wstring> texts{L"first"};
    SelectStringsInto(db, transaction, L"select count(*) from srv_local_folder", texts);
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"first", L"2"}));
    EXPECT_THROW(SelectStringsInto(db, transaction, L"select path, path from srv_local_folder", texts),
                 std::runtime_error);
    // The refused query added nothing, and the caller's transaction is still usable for the
    // commit.
    EXPECT_EQ(texts.size(), 2u);
    db->Commit(transaction);
}

TEST_F(DatabaseInfo, SelectStringsOfTwoColumnsLeavesNoTransactionOpen)
{
    try
    {
        // SelectStrings is given no transaction, so the one it works in has to be ended by itself
        // when the column count is refused.
        SelectStrings(db, L"select 1, 2 from rdb$database");
        FAIL();
    }
    catch (const std::runtime_error& error)
    {
        // Only the start of the message is compared: what follows the file name and colon may
        // change with the source.
        EXPECT_EQ(std::string(error.what()).rfind("Запрос должен возвращать одно значение DbFunctions.cpp:", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
}

TEST_F(MissingServiceTables, AFailedQueryLeavesNoTransactionOpen)
{
    // The description throws here as well, unlike for a database that is not connected: a failed
    // query is passed on to the caller, not shown as missing information.
    const std::pair<const char*, std::function<void()>> queries[] = {
        {"version", [&] { db->GetDbVersion(); }},
        {"backup age", [&] { db->DaysSinceBackup(); }},
        {"check age", [&] { db->DaysSinceCheck(); }},
        {"identifier", [&] { GetDatabaseId(*db); }},
        {"files folder", [&] { GetLocalFolder(*db); }},
        {"information text", [&] { GetDatabaseInfoText(*db); }},
        {"one column", [&] { SelectStrings(db, L"select path from srv_local_folder"); }},
    };
    for (const auto& [name, query] : queries)
    {
        SCOPED_TRACE(name);
        EXPECT_THROW(query(), VException);
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    }
    // The count above is the client's own. The server's monitoring table is asked as well, and
    // must list just the transaction that asks.
    VIBTransaction transaction;
    db->StartTransaction(transaction);
    VIBDataHandlerParameter open;
    db->ExecuteQuery(transaction, "select count(*) from mon$transactions where mon$attachment_id = current_connection",
                     open);
    // The commit comes before the check, so a wrong count does not leave this transaction open.
    db->Commit(transaction);
    EXPECT_EQ(open.GetField(0, 0).GetInt(), 1) << "only the transaction of this count";
}
