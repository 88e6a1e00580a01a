// The period pages and the station way pages in their window: a chosen main way fills the top grids of the object
// pages, equal periods stay separate rows, an object page's period subselect finds the chosen period (and never one
// of the way chosen before), and the station chain travels down from the station to the functions of a binding.

#include "brenk/pages/PeriodPages.h"
#include "brenk/pages/PeriodQueries.h"
#include "brenk/pages/tests/TablePagesFixture.h"

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
using Texts = std::vector<std::wstring>;

const std::string Way1 = "(select w.id from adm_way w inner join adm_direction d on d.id=w.adm_direction_id where "
                         "w.code='1' and d.code='100')";

class PeriodPagesTest : public TablePagesTest
{
protected:
    void ShowPages(const std::vector<std::wstring>& captions)
    {
        pages->ApplyObjectPageSet(MakePageSet(captions));
        PumpEvents();
    }
    // Another program's import takes way 1 by a period that it writes in its transaction, which stays open.
    static void ImportTakesWay1(VIBDatabase& other, VIBTransaction& import)
    {
        other.StartTransaction(import);
        other.ExecuteImmediate(import,
                               ("insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values (" +
                                Way1 + ", '2040-01-01', '2041-01-01')")
                                   .c_str());
    }
};
} // namespace

TEST_F(PeriodPagesTest, ChoosingAMainWayFillsThePeriodGridsOfThatWay)
{
    ASSERT_EQ(MainWayGridNames().size(), 40u);
    ShowPages({L"Участки дистанций", L"Ремонты", L"Стрелки", L"Глухие пересечения", L"Планируемые скорости"});
    VDBGrid* sections = Grid(L"Участки дистанций");
    Choose(Grid(L"Направления"), 0);
    Choose(Grid(L"Главные пути"), 0);
    // Newest first.
    EXPECT_EQ(Column(*sections, 0), (Texts{L"2019-01-01", L"1970-01-01"}));
    EXPECT_EQ(Column(*sections, 1), (Texts{L"9999-12-31", L"2019-01-01"}));
    EXPECT_EQ(Column(*Grid(L"Стрелки"), 0), Texts{L"2018-06-01"});
    EXPECT_EQ(Column(*Grid(L"Глухие пересечения"), 0), Texts{L"2018-06-01"});
    EXPECT_EQ(Column(*Grid(L"Ремонты"), 1), (Texts{L"2022-05-01", L"2022-05-01", L"2010-01-01"}));
    EXPECT_GE(Grid(L"Ремонты")->GetColSize(0), 220);
    EXPECT_GE(Grid(L"Ремонты")->GetColSize(3), 120);

    // Another way of the direction, and the same way code under another direction.
    Choose(Grid(L"Главные пути"), 1);
    EXPECT_EQ(Column(*sections, 0), Texts{L"2021-05-01"});
    EXPECT_EQ(Grid(L"Стрелки")->GetNumberRows(), 0);
    EXPECT_EQ(Column(*Grid(L"Планируемые скорости"), 0), (Texts{L"Б", L"Б"}));
    Choose(Grid(L"Направления"), 1);
    EXPECT_EQ(Column(*sections, 0), (Texts{L"2020-06-01", L"2010-03-01"}));

    // A direction without ways empties every grid, and they offer nothing to add.
    database->ExecuteImmediate(*transaction, "insert into adm_direction (code, name) values ('300', 'Без путей')");
    Grid(L"Направления")->Reload();
    Choose(Grid(L"Направления"), 2);
    ASSERT_EQ(Grid(L"Главные пути")->GetNumberRows(), 0);
    for (const std::wstring& name : MainWayGridNames())
    {
        EXPECT_EQ(Grid(name)->GetNumberRows(), 0) << name;
        EXPECT_FALSE(Grid(name)->GetContextMenu().IsEnabled(VDBGrid::ID_ADD_RECORD)) << name;
    }

    // A way being added passes nothing down either.
    Choose(Grid(L"Направления"), 0);
    ASSERT_EQ(Column(*sections, 0), (Texts{L"2019-01-01", L"1970-01-01"}));
    Grid(L"Главные пути")->SetEditMode(VGridEditMode::Adding);
    Choose(Grid(L"Главные пути"), 0);
    Grid(L"Главные пути")->SetEditMode(VGridEditMode::Browsing);
    EXPECT_EQ(sections->GetNumberRows(), 0);
    EXPECT_EQ(Grid(L"Ремонты")->GetNumberRows(), 0);
}

