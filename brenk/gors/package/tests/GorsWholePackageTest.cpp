// A whole GORS package of the passport test kit imported by the driver as the import dialog runs it, then again
// with a file of it broken off before the run or while it runs, and a text that the connection's code page lacks:
// what the database held stays as it was, and the boxes say why.

#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/VEditBaseDialog.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace fs = std::filesystem;

namespace
{
// The passport tables that the directions and ways hold through their cascade, with the tables of their periods.
const char* const PassportTables[] = {"adm_direction",  "adm_way",
                                      "apr_waycat",     "apr_waycat_period",
                                      "apr_speed",      "apr_speed_period",
                                      "apr_speed_tr",   "apr_speed_tr_period",
                                      "tpl_switch",     "tpl_switch_period",
                                      "apr_long_rails", "apr_long_rails_period",
                                      "apr_boltslot",   "apr_boltslot_period",
                                      "apr_crosstie",   "apr_crosstie_period"};

// Categories of the package: three files of rows of every way in turn.
constexpr std::size_t CategoryRows = 900;

const std::pair<const char*, const char*> PackageWays[] = {{"100", "1"}, {"100", "2"}, {"77", "1"}};

VGorsRow OnWay(std::size_t way, VGorsRow values)
{
    VGorsRow row{{"up_nom", PackageWays[way].first}, {"put_nom", PackageWays[way].second}};
    row.insert(row.end(), values.begin(), values.end());
    return row;
}

VGorsRow Range(std::size_t way, std::size_t km, VGorsRow values)
{
    VGorsRow row{{"begin_km", std::to_string(km)}, {"begin_m", "0"}, {"end_km", std::to_string(km)}, {"end_m", "999"}};
    row.insert(row.end(), values.begin(), values.end());
    return OnWay(way, row);
}

// A main direction with two ways and a station with one; of every way its categories, speeds, switches, long rails,
// bolt-hole ranges and sleepers; the first category's value as given.
void WriteFullPackage(const fs::path& folder, const char* firstCategory = "3")
{
    WriteGorsRows(folder, "UP",
                  {{{"up_nom", "100"}, {"type", "Направление"}, {"name", "Москва — Тверь"}},
                   {{"up_nom", "77"}, {"type", "Станция"}, {"name", "Клин"}}});
    std::vector<VGorsRow> ways;
    for (const auto& [direction, way] : PackageWays)
        ways.push_back({{"up_nom", direction}, {"nom", way}});
    WriteGorsRows(folder, "WAY", ways);
    std::vector<VGorsRow> categories;
    for (std::size_t row = 0; row < CategoryRows; ++row)
        categories.push_back(Range(row % 3, row / 3 + 1,
                                   {{"cat", row == 0       ? firstCategory
                                            : row % 2 == 0 ? "3"
                                                           : "4"}}));
    WriteGorsRows(folder, "CAT", categories, {.rowsPerFile = CategoryRows / 3});
    std::vector<VGorsRow> speeds;
    std::vector<VGorsRow> switches;
    std::vector<VGorsRow> rails;
    std::vector<VGorsRow> sleepers;
    for (std::size_t way = 0; way < std::size(PackageWays); ++way)
    {
        speeds.push_back(Range(way, 1, {{"vpass", "120"}, {"vgr", "80"}, {"vpor", "60"}, {"vsaps", "200"}}));
        switches.push_back(OnWay(way, {{"otb", "2"},
                                       {"posh", "1"},
                                       {"type", "5"},
                                       {"km", "10"},
                                       {"m", "100"},
                                       {"nom", std::to_string(way + 1)}}));
        rails.push_back(Range(way, 2, {{"type", "2"}}));
        rails.push_back(Range(way, 3, {{"type", "0"}}));
        sleepers.push_back(Range(way, 4, {{"type", "1"}}));
    }
    WriteGorsRows(folder, "VUS", speeds);
    WriteGorsRows(folder, "STR", switches);
    WriteGorsRows(folder, "NAKL", rails);
    WriteGorsRows(folder, "GB", sleepers);
}

// Writes the first half of the file over it, in place: the file breaks off inside its rows.
void CutInPlace(const fs::path& path)
{
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
}

class GorsWholePackage : public GorsDbTest
{
protected:
    void SetUp() override
    {
        PrepareDriverRuns();
        GorsDbTest::SetUp();
    }

