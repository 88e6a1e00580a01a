// "Очищать направления-пути перед импортом" run by the driver as the import dialog runs it, over ways that hold
// what users made (an evaluated repair, an EKASUI way code, a speed project, a ride): a way that the package gives
// again keeps its row, and with it all of that; a way that it no longer gives goes only after the question that
// names what goes with it; another road's ways on a shared direction stay; and a row refused by a check or by the
// database keeps what it was to replace, the box saying that the import is not whole.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/strlib/Strings.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"

#include <wx/msgdlg.h>

#include <algorithm>
#include <cwctype>
#include <iterator>
#include <optional>

namespace fs = std::filesystem;

namespace
{
// What users made on the ways and what holds a way's passport rows and distance sections, each row with its id.
const char* const KeptTables[] = {
    "adm_direction", "adm_way",    "repair_project",    "repair_estim",     "adm_ekasui_code",        "speed_project",
    "msr_trail",     "apr_waycat", "apr_waycat_period", "tpl_dist_section", "tpl_dist_section_period"};

VGorsRow Category(const char* way, const char* beginKm, const char* endKm, const char* category = "3")
{
    return {{"up_nom", "1001"}, {"put_nom", way}, {"begin_km", beginKm}, {"begin_m", "0"},
            {"end_km", endKm},  {"end_m", "0"},   {"cat", category}};
}

VGorsRow Direction(const std::string& name = "Москва — Тверь")
{
    return {{"up_nom", "1001"}, {"type", "Направление"}, {"name", name}};
}

VGorsRow Way(const char* way)
{
    return {{"up_nom", "1001"}, {"nom", way}};
}

class GorsClearing : public GorsDbTest
{
protected:
    void SetUp() override
    {
        PrepareDriverRuns();
        GorsDbTest::SetUp();
        Exec("insert into adm_road (code, name, start_date) values ('2', 'Вторая', '2000-01-01')");
        Exec("insert into adm_distantion (id, adm_road_id, code, name) select 71, id, '7', 'ПЧ-7' from adm_road "
             "where code = '1'");
        Exec("insert into adm_distantion (id, adm_road_id, code, name) select 72, id, '8', 'ПЧ-8' from adm_road "
             "where code = '2'");
    }
    void TearDown() override
    {
        Exec("delete from msr_trail");
        Exec("delete from adm_direction");
        Exec("delete from adm_distantion");
        Exec("delete from adm_road where code = '2'");
        GorsDbTest::TearDown();
    }