// Rows with equal old values are changed and deleted one at a time.
TEST_F(PeriodPagesTest, EqualRowsAreChangedAndDeletedOneAtATime)
{
    struct Case
    {
        std::wstring grid;
        int way;
        int field;
        std::wstring text;
        std::string readBack;
        Texts before;
        Texts afterChange;
    };
    const std::vector<Case> cases = {
        {L"Скорости по приказу (скоростные поезда)",
         0,
         1,
         L"2040-01-01",
         "select cast(end_date as varchar(10)) from apr_speed_tr_period where adm_way_id=" + Way1 + " order by 1",
         {L"9999-12-31", L"9999-12-31"},
         {L"2040-01-01", L"9999-12-31"}},
        {L"Планируемые скорости",
         1,
         3,
         L"9",
         "select end_km from speed_project where var_name='Б' order by 1",
         {L"6", L"7"},
         {L"7", L"9"}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.grid);
        ShowPages({each.grid});
        Choose(Grid(L"Направления"), 0);
        Choose(Grid(L"Главные пути"), each.way);
        VDBGrid* grid = Grid(each.grid);
        ASSERT_EQ(Held(each.readBack), each.before);
        Choose(grid, 0);
        ChangeRow(grid, each.field, each.text);
        EXPECT_EQ(Held(each.readBack), each.afterChange);
        PressKey(grid, WXK_ESCAPE);
        grid->Reload();
        ASSERT_TRUE(DeleteRow(grid, grid->GetCellValue(0, 0).ToStdWstring()));
        EXPECT_EQ(Held(each.readBack).size(), 1u);
    }
}

// A change of a row read from the database writes back what the row shows: the managing slope stays, a break point
// loses its rowstamp.
TEST_F(PeriodPagesTest, AChangedRowKeepsWhatItShows)
{
    struct Case
    {
        std::wstring grid;
        int way;
        int field;
        std::wstring text;
        std::string readBack;
        Texts afterChange;
    };
    const std::vector<Case> cases = {
        {L"Ремонты",
         1,
         7,
         L"14",
         "select coalesce(u.name, '-') || '|' || coalesce(c.name, '-') || '|' || cast(r.pms as integer) from "
         "repair_project r left join enu_manage_uklon u on u.id=r.enu_manage_uklon_id left join enu_waycat c on "
         "c.id=r.category_ar where r.start_date='2012-01-01'",
         {L"Руководящий|Категория 1|14"}},
        {L"Точки излома кривых (план)",
         0,
         3,
         L"550",
         "select km || '|' || cast(riht as integer) || '|' || coalesce(rowstamp, '-') from apr_crv_points where "
         "ptype='0' and adm_way_id=" +
             Way1,
         {L"2|550|-"}},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.grid);
        ShowPages({each.grid});
        Choose(Grid(L"Направления"), 0);
        Choose(Grid(L"Главные пути"), each.way);
        VDBGrid* grid = Grid(each.grid);
        ASSERT_EQ(grid->GetNumberRows(), 1);
        Choose(grid, 0);
        ChangeRow(grid, each.field, each.text);
        EXPECT_EQ(Held(each.readBack), each.afterChange);
        PressKey(grid, WXK_ESCAPE);
    }
}

struct ChosenPeriodCase
{
    // The dates of a period added to the way's before the choice (not read back, so without its identifier), or none.
    Texts added;
    // The start date of the period chosen, and what the object page finds for it.
    std::wstring chosen;
    Texts found;
};

void PrintTo(const ChosenPeriodCase& period, std::ostream* out)
{
    *out << "\"" << WStringToString(period.chosen) << "\"";
}

class PeriodSubselectTest : public PeriodPagesTest, public ::testing::WithParamInterface<ChosenPeriodCase>
{
};

