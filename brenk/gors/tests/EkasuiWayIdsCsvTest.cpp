// The EKASUI way identifiers from CSV files written by the passport test kit into a Cyrillic folder, loaded on the
// real server and read back with SQL.

#include "brenk/gors/EkasuiWayIdsCsv.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBStatementCache.h"

#include <boost/make_shared.hpp>
#include <algorithm>
#include <gmock/gmock.h>

namespace
{
using VLines = std::vector<std::vector<std::string>>;

// The titles that the import requires word for word and in this order. A file with one title
// changed or the last column left out is refused as a wrong format, which a later test checks.
const std::vector<std::string> Header{"Код дороги", "Идентификатор главного пути в ЕКАСУИ", "Код направления",
                                      "Номер пути"};

// Each test writes a CSV file, imports it in a transaction of its own and compares the counters of
// the result with the rows found in adm_ekasui_code. Way 11 is way 1 of direction 100, and way 21
// is way 2 of the other direction; the expected rows show these numbers. The transaction is
// committed even after an error, so a change made too early can't hide behind a rollback.
class EkasuiWayIdsCsv : public GorsDbTest
{
protected:
    void SetUp() override
    {
        GorsDbTest::SetUp();
        AddWay(1, "100", 0, 11, "1");
        // The apostrophe would end a quoted SQL literal and the two dashes would start a comment,
        // so this code can be matched only if the import never pastes file text into a statement.
        AddWay(2, "Ход'--", 0, 21, "2");
        Exec("insert into adm_road (id, code, name, start_date) values (900, '2', 'Вторая', '2000-01-01')");
        Exec("delete from adm_ekasui_code");
        path = folder / "пути ЕКАСУИ.csv";
    }
    void TearDown() override
    {
        Exec("delete from adm_ekasui_code");
        GorsDbTest::TearDown();
    }
    // Overwrites the same file on each call, so a test can import several variants in turn. An
    // error is rethrown after the commit, for Failure to turn into text.
    VEkasuiWayIdsResult Import(const VLines& lines, const VPassportCsvOptions& options = {})
    {
        WritePassportCsv(path, lines, options);
        VIBTransaction transaction;
        context.database->StartTransaction(transaction);
        try
        {
            const auto result = ImportEkasuiWayIdsCsv(context.database, transaction, platform::ToWide(path), nullptr);
            context.database->Commit(transaction);
            return result;
        }
        catch (...)
        {
            // What the import left before its error, for the test to see.
            context.database->Commit(transaction);
            throw;
        }
    }
    // The error of an import that must fail.
    std::wstring Failure(const VLines& lines, const VPassportCsvOptions& options = {})
    {
        // Only a VException becomes text. Any other exception passes through and fails the test,
        // and an import that succeeds yields "no error", which no expected message equals.
        try
        {
            Import(lines, options);
        }
        catch (const VException& error)
        {
            return error.what();
        }
        return L"no error";
    }
    std::vector<std::string> Table()
    {
        // The left join keeps codes without a road, which some tests insert directly; they read as
        // NULL in the second column.
        return Rows("select e.adm_way_id, r.code, e.ekasui_id from adm_ekasui_code e left join adm_road r on r.id = "
                    "e.adm_road_id order by e.id");
    }
    std::filesystem::path path;
};

TEST_F(EkasuiWayIdsCsv, LoadsTheLinesOfKnownRoadsAndWays)
{
    // Of the seven data lines two load, one has an unknown road and one an unknown way. The other
    // three, the blank line and those with five and two fields, count in dataLines but in none of
    // the other counters. Spaces and tabs around a field are ignored: " 1 " finds road 1 and "1\t"
    // finds way 1.
    const VLines lines{Header,
                       {" 1 ", "ЕК'1", "100", "1\t"},
                       {"   "},
                       {"2", "ид--2", "Ход'--", "2"},
                       // A leading zero is another road code.
                       {"01", "X", "100", "1"},
                       {"1", "Y", "300", "1"},
                       {"1", "Z", "100", "1", ""},
                       {"1", "W"}};
    // The three files differ only in their line ends. The second and third imports find both codes
    // already stored, yet loaded stays 2, because it counts the file's lines that are in the table
    // and not just the new rows.
    for (const VPassportCsvOptions& options :
         {VPassportCsvOptions{}, VPassportCsvOptions{.crlf = true}, VPassportCsvOptions{.finalLineEnd = false}})
    {
        const auto result = Import(lines, options);
        EXPECT_EQ(Table(), (std::vector<std::string>{"11|1|ЕК'1", "21|2|ид--2"}));
        EXPECT_EQ(result.dataLines, 7u);
        EXPECT_EQ(result.missingRoad, 1u);
        EXPECT_EQ(result.missingWay, 1u);
        EXPECT_EQ(result.failed, 0u);
        EXPECT_EQ(result.loaded, 2u);
    }
}

TEST_F(EkasuiWayIdsCsv, AnIdentifierOrWayThatTheCodePageLacksIsRefusedAndTheOtherLinesGoIn)
{
    // A way whose code the server would take for "Ω".
    AddWay(3, "300", 0, 31, "?");
    VLogCapture log;
    // Only the third line goes in. The first has a usable way but an identifier that can't be
    // stored, so it is logged and counted as failed. The second must count as a missing way: a
    // lossy conversion would turn its "Ω" into "?" and wrongly find way 31.
    const auto result =
        Import({Header, {"1", "ЕК-Ω", "100", "1"}, {"1", "ЕК-3", "300", "Ω"}, {"1", "ЕК-1", "100", "1"}});
    EXPECT_EQ(Table(), std::vector<std::string>{"11|1|ЕК-1"});
    EXPECT_EQ(result.failed, 1u);
    EXPECT_EQ(result.missingWay, 1u);
    EXPECT_EQ(result.loaded, 1u);
    EXPECT_TRUE(log.Has(LogLevelError, L"Текст содержит знак U+03A9 вне кодовой страницы 1251 для столбца "
                                       L"adm_ekasui_code.ekasui_id: ЕК-Ω"));
}

TEST_F(EkasuiWayIdsCsv, KeepsTheCodesThatTheFileGivesAgainOrAnEkasuiImportMadeWithTheirCurves)
{
    // Five stored codes, each with a curve attached, cover the ways an old row can meet the file.
    // The source column goes into bpd_id, where a number marks a code made by an EKASUI import and
    // null marks the file's own.
    const struct
    {
        int id;
        int way;
        const char* road;
        const char* identifier;
        const char* source;
    } stored[] = {
        // Given again.
        {700, 11, "1", "ЕК-1", "null"},
        // Given again, made by an EKASUI import.
        {701, 21, "1", "ЕК-2", "5"},
        // The way of the road that the file gives another identifier.
        {702, 21, "2", "старый", "null"},
        // An EKASUI import's code that the file lacks, of that same way and road.
        {703, 21, "2", "ЕК-3", "6"},
        // The file's own code that it no longer gives.
        {704, 11, "2", "ушедший", "null"},
    };
    for (const auto& code : stored)
    {
        Exec("insert into adm_ekasui_code (id, adm_way_id, adm_road_id, ekasui_id, bpd_id) select " +
             std::to_string(code.id) + ", " + std::to_string(code.way) + ", id, '" + code.identifier + "', " +
             code.source + " from adm_road where code = '" + code.road + "'");
        // The curve refers to the code's id. Deleting and inserting the code again would break
        // that link, so a curve still found under its old id proves that the row itself was kept.
        Exec("insert into apr_ekasui_curve (adm_ekasui_code_id, curve_id) values (" + std::to_string(code.id) +
             ", 'кривая " + code.identifier + "')");
    }
    // The second line of the same way and road is a further code of it.
    const VLines lines{Header,
                       {"1", "ЕК-1", "100", "1"},
                       {"1", "ЕК-2", "Ход'--", "2"},
                       {"2", "новый", "Ход'--", "2"},
                       {"2", "новый", "Ход'--", "2"}};
    // The seeded ids start at 700 and sort first, so the row that the import adds comes last even
    // when its generated id is lower.
    const std::string codes = "select e.id, e.adm_way_id, r.code, e.ekasui_id, coalesce(e.bpd_id, '-'), c.curve_id "
                              "from adm_ekasui_code e join adm_road r on r.id = e.adm_road_id left join "
                              "apr_ekasui_curve c on c.adm_ekasui_code_id = e.id order by "
                              "case when e.id >= 700 then 0 else 1 end, e.id";
    // The two lines already stored change nothing. Row 702 has the same way and road as the third
    // line and takes its identifier; the equal fourth line finds no free row left and is inserted.
    // Row 704 is removed because the file doesn't give it, while 703 stays because of its bpd_id.
    // That makes 2 + 1 + 1 = 4 loaded.
    const auto first = Import(lines);
    EXPECT_EQ(first.loaded, 4u);
    EXPECT_EQ(first.updated, 1u);
    EXPECT_EQ(first.inserted, 1u);
    EXPECT_EQ(first.removed, 1u);
    const auto rows = Rows(codes);
    ASSERT_EQ(rows.size(), 5u);
    // Row 702 now holds the new identifier but still has the curve named after the old one, so it
    // was updated in place.
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4),
              (std::vector<std::string>{"700|11|1|ЕК-1|-|кривая ЕК-1", "701|21|1|ЕК-2|5|кривая ЕК-2",
                                        "702|21|2|новый|-|кривая старый", "703|21|2|ЕК-3|6|кривая ЕК-3"}));
    // The id of the inserted row comes from the server, so only the rest of the row is compared.
    // It has no curve.
    EXPECT_THAT(rows.back(), ::testing::EndsWith("|21|2|новый|-|NULL"));
    // Five curves were stored, and the one of the removed code 704 went with it.
    EXPECT_EQ(Rows("select count(*) from apr_ekasui_curve"), std::vector<std::string>{"4"});
    // Importing the same file again must be a no-op, even with its two equal lines: each of them
    // has to claim a stored row of its own, or one would be inserted or removed on every run.
    const auto second = Import(lines);
    EXPECT_EQ(second.inserted + second.updated + second.removed, 0u);
    EXPECT_EQ(second.loaded, 4u);
    EXPECT_EQ(Rows(codes), rows);
}