    // Road 1's package of direction 1001 with ways 1 and 2, imported with clearing; on each way a category, two
    // distance sections (way 1 shared with road 2 from km 5 on), and what users made. What an earlier case of the test
    // stored goes first.
    void StoreRoadOnesWays()
    {
        Exec("delete from msr_trail");
        Exec("delete from adm_direction");
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteGorsRows(folder, "UP", {Direction()});
        WriteGorsRows(folder, "WAY", {Way("1"), Way("2")});
        WriteGorsRows(folder, "CAT", {Category("1", "1", "3"), Category("2", "1", "3")});
        std::wstring shown;
        ASSERT_TRUE(Import(shown, Entries({0, 1, 10})));
        ASSERT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"2"}) << WStringToUtf8(shown);
        for (const char* way : {"1", "2"})
        {
            const std::string id = WayId(way);
            Exec("insert into tpl_dist_section_period (adm_way_id, start_date, end_date) values (" + id +
                 ", '2000-01-01', '9999-12-31')");
            const std::string period = "(select id from tpl_dist_section_period where adm_way_id = " + id + ")";
            const bool shared = std::string(way) == "1";
            Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, "
                 "end_km, end_m) values (" +
                 period + ", 71, 0, 0, " + (shared ? "5" : "20") + ", 0)");
            if (shared)
                Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, "
                     "end_km, end_m) values (" +
                     period + ", 72, 5, 0, 20, 0)");
            Exec("insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
                 "enu_repair_type_id) values (" +
                 id + ", 2, 0, 3, 0, '2020-01-01', '2020-06-01', 7)");
            Exec("insert into repair_estim (repair_project_id, date_estim) select id, '2021-01-01' from "
                 "repair_project where adm_way_id = " +
                 id);
            Exec("insert into adm_ekasui_code (adm_way_id, ekasui_id) values (" + id + ", '1000" + way + "')");
            Exec("insert into speed_project (adm_way_id, var_name, start_km, start_m, end_km, end_m) values (" + id +
                 ", 'Вариант', 1, 0, 2, 0)");
            Exec("insert into msr_trail (adm_way_id, filename) values (" + id + ", 'поездка " + way + ".c4f')");
        }
    }

    std::string WayId(const char* way)
    {
        return Rows(std::string("select w.id from adm_way w join adm_direction d on d.id = w.adm_direction_id where "
                                "d.code = '1001' and w.code = '") +
                    way + "'")
            .at(0);
    }

    // The checked entries of the importers by their index (0 directions, 1 ways, 10 categories).
    static std::vector<bool> Entries(std::initializer_list<std::size_t> indices)
    {
        std::vector<bool> checked(GorsImporters().size(), false);
        for (std::size_t index : indices)
            checked.at(index) = true;
        return checked;
    }

    // The driver with clearing over the test's folder, as the dialog runs it; the texts of the boxes it showed and
    // their titles.
    bool Import(std::wstring& shown, const std::vector<bool>& checked, std::wstring* titles = nullptr)
    {
        VGorsImportContext over;
        over.database = database;
        over.folder = platform::ToWide(folder);
        over.clearDirectionsAndWays = true;
        over.clearData = clearData;
        if (!askedByBox)
            over.confirmWayRemoval = [this](const std::wstring& text)
            {
                question = text;
                return removes;
            };
        // Without the callback the driver's own box asks, and the user answers it.
        VModalDialogRecorder boxes(
            [this](wxDialog* dialog)
            {
                const auto* box = dynamic_cast<wxMessageDialog*>(dialog);
                if (box == nullptr || box->GetMessage().Find(L"Пакет не содержит") != 0)
                    return static_cast<int>(wxID_OK);
                question = box->GetMessage().ToStdWstring();
                if (cancelsBox)
                    return static_cast<int>(wxID_CANCEL);
                return static_cast<int>(removes ? wxID_YES : wxID_NO);
            });
        const bool ran = RunGorsImport(nullptr, over, checked, [] { return true; });
        importNumber = over.importNumber;
        shown.clear();
        for (const VShownDialog& box : boxes.GetDialogs())
        {
            shown += box.message.ToStdWstring() + L"\n";
            if (titles != nullptr)
                *titles += box.title.ToStdWstring() + L"\n";
        }
        return ran;
    }

    std::vector<std::string> Contents()
    {
        std::vector<std::string> rows;
        for (const char* table : KeptTables)
            for (const std::string& row : Rows(std::string("select * from ") + table))
                rows.push_back(table + std::string(": ") + row);
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The question asked before ways go, whether the driver's box asks it, and the answer that it gets.
    std::optional<std::wstring> question;
    bool askedByBox = false;
    bool removes = false;
    // Whether the driver's box is cancelled (as the program's termination cancels it) instead of answered.
    bool cancelsBox = false;
    bool clearData = true;
    std::int32_t importNumber = 0;
};
} // namespace