    // The test's folder emptied, with the whole package written into it.
    void WritePackageAfresh(const char* firstCategory = "3")
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteFullPackage(folder, firstCategory);
    }

    // A context as a new import dialog gives it, over the test's folder.
    VGorsImportContext& NewContext()
    {
        run = std::make_unique<VGorsImportContext>();
        run->database = database;
        run->folder = platform::ToWide(folder);
        return *run;
    }

    // The driver over every importer, as the dialog runs it; whether it ran, and the texts of the boxes it showed
    // (and their titles).
    bool Import(VGorsImportContext& over, std::wstring& shown, std::vector<bool> checked = {},
                std::wstring* titles = nullptr)
    {
        if (checked.empty())
            checked.assign(GorsImporters().size(), true);
        VModalDialogRecorder boxes;
        const bool ran = RunGorsImport(nullptr, over, checked, [] { return true; });
        shown.clear();
        for (const VShownDialog& box : boxes.GetDialogs())
        {
            shown += box.message.ToStdWstring() + L"\n";
            if (titles != nullptr)
                *titles += box.title.ToStdWstring() + L"\n";
        }
        return ran;
    }

    // Every row of the passport tables, each after its table's name, sorted; without the rows' own ids, which an
    // import that replaces the rows gives anew.
    std::vector<std::string> Contents(bool withIds)
    {
        std::vector<std::string> rows;
        for (const char* table : PassportTables)
            for (std::string row : Rows(std::string("select * from ") + table))
                rows.push_back(table + std::string(": ") + (withIds ? row : row.substr(row.find('|') + 1)));
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    std::unique_ptr<VGorsImportContext> run;
};
} // namespace

TEST_F(GorsWholePackage, AFileBrokenOffWithDirectionsAndWaysClearedLeavesEveryRowAsItWas)
{
    struct Case
    {
        const char* file;
        const char* named;
    };
    const Case cases[] = {{"WAY.00.xml", "Файл WAY.00.xml не загружен"}, {"CAT.01.xml", "Файл CAT.01.xml не загружен"}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.file);
        WritePackageAfresh();
        std::wstring shown;
        VGorsImportContext& full = NewContext();
        full.clearDirectionsAndWays = true;
        ASSERT_TRUE(Import(full, shown));
        ASSERT_NE(shown.find(L"категорий пути: 900 из 900"), std::wstring::npos) << WStringToUtf8(shown);
        const std::vector<std::string> before = Contents(true);
        ASSERT_EQ(Rows("select count(*) from adm_way"), std::vector<std::string>{"3"});

        CutInPlace(folder / test.file);
        VGorsImportContext& cut = NewContext();
        cut.clearDirectionsAndWays = true;
        EXPECT_FALSE(Import(cut, shown));
        EXPECT_EQ(Contents(true), before);
        EXPECT_NE(shown.find(Utf8ToWString(test.named)), std::wstring::npos) << WStringToUtf8(shown);
        EXPECT_NE(shown.find(L"Направления-пути и данные не очищены"), std::wstring::npos) << WStringToUtf8(shown);
    }
}