// An object page finds the period chosen in its period grid by its identifier, so that the period without a start
// date is its own and not the way's first one; a period not read back yet by its start date within the way; and never
// a period of the way chosen before.
TEST_P(PeriodSubselectTest, AChosenPeriodIsFoundWithinTheWay)
{
    const VPageQuery select =
        Compose({L"select coalesce(cast(start_date as varchar(10)), '-') || '|' || cast(end_date as varchar(10)) as "
                 L"\"Период\" from APR_GNSS_PERIOD where id=",
                 PeriodSubselect(L"APR_GNSS_PERIOD", L"ГНСС")});
    pages->AddLinks({{L"ГНСС", true, {}, false, {{L"ГНСС: объекты", select, {}, {}, {}, {}, {}}}, {}}});
    ShowPages({L"ГНСС"});
    VDBGrid* periods = Grid(L"ГНСС");
    VDBGrid* found = Grid(L"ГНСС: объекты");
    Choose(Grid(L"Направления"), 0);
    Choose(Grid(L"Главные пути"), 0);
    // Newest first, the period without a start date last.
    ASSERT_EQ(Column(*periods, 0), (Texts{L"2020-01-01", L"2010-01-01", L"1970-01-01", L""}));
    EXPECT_EQ(Column(*found, 0), Texts{L"2020-01-01|9999-12-31"});
    if (!GetParam().added.empty())
    {
        AddRow(periods, GetParam().added);
        periods->SetEditMode(VGridEditMode::Browsing);
    }
    const Texts starts = Column(*periods, 0);
    const auto chosen = std::find(starts.begin(), starts.end(), GetParam().chosen);
    ASSERT_NE(chosen, starts.end());
    Choose(periods, static_cast<int>(chosen - starts.begin()));
    EXPECT_EQ(Column(*found, 0), GetParam().found);

    PressKey(periods, WXK_ESCAPE);
    Choose(Grid(L"Главные пути"), 1);
    ASSERT_EQ(Column(*periods, 0), Texts{L""});
    EXPECT_EQ(Column(*found, 0), Texts{L"-|2040-01-01"});
}

INSTANTIATE_TEST_SUITE_P(
    ChosenPeriod, PeriodSubselectTest,
    ::testing::Values(ChosenPeriodCase{{}, L"", {L"-|2035-01-01"}},
                      ChosenPeriodCase{{L"2025-01-01", L"2026-01-01"}, L"2025-01-01", {L"2025-01-01|2026-01-01"}}),
    [](const ::testing::TestParamInfo<ChosenPeriodCase>& info)
    { return info.index == 0 ? "ReadBack" : "NotReadBackYet"; });

// The periods of the high-speed trains are named by the train type as well.
TEST_F(PeriodPagesTest, ATrainPeriodIsFoundByItsTrainType)
{
    const VPageQuery select = Compose({L"select t.name as \"Поезд\" from APR_SPEED_TR_PERIOD p inner join "
                                       L"ENU_TYPE_TRAIN t on t.id=p.enu_type_train_id where p.id=",
                                       TrainPeriodSubselect(L"Скорости по приказу (скоростные поезда)")});
    const std::wstring periods = L"Скорости по приказу (скоростные поезда)";
    pages->AddLinks({{periods, true, {}, false, {{periods + L": объекты", select, {}, {}, {}, {}, {}}}, {}}});
    ShowPages({periods});
    Choose(Grid(L"Направления"), 0);
    Choose(Grid(L"Главные пути"), 0);
    VDBGrid* grid = Grid(periods);
    ASSERT_EQ(grid->GetNumberRows(), 2);
    for (int row = 0; row < 2; ++row)
    {
        Choose(grid, row);
        EXPECT_EQ(Column(*Grid(periods + L": объекты"), 0), Texts{grid->GetCellValue(row, 2).ToStdWstring()});
    }
}