TEST_F(GorsClearing, WaysGivenAgainKeepWhatUsersMadeAndOthersGoOnlyAfterTheQuestion)
{
    struct Case
    {
        const char* name;
        std::vector<VGorsRow> ways;
        // The answer to the question, when one is to be asked, and whether the driver's box asks it.
        std::optional<bool> removes;
        bool byBox = false;
        bool cancelled = false;
    };
    const Case cases[] = {
        {"both ways again", {Way("1"), Way("2")}, std::nullopt},
        {"way 2 left out, Нет", {Way("1")}, false},
        {"way 2 left out, Нет in the box", {Way("1")}, false, true},
        {"way 2 left out, Да", {Way("1")}, true},
        {"way 2 left out, Да in the box", {Way("1")}, true, true},
        {"way 2 left out, the box cancelled", {Way("1")}, false, true, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        StoreRoadOnesWays();
        const std::string way2 = WayId("2");
        const std::vector<std::string> before = Contents();

        WriteGorsRows(folder, "UP", {Direction()});
        WriteGorsRows(folder, "WAY", test.ways);
        question.reset();
        removes = test.removes.value_or(false);
        askedByBox = test.byBox;
        cancelsBox = test.cancelled;
        std::wstring shown;
        ASSERT_TRUE(Import(shown, Entries({0, 1})));
        askedByBox = false;
        cancelsBox = false;
        EXPECT_NE(
            shown.find(L"путей: " + std::to_wstring(test.ways.size()) + L" из " + std::to_wstring(test.ways.size())),
            std::wstring::npos)
            << WStringToUtf8(shown);
        if (!test.removes)
        {
            EXPECT_FALSE(question);
            EXPECT_EQ(Contents(), before);
            continue;
        }
        ASSERT_TRUE(question);
        EXPECT_NE(question->find(L"1001 - 2"), std::wstring::npos) << WStringToUtf8(*question);
        EXPECT_NE(question->find(L"ремонтов: 1 (из них с оценками: 1, созданных пользователями: 1), кодов путей "
                                 L"ЕКАСУИ: 1, проектов скоростей: 1; поездок, которые потеряют путь: 1"),
                  std::wstring::npos)
            << WStringToUtf8(*question);
        if (!*test.removes)
        {
            EXPECT_EQ(Contents(), before);
            continue;
        }
        // Way 2 goes with what refers to it; way 1 keeps all of its own.
        EXPECT_EQ(Rows("select count(*) from adm_way where id = " + way2), std::vector<std::string>{"0"});
        EXPECT_EQ(Rows("select adm_way_id from msr_trail order by filename"),
                  (std::vector<std::string>{WayId("1"), "NULL"}));
        for (const char* table : {"repair_project", "adm_ekasui_code", "speed_project"})
            EXPECT_EQ(Rows(std::string("select adm_way_id from ") + table), std::vector<std::string>{WayId("1")})
                << table;
    }
}

TEST_F(GorsClearing, WhatUsersMakeOnAWayWhileTheQuestionIsOpenIsAskedAboutAgainBeforeItGoes)
{
    StoreRoadOnesWays();
    const std::string way2 = WayId("2");
    WriteGorsRows(folder, "UP", {Direction()});
    WriteGorsRows(folder, "WAY", {Way("1")});
    std::vector<std::wstring> asked;
    VGorsImportContext over;
    over.database = database;
    over.folder = platform::ToWide(folder);
    over.clearDirectionsAndWays = true;
    over.confirmWayRemoval = [&](const std::wstring& text)
    {
        asked.push_back(text);
        if (asked.size() == 1)
        {
            // While the user thinks, another user changes the way and evaluates a second repair on it: nothing of
            // the way is held, and the first answer no longer covers what would go.
            Exec("update adm_way set ekasui_id = 'изменён' where id = " + way2);
            Exec("insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
                 "enu_repair_type_id) values (" +
                 way2 + ", 7, 0, 8, 0, '2020-01-01', '2020-06-01', 7)");
            Exec("insert into repair_estim (repair_project_id, date_estim) select id, '2021-01-01' from "
                 "repair_project where adm_way_id = " +
                 way2 + " and start_km = 7");
            return true;
        }
        return false;
    };
    VModalDialogRecorder boxes;
    ASSERT_TRUE(RunGorsImport(nullptr, over, Entries({0, 1}), [] { return true; }));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find(L"ремонтов: 1 (из них с оценками: 1,"), std::wstring::npos) << WStringToUtf8(asked[0]);
    EXPECT_NE(asked[1].find(L"ремонтов: 2 (из них с оценками: 2,"), std::wstring::npos) << WStringToUtf8(asked[1]);
    // The second answer, "Нет", keeps the way with both repairs and their evaluations.
    EXPECT_EQ(Rows("select ekasui_id from adm_way where id = " + way2), std::vector<std::string>{"изменён"});
    EXPECT_EQ(Rows("select count(*) from repair_estim e join repair_project p on p.id = e.repair_project_id where "
                   "p.adm_way_id = " +
                   way2),
              std::vector<std::string>{"2"});
}

