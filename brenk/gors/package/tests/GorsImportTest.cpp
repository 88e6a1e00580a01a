// The GORS importers on the real server: packages written by the passport test kit imported through the frame,
// read back with SQL, with the audit rows of what they refused.

#include "brenk/gors/package/GorsDirectionWayImport.h"
#include "brenk/gors/package/GorsEntityImport.h"
#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "dblib/dblib/VIBDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace
{
// Exercises the direction, way and column-described entity importers one run at a time. A test
// writes a package of XML tables into the fixture's folder, passes an importer to Run, and then
// compares the target tables, the audit rows and the context's summary with what the package
// should give. The context carries state from one run to the next: the summary grows, and the
// import number marks the audit rows, so tests that compare the audit of several packages change
// it between them. Directions have to be imported before ways, since a way is matched to a
// direction already in the database.
class GorsImport : public GorsDbTest
{
protected:
    void Directions(const std::vector<VGorsRow>& rows) { WriteGorsRows(folder, "UP", rows); }
    void Ways(const std::vector<VGorsRow>& rows) { WriteGorsRows(folder, "WAY", rows); }
};

// The types differ in letter case, and one, Перегон, matches no known type and is stored as -1.
// The apostrophes in a name and a code would break a statement that pasted values in unescaped.
// The last row is refused, so a full import stores three of the four.
const std::vector<VGorsRow> FirstDirections{
    {{"up_nom", "100"}, {"type", "Направление"}, {"name", "Москва — Тверь"}},
    {{"up_nom", "200"}, {"type", "ПАРК"}, {"name", "Парк 'А'"}},
    {{"up_nom", "300"}, {"type", "Перегон"}, {"name", "Прочее"}},
    // Without its name: NULL, which the database refuses.
    {{"up_nom", "Д'4"}, {"type", "станция"}},
};
} // namespace

// Two packages go into the same database: the first fills empty tables, the second runs with the
// clearing option on and must update by code without touching what it leaves out.
TEST_F(GorsImport, DirectionsAndWaysThenAnUpdatePackage)
{
    Directions(FirstDirections);
    // Three of the five rows can be stored: the fourth names direction 999, which was never
    // imported, and the fifth has no way number.
    Ways({{{"up_nom", "100"}, {"nom", "1"}},
          {{"up_nom", "100"}, {"nom", "2"}},
          {{"up_nom", "200"}, {"nom", "1"}},
          {{"up_nom", "999"}, {"nom", "1"}},
          {{"up_nom", "100"}}});
    const VImportCounter& directions = Run(GorsDirectionImporter());
    EXPECT_TRUE(directions.Finished());
    EXPECT_EQ(directions.Look().total, 4u);
    // The counter's done includes refused rows: it reaches 4 of 4 although the audit reports 3 of
    // 4 imported.
    EXPECT_EQ(directions.Look().done, 4u);
    Run(GorsWayImporter());
    EXPECT_EQ(Rows("select code, enu_dir_type_id, name from adm_direction order by code"),
              (std::vector<std::string>{"100|0|Москва — Тверь", "200|2|Парк 'А'", "300|-1|Прочее"}));
    EXPECT_EQ(Rows("select d.code || ' - ' || w.code from adm_way w join adm_direction d on d.id = "
                   "w.adm_direction_id order by 1"),
              (std::vector<std::string>{"100 - 1", "100 - 2", "200 - 1"}));
    const auto audit = Audit();
    ASSERT_EQ(audit.size(), 5u);
    // A refusal by the database carries the server's own text, so just the severity is compared,
    // here for the direction without a name and at index 3 for the way without a number.
    EXPECT_EQ(audit[0].substr(0, 2), "E|");
    EXPECT_EQ(audit[1], "I|-1|Импортировано направлений: 3 из 4");
    EXPECT_EQ(audit[2], "E|-32|Направление 999 отсутствует в БД");
    EXPECT_EQ(audit[3].substr(0, 2), "E|");
    EXPECT_EQ(audit[4], "I|-1|Импортировано путей: 3 из 5");
    // The summary has one line per importer with its totals; the reasons for refusals stay in the
    // audit.
    EXPECT_EQ(context.Summary(), L" \u2022 направлений: 3 из 4\n \u2022 путей: 3 из 5\n");

    // The update replaces the package's directions and ways by their codes; what the package does not name stays,
    // data included, and way 100 - 2, which its direction no longer has, is left to the driver's question.
    AddWay(900, "900", 0, 9001, "1");
    // The period hangs from way 200 - 1, which the second package does not mention. Its category
    // row is the stored data that must still be counted after the update.
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (77, " +
         Rows("select w.id from adm_way w join adm_direction d on d.id = w.adm_direction_id where d.code = '200'")[0] +
         ", '2000-01-01')");
    Exec("insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m) values (77, 1, 0, 2, 0)");
    Directions({{{"up_nom", "100"}, {"type", "Направление"}, {"name", "Москва — Тверь (новое)"}},
                {{"up_nom", "500"}, {"type", "Станция"}, {"name", "Станция Б"}}});
    Ways({{{"up_nom", "100"}, {"nom", "1"}}, {{"up_nom", "100"}, {"nom", "3"}}, {{"up_nom", "500"}, {"nom", "1"}}});
    context.clearDirectionsAndWays = true;
    // A new import number separates the two packages: the last audit check finds the second run's
    // two rows and none of the first run's five.
    context.importNumber = -2;
    Run(GorsDirectionImporter());
    Run(GorsWayImporter());
    // Direction 100 is renamed and not doubled, 500 is added, and 200, 300 and 900 stay although
    // the package does not name them.
    EXPECT_EQ(Rows("select code, enu_dir_type_id, name from adm_direction order by code"),
              (std::vector<std::string>{"100|0|Москва — Тверь (новое)", "200|2|Парк 'А'", "300|-1|Прочее",
                                        "500|1|Станция Б", "900|0|Направление 900"}));
    EXPECT_EQ(Rows("select d.code || ' - ' || w.code from adm_way w join adm_direction d on d.id = "
                   "w.adm_direction_id order by 1"),
              (std::vector<std::string>{"100 - 1", "100 - 2", "100 - 3", "200 - 1", "500 - 1", "900 - 1"}));
    // Only 100 - 2 is listed: its direction is in the package but the way is not. Ways 200 - 1 and
    // 900 - 1 are absent from the list because their directions are not in the package either.
    // Each entry pairs the displayed name with the way's id.
    ASSERT_EQ(context.waysNotGiven.size(), 1u);
    EXPECT_EQ(context.waysNotGiven[0].first, L"100 - 2");
    EXPECT_EQ(context.waysNotGiven[0].second,
              std::stoll(Rows("select w.id from adm_way w join adm_direction d on d.id = w.adm_direction_id where "
                              "d.code = '100' and w.code = '2'")[0]));
    EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"1"});
    EXPECT_EQ(Audit(), (std::vector<std::string>{"I|-1|Импортировано направлений: 2 из 2",
                                                 "I|-1|Импортировано путей: 3 из 3"}));
}