TEST_F(GorsWholePackage, AFileBrokenOffWhileItsImportRunsChangesNothingStored)
{
    WriteFullPackage(folder);
    std::wstring shown;
    ASSERT_TRUE(Import(NewContext(), shown));
    const std::vector<std::string> before = Contents(false);
    // The package's first category row, stored first, which the stored row holds with another category: the run
    // updates it in its first commit step (the others it holds as the package gives them, and writes none of them).
    const std::string firstId = Rows("select min(id) from apr_waycat").at(0);
    Exec("update apr_waycat set enu_waycat_id = 6 where id = " + firstId);

    // Beside the import, a writer with a connection of its own waits until the category importer has committed its
    // first rows, then breaks the package's last category file off where it stands.
    std::atomic<bool> cut{false};
    VTestThread writer(
        [&]
        {
            const auto watcher = ConnectAnother();
            const std::string sql = "select count(*) from apr_waycat where id = " + firstId + " and enu_waycat_id <> 6";
            const bool started = WaitFor(
                [&]
                {
                    VIBTransaction reading;
                    watcher->StartTransaction(reading);
                    VIBDataHandlerParameter rows;
                    watcher->ExecuteQuery(reading, sql.c_str(), rows);
                    watcher->Commit(reading);
                    return rows.GetField(0, 0).GetInt() > 0;
                });
            if (started)
            {
                CutInPlace(folder / "CAT.02.xml");
                cut = true;
            }
            watcher->Disconnect();
        });
    VGorsImportContext& changing = NewContext();
    changing.commitCadence = 5;
    const bool ran = Import(changing, shown);
    writer.Join();
    ASSERT_TRUE(cut);
    EXPECT_TRUE(ran);
    EXPECT_EQ(Contents(false), before);
    EXPECT_NE(shown.find(L"категорий пути: 900 из 900"), std::wstring::npos) << WStringToUtf8(shown);
}

TEST_F(GorsWholePackage, ATextThatTheCodePageLacksIsRefusedWithItsAuditRow)
{
    WriteGorsRows(folder, "UP",
                  {{{"up_nom", "300"}, {"type", "Направление"}, {"name", "Ω-греческая"}},
                   {{"up_nom", "301"}, {"type", "Станция"}, {"name", "Клин"}}});
    std::vector<bool> directionsOnly(GorsImporters().size(), false);
    directionsOnly[0] = true;
    std::wstring shown;
    VGorsImportContext& over = NewContext();
    ASSERT_TRUE(Import(over, shown, directionsOnly));
    EXPECT_NE(shown.find(L"направлений: 1 из 2"), std::wstring::npos) << WStringToUtf8(shown);
    EXPECT_EQ(Rows("select code || '|' || name from adm_direction order by code"),
              std::vector<std::string>{"301|Клин"});
    EXPECT_EQ(Rows("select type_bug || '|' || code_bug || '|' || description from srv_report where import_num = " +
                   std::to_string(over.importNumber) + " and type_bug = 'E'"),
              std::vector<std::string>{"E|-7|Текст содержит знак U+03A9 вне кодовой страницы 1251 для столбца "
                                       "ADM_DIRECTION.name: ?-греческая"});
}

TEST_F(GorsWholePackage, ARunThatClearsTheWaysOverStoredKilometresShowsOnlyItsResults)
{
    WriteFullPackage(folder);
    WriteGorsRows(folder, "KM",
                  {{{"up_nom", "100"}, {"put_nom", "1"}, {"km", "5"}, {"begin_m", "0"}, {"end_m", "1100"}},
                   {{"up_nom", "77"}, {"put_nom", "1"}, {"km", "2"}, {"begin_m", "0"}, {"end_m", "900"}}});
    // The second run replaces the directions and ways whose kilometres the first one stored.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        std::wstring shown;
        VGorsImportContext& over = NewContext();
        over.clearDirectionsAndWays = true;
        ASSERT_TRUE(Import(over, shown));
        EXPECT_EQ(shown.rfind(L"Импортировано:", 0), 0u) << WStringToUtf8(shown);
        EXPECT_NE(shown.find(L"нестандартных километров: 2 из 2"), std::wstring::npos) << WStringToUtf8(shown);
        EXPECT_EQ(Rows("select count(*) from tpl_nst_km"), std::vector<std::string>{"2"});
    }
}