// A file of thousands of lines reads the ways once and prepares each statement once, however many lines it has;
// a row that the server refuses is logged and counted, and the lines after it go in.
TEST_F(EkasuiWayIdsCsv, ReadsTheWaysOnceAndPreparesEachStatementOnceForAllTheLines)
{
    constexpr int kLines = 3000;
    constexpr int kOwn = 40;
    // Twenty codes for each road, all on way 11. The file has 1000 lines for way 11 on either
    // road, so each of these rows finds a line to take over and none is left to remove.
    for (int code = 0; code < kOwn; ++code)
        Exec("insert into adm_ekasui_code (adm_way_id, adm_road_id, ekasui_id) select 11, id, 'старый " +
             std::to_string(code) + "' from adm_road where code = '" + (code % 2 == 0 ? "1" : "2") + "'");
    // This code has no road, so no line of the file can match it, and it is the one row that must
    // be removed.
    Exec("insert into adm_ekasui_code (adm_way_id, ekasui_id) values (21, 'уходит')");
    Exec("create exception ekasui_code_refused 'Код не принят'");
    Exec("create trigger ekasui_code_refused for adm_ekasui_code before insert as begin if (new.ekasui_id = "
         "'ЕК-1500') then exception ekasui_code_refused; end");
    VLines lines{Header};
    for (int line = 0; line < kLines; ++line)
        lines.push_back({line % 2 == 0 ? "1" : "2", "ЕК-" + std::to_string(line), line % 3 == 0 ? "Ход'--" : "100",
                         line % 3 == 0 ? "2" : "1"});
    WritePassportCsv(path, lines);
    // The ways themselves are read by the inserts' checks of their key as well; their directions only by the import.
    const long long directionsRead = RecordReads("ADM_DIRECTION");
    VLogCapture log;
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    const auto result = ImportEkasuiWayIdsCsv(context.database, transaction, platform::ToWide(path), nullptr);
    // The cache belongs to the transaction, so its count is taken before the commit. Without a
    // cache the count falls back to 3000, which fails the limit of three below instead of passing
    // unnoticed.
    const VIBStatementCache* statements = context.database->FindStatementCache(transaction);
    const std::size_t prepared = statements != nullptr ? statements->GetPrepareCount() : kLines;
    context.database->Commit(transaction);
    // Dropped before the checks, so that a failed expectation doesn't leave the trigger to refuse
    // rows in other tests.
    Exec("drop trigger ekasui_code_refused");
    Exec("drop exception ekasui_code_refused");
    // The delete, the update and the insert.
    EXPECT_LE(prepared, 3u);
    // Each direction once for the join of the ways, not once a line.
    EXPECT_LT(RecordReads("ADM_DIRECTION") - directionsRead, kLines / 100);
    EXPECT_EQ(result.updated, static_cast<std::size_t>(kOwn));
    // 3000 lines less the 40 that took over stored rows and the one refused give 2959 inserts.
    // With the 40 updated rows that makes the 2999 loaded, which is also the final size of the
    // table.
    EXPECT_EQ(result.inserted, static_cast<std::size_t>(kLines - kOwn - 1));
    EXPECT_EQ(result.removed, 1u);
    EXPECT_EQ(result.failed, 1u);
    EXPECT_EQ(result.loaded, static_cast<std::size_t>(kLines - 1));
    const std::vector<std::wstring> logged = log.Texts();
    // The closing bracket ends the identifier in the logged text, so the search can't match a
    // longer number. Exactly one entry is expected for the refused row.
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(), [](const std::wstring& text)
                            { return text.find(L"ekasui_id = ЕК-1500]") != std::wstring::npos; }),
              1);
    EXPECT_EQ(Rows("select count(*) from adm_ekasui_code"), std::vector<std::string>{std::to_string(kLines - 1)});
    EXPECT_EQ(Rows("select count(*) from adm_ekasui_code where ekasui_id starting with 'старый' or ekasui_id = "
                   "'уходит'"),
              std::vector<std::string>{"0"});
}