// A period saved from the editor while another program's import writes the way meets the import's lock: the editor
// waits a moment, tells why and writes nothing, and what the user did before stays in its transaction, unsaved; once
// the import has ended, the same period goes in.
TEST_F(PeriodPagesTest, APeriodSavedWhileAnImportWritesTheWayMeetsItsLock)
{
    ShowPages({L"Тип скреплений"});
    Choose(Grid(L"Направления"), 0);
    Choose(Grid(L"Главные пути"), 0);
    VDBGrid* periods = Grid(L"Тип скреплений");
    const std::string direction = "select name from adm_direction where code = '100'";
    database->ExecuteImmediate(*transaction, "update adm_direction set name = 'Правка' where code = '100'");
    const auto other = VSuiteDatabase::Instance().Connect();
    VIBTransaction import;
    ImportTakesWay1(*other, import);
    const std::string made =
        "select count(*) from apr_rails_brace_period where adm_way_id = " + Way1 + " and start_date = '2030-01-01'";
    const std::vector<std::wstring> boxes = AddRefusedRow(periods, {L"2030-01-01", L"2031-01-01"});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(L"путь занят другой программой"), std::wstring::npos) << WStringToUtf8(boxes[0]);
    EXPECT_EQ(Held(made), Texts{L"0"});
    EXPECT_EQ(Held(direction), Texts{L"Правка"});
    EXPECT_EQ(ReadRows(*other, import, direction), Texts{L"Москва - Тверь"});
    other->Rollback(import);
    other->Disconnect();
    AddRow(periods, {L"2030-01-01", L"2031-01-01"});
    EXPECT_EQ(Held(made), Texts{L"1"});
    EXPECT_EQ(Held(direction), Texts{L"Правка"});
}

// The lock waits that the connection's transactions met so far, as the server counts them.
std::int64_t RecordWaits(VIBDatabase& database)
{
    VIBTransaction look;
    database.StartReadOnlyTransaction(look);
    const std::vector<std::wstring> waits =
        ReadRows(database, look,
                 "select s.mon$record_waits from mon$attachments a join mon$record_stats s on s.mon$stat_id = "
                 "a.mon$stat_id where a.mon$attachment_id = current_connection");
    database.Commit(look);
    return std::stoll(waits.at(0));
}

// The transactions that the server began so far: a write's own count is the difference, taken around it.
std::int64_t TransactionNumber(VIBDatabase& database)
{
    VIBTransaction look;
    database.StartReadOnlyTransaction(look);
    const std::vector<std::wstring> number = ReadRows(database, look, "select current_transaction from rdb$database");
    database.Commit(look);
    return std::stoll(number.at(0));
}

// Every other write of the way's rows while another program's import writes the way, a period's delete and the
// changes of its objects, a change or delete of the way itself in the grid of main ways and a delete of its
// direction, which takes the way along, meets the same look: one short wait, the reason told, nothing written, and the
// user's unsaved work stays as it was; once the import has ended, the write goes in.
TEST_F(PeriodPagesTest, AWriteOfTheWaysRowsWhileAnImportWritesTheWayIsRefusedAtOnce)
{
    struct Case
    {
        const char* name;
        std::function<std::vector<std::wstring>()> write;
        std::string readBack;
        Texts stored;
    };
    const std::string objects = "from apr_waycat o join apr_waycat_period p on p.id = o.apr_waycat_period_id where "
                                "p.start_date = '2020-01-01' and p.adm_way_id = " +
                                Way1;
    const std::string way = "select count(*) from adm_way where id = " + Way1;
    const std::vector<Case> cases{
        {"a period deleted", [this] { return RefusedDelete(Grid(L"Категория"), 1); },
         "select count(*) from apr_waycat_period where adm_way_id = " + Way1, {L"2"}},
        {"an object changed",
         [this] { return RefusedEdit(Grid(L"Категория: объекты"), WXK_F2, {L"", L"", L"12"}); },
         "select o.end_km " + objects, {L"11"}},
        {"an object added",
         [this] { return AddRefusedRow(Grid(L"Категория: объекты"), {L"20", L"0", L"21", L"0", L"2"}); },
         "select count(*) " + objects, {L"1"}},
        {"the way renamed", [this] { return RefusedEdit(Grid(L"Главные пути"), WXK_F2, {L"7"}); }, way, {L"1"}},
        {"the way deleted", [this] { return RefusedDelete(Grid(L"Главные пути"), 0); }, way, {L"1"}},
        {"the way's direction deleted", [this] { return RefusedDelete(Grid(L"Направления"), 0); }, way, {L"1"}},
    };
    ShowPages({L"Категория"});
    Choose(Grid(L"Направления"), 0);
    Choose(Grid(L"Главные пути"), 0);
    const std::string direction = "select name from adm_direction where code = '100'";
    database->ExecuteImmediate(*transaction, "update adm_direction set name = 'Правка' where code = '100'");
    const auto other = VSuiteDatabase::Instance().Connect();
    VIBTransaction import;
    ImportTakesWay1(*other, import);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Choose(Grid(L"Главные пути"), 0);
        Choose(Grid(L"Категория"), 0);
        Choose(Grid(L"Категория: объекты"), 0);
        const std::int64_t waits = RecordWaits(*database);
        const std::vector<std::wstring> boxes = test.write();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(L"путь занят другой программой"), std::wstring::npos) << WStringToUtf8(boxes[0]);
        EXPECT_EQ(RecordWaits(*database), waits + 1);
        EXPECT_EQ(Held(test.readBack), test.stored);
        EXPECT_EQ(Held(direction), Texts{L"Правка"});
    }
    other->Rollback(import);
    other->Disconnect();
    Choose(Grid(L"Главные пути"), 0);
    Choose(Grid(L"Категория"), 0);
    Grid(L"Категория: объекты")->Reload();
    Choose(Grid(L"Категория: объекты"), 0);
    ChangeRow(Grid(L"Категория: объекты"), 2, L"12");
    EXPECT_EQ(Held("select o.end_km " + objects), Texts{L"12"});
    EXPECT_EQ(Held(direction), Texts{L"Правка"});
    ChangeRow(Grid(L"Главные пути"), 0, L"7");
    EXPECT_EQ(Held("select count(*) from adm_way where code = '7'"), Texts{L"1"});
}