TEST_F(GorsWholePackage, AStoredDirectionWhoseReplacementTheDatabaseRefusesIsKeptWithItsWaysAndData)
{
    struct Case
    {
        const char* name;
        VGorsRow direction;
    };
    const Case cases[] = {
        {"a blank name", {{"up_nom", "100"}, {"type", "Направление"}, {"name", "  "}}},
        {"no name", {{"up_nom", "100"}, {"type", "Направление"}}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        WritePackageAfresh();
        std::wstring shown;
        VGorsImportContext& full = NewContext();
        full.clearDirectionsAndWays = true;
        ASSERT_TRUE(Import(full, shown));
        const std::vector<std::string> before = Contents(true);

        // The package's directions and ways again, the direction without a name the database takes.
        WriteGorsRows(folder, "UP", {test.direction});
        WriteGorsRows(folder, "WAY", {{{"up_nom", "100"}, {"nom", "1"}}, {{"up_nom", "100"}, {"nom", "2"}}});
        std::vector<bool> directionsAndWays(GorsImporters().size(), false);
        directionsAndWays[0] = directionsAndWays[1] = true;
        VGorsImportContext& refused = NewContext();
        refused.clearDirectionsAndWays = true;
        std::wstring titles;
        EXPECT_TRUE(Import(refused, shown, directionsAndWays, &titles));
        EXPECT_EQ(Contents(true), before);
        EXPECT_NE(shown.find(L"направлений: 0 из 1, не заменено из-за отказа базы данных: 1"), std::wstring::npos)
            << WStringToUtf8(shown);
        EXPECT_EQ(titles, L"Импорт выполнен не полностью\n");
        EXPECT_EQ(Rows("select description from srv_report where import_num = " + std::to_string(refused.importNumber) +
                       " and description starting with 'Направление 100'"),
                  std::vector<std::string>{"Направление 100 не заменено: прежнее направление сохранено с его путями и "
                                           "данными"});
    }
}

TEST_F(GorsWholePackage, ThePackageAgainWithTheDefaultOptionsIsDoneAndARefusedRowInItIsNot)
{
    struct Case
    {
        const char* name;
        // A category row of the second run that a check refuses.
        bool refusedRow;
        const wchar_t* title;
        const wchar_t* categories;
    };
    const Case cases[] = {
        {"the same package", false, L"Результаты импорта\n", L"категорий пути: 900 из 900"},
        {"a category that is no number", true, L"Импорт выполнен не полностью\n", L"категорий пути: 899 из 900"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Exec("delete from adm_direction");
        WritePackageAfresh();
        std::wstring shown;
        ASSERT_TRUE(Import(NewContext(), shown));
        if (test.refusedRow)
            WriteFullPackage(folder, "третья");
        // The stored directions and ways given again are rows taken, not refused.
        VGorsImportContext& again = NewContext();
        std::wstring titles;
        ASSERT_TRUE(Import(again, shown, {}, &titles));
        EXPECT_EQ(titles, test.title) << WStringToUtf8(shown);
        EXPECT_NE(shown.find(L"направлений: 2 из 2\n"), std::wstring::npos) << WStringToUtf8(shown);
        EXPECT_NE(shown.find(L"путей: 3 из 3\n"), std::wstring::npos) << WStringToUtf8(shown);
        EXPECT_EQ(Rows("select count(*) from adm_way"), std::vector<std::string>{"3"});
        // Beside the rows of the package's files that it lacks.
        const std::vector<std::string> errors =
            Rows("select entity || '|' || code_bug from srv_report where type_bug = 'E' and code_bug <> -2 and "
                 "import_num = " +
                 std::to_string(again.importNumber));
        EXPECT_EQ(errors.empty(), !test.refusedRow) << ::testing::PrintToString(errors);
    }
}

TEST_F(GorsWholePackage, ACategoryPackageCutAtItsEndOrWithoutItsFirstFileIsRefusedBeforeAnyOfItsRowsIsWritten)
{
    struct Case
    {
        // The file of the package changed that every category row of the run's package would replace: broken off
        // in its rows, or removed.
        const char* file;
        bool removed;
        const char* named;
    };
    const Case cases[] = {{"CAT.02.xml", false, "Не загружено файлов пакета: 1 из 3. Данные не очищены"},
                          {"CAT.00.xml", true, "Файл CAT.00.xml не существует."}};
    const std::string categories = "select w.code, c.start_km, c.enu_waycat_id from apr_waycat c join "
                                   "apr_waycat_period p on p.id = c.apr_waycat_period_id join adm_way w on w.id = "
                                   "p.adm_way_id order by 1, 2";
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.file);
        Exec("delete from adm_direction");
        WritePackageAfresh();
        std::wstring shown;
        ASSERT_TRUE(Import(NewContext(), shown));
        const std::vector<std::string> before = Rows(categories);
        ASSERT_EQ(before.size(), CategoryRows);

        // The package again with its first category changed, its last category file broken off (the rows that
        // it does give would replace the stored ones up to there) or its first one gone.
        WritePackageAfresh("5");
        if (test.removed)
            fs::remove(folder / test.file);
        else
            CutInPlace(folder / test.file);
        EXPECT_TRUE(Import(NewContext(), shown));
        EXPECT_EQ(Rows(categories), before);
        EXPECT_NE(shown.find(Utf8ToWString(test.named)), std::wstring::npos) << WStringToUtf8(shown);
        // The other packages of the folder, read ahead as well, go on.
        EXPECT_NE(shown.find(L"скоростей: 6 из 6"), std::wstring::npos) << WStringToUtf8(shown);
    }
}