TEST_F(GorsClearing, TheQuestionCountsWhatDaRemoves)
{
    StoreRoadOnesWays();
    const std::string way2 = WayId("2");
    // Beside the user's evaluated project: one that a user made in the repair editors, one that a GORS package gave
    // and one of an EKASUI package, each without an evaluation, and repair speeds under the GORS one.
    for (const char* values : {"null, 5", "0, 7", "4711, 9"})
        Exec("insert into repair_project (adm_way_id, bpd_id, start_km, start_m, end_km, end_m, start_date, end_date, "
             "enu_repair_type_id) values (" +
             way2 + ", " + values + ", 0, 10, 0, '2020-01-01', '2020-01-01', 7)");
    Exec("insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m) select id, 7, 0, 8, 0 from "
         "repair_project where bpd_id = 0");
    // What the question counts, as the database holds it.
    const char* const counted[] = {
        "select count(*) from repair_project",
        ("select count(*) from repair_project p where exists (select 1 from repair_estim e where e.repair_project_id = "
         "p.id)"),
        "select count(*) from repair_project where bpd_id is null",
        "select count(*) from adm_ekasui_code",
        "select count(*) from speed_project",
        "select count(*) from msr_trail where adm_way_id is not null",
    };
    std::vector<std::int64_t> before;
    for (const char* query : counted)
        before.push_back(std::stoll(Rows(query).at(0)));

    WriteGorsRows(folder, "UP", {Direction()});
    WriteGorsRows(folder, "WAY", {Way("1")});
    question.reset();
    removes = true;
    std::wstring shown;
    ASSERT_TRUE(Import(shown, Entries({0, 1})));
    ASSERT_TRUE(question);
    // The numbers of the question after their words, in the order of the queries (the ways' names before them).
    std::vector<std::int64_t> asked;
    for (std::size_t at = question->find(L": ", question->find(L'\n')); at != std::wstring::npos;
         at = question->find(L": ", at + 1))
        if (at + 2 < question->size() && std::iswdigit(question->at(at + 2)))
            asked.push_back(std::stoll(question->substr(at + 2)));
    std::vector<std::int64_t> removed;
    for (std::size_t i = 0; i < std::size(counted); ++i)
        removed.push_back(before[i] - std::stoll(Rows(counted[i]).at(0)));
    EXPECT_EQ(asked, removed) << WStringToUtf8(*question);
    EXPECT_EQ(removed, (std::vector<std::int64_t>{4, 1, 2, 1, 1, 1}));
    EXPECT_EQ(Rows("select count(*) from repair_speeds"), std::vector<std::string>{"0"});
}

TEST_F(GorsClearing, WaysThatAnotherTransactionHoldsWhenTheAnswerComesStayAndTheImportIsNotWhole)
{
    // The answer "Да" comes while another user's transaction holds the way, or adds a repair to it: the removal
    // on the GUI thread waits a few seconds, not without end, and keeps the way with all that refers to it; no
    // error box.
    struct Case
    {
        const char* name;
        // The held statement, around the way's id.
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"the way changed", "update adm_way set ekasui_id = 'held' where id = ", ""},
        {"a repair added to the way",
         "insert into repair_project (start_km, start_m, end_km, end_m, start_date, end_date, enu_repair_type_id, "
         "adm_way_id) values (7, 0, 8, 0, '2020-01-01', '2020-06-01', 7, ",
         ")"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        StoreRoadOnesWays();
        const std::string way2 = WayId("2");
        const std::vector<std::string> before = Contents();
        WriteGorsRows(folder, "UP", {Direction()});
        WriteGorsRows(folder, "WAY", {Way("1")});
        // Another user's connection, which the driver's reconnections leave alone.
        VIBDatabase other;
        ConnectAnother(other);
        VIBTransaction hold;
        VGorsImportContext over;
        over.database = database;
        over.folder = platform::ToWide(folder);
        over.clearDirectionsAndWays = true;
        std::size_t asked = 0;
        over.confirmWayRemoval = [&](const std::wstring&)
        {
            ++asked;
            other.StartTransaction(hold);
            other.ExecuteImmediate(hold, (test.before + way2 + test.after).c_str());
            return true;
        };
        VModalDialogRecorder boxes;
        ASSERT_TRUE(RunGorsImport(nullptr, over, Entries({0, 1}), [] { return true; }));
        other.Rollback(hold);
        other.Disconnect();
        EXPECT_EQ(asked, 1u);
        EXPECT_EQ(Contents(), before);
        ASSERT_EQ(boxes.GetDialogs().size(), 1u) << boxes.GetDialogs().front().message;
        EXPECT_EQ(boxes.GetDialogs().back().title, wxString(L"Импорт выполнен не полностью"));
        EXPECT_NE(boxes.GetDialogs().back().message.find(
                      L"путей, которых нет в пакете, занятых другим пользователем, сохранено: 1"),
                  wxString::npos)
            << boxes.GetDialogs().back().message;
    }
}

