// The GORS passport CSV import of a file of several blocks of rows, on both kinds of database, with rows that the
// database refuses at the first, a middle and the last place of a block, and every row of one block: each refused
// row is counted and logged with its own error and description, every other row of the distance is told as not
// loaded, the distance keeps the rows it held, and the same file imported again does the same. The same rows in two
// files of the table, the second file's refused rows coming after the first file's blocks went, end as those of one
// file. A connection ended while a block is on its way, while a period is made or before the structure is read ends
// the import with its error; a period that another program made meanwhile is told and the import goes on, and a way
// that the editor's unsaved edit holds is refused after one short wait and keeps its rows.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/progress/tests/VQuietProgress.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <thread>

namespace
{
class GorsCsvBlockRefusal : public GorsCsvBothKindsTest
{
protected:
    // Imports the files twice: each time every row is counted and failed, the refused ones each logged once with
    // its own error, the others once as not loaded, and the rows held before kept.
    void ImportTwice(const std::vector<std::wstring>& paths, const std::vector<std::string>& kept,
                     std::size_t refused);
};

// The rows of the file that the database refuses: the switch number's column takes 32 characters.
constexpr std::size_t kBlock = 1024;
constexpr std::size_t kRows = 2 * kBlock + 300;

bool Refused(std::size_t row)
{
    return row == 0 || row == kBlock / 2 || row == kBlock - 1 || (row >= kBlock && row < 2 * kBlock) ||
           row == kRows - 1;
}

std::string Number(std::size_t row)
{
    const std::string index = std::to_string(row);
    return Refused(row) ? std::string(33 - index.size(), '7') + index : index;
}
} // namespace

TEST_P(GorsCsvBlockRefusal, RefusedRowsAnywhereInABlockAreToldEachWithItsOwnErrorAndTheDistanceKeepsItsRows)
{
    const std::vector<std::string> kept{"старая 1", "старая 2"};
    ASSERT_EQ(Import({Write("старые стрелки.csv",
                            {"Стрелочные переводы", 2,
                             {Way({{"7",
                                    {{"", "", kept[0], "5.10", "1/11", "прш", "Вправо", ""},
                                     {"", "", kept[1], "5.20", "1/11", "прш", "Вправо", ""}}}})},
                             {}})})
                  .failures,
              0u);
    std::vector<std::vector<std::string>> lines;
    std::size_t refused = 0;
    for (std::size_t row = 0; row < kRows; ++row)
    {
        const std::string place = std::to_string(5 + row / 1000) + "." + std::to_string(row % 1000);
        lines.push_back({"", "", Number(row), place, "1/11", "прш", "Вправо", ""});
        if (Refused(row))
            ++refused;
    }
    // The rows in one file, and in two whose first ends within the second block.
    for (const std::size_t split : {kRows, kBlock + kBlock / 4})
    {
        SCOPED_TRACE(split == kRows ? "one file" : "two files");
        std::vector<std::wstring> paths;
        for (std::size_t from = 0; from < kRows; from += split)
        {
            const std::vector<std::vector<std::string>> part(
                lines.begin() + static_cast<std::ptrdiff_t>(from),
                lines.begin() + static_cast<std::ptrdiff_t>(std::min(kRows, from + split)));
            paths.push_back(Write("стрелки " + std::to_string(from) + ".csv",
                                  {"Стрелочные переводы", 2, {Way({{"7", part}})}, {}}));
        }
        ImportTwice(paths, kept, refused);
    }
}