// A later package damaged (a file cut off inside its rows, or bytes that its encoding lacks) is read ahead on a
// thread of its own while the steps before it run: its file's line comes in its own step's place in the log, after
// that step's start and before the next step's, once.
TEST_F(GorsWholePackage, ADamagedLaterPackageIsToldAtItsOwnStepInTheLogOnce)
{
    struct Case
    {
        const char* name;
        void (*damage)(const fs::path& path);
    };
    const Case cases[] = {{"cut off", &CutInPlace},
                          {"bytes outside its encoding", [](const fs::path& path)
                           {
                               std::string bytes;
                               {
                                   std::ifstream in(path, std::ios::binary);
                                   bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                               }
                               // Bytes that the declared encoding cannot convert.
                               const std::size_t declared = bytes.find("UTF-8");
                               ASSERT_NE(declared, std::string::npos);
                               bytes.replace(declared, 5, "EUC-JP");
                               const std::size_t value = bytes.find("cat=\"");
                               ASSERT_NE(value, std::string::npos);
                               bytes.insert(value + 5, "\xff\xff\xff");
                               std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
                           }}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Exec("delete from adm_direction");
        WritePackageAfresh();
        test.damage(folder / "CAT.01.xml");
        VLogCapture log;
        std::wstring shown;
        ASSERT_TRUE(Import(NewContext(), shown));
        const std::vector<std::string> lines = log.Lines();
        const auto at = [&](const std::function<bool(const std::string&)>& is, std::size_t from)
        {
            return static_cast<std::size_t>(
                std::find_if(lines.begin() + static_cast<std::ptrdiff_t>(from), lines.end(), is) - lines.begin());
        };
        const auto starts = [](const std::string& line) { return line.find(">>>") != std::string::npos; };
        const std::size_t stepStart =
            at([](const std::string& line) { return line.find(">>>GORS_ImportWayCat()") != std::string::npos; }, 0);
        ASSERT_LT(stepStart, lines.size());
        const std::size_t told =
            at([](const std::string& line) { return line.find("CAT.01.xml") != std::string::npos; }, 0);
        EXPECT_GT(told, stepStart);
        EXPECT_LT(told, at(starts, stepStart + 1));
        const std::vector<std::string> errors = log.Texts(LogLevelError);
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [](const std::string& text) { return text.find("CAT.01.xml") != std::string::npos; }),
                  1);
    }
}