TEST_F(GorsClearing, RoadTwoOverASharedDirectionKeepsRoadOnesWaysRowsAndSections)
{
    StoreRoadOnesWays();
    const std::vector<std::string> sections =
        Rows("select p.adm_way_id || ' ' || s.adm_distantion_id || ' ' || s.start_km || '-' || s.end_km from "
             "tpl_dist_section s join tpl_dist_section_period p on p.id = s.tpl_dist_section_period_id order by 1");
    ASSERT_EQ(sections.size(), 3u);
    const std::string way1 = WayId("1");
    const std::string way2 = WayId("2");
    const std::vector<std::string> roadOnesCategories = Rows("select * from apr_waycat order by id");

    // Road 2's package gives way 1 alone, with a category on its own stretch of it and one that starts on road 1's.
    const VGorsPackageOptions roadTwo{1000, "3.1", "2"};
    WriteGorsRows(folder, "UP", {Direction()}, roadTwo);
    WriteGorsRows(folder, "WAY", {Way("1")}, roadTwo);
    WriteGorsRows(folder, "CAT", {Category("1", "6", "9", "4"), Category("1", "2", "3", "4")}, roadTwo);
    question.reset();
    std::wstring shown;
    ASSERT_TRUE(Import(shown, Entries({0, 1, 10})));
    EXPECT_FALSE(question) << WStringToUtf8(question.value_or(L""));
    EXPECT_NE(shown.find(L"категорий пути: 2 из 2"), std::wstring::npos) << WStringToUtf8(shown);
    EXPECT_EQ(Rows("select type_bug || '|' || description from srv_report where type_bug = 'W' and import_num = " +
                   std::to_string(importNumber)),
              std::vector<std::string>{"W|Путь 1 направления 1001: строка от км 2 м 0 начинается на участке дороги 1 "
                                       "и записана рядом с данными этой дороги"});
    EXPECT_EQ(WayId("1"), way1);
    EXPECT_EQ(WayId("2"), way2);
    EXPECT_EQ(
        Rows("select p.adm_way_id || ' ' || s.adm_distantion_id || ' ' || s.start_km || '-' || s.end_km from "
             "tpl_dist_section s join tpl_dist_section_period p on p.id = s.tpl_dist_section_period_id order by 1"),
        sections);
    // Road 1's categories of both ways stay row for row beside road 2's new ones.
    std::vector<std::string> after = Rows("select * from apr_waycat order by id");
    ASSERT_EQ(after.size(), 4u);
    after.resize(2);
    EXPECT_EQ(after, roadOnesCategories);
    for (const char* table : {"repair_project", "repair_estim", "adm_ekasui_code", "speed_project"})
        EXPECT_EQ(Rows(std::string("select count(*) from ") + table), std::vector<std::string>{"2"}) << table;
    EXPECT_EQ(Rows("select count(*) from msr_trail where adm_way_id is not null"), std::vector<std::string>{"2"});
}