void GorsCsvBlockRefusal::ImportTwice(const std::vector<std::wstring>& paths, const std::vector<std::string>& kept,
                                      std::size_t refused)
{
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "first run" : "run again");
        const std::size_t logStart = GetProgramLog().GetVisibleCount();
        const VGorsCsvTotals totals = Import(paths);
        EXPECT_EQ(totals.rows, kRows);
        EXPECT_EQ(totals.failures, kRows);
        EXPECT_TRUE(totals.filesNotRead.empty());
        EXPECT_EQ(Rows("select num from tpl_switch order by num"), kept);
        // Each refused row has one error message: the server's error, then the row's own description (the log holds
        // a message line by line).
        std::set<std::string> told;
        std::set<std::wstring> notLoaded;
        bool truncation = false;
        for (std::size_t i = logStart; i < GetProgramLog().GetVisibleCount(); ++i)
        {
            const VLogRecord& record = GetProgramLog().GetVisibleRecord(i);
            const std::wstring& text = record.GetText();
            if (record.GetLevel() == LogLevelWarn && text.find(L"не загружена") != std::wstring::npos)
            {
                EXPECT_TRUE(notLoaded.insert(text).second) << WStringToUtf8(text);
            }
            if (record.GetLevel() != LogLevelError)
                continue;
            if (text.find(L"string right truncation") != std::wstring::npos)
            {
                EXPECT_FALSE(truncation) << "an error without its row";
                truncation = true;
                continue;
            }
            const std::size_t at = text.find(L"стрелка ");
            if (at == std::wstring::npos)
                continue;
            const std::string number = WStringToUtf8(text.substr(at + 8, 33));
            EXPECT_TRUE(truncation) << "a row without its error: " << number;
            truncation = false;
            EXPECT_TRUE(told.insert(number).second) << number;
            // A refused row's number is of 33 characters.
            EXPECT_EQ(number.find_first_of(" \n"), std::string::npos) << number;
        }
        EXPECT_EQ(told.size(), refused);
        EXPECT_EQ(notLoaded.size(), kRows - refused);
    }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvBlockRefusal,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

namespace
{
// Ways 11 to 13, coded "№11" to "№13", none with a period of the switches.
std::vector<std::pair<int, std::string>> ThreeWays()
{
    return {{11, "№11"}, {12, "№12"}, {13, "№13"}};
}

// The codes of a connection that the server ended.
constexpr ISC_STATUS kLostConnection[] = {isc_att_shutdown, isc_shutdown, isc_network_error, isc_net_read_err,
                                          isc_net_write_err, isc_lost_db_connection};

// The import of a file in a transaction of its own over a connection of its own, on a thread: its totals, or its
// error and whether the error's codes tell a connection that the server ended.
class VImportOnItsThread
{
public:
    VImportOnItsThread(VIBDatabase& own, std::vector<std::wstring> paths)
        : thread([this, &own, paths = std::move(paths)] { Run(own, paths); })
    {
    }
    ~VImportOnItsThread() { Join(); }
    VImportOnItsThread(const VImportOnItsThread&) = delete;
    VImportOnItsThread& operator=(const VImportOnItsThread&) = delete;

    void Join()
    {
        if (thread.Joinable())
            thread.Join();
    }

    std::optional<VGorsCsvTotals> totals;
    std::wstring error;
    bool lost = false;

private:
    void Run(VIBDatabase& own, const std::vector<std::wstring>& paths)
    {
        try
        {
            VIBTransaction lent;
            totals = ImportGorsPassportCsv(own, lent, paths, nullptr);
            own.Commit(lent);
        }
        catch (const VIBException& thrown)
        {
            error = thrown.what();
            lost = std::ranges::any_of(kLostConnection, [&](ISC_STATUS code) { return thrown.HasCode(code); });
        }
        catch (const std::exception& thrown)
        {
            error = StringToWString(thrown.what());
        }
        ended = true;
    }

public:
    // Set once the import has ended, whichever way.
    std::atomic<bool> ended = false;

private:
    VTestThread thread;
};
} // namespace

namespace
{
// The server's tests of an import over a connection of its own that waits on the server for rows that the test's
// transaction holds, while every other connection to the database is ended.
class GorsCsvEndedWhileWaiting : public GorsCsvDbTest
{
protected:
    // How the import ended, and whether it was seen waiting.
    struct VEnded
    {
        bool waited = false;
        std::optional<VGorsCsvTotals> totals;
        std::wstring error;
        bool lost = false;
    };