// A write of many rows of the way, a delete of the rows selected or a load of a file's rows, looks at the way once,
// before its first row: it makes the server begin as many transactions as the same write of one row.
TEST_F(PeriodPagesTest, AWriteOfManyRowsOfTheWayLooksAtTheWayOnce)
{
    ShowPages({L"Категория"});
    Choose(Grid(L"Направления"), 0);
    Choose(Grid(L"Главные пути"), 0);
    Choose(Grid(L"Категория"), 0);
    VDBGrid* objects = Grid(L"Категория: объекты");
    const std::string stored = "select count(*) from apr_waycat o join apr_waycat_period p on p.id = "
                               "o.apr_waycat_period_id where p.start_date = '2020-01-01' and p.adm_way_id = " +
                               Way1;
    ASSERT_EQ(Held(stored), Texts{L"1"});
    const TempFolder folder;
    const std::wstring oneRow = platform::ToWide(folder.Path() / "Одна строка.csv");
    const std::wstring threeRows = platform::ToWide(folder.Path() / "Три строки.csv");
    ASSERT_TRUE(objects->SaveRows(oneRow));
    AddRow(objects, {L"40", L"0", L"41", L"0", L"2"});
    AddRow(objects, {L"42", L"0", L"43", L"0", L"2"});
    ASSERT_TRUE(objects->SaveRows(threeRows));
    const auto begun = [this, objects](const std::function<void()>& write)
    {
        objects->Reload();
        const std::int64_t before = TransactionNumber(*database);
        write();
        return TransactionNumber(*database) - before;
    };
    const auto loaded = [objects](const std::wstring& file) { return [objects, file] { objects->LoadRows(file); }; };
    const auto deleted = [objects](int rows)
    {
        return [objects, rows]
        {
            objects->ClearSelection();
            for (int row = 0; row < rows; ++row)
                objects->SelectRow(row, row > 0);
            VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_YES)}));
            PressKey(objects, WXK_DELETE);
            EXPECT_EQ(dialogs.GetDialogs().size(), 1u);
        };
    };
    const std::int64_t threeDeleted = begun(deleted(3));
    ASSERT_EQ(Held(stored), Texts{L"0"});
    const std::int64_t oneLoaded = begun(loaded(oneRow));
    ASSERT_EQ(Held(stored), Texts{L"1"});
    EXPECT_EQ(threeDeleted, begun(deleted(1)));
    ASSERT_EQ(Held(stored), Texts{L"0"});
    EXPECT_EQ(begun(loaded(threeRows)), oneLoaded);
    EXPECT_EQ(Held(stored), Texts{L"3"});
}