TEST_F(EkasuiWayIdsCsv, AFileWithoutDataOrWithAnotherHeaderLeavesTheTableAlone)
{
    // A row that no case gives again. If the import cleared the table before checking the file,
    // the commit in Import would make the loss visible here.
    Exec("insert into adm_ekasui_code (adm_way_id, ekasui_id) values (11, 'остаётся')");
    const std::vector<std::string> otherHeader{"Код дороги", "Идентификатор", "Код направления", "Номер пути"};
    const struct
    {
        VLines lines;
        VPassportCsvOptions options;
        const wchar_t* error;
    } cases[] = {
        {{Header}, {}, L"Таблица кодов путей ЕКАСУИ пуста"},
        {{Header}, {.finalLineEnd = false}, L"Таблица кодов путей ЕКАСУИ пуста"},
        {{otherHeader, {"1", "Z", "100", "1"}}, {}, L"Неверный формат кодов путей ЕКАСУИ"},
        {{{"Код дороги", "Идентификатор главного пути в ЕКАСУИ", "Код направления"}, {"1", "Z", "100"}},
         {},
         L"Неверный формат кодов путей ЕКАСУИ"},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(Failure(test.lines, test.options), test.error);
        EXPECT_EQ(Table(), std::vector<std::string>{"11|NULL|остаётся"});
    }
}