    // The import of the paths over the connection, the test's transaction holding what the statements held write:
    // once another connection runs a statement that begins with waitedAt, every other connection is ended and the
    // hold let go; the connection is closed once the import has ended.
    VEnded EndWhileItWaits(VIBDatabase& own, const std::vector<std::wstring>& paths,
                           const std::vector<std::string>& held, const std::string& waitedAt)
    {
        VIBTransaction hold;
        database->StartTransaction(hold);
        for (const std::string& statement : held)
            database->ExecuteImmediate(hold, statement.c_str());
        VImportOnItsThread import(own, paths);
        VEnded ended;
        ended.waited = WaitFor([&] { return AnotherConnectionRuns(waitedAt); });
        Exec("delete from mon$attachments where mon$attachment_id <> current_connection and mon$system_flag = 0");
        database->Rollback(hold);
        import.Join();
        own.Disconnect();
        ended.totals = import.totals;
        ended.error = import.error;
        ended.lost = import.lost;
        return ended;
    }

    // The switch file of way 11's kRows rows over its own connection, with a unique index on the switch number that
    // the test's row, in a period long ended of way 12, takes from the row of the number given: way 11 is free, so
    // that the import waits in that row's block. Ends the import there, the other paths after the switches.
    VEnded EndWhileABlockWaits(std::size_t number, const std::vector<std::wstring>& after)
    {
        std::vector<std::vector<std::string>> lines;
        for (std::size_t row = 0; row < kRows; ++row)
            lines.push_back({"", "", std::to_string(row),
                             std::to_string(5 + row / 1000) + "." + std::to_string(row % 1000), "1/11", "прш",
                             "Вправо", ""});
        const auto [path, own] = SwitchImportOfItsOwn({{11, kWay}}, lines);
        Exec("create unique index tg_test_switch_num on tpl_switch (num)");
        Exec("insert into adm_way (id, adm_direction_id, code) values (12, 1, '2')");
        Exec("insert into tpl_switch_period (id, adm_way_id, start_date, end_date) values (900, 12, '2000-01-01', "
             "'2000-12-31')");
        std::vector<std::wstring> paths{path};
        paths.insert(paths.end(), after.begin(), after.end());
        const VEnded ended = EndWhileItWaits(*own, paths,
                                             {"insert into tpl_switch (num, km, m, tpl_switch_period_id) values ('" +
                                              std::to_string(number) + "', 1, 0, 900)"},
                                             "insert into tpl_switch (");
        Exec("drop index tg_test_switch_num");
        return ended;
    }
};
} // namespace

// The switches, then repairs walked ahead over a connection of its own: the repairs' look at the way's evaluated
// projects waits for the switches' first block, which waits on the server for a row that the test holds, and the
// connection ends meanwhile. The import ends with the error, not with totals, and nothing of it stays.
TEST_F(GorsCsvEndedWhileWaiting, AConnectionEndedWhileAFileAheadWaitsForTheBlockBeforeItEndsTheImportAndLeavesNothing)
{
    const std::wstring repairs =
        Write("ремонты.csv", {"Виды ремонта", 2,
                              {Way({{"7", {{"", "", "6.0", "6.900", "Средний ремонт пути", "15.06.2021", ""}}}})}, {}});
    // The row that the first block writes.
    const VEnded import = EndWhileABlockWaits(512, {repairs});
    ASSERT_TRUE(import.waited);
    EXPECT_FALSE(import.totals.has_value());
    EXPECT_TRUE(import.lost || import.error.find(L"connection shutdown") != std::wstring::npos ||
                import.error.find(L"Error writing data to the connection") != std::wstring::npos)
        << WStringToUtf8(import.error);
    for (const char* table : {"tpl_switch", "repair_project"})
        EXPECT_EQ(Rows(std::string("select count(*) from ") + table), std::vector<std::string>{"0"}) << table;
    EXPECT_EQ(Rows("select count(*) from tpl_switch_period"), std::vector<std::string>{"1"});
}