// The box of a row of a delete of many that the database refused lets time pass, in which another program's import
// may take the way when no row before held it (one that another program had deleted meanwhile went in without a
// change): the row after looks at the way again and is refused at once, instead of waiting for the import as long as
// the transaction may.
TEST_F(PeriodPagesTest, TheRowAfterARefusedRowOfADeleteOfManyLooksAtTheWayAgain)
{
    const std::string period =
        "(select id from apr_waycat_period where start_date = '2020-01-01' and adm_way_id = " + Way1 + ")";
    const auto other = VSuiteDatabase::Instance().Connect();
    const auto committed = [&other](const std::string& sql)
    {
        VIBTransaction work;
        other->StartTransaction(work);
        other->ExecuteImmediate(work, sql.c_str());
        other->Commit(work);
    };
    const std::string added = "from apr_waycat where apr_waycat_period_id = " + period + " and start_km in (40, 42)";
    committed("insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m) select " + period +
              ", 40, 0, 41, 0 from rdb$database union all select " + period + ", 42, 0, 43, 0 from rdb$database");
    struct VAddedGone
    {
        std::function<void()> remove;
        ~VAddedGone() { remove(); }
    } gone{[&] { committed("delete " + added); }};
    // The window's transaction, begun with it, sees the rows added.
    if (transaction->handle != 0)
        database->Rollback(*transaction);
    ShowPages({L"Категория"});
    Choose(Grid(L"Направления"), 0);
    Choose(Grid(L"Главные пути"), 0);
    Choose(Grid(L"Категория"), 0);
    VDBGrid* objects = Grid(L"Категория: объекты");
    ASSERT_EQ(Column(*objects, 0), (Texts{L"10", L"40", L"42"}));
    // The rows shown stay as read: the last is deleted by another program, the second changed once this transaction
    // has begun, so that the delete of the last changes nothing and the second's is refused.
    database->Rollback(*transaction);
    committed("delete from apr_waycat where apr_waycat_period_id = " + period + " and start_km = 42");
    database->StartTransaction(*transaction);
    committed("update apr_waycat set end_m = 1 where apr_waycat_period_id = " + period + " and start_km = 40");
    VIBTransaction import;
    const auto importTakesTheWay = [&](wxDialog*)
    {
        ImportTakesWay1(*other, import);
        return int(wxID_OK);
    };
    std::vector<std::wstring> boxes;
    {
        objects->ClearSelection();
        for (int row = 0; row < 3; ++row)
            objects->SelectRow(row, row > 0);
        VModalDialogRecorder dialogs(AnswerInTurn({Reply(wxID_YES), importTakesTheWay, Reply(wxID_OK)}));
        PressKey(objects, WXK_DELETE);
        for (const VShownDialog& dialog : dialogs.GetDialogs())
            boxes.push_back(dialog.message.ToStdWstring());
    }
    if (import.handle != 0)
        other->Rollback(import);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[2].find(L"путь занят другой программой"), std::wstring::npos) << WStringToUtf8(boxes[2]);
    EXPECT_EQ(Held("select count(*) from apr_waycat where apr_waycat_period_id = " + period), Texts{L"2"});
}

// What the user changed of the way before, unsaved (here a section's period), holds the way's record of changes in
// the editor's own transaction: a period saved then is held by nothing of another program's and goes in at once.
TEST_F(PeriodPagesTest, APeriodSavedAfterAnUnsavedEditOfTheWayGoesIn)
{
    ShowPages({L"Тип скреплений"});
    Choose(Grid(L"Направления"), 0);
    Choose(Grid(L"Главные пути"), 0);
    VDBGrid* periods = Grid(L"Тип скреплений");
    ASSERT_NE(Held("select count(*) from srv_way_change where adm_way_id = " + Way1), Texts{L"0"});
    database->ExecuteImmediate(
        *transaction, ("update tpl_dist_section_period set end_date = end_date where adm_way_id = " + Way1).c_str());
    const std::vector<std::wstring> boxes = AddRefusedRow(periods, {L"2030-01-01", L"2031-01-01"});
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : WStringToUtf8(boxes[0]));
    EXPECT_EQ(Held("select count(*) from apr_rails_brace_period where adm_way_id = " + Way1 +
                   " and start_date = '2030-01-01'"),
              Texts{L"1"});
}