TEST_F(GorsClearing, ARefusedRowKeepsWhatItWasToReplaceAndTheImportIsNotWhole)
{
    struct Case
    {
        const char* name;
        std::vector<VGorsRow> directions;
        std::vector<VGorsRow> ways;
        std::vector<VGorsRow> categories;
        // The count line of the refused row's importer.
        const wchar_t* line;
    };
    const Case cases[] = {
        {"a direction name of 300 letters",
         {Direction(std::string(300, 'N'))},
         {Way("1")},
         {},
         L"направлений: 0 из 1, не заменено из-за отказа проверки: 1"},
        {"a direction name with Ω",
         {Direction("Ω-линия")},
         {Way("1")},
         {},
         L"направлений: 0 из 1, не заменено из-за отказа проверки: 1"},
        {"a way of a blank number",
         {Direction()},
         {Way("1"), Way(" ")},
         {},
         L"путей: 1 из 2, не заменено из-за отказа базы данных: 1"},
        {"a way of a blank number, then one of 300 letters",
         {Direction()},
         {Way("1"), Way(" "), Way(std::string(300, '9').c_str())},
         {},
         L"путей: 1 из 3, не заменено из-за отказа базы данных: 1"},
        {"a category that ends before it starts",
         {Direction()},
         {Way("1"), Way("2")},
         {Category("1", "1", "3"), Category("2", "5", "4")},
         L"категорий пути: 1 из 2, не заменено из-за отказа базы данных: 1"},
        {"a category that is no number",
         {Direction()},
         {Way("1"), Way("2")},
         {Category("1", "1", "3"), Category("2", "1", "3", "третья")},
         L"категорий пути: 1 из 2, не заменено из-за отказа проверки: 1"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        StoreRoadOnesWays();
        const std::string way2 = WayId("2");
        const auto wayTwos = [&]
        {
            std::vector<std::string> rows = Contents();
            rows.erase(std::remove_if(rows.begin(), rows.end(),
                                      [&](const std::string& row) {
                                          return row.find("apr_waycat: ") == 0 || row.find("apr_waycat_period: ") == 0;
                                      }),
                       rows.end());
            for (const std::string& row :
                 Rows("select c.* from apr_waycat c join apr_waycat_period p on p.id = c.apr_waycat_period_id where "
                      "p.adm_way_id = " +
                      way2))
                rows.push_back("way 2's category: " + row);
            return rows;
        };
        const std::vector<std::string> before = wayTwos();

        WriteGorsRows(folder, "UP", test.directions);
        WriteGorsRows(folder, "WAY", test.ways);
        WriteGorsRows(folder, "CAT",
                      test.categories.empty() ? std::vector<VGorsRow>{Category("1", "1", "3")} : test.categories);
        question.reset();
        std::wstring shown;
        std::wstring titles;
        ASSERT_TRUE(Import(shown, Entries({0, 1, 10}), &titles));
        EXPECT_FALSE(question) << WStringToUtf8(question.value_or(L""));
        EXPECT_EQ(wayTwos(), before);
        EXPECT_NE(shown.find(test.line), std::wstring::npos) << WStringToUtf8(shown);
        EXPECT_EQ(titles, L"Импорт выполнен не полностью\n");
    }
}

TEST_F(GorsClearing, KilometreStartsThatACutRunLeftEmptyAreSetAgainWhenTheNextRunStarts)
{
    StoreRoadOnesWays();
    const std::string way1 = WayId("1");
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (" + way1 +
         ", '2000-01-01', '9999-12-31')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) select id, 3, 0, 1100, 1100 from "
         "tpl_nst_km_period where "
         "adm_way_id = " +
         way1);
    // The kilometre's start as the administrative structure gives it; then emptied as a run cut short leaves it.
    std::wstring shown;
    ASSERT_TRUE(Import(shown, Entries({})));
    const std::vector<std::string> start = Rows("select abs_start from tpl_nst_km");
    ASSERT_NE(start, std::vector<std::string>{"NULL"});
    Exec("update tpl_nst_km set abs_start = null");

    // While the next run asks about a way left out, before its kilometres and structure, the start is there again.
    WriteGorsRows(folder, "UP", {Direction()});
    WriteGorsRows(folder, "WAY", {Way("1")});
    std::vector<std::string> asked;
    VGorsImportContext over;
    over.database = database;
    over.folder = platform::ToWide(folder);
    over.clearDirectionsAndWays = true;
    over.confirmWayRemoval = [&](const std::wstring&)
    {
        asked = Rows("select abs_start from tpl_nst_km");
        return false;
    };
    VModalDialogRecorder boxes;
    ASSERT_TRUE(RunGorsImport(nullptr, over, Entries({0, 1}), [] { return true; }));
    EXPECT_EQ(asked, start);
}

TEST_F(GorsClearing, KilometreStartsThatCannotBeComputedAtTheRunsStartAreToldAndTheRunGoesOnWithItsOpeningRows)
{
    // The kilometre's start emptied as a run cut short leaves it, and the database refuses its computation: the
    // refusal is told, the start stays empty, and the run goes on, its opening rows (the kilometres' length, the
    // run's mode) and its ways committed in the one transaction of the run.
    StoreRoadOnesWays();
    const std::string way1 = WayId("1");
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (" + way1 +
         ", '2000-01-01', '9999-12-31')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) select id, 3, 0, 1100, 1100 from "
         "tpl_nst_km_period where adm_way_id = " +
         way1);
    Exec("update tpl_nst_km set abs_start = null");
    Exec("update srv_options set default_km_length = 999");
    Exec("create exception e_gors_test_km_start 'km start refused'");
    Exec("create trigger t_gors_test_km_start for tpl_nst_km before update as begin if (new.abs_start is not null) "
         "then exception e_gors_test_km_start; end");
    WriteGorsRows(folder, "UP", {Direction()});
    WriteGorsRows(folder, "WAY", {Way("1"), Way("2")});
    removes = false;
    std::wstring shown;
    const bool ran = Import(shown, Entries({0, 1}));
    Exec("drop trigger t_gors_test_km_start");
    Exec("drop exception e_gors_test_km_start");
    EXPECT_TRUE(ran);
    EXPECT_NE(shown.find(L"km start refused"), std::wstring::npos) << WStringToUtf8(shown);
    EXPECT_EQ(Rows("select abs_start from tpl_nst_km"), std::vector<std::string>{"NULL"});
    EXPECT_EQ(Rows("select default_km_length from srv_options"), std::vector<std::string>{"1000"});
    const std::vector<std::string> audit = Rows(
        "select type_bug || '|' || description from srv_report where import_num = " + std::to_string(importNumber) +
        " order by id");
    ASSERT_FALSE(audit.empty());
    EXPECT_EQ(std::count_if(audit.begin(), audit.end(),
                            [](const std::string& row) { return row.find("прерван") != std::string::npos; }),
              0)
        << audit.back();
}

TEST_F(GorsClearing, ThePackageTwiceChangesNothingAlsoWithoutClearingTheData)
{
    for (const bool data : {true, false})
    {
        SCOPED_TRACE(data ? "the data cleared" : "the data not cleared");
        clearData = true;
        StoreRoadOnesWays();
        // The rows by what they hold: a row replaced by the same row gets an id of its own.
        const auto held = [&]
        {
            std::vector<std::string> rows = Contents();
            rows.erase(std::remove_if(rows.begin(), rows.end(),
                                      [](const std::string& row) { return row.find("apr_waycat: ") == 0; }),
                       rows.end());
            for (const std::string& row : Rows("select apr_waycat_period_id, start_km, start_m, end_km, end_m, "
                                               "enu_waycat_id from apr_waycat order by 1, 2"))
                rows.push_back("apr_waycat: " + row);
            return rows;
        };
        const std::vector<std::string> before = held();

        // The same package again, with clearing of the directions and ways.
        clearData = data;
        question.reset();
        std::wstring shown;
        std::wstring titles;
        ASSERT_TRUE(Import(shown, Entries({0, 1, 10}), &titles));
        EXPECT_FALSE(question) << WStringToUtf8(question.value_or(L""));
        EXPECT_EQ(held(), before);
        EXPECT_NE(shown.find(L"категорий пути: 2 из 2"), std::wstring::npos) << WStringToUtf8(shown);
        EXPECT_EQ(shown.find(L"не заменено"), std::wstring::npos) << WStringToUtf8(shown);
        EXPECT_EQ(titles.find(L"не полностью"), std::wstring::npos) << WStringToUtf8(titles);
    }
}