// The switches over a connection of their own, their first block waiting on the server for a row that the test holds,
// and three files ahead, each with a line of a way that the database lacks: every file ahead is walked while the block
// waits (each line's missing section told), not one a block sent. Once the test lets the row go, the import writes
// every switch.
TEST_F(GorsCsvDbTest, TheFilesAheadAreWalkedWhileTheBlockBeforeThemIsOnItsWay)
{
    std::vector<std::vector<std::string>> lines;
    for (std::size_t row = 0; row < kRows; ++row)
        lines.push_back({"", "", std::to_string(row),
                         std::to_string(5 + row / 1000) + "." + std::to_string(row % 1000), "1/11", "прш", "Вправо",
                         ""});
    const auto [path, own] = SwitchImportOfItsOwn({{11, kWay}}, lines);
    Exec("create unique index tg_test_switch_num on tpl_switch (num)");
    Exec("insert into adm_way (id, adm_direction_id, code) values (12, 1, '2')");
    Exec("insert into tpl_switch_period (id, adm_way_id, start_date, end_date) values (900, 12, '2000-01-01', "
         "'2000-12-31')");
    const auto unknownWay = [](std::vector<std::string> line)
    { return VGorsCsvWay{"Москва — Курск", kDirection, "№99", {{"7", {std::move(line)}}}}; };
    std::vector<std::wstring> paths{path};
    paths.push_back(Write("шпалы.csv", {"Участки пути с железобетонными шпалами", 2,
                                        {unknownWay({"", "", "6", "0", "6", "900", "после 1996", ""})}, {}}));
    paths.push_back(Write("шаблон.csv", {"Содержание прямых участков пути по шаблону", 2,
                                         {unknownWay({"", "", "6", "0", "6", "900", "1524", ""})}, {}}));
    paths.push_back(
        Write("категория.csv", {"Категория пути", 2, {unknownWay({"", "", "6.0", "6.900", "3", ""})}, {}}));
    const std::wstring missing = MissingSectionText(StringToWString(kDirection), L"№99", L"7");
    const std::size_t logged = GetProgramLog().GetVisibleCount();
    const auto toldMissing = [&]
    {
        const std::vector<std::wstring> log = LogSince(logged);
        return std::count(log.begin(), log.end(), missing);
    };
    VIBTransaction hold;
    database->StartTransaction(hold);
    database->ExecuteImmediate(hold, "insert into tpl_switch (num, km, m, tpl_switch_period_id) values ('512', 1, 0, "
                                     "900)");
    VImportOnItsThread import(*own, paths);
    const bool waited = WaitFor([&] { return AnotherConnectionRuns("insert into tpl_switch ("); });
    WaitFor([&] { return toldMissing() == 3; }, std::chrono::seconds(10));
    const auto toldWhileWaiting = toldMissing();
    // The first block's statements seen running before may be the ones ahead of the row held: the block is seen
    // again once the sender waits at that row, which it cannot pass while the row is held.
    const bool stillWaiting = WaitFor([&] { return AnotherConnectionRuns("insert into tpl_switch ("); });
    database->Rollback(hold);
    import.Join();
    own->Disconnect();
    Exec("drop index tg_test_switch_num");
    ASSERT_TRUE(waited);
    EXPECT_EQ(toldWhileWaiting, 3);
    EXPECT_TRUE(stillWaiting);
    ASSERT_TRUE(import.totals.has_value()) << WStringToUtf8(import.error);
    EXPECT_EQ(import.totals->rows, kRows);
    EXPECT_EQ(import.totals->failures, 0u);
    EXPECT_EQ(toldMissing(), 3);
    EXPECT_EQ(Rows("select count(*) from tpl_switch where tpl_switch_period_id <> 900"),
              std::vector<std::string>{std::to_string(kRows)});
    Exec("delete from tpl_switch");
    Exec("delete from tpl_switch_period");
}