TEST_F(GorsImport, TheModeChoosesTheDirections)
{
    struct Case
    {
        VGorsImportMode mode;
        std::wstring chosen;
        std::vector<std::string> codes;
    };
    // Direction 300, of type -1, counts neither as main nor as station, so it comes in with All or
    // when chosen by its code. The park, 200, goes with the stations.
    const Case cases[] = {
        {VGorsImportMode::All, L"", {"100", "200", "300"}},
        {VGorsImportMode::MainOnly, L"", {"100"}},
        {VGorsImportMode::StationOnly, L"", {"200"}},
        {VGorsImportMode::OneDirection, L"300", {"300"}},
    };
    Directions(FirstDirections);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(static_cast<int>(test.mode));
        // Without this, the three directions stored by the first case would still be there and
        // hide what a narrower mode chose.
        Exec("delete from adm_direction");
        context.mode = test.mode;
        context.chosenDirectionCode = test.chosen;
        Run(GorsDirectionImporter());
        EXPECT_EQ(Rows("select code from adm_direction order by code"), test.codes);
    }
}

// Each case ends the run before its first row: the counter is finished but never started, one
// audit row is kept and no direction is stored.
TEST_F(GorsImport, AnEarlyEndIsReportedAndCommitted)
{
    struct Case
    {
        const char* name;
        // A function and not ready data, because the folder is emptied just before each case and
        // the package has to be written after that.
        std::function<void()> package;
        std::string audit;
    };
    // The file names are written as up and Up while the messages say UP, so the lookup must not
    // depend on letter case. The third case has good rows and fails solely on its road number, 77.
    const Case cases[] = {
        {"no first file", [] {}, "E|-2|Файл UP.00.xml не существует."},
        {"a file that does not load", [this] { root.Write("пакет ГОРС/up.00.xml", "<objects"); },
         "E|-3|Файл UP.00.xml не загружен"},
        {"a road that is not in ADM_ROAD",
         [this] { WriteGorsRows(folder, "Up", FirstDirections, VGorsPackageOptions{1000, "3.1", "77"}); },
         "E|-23|В БД ВЕЛТА отсутствует дорога с номером 77"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A file left from the case before would be found and change how this one ends.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        test.package();
        --context.importNumber;
        // The summary keeps the lines of earlier cases, so the comparison takes what was added
        // after this point.
        const std::wstring before = context.Summary();
        const VImportCounter& state = Run(GorsDirectionImporter());
        EXPECT_TRUE(state.Finished());
        EXPECT_FALSE(state.Look().started);
        EXPECT_EQ(Audit(), std::vector<std::string>{test.audit});
        // The added line is the importer's title followed by the audit text after its last bar:
        // "E|-3|Файл UP.00.xml не загружен" gives "Файл UP.00.xml не загружен".
        EXPECT_EQ(WStringToUtf8(context.Summary().substr(before.size())),
                  " \u2022 Направления: " + test.audit.substr(test.audit.rfind('|') + 1) + "\n");
        EXPECT_EQ(Rows("select count(*) from adm_direction"), std::vector<std::string>{"0"});
    }
}

// A road that is not in ADM_ROAD ends the run early; a later file of its package that breaks off is still told,
// in the program log and with its audit row, as every other early end tells it.
TEST_F(GorsImport, AnEarlyEndAtTheRoadStillTellsAFileLeftOut)
{
    // Two rows to a file split the four directions into UP.00.xml and UP.01.xml, so there is a
    // later file to damage.
    WriteGorsRows(folder, "UP", FirstDirections, VGorsPackageOptions{2, "3.1", "77"});
    const std::filesystem::path later = folder / "UP.01.xml";
    std::string bytes;
    {
        // The inner scope closes the reader before the same file is truncated for writing.
        std::ifstream in(later, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Half of the bytes leaves the XML unclosed. The temporary stream closes at the end of this
    // statement, so the shortened file is complete on disk before the run reads it.
    std::ofstream(later, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    VLogCapture log;
    Run(GorsDirectionImporter());
    EXPECT_EQ(Audit(), (std::vector<std::string>{"E|-3|Файл UP.01.xml не загружен",
                                                 "E|-23|В БД ВЕЛТА отсутствует дорога с номером 77"}));
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    // Exactly one error may name the file: none would mean a silent loss, two a repeated report.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& text) { return text.find("UP.01.xml") != std::string::npos; }),
              1);
}

TEST_F(GorsImport, AnImporterThatThrowsEndsItsRunCleanly)
{
    Directions(FirstDirections);
    const VGorsImporter throwing{L"GORS_Throwing", L"up", L"Направления", L"", L"",
                                 [](VGorsImportRun& run)
                                 {
                                     // The insert succeeds first, so the empty table checked below
                                     // shows a rollback and not merely that nothing was written.
                                     // The audit row of the error has to outlive that rollback.
                                     run.Context().database->ExecuteImmediate(
                                         run.Transaction(), "insert into adm_direction (code, name) values ('X', 'X')");
                                     throw std::runtime_error("сбой");
                                 }};
    const VImportCounter& state = Run(throwing);
    EXPECT_TRUE(state.Finished());
    EXPECT_EQ(Rows("select count(*) from adm_direction"), std::vector<std::string>{"0"});
    EXPECT_EQ(Audit(), std::vector<std::string>{"E|-32765|Импорт прерван ошибкой: сбой"});
    EXPECT_EQ(context.Summary(), L" \u2022 Направления: Импорт прерван ошибкой: сбой\n");
    EXPECT_EQ(context.database->GetOpenTransactionCount(), 0u);
}

TEST_F(GorsImport, AnEntityOfColumnsGoesIntoTheCurrentPeriods)
{
    AddWay(1, "100", 0, 11, "1");
    AddWay(1, "100", 0, 12, "2");
    // Earlier rows in the current periods of both ways.
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (6, 12, '2000-01-01')");
    // Kilometre 90 lies outside the package's rows, so a surviving old row is easily told from a
    // new one.
    Exec("insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m) values (5, 90, 0, 91, 0)");
    Exec("insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m) values (6, 90, 0, 91, 0)");
    // The category is nullable and limited to 0 to 32767. Its error text is empty, so a refusal
    // falls back on the general wording with the attribute's name, as for 70000 below.
    const VGorsEntity categories{
        "APR_WAYCAT",
        {{"start_km", L"BEGIN_KM", VGorsValueKind::Integer, IB_PARAM_REQUIRED, L"Ошибочный начальный километр: "},
         {"start_m", L"BEGIN_M", VGorsValueKind::Real, IB_PARAM_REQUIRED, L"Ошибочный начальный метр: "},
         {"end_km", L"END_KM", VGorsValueKind::Integer, IB_PARAM_REQUIRED, L"Ошибочный конечный километр: "},
         {"end_m", L"END_M", VGorsValueKind::Real, IB_PARAM_REQUIRED, L"Ошибочный конечный метр: "},
         {"enu_waycat_id", L"CAT", VGorsValueKind::Integer, IB_PARAM_NULLABLE, L"", 0, 32767}},
        L"категорий пути",
        "start_km",
        "start_m"};
    // The start metre is written with a decimal comma and must be stored as 0.5. A null category
    // leaves the attribute out altogether, which is stored as NULL.
    const auto row = [](const char* direction, const char* way, const char* km, const char* cat)
    {
        VGorsRow attributes{{"up_nom", direction}, {"put_nom", way}, {"begin_km", km}, {"begin_m", "0,5"},
                            {"end_km", "20"}, {"end_m", "0"}};
        if (cat != nullptr)
            attributes.emplace_back("cat", cat);
        return attributes;
    };
    // In order: stored; refused for 12a; stored without a category; unknown direction; category
    // out of range; and a repeat of the first row's way and start with another category, which the
    // database refuses. That makes 2 of 6.
    WriteGorsRows(folder, "CAT", {row("100", "1", "1", "3"), row("100", "2", "12a", "3"), row("100", "1", "2", nullptr),
                                  row("999", "1", "1", "3"), row("100", "1", "3", "70000"), row("100", "1", "1", "4")},
                  VGorsPackageOptions{2, "3.1", "1"});
    context.commitCadence = 1;
    // A member function of a local class cannot use the test's local variables, and a local class
    // cannot have static data members, so the entity is reached through a pointer kept in a static
    // function's local.
    struct VEntityImporter
    {
        static const VGorsEntity*& Entity()
        {
            static const VGorsEntity* entity = nullptr;
            return entity;
        }
        static void Rows(VGorsImportRun& run) { ImportGorsEntity(run, *Entity()); }
    };
    // Must be set before Run, since the row function dereferences it, and the entity has to live
    // until the run ends.
    VEntityImporter::Entity() = &categories;
    const VGorsImporter waycat{L"GORS_ImportWayCat", L"cat", L"Категория пути", L"", L"", VEntityImporter::Rows};
    const VImportCounter& state = Run(waycat);
    EXPECT_EQ(state.Look().done, 6u);
    // Way 2's only row is rejected, so its earlier rows stay, and the run says so; way 1's go before its new rows.
    EXPECT_EQ(Rows("select apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id from apr_waycat "
                   "order by apr_waycat_period_id, start_km, id"),
              (std::vector<std::string>{"5|1|0.5|20|0|3", "5|2|0.5|20|0|NULL", "6|90|0|91|0|NULL"}));
    const auto audit = Audit();
    ASSERT_EQ(audit.size(), 6u);
    EXPECT_EQ(audit[0], "E|-7|Ошибочный начальный километр: 12a Направление-путь: 100 - 2");
    // An unknown direction is a warning here, whereas the way importer records it as an error.
    EXPECT_EQ(audit[1], "W|-27|Не удалось определить тип направления 999. Направление не загружено.");
    EXPECT_EQ(audit[2], "E|-7|Ошибочное значение CAT: 70000 Направление-путь: 100 - 1");
    EXPECT_EQ(audit[3].substr(0, 9), "E|-32766|");
    // The refused insert is audited with its values in place of its markers, its columns as the schema spells them.
    const auto statement = Rows("select sql_string from srv_report where code_bug = -32766");
    ASSERT_EQ(statement.size(), 1u);
    EXPECT_NE(statement[0].find("apr_waycat_period_id"), std::string::npos) << statement[0];
    EXPECT_EQ(statement[0].find('?'), std::string::npos) << statement[0];
    EXPECT_EQ(statement[0].find(" -- "), std::string::npos) << statement[0];
    EXPECT_EQ(audit[4], "E|-7|Путь 2 направления 100: данные таблицы APR_WAYCAT не заменены, прежние сохранены");
    EXPECT_EQ(audit[5], "I|-1|Импортировано категорий пути: 2 из 6, не заменено из-за отказа проверки: 1 (прежние "
                        "данные сохранены)");
    // Counts way 2, whose sole row was refused. Way 1 does not count although two of its rows were
    // refused, because its good rows replaced the old ones.
    EXPECT_EQ(context.keptStored, 1);
    // The filter leaves the row of the refused insert: kilometre 1, with the start metre 0.5
    // recorded as 0.
    EXPECT_EQ(Rows("select km, m from srv_report where code_bug not in (-1, -7, -27)"),
              std::vector<std::string>{"1|0"});
}