// A way that the user added, unsaved, gets its periods in the same work: its rows are the editor's own.
TEST_F(PeriodPagesTest, APeriodOfAnUnsavedNewWayGoesIn)
{
    ShowPages({L"Тип скреплений"});
    database->ExecuteImmediate(*transaction, "insert into adm_way (adm_direction_id, code) values ((select id from "
                                             "adm_direction where code='100'), '3')");
    Choose(Grid(L"Направления"), 0);
    VDBGrid* ways = Grid(L"Главные пути");
    ways->Reload();
    const Texts codes = Column(*ways, 0);
    const auto added = std::find(codes.begin(), codes.end(), L"3");
    ASSERT_NE(added, codes.end());
    Choose(ways, static_cast<int>(added - codes.begin()));
    const std::vector<std::wstring> boxes = AddRefusedRow(Grid(L"Тип скреплений"), {L"2030-01-01", L"2031-01-01"});
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : WStringToUtf8(boxes[0]));
    EXPECT_EQ(Held("select count(*) from apr_rails_brace_period p join adm_way w on w.id = p.adm_way_id where w.code "
                   "= '3' and p.start_date = '2030-01-01'"),
              Texts{L"1"});
}

TEST_F(PeriodPagesTest, TheStationChainGoesDownFromTheStationToTheFunctionsOfABinding)
{
    pages->SetViewMode(1);
    PumpEvents();
    Choose(Grid(L"Дороги"), 0);
    Choose(Grid(L"Станции"), 0);
    // A park without a type is listed all the same.
    EXPECT_EQ(Column(*Grid(L"Парки"), 0), (Texts{L"Парк А", L"Парк Б"}));
    EXPECT_EQ(Column(*Grid(L"Парки"), 1), (Texts{L"Приемный", L""}));
    Choose(Grid(L"Парки"), 0);
    EXPECT_EQ(Column(*Grid(L"Станционные пути"), 0), (Texts{L"1", L"2"}));
    EXPECT_EQ(Column(*Grid(L"Объекты ст. путей"), 0), (Texts{L"Св2", L"Стр1"}));
    Choose(Grid(L"Станционные пути"), 0);
    VDBGrid* bindings = Grid(L"Привязки объектов ст. путей");
    EXPECT_EQ(Column(*bindings, 2), Texts{L"Стр1 Стрелка"});
    EXPECT_EQ(Column(*Grid(L"Нестандартные пикеты"), 2), Texts{L"110"});
    Choose(bindings, 0);
    EXPECT_EQ(Column(*Grid(L"Функции привязки"), 0), Texts{L"Начало пути"});
    // Only the objects of the way's park are offered for a binding.
    Texts offered;
    bindings->LoadChoices(bindings->GetColumnChoices().at(2), {}, offered);
    EXPECT_EQ(offered, (Texts{L"Св2 Светофор", L"Стр1 Стрелка"}));

    // A renamed object shows in the bindings at once.
    VDBGrid* objects = Grid(L"Объекты ст. путей");
    Choose(objects, 1);
    ChangeRow(objects, 0, L"Стр1а");
    PressKey(objects, WXK_ESCAPE);
    Choose(objects, 1);
    EXPECT_EQ(Column(*bindings, 2), Texts{L"Стр1а Стрелка"});

    // Another park: its own ways and objects; the bindings follow its first way.
    Choose(Grid(L"Парки"), 1);
    EXPECT_EQ(Column(*Grid(L"Станционные пути"), 0), Texts{L"1"});
    EXPECT_EQ(Column(*objects, 0), Texts{L"Стр9"});
    EXPECT_EQ(bindings->GetNumberRows(), 0);
    EXPECT_EQ(Grid(L"Функции привязки")->GetNumberRows(), 0);

    // A station without parks empties what hangs below it.
    Choose(Grid(L"Станции"), 1);
    EXPECT_EQ(Grid(L"Парки")->GetNumberRows(), 0);
    EXPECT_EQ(Grid(L"Станционные пути")->GetNumberRows(), 0);
    EXPECT_EQ(objects->GetNumberRows(), 0);
}