TEST_F(EkasuiWayIdsCsv, RoadCodesThatCannotBeReadLeaveTheTableAlone)
{
    Exec("insert into adm_ekasui_code (adm_way_id, ekasui_id) values (11, 'остаётся')");
    // An account that may change the identifiers but not read the roads.
    Exec("create or alter user conv3_no_roads password 'Roads1'");
    for (const char* table : {"adm_ekasui_code", "adm_way", "adm_direction"})
        Exec(std::string("grant all on ") + table + " to user conv3_no_roads");
    WritePassportCsv(path, {Header, {"1", "Z", "100", "1"}});
    std::wstring error = L"no error";
    {
        // A second connection under the limited account; the suite's own connection stays open to
        // set up and to check. The block ends with a disconnect, so the account is no longer in
        // use when it is dropped.
        const auto limited = boost::make_shared<VIBDatabase>();
        limited->Connect(context.database->GetServer().c_str(), context.database->GetPath().c_str(), "CONV3_NO_ROADS",
                         "Roads1", VConnectLogging::Quiet);
        VIBTransaction transaction;
        limited->StartTransaction(transaction);
        try
        {
            ImportEkasuiWayIdsCsv(limited, transaction, platform::ToWide(path), nullptr);
        }
        catch (const VException& failure)
        {
            error = failure.what();
        }
        // Committed despite the error, so a deletion made before the roads were read would show in
        // the final check.
        limited->Commit(transaction);
        limited->Disconnect();
    }
    Exec("drop user conv3_no_roads");
    // The message names the query that failed, which shows that the import stopped at reading the
    // roads and not at a later statement.
    EXPECT_EQ(error, L"Ошибка БД: select id, code from adm_road");
    EXPECT_EQ(Table(), std::vector<std::string>{"11|NULL|остаётся"});
}