// The import over a connection of its own, its connection ended while its second block waits on the server for a row
// that the test holds: the import ends with the error, not with totals, and nothing of it stays.
TEST_F(GorsCsvEndedWhileWaiting, AConnectionEndedWhileABlockIsOnItsWayEndsTheImportWithTheErrorAndLeavesNothing)
{
    // The row whose number the second block writes.
    const VEnded import = EndWhileABlockWaits(1536, {});
    ASSERT_TRUE(import.waited);
    EXPECT_FALSE(import.totals.has_value());
    // The server's end of the connection, told as it is met: by the statement that waits, or by the block sent next.
    EXPECT_TRUE(import.lost || import.error.find(L"connection shutdown") != std::wstring::npos ||
                import.error.find(L"Error writing data to the connection") != std::wstring::npos)
        << WStringToUtf8(import.error);
    EXPECT_EQ(Rows("select count(*) from tpl_switch"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from tpl_switch_period"), std::vector<std::string>{"1"});
}

// The import over a connection of its own on three ways without a period of the table, its connection ended while
// the first way's new period, its way taken, waits on the server for a period that the test holds: the import ends at
// once with the connection's error, with no failed period, lookup or table look told in the log for the other ways,
// and nothing of it stays.
TEST_F(GorsCsvEndedWhileWaiting, AConnectionEndedWhileAPeriodIsMadeEndsTheImportAtOnceWithItsError)
{
    const auto [path, own] = SwitchImportOfItsOwn(ThreeWays(), {{"", "", "1", "5.100", "1/11", "прш", "Вправо", ""}});
    // A period of the same end, not yet committed, of a way that the import does not write, which a key of the
    // test's holds against the first way's new period: the way is free and taken, and its period's insert waits on
    // the server for the test.
    Exec("create unique index tg_test_switch_period_end on tpl_switch_period (end_date)");
    Exec("insert into adm_way (id, adm_direction_id, code) values (14, 1, '14')");
    const std::size_t logged = GetProgramLog().GetVisibleCount();
    const VEnded import = EndWhileItWaits(*own, {path},
                                          {"insert into tpl_switch_period (adm_way_id, start_date, end_date) values "
                                           "(14, '2000-01-01', '9999-12-31')"},
                                          "insert into tpl_switch_period");
    Exec("drop index tg_test_switch_period_end");
    ASSERT_TRUE(import.waited);
    EXPECT_FALSE(import.totals.has_value());
    // The connection's error, told by its text where the statement names the server's reason (an insert) or by its
    // codes where the message is the query's alone (a fetch of a query with values).
    EXPECT_TRUE(import.lost || import.error.find(L"connection shutdown") != std::wstring::npos)
        << WStringToUtf8(import.error);
    for (const std::wstring& text : LogSince(logged))
    {
        EXPECT_EQ(text.find(L"Ошибка БД"), std::wstring::npos) << WStringToUtf8(text);
        EXPECT_EQ(text.find(L"insert into tpl_switch_period"), std::wstring::npos) << WStringToUtf8(text);
        EXPECT_EQ(text.find(L"insert into tpl_switch "), std::wstring::npos) << WStringToUtf8(text);
    }
    EXPECT_EQ(Rows("select count(*) from tpl_switch"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from tpl_switch_period"), std::vector<std::string>{"0"});
}

// Switches of three ways, way 11's period a tie that its update tells, way 12's period held up while it is made by a
// trigger that waits for the test's transaction: the tie is in the log by then, the periods of a step told as the
// import goes, not only once all of them are made (a kill meanwhile would leave the log without them).
TEST_F(GorsCsvDbTest, APeriodOfAStepThatWaitsFindsThePeriodsBeforeItToldInTheLog)
{
    const auto [path, own] = SwitchImportOfItsOwn(ThreeWays(), {{"", "", "1", "5.100", "1/11", "прш", "Вправо", ""}});
    Exec("insert into tpl_switch_period (adm_way_id, start_date, end_date) values (11, '2000-01-01', '9999-12-31')");
    Exec("insert into tpl_switch_period (adm_way_id, start_date, end_date) values (11, '2001-01-01', '9999-12-31')");
    Exec("recreate table tg_test_period_wait (id integer)");
    Exec("insert into tg_test_period_wait (id) values (1)");
    Exec("create or alter trigger tg_test_period_wait for tpl_switch_period before insert as begin "
         "if (new.adm_way_id = 12) then update tg_test_period_wait set id = id; end");
    VIBTransaction hold;
    database->StartTransaction(hold);
    database->ExecuteImmediate(hold, "update tg_test_period_wait set id = id");
    const std::size_t logged = GetProgramLog().GetVisibleCount();
    const auto toldTheTie = [&]
    {
        const std::vector<std::wstring> log = LogSince(logged);
        return std::any_of(log.begin(), log.end(),
                           [](const std::wstring& text)
                           { return text.find(L"более одного ответа") != std::wstring::npos; });
    };
    VImportOnItsThread import(*own, {path});
    const bool waited = WaitFor([this] { return AnotherConnectionRuns("insert into tpl_switch_period"); });
    const bool toldWhileWaiting = toldTheTie();
    database->Rollback(hold);
    import.Join();
    own->Disconnect();
    Exec("drop trigger tg_test_period_wait");
    Exec("drop table tg_test_period_wait");
    ASSERT_TRUE(waited);
    EXPECT_TRUE(toldWhileWaiting);
    EXPECT_TRUE(toldTheTie());
    EXPECT_TRUE(import.totals.has_value()) << WStringToUtf8(import.error);
    EXPECT_EQ(Rows("select p.adm_way_id from tpl_switch s join tpl_switch_period p on p.id = s.tpl_switch_period_id "
                   "order by 1"),
              (std::vector<std::string>{"12", "13"}));
    Exec("delete from tpl_switch");
    Exec("delete from tpl_switch_period");
}

namespace
{
// The import's progress window, which ends every other connection to the database from the test's own as the import
// tells that it reads the structure.
class VEndingAtStructure : public VQuietProgress
{
public:
    explicit VEndingAtStructure(std::function<void()> end) : end(std::move(end)) {}
    void SetMessage(unsigned, const std::wstring& text) override
    {
        if (text == L"Загрузка административной структуры" && !ended)
        {
            ended = true;
            end();
        }
    }

    bool ended = false;

private:
    std::function<void()> end;
};
} // namespace

// The import over a connection of its own on either kind of database, the connection ended just before the structure
// is read: the import ends at once with the connection's error, no failed query told in the log, nothing written.
TEST_P(GorsCsvBlockRefusal, AConnectionEndedBeforeTheStructureIsReadEndsTheImportAtOnce)
{
    const std::wstring path =
        Write("стрелки.csv",
              {"Стрелочные переводы", 2, {Way({{"7", {{"", "", "1", "5.100", "1/11", "прш", "Вправо", ""}}}})}, {}});
    VIBDatabase own;
    ConnectAnother(own);
    VEndingAtStructure progress(
        [this]
        { Exec("delete from mon$attachments where mon$attachment_id <> current_connection and mon$system_flag = 0"); });
    const std::size_t logged = GetProgramLog().GetVisibleCount();
    std::wstring error;
    try
    {
        VIBTransaction lent;
        ImportGorsPassportCsv(own, lent, {path}, &progress);
        own.Commit(lent);
    }
    catch (const std::exception& thrown)
    {
        error = StringToWString(thrown.what());
    }
    own.Disconnect();
    EXPECT_TRUE(progress.ended);
    EXPECT_NE(error.find(L"connection shutdown"), std::wstring::npos) << WStringToUtf8(error);
    for (const std::wstring& text : LogSince(logged))
        EXPECT_EQ(text.find(L"Ошибка БД"), std::wstring::npos) << WStringToUtf8(text);
    EXPECT_EQ(Rows("select count(*) from tpl_switch"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from tpl_switch_period"), std::vector<std::string>{"0"});
}

// The import over a connection of its own on three ways without a period of the table, the first way's new period
// looked at a moment while another program makes one of the way, which the test holds and then commits: the way is
// refused, not its period told as a failed insert, and the import goes on to its end with the other ways' rows in.
TEST_F(GorsCsvDbTest, APeriodAnotherProgramMakesMeanwhileRefusesItsWayAndTheImportGoesOn)
{
    const auto [path, own] = SwitchImportOfItsOwn(ThreeWays(), {{"", "", "1", "5.100", "1/11", "прш", "Вправо", ""}});
    VIBTransaction hold;
    database->StartTransaction(hold);
    database->ExecuteImmediate(hold, "insert into tpl_switch_period (adm_way_id, start_date, end_date) values (11, "
                                     "'2000-01-01', '9999-12-31')");
    const std::size_t logged = GetProgramLog().GetVisibleCount();
    VImportOnItsThread import(*own, {path});
    // The import looks at the way's lock, which the held period's change of the way takes. The look waits a moment
    // only, which a look at the statements of a loaded server may miss: an import that has ended has looked.
    const bool waited = WaitFor([&]
                                { return import.ended.load() || AnotherConnectionRuns("with lock") ||
                                         AnotherConnectionRuns("insert into tpl_switch_period"); });
    database->Commit(hold);
    import.Join();
    own->Disconnect();
    ASSERT_TRUE(waited);
    EXPECT_TRUE(import.totals.has_value()) << WStringToUtf8(import.error);
    // The way is refused as busy, or, where the other program's commit came while the import looked at the way, as
    // its period made meanwhile: either way, not as a failed insert.
    bool toldRefused = false;
    for (const std::wstring& text : LogSince(logged))
    {
        toldRefused = toldRefused || text.find(L"путь занят другой программой") != std::wstring::npos ||
                      text.find(L"создан другой программой во время этой работы") != std::wstring::npos;
        EXPECT_EQ(text.find(L"insert into tpl_switch_period"), std::wstring::npos) << WStringToUtf8(text);
    }
    EXPECT_TRUE(toldRefused);
    EXPECT_EQ(Rows("select count(*) from tpl_switch_period"), std::vector<std::string>{"3"});
    EXPECT_EQ(Rows("select p.adm_way_id from tpl_switch s join tpl_switch_period p on p.id = s.tpl_switch_period_id "
                   "order by 1"),
              (std::vector<std::string>{"12", "13"}));
    Exec("delete from tpl_switch");
    Exec("delete from tpl_switch_period");
}

// The import over a connection of its own into the current periods of two ways, the editor's unsaved edit holding
// the first: the import ends while the editor still holds the way, the way told busy and its stored rows kept, the
// other way's rows imported.
TEST_F(GorsCsvDbTest, AnImportIntoCurrentPeriodsRefusesTheWayThatTheEditorHoldsAfterOneShortWait)
{
    const auto [path, own] =
        SwitchImportOfItsOwn({{11, "№11"}, {12, "№12"}}, {{"", "", "1", "5.100", "1/11", "прш", "Вправо", ""}});
    for (const char* way : {"11", "12"})
    {
        Exec(std::string("insert into tpl_switch_period (id, adm_way_id, start_date, end_date) values (") + way + ", " +
             way + ", '2000-01-01', '9999-12-31')");
        Exec(std::string("insert into tpl_switch (tpl_switch_period_id, km, m, num) values (") + way +
             ", 6, 0, 'старая')");
    }
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    VIBDatabase editor;
    editor.Connect(settings.server.c_str(), database->GetPath().c_str(), settings.user.c_str(),
                   settings.password.c_str(), VConnectLogging::Quiet);
    VIBTransaction unsaved;
    editor.StartTransaction(unsaved);
    editor.ExecuteSql(unsaved, "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (11, "
                               "'2000-01-01', '2001-01-01')");
    const std::size_t logged = GetProgramLog().GetVisibleCount();
    VImportOnItsThread import(*own, {path});
    const bool endedWhileHeld = WaitFor([&] { return import.ended.load(); });
    editor.Rollback(unsaved);
    editor.Disconnect();
    import.Join();
    own->Disconnect();
    EXPECT_TRUE(endedWhileHeld);
    EXPECT_TRUE(import.totals.has_value()) << WStringToUtf8(import.error);
    std::size_t toldBusy = 0;
    for (const std::wstring& text : LogSince(logged))
        toldBusy += text.find(L"путь занят другой программой") != std::wstring::npos;
    EXPECT_EQ(toldBusy, 1u);
    EXPECT_EQ(Rows("select p.adm_way_id || ' ' || s.num from tpl_switch s join tpl_switch_period p on p.id = "
                   "s.tpl_switch_period_id order by 1"),
              (std::vector<std::string>{"11 старая", "12 1"}));
    Exec("delete from tpl_switch");
    Exec("delete from tpl_switch_period");
}