TEST_F(EkasuiWayIdsCsv, AFailedClearingRunsNoInserts)
{
    // The row has no road, so the file's line for road 1 can't take it over. The import has to
    // delete it and runs into the trigger.
    Exec("insert into adm_ekasui_code (adm_way_id, ekasui_id) values (11, 'старый')");
    Exec("create exception ekasui_code_kept 'Строки не удаляются'");
    Exec("create trigger ekasui_code_kept for adm_ekasui_code before delete as begin exception ekasui_code_kept; "
         "end");
    const std::wstring error = Failure({Header, {"1", "новый", "100", "1"}});
    Exec("drop trigger ekasui_code_kept");
    Exec("drop exception ekasui_code_kept");
    // Only the first ten characters are compared, the fixed start of a database error; what
    // follows depends on the statement and the server.
    EXPECT_EQ(error.substr(0, 10), L"Ошибка БД:");
    // A refused insert is merely counted, but a refused delete ends the import. The new code must
    // be absent, or old and new codes would stand side by side.
    EXPECT_EQ(Table(), std::vector<std::string>{"11|NULL|старый"});
}
} // namespace

TEST_F(EkasuiWayIdsCsv, AFileTheSystemRefusesToReadIsToldAsNotReadAndLeavesTheTableAlone)
{
    Exec("insert into adm_ekasui_code (adm_way_id, ekasui_id) values (11, 'остаётся')");
    // A name that the system opens but refuses to read (a folder here; a damaged disk or share alike, whose lines
    // up to the failed read would otherwise replace the whole table).
    const std::filesystem::path refused = folder / "пути ЕКАСУИ (папка).csv";
    // Under a name of its own, because Import would write a regular file at path. That is also why
    // this test calls ImportEkasuiWayIdsCsv directly with its own transaction.
    std::filesystem::create_directory(refused);
    std::wstring error = L"no error";
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    try
    {
        ImportEkasuiWayIdsCsv(context.database, transaction, platform::ToWide(refused), nullptr);
    }
    catch (const VException& failure)
    {
        error = failure.what();
    }
    context.database->Commit(transaction);
    // A failed read must not pass for an empty file, which would give the message about an empty
    // table. The text carries the full path, Cyrillic name included.
    EXPECT_EQ(error, L"Не удалось прочитать файл: " + platform::ToWide(refused));
    EXPECT_EQ(Table(), std::vector<std::string>{"11|NULL|остаётся"});
}
