// The stored rows of a place that a package replaces: by its own road's stretch, by id in place, kept whole or in
// part for a refused row, after a kill between commit steps and for a package file left out or changed; a kill or
// a lost connection while the ways' periods are made ahead of the rows stores nothing.

#include "baselib/threads/tests/VTestThread.h"
#include "brenk/gors/package/tests/GorsEntityImportFixture.h"
#include "dblib/dblib/VIBDataHandler.h"

#include <algorithm>
#include <string>
#include <vector>

TEST_F(GorsEntityImport, ARefusedRowKeepsTheStoredRowsOfItsPlaceWhereverItComes)
{
    const auto row = [](const char* startKm, const char* endKm, const char* endM, const char* category)
    {
        return Way("100", "1",
                   {{"begin_km", startKm}, {"begin_m", "0"}, {"end_km", endKm}, {"end_m", endM}, {"cat", category}});
    };
    const VGorsRow first = row("1", "2", "0", "4");
    const VGorsRow last = row("10", "11", "0", "4");
    // Refused by the category's check, and by the database (its end before its start).
    const VGorsRow checked = row("5", "6", "0", "x");
    const VGorsRow refused = row("6", "5", "500", "4");
    struct Case
    {
        const char* name;
        std::vector<VGorsRow> rows;
        std::string kept;
    };
    const Case cases[] = {
        {"check after an accepted row", {first, checked, last}, "проверки"},
        {"check before the accepted rows", {checked, first, last}, "проверки"},
        {"database after an accepted row", {first, refused, last}, "базы данных"},
    };
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Exec("delete from apr_waycat");
        // Km 1 the package gives again, km 5 its refused row's, km 4 (which touches km 5 at its end) and km 8 it no
        // longer gives.
        for (const char* km : {"1", "4", "5", "8"})
            Exec("insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
                 "values (5, " +
                 std::string(km) + ", 0, " + std::to_string(std::stoi(km) + 1) + ", 0, 3)");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "CAT", test.rows);
        context.keptStored = 0;
        --context.importNumber;
        Run(GorsWayCategoryImporter());
        EXPECT_EQ(Rows("select start_km, end_km, enu_waycat_id from apr_waycat order by start_km"),
                  (std::vector<std::string>{"1|2|4", "5|6|3", "10|11|4"}));
        EXPECT_EQ(LastInfo(), "I|-1|Импортировано категорий пути: 2 из 3, не заменено из-за отказа " + test.kept +
                                  ": 1 (прежние данные сохранены)");
        EXPECT_EQ(context.keptStored, 1);
    }
}

TEST_F(GorsEntityImport, AKillAfterCommitStepsLeavesNoOldRowBesideANewOneAndTheRerunMakesWhatACleanImportMakes)
{
    // Way 100 - 1's stored categories, which the package cuts anew (only the starts at km 1 are equal), and the
    // quoted way's.
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (6, 21, '2000-01-01')");
    for (const char* row : {"5, 1, 0, 2, 0", "5, 2, 0, 3, 0", "5, 3, 0, 4, 0", "6, 1, 0, 2, 0"})
        Exec(std::string("insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m, "
                         "enu_waycat_id) values (") +
             row + ", 3)");
    const auto row = [](const char* direction, const char* way, const char* startKm, const char* startM,
                        const char* endKm, const char* endM)
    {
        return Way(direction, way,
                   {{"begin_km", startKm}, {"begin_m", startM}, {"end_km", endKm}, {"end_m", endM}, {"cat", "4"}});
    };
    WriteGorsRows(folder, "CAT",
                  {row("100", "1", "1", "0", "1", "500"), row("100", "1", "1", "500", "3", "0"),
                   row("100", "1", "3", "500", "4", "0"), row(QuotedDirection, QuotedWay, "1", "0", "2", "0")});
    const std::string query = "select p.adm_way_id, c.start_km, c.start_m, c.end_km, c.end_m, c.enu_waycat_id from "
                              "apr_waycat c join apr_waycat_period p on p.id = c.apr_waycat_period_id order by 1, 2, 3";
    const std::vector<std::string> clean{"11|1|0|1|500|4", "11|1|500|3|0|4", "11|3|500|4|0|4", "21|1|0|2|0|4"};

    // The run commits after every row; it is killed while it waits for the quoted way's stored row, which this
    // test holds, after way 100 - 1's rows were committed.
    context.commitCadence = 1;
    // The quoted way's row, of its stored row's place, updates that row by its id; the update at work is the
    // quoted way's once way 100 - 1's new rows are committed; the stored row of km 3 - 4 keeps the metres that no
    // new row covers until the run's end, for a refused row that a later step might bring.
    const std::vector<std::string> committed{"11|1|0|1|500|4", "11|1|500|3|0|4", "11|3|0|3|500|3", "11|3|500|4|0|4",
                                             "21|1|0|2|0|3"};
    const bool blocked = RunKilledWhileHolding(
        RowsLocked("apr_waycat", "apr_waycat_period_id = 6"),
        [&](const boost::shared_ptr<VIBDatabase>& own)
        {
            context.database = own;
            Run(GorsWayCategoryImporter());
        },
        [&] { return Rows(query) == committed && AnotherConnectionRuns("update apr_waycat"); });
    ASSERT_TRUE(blocked) << "the run reached the quoted way's row";
    // What the killed run committed: way 100 - 1's new rows, and no stored row beside them on their metres, which
    // the readers of the passport (one category, one speed a metre) would take in any order.
    EXPECT_EQ(Rows(query), committed);

    context.commitCadence = 10000;
    --context.importNumber;
    Run(GorsWayCategoryImporter());
    EXPECT_EQ(Rows(query), clean);
    EXPECT_EQ(LastInfo(), "I|-1|Импортировано категорий пути: 4 из 4");
}

TEST_F(GorsEntityImport, ARowOfAStoredRowsPlaceUpdatesItByItsIdAndTheSamePackageAgainWritesNothing)
{
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    const auto write = [this](const char* secondCategory)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(
            folder, "CAT",
            {Way("100", "1", {{"begin_km", "1"}, {"begin_m", "0"}, {"end_km", "2"}, {"end_m", "0"}, {"cat", "4"}}),
             Way("100", "1",
                 {{"begin_km", "2"}, {"begin_m", "0"}, {"end_km", "3"}, {"end_m", "0"}, {"cat", secondCategory}})});
        --context.importNumber;
        Run(GorsWayCategoryImporter());
        EXPECT_EQ(LastInfo(), "I|-1|Импортировано категорий пути: 2 из 2");
    };
    // The id, the category and the transaction that wrote each row's version.
    const std::string query = "select id, enu_waycat_id, rdb$record_version from apr_waycat order by start_km";
    write("4");
    const std::vector<std::string> first = Rows(query);
    ASSERT_EQ(first.size(), 2u);
    write("4");
    EXPECT_EQ(Rows(query), first);
    write("2");
    const std::vector<std::string> updated = Rows(query);
    ASSERT_EQ(updated.size(), 2u);
    EXPECT_EQ(updated[0], first[0]);
    const auto id = [](const std::string& row) { return row.substr(0, row.find('|')); };
    EXPECT_EQ(id(updated[1]), id(first[1]));
    EXPECT_EQ(updated[1].substr(id(updated[1]).size(), 3), "|2|");
}

TEST_F(GorsEntityImport, AStoredRowThatARefusedRowWasToReplaceInPartKeepsTheMetresNoAcceptedRowCovers)
{
    // A stored row cut in parts by the package, some refused by the category's check or by the database (a row that
    // ends before it begins): the stored row keeps, by its id, the metres that no accepted row covers, so that every
    // metre it covered has one category and one only, whatever the order of the rows; an accepted row inside it,
    // with refused metres on both of its sides, is not written, and the stored row stays whole.
    const auto row =
        [](const char* startKm, const char* startM, const char* endKm, const char* endM, const char* category)
    {
        return Way("100", "1",
                   {{"begin_km", startKm}, {"begin_m", startM}, {"end_km", endKm}, {"end_m", endM}, {"cat", category}});
    };
    struct Case
    {
        const char* name;
        // The stored row: start km, end km.
        int storedStart;
        int storedEnd;
        std::vector<VGorsRow> refused;
        VGorsRow accepted;
        // The rows after the run (start km and m, end km and m, category), the count line's written rows and what
        // refused the rows.
        std::vector<std::string> rows;
        const char* count;
        const char* keptBy;
    };
    const Case cases[] = {
        {"the refused part at the stored row's start",
         5,
         6,
         {row("5", "0", "5", "500", "x")},
         row("5", "500", "6", "0", "4"),
         {"5|0|5|500|3", "5|500|6|0|4"},
         "1 из 2",
         "проверки"},
        {"the accepted part at the stored row's start",
         1,
         5,
         {row("3", "0", "5", "0", "x")},
         row("1", "0", "3", "0", "4"),
         {"1|0|3|0|4", "3|0|5|0|3"},
         "1 из 2",
         "проверки"},
        {"the database's refusal of the part at the stored row's end",
         1,
         5,
         {row("5", "0", "3", "0", "4")},
         row("1", "0", "3", "0", "4"),
         {"1|0|3|0|4", "3|0|5|0|3"},
         "1 из 2",
         "базы данных"},
        {"the accepted part inside, refused parts on both of its sides",
         1,
         5,
         {row("1", "0", "2", "0", "x"), row("4", "0", "5", "0", "x")},
         row("2", "0", "4", "0", "4"),
         {"1|0|5|0|3"},
         "0 из 3",
         "проверки"},
    };
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    for (const Case& test : cases)
        for (const bool refusedFirst : {true, false})
        {
            SCOPED_TRACE(test.name + std::string(refusedFirst ? ", refused first" : ", accepted first"));
            std::vector<VGorsRow> rows = test.refused;
            rows.insert(refusedFirst ? rows.end() : rows.begin(), test.accepted);
            Exec("delete from apr_waycat");
            Exec("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
                 "values (77, 5, " +
                 std::to_string(test.storedStart) + ", 0, " + std::to_string(test.storedEnd) + ", 0, 3)");
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            WriteGorsRows(folder, "CAT", rows);
            context.refusedRows = 0;
            --context.importNumber;
            Run(GorsWayCategoryImporter());
            EXPECT_EQ(Rows("select start_km, start_m, end_km, end_m, enu_waycat_id from apr_waycat order by 1, 2"),
                      test.rows);
            // The stored row is the one that stays, by its id: what refers to it still does.
            EXPECT_EQ(Rows("select count(*) from apr_waycat where id = 77 and enu_waycat_id = 3"),
                      std::vector<std::string>{"1"});
            EXPECT_EQ(LastInfo(), "I|-1|Импортировано категорий пути: " + std::string(test.count) +
                                      ", не заменено из-за отказа " + test.keptBy + ": 1 (прежние данные сохранены)");
            EXPECT_NE(context.refusedRows, 0);
        }
}

TEST_F(GorsEntityImport, APackageFileLeftOutChangesNoWayItCouldHold)
{
    // Three files of two rows: the first way in the first two files, the quoted way in the last.
    const auto writePackage = [this](const char* category, int firstKm)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<VGorsRow> rows;
        for (int i = 0; i < 6; ++i)
            rows.push_back(Way(i < 4 ? "100" : QuotedDirection, i < 4 ? "1" : QuotedWay,
                               {{"begin_km", std::to_string(firstKm + i)},
                                {"begin_m", "0"},
                                {"end_km", std::to_string(firstKm + i)},
                                {"end_m", "500"},
                                {"cat", category}}));
        return WriteGorsRows(folder, "CAT", rows, {.rowsPerFile = 2});
    };
    const auto cut = [](const std::filesystem::path& file)
    { std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2); };
    // The file and every one after it gone: the package count asks for files that no longer follow.
    const auto removeToEnd = [](const std::filesystem::path& file)
    {
        std::filesystem::remove(file);
        std::filesystem::remove(file.parent_path() / "CAT.02.xml");
    };
    const auto restamp = [](const std::filesystem::path& file)
    {
        std::string text = ReadFileBytes(file);
        text.replace(text.find("package_num=\"2\""), 15, "package_num=\"1\"");
        std::ofstream(file, std::ios::binary) << text;
    };
    const std::vector<std::string> stored{"1|1", "2|1", "3|1", "4|1", "5|1", "6|1"};
    writePackage("1", 1);
    Run(GorsWayCategoryImporter());
    ASSERT_EQ(Rows("select start_km, enu_waycat_id from apr_waycat order by start_km"), stored);

    const std::string lost = "E|-3|Не загружено файлов пакета: 1 из 3. Данные не очищены и не загружены: 0 из 4";
    struct Case
    {
        const char* name;
        std::size_t file;
        void (*fault)(const std::filesystem::path&);
        bool clearData;
        std::vector<std::string> refusals;
        // The rows of category 2 that the import adds to the stored ones, by their start km (the package's from
        // km 11 on when it is not cleared, so that no start meets a stored one).
        std::vector<int> added;
        std::string last;
    };
    const Case cases[] = {
        {"the first file cut", 0, cut, true, {"E|-3|Файл CAT.00.xml не загружен"}, {}, ""},
        {"a later file cut", 1, cut, true, {"E|-3|Файл CAT.01.xml не загружен", lost}, {}, ""},
        {"a later file missing",
         1,
         [](const std::filesystem::path& file) { std::filesystem::remove(file); },
         true,
         {"E|-2|Файл CAT.01.xml не существует.", lost},
         {},
         ""},
        {"a stale number",
         1,
         restamp,
         true,
         {"E|-3|Файл CAT.01.xml не загружен: номер пакета 1 вместо 2", lost},
         {},
         ""},
        {"the last two files missing",
         1,
         removeToEnd,
         true,
         {"E|-2|Файл CAT.01.xml не существует.",
          "E|-3|Не загружено файлов пакета: 1 из 3. Данные не очищены и не загружены: 0 из 2"},
         {},
         ""},
        {"the last two files missing, added without clearing",
         1,
         removeToEnd,
         false,
         {"E|-2|Файл CAT.01.xml не существует."},
         {11, 12},
         "I|-1|Импортировано категорий пути: 2 из 2, не загружено файлов: 1 из 3"},
        {"a later file cut, added without clearing",
         1,
         cut,
         false,
         {"E|-3|Файл CAT.01.xml не загружен"},
         {11, 12, 15, 16},
         "I|-1|Импортировано категорий пути: 4 из 4, не загружено файлов: 1 из 3"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        test.fault(writePackage("2", test.clearData ? 1 : 11).at(test.file));
        context.clearData = test.clearData;
        --context.importNumber;
        Run(GorsWayCategoryImporter());
        EXPECT_EQ(Refusals(), test.refusals);
        if (!test.last.empty())
        {
            EXPECT_EQ(Audit().back(), test.last);
        }
        std::vector<std::string> expected = stored;
        for (const int km : test.added)
            expected.push_back(std::to_string(km) + "|2");
        EXPECT_EQ(Rows("select start_km, enu_waycat_id from apr_waycat order by start_km, enu_waycat_id"), expected);
        Exec("delete from apr_waycat where enu_waycat_id = 2");
    }
}

TEST_F(GorsEntityImport, APackageFileChangedAfterItsCheckBreaksTheImportOff)
{
    // Way 100 - 1's stored category, which the package's first row replaces.
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    Exec("insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) values (5, "
         "1, 0, 2, 0, 3)");
    const std::string query = "select start_km, enu_waycat_id from apr_waycat order by start_km";
    const std::vector<std::string> stored = Rows(query);
    struct Case
    {
        const char* name;
        void (*change)(std::string& text);
    };
    const Case cases[] = {
        {"a row more in the last file",
         [](std::string& text)
         {
             const std::size_t row = text.rfind("  <CAT");
             text.insert(row, text.substr(row, text.find('\n', row) + 1 - row));
         }},
        {"the last file cut after its rows", [](std::string& text) { text.resize(text.rfind("</objects>")); }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The second row's direction is unknown: its warning is told after the row before it is written, so that
        // the run, within its one commit step, reaches the database before the last file opens.
        std::vector<VGorsRow> rows;
        for (int km = 1; km <= 4; ++km)
            rows.push_back(Way(km == 2 ? "999" : "100", "1",
                               {{"begin_km", std::to_string(km)},
                                {"begin_m", "0"},
                                {"end_km", std::to_string(km + 1)},
                                {"end_m", "0"},
                                {"cat", "4"}}));
        const std::filesystem::path last = WriteGorsRows(folder, "CAT", rows, {.rowsPerFile = 1}).back();
        --context.importNumber;
        // The run, on a connection of its own, waits at its first row's update of the stored row of its place,
        // which this test holds; meanwhile the last file, which the run's check read whole and its walk has not
        // opened yet, changes.
        VIBTransaction hold;
        database->StartTransaction(hold);
        database->ExecuteImmediate(hold, RowsLocked("apr_waycat", "apr_waycat_period_id = 5").c_str());
        const auto own = ConnectAnother();
        context.database = own;
        VImportCounter counter;
        VTestThread run([&] { RunGorsImporter(context, counter, GorsWayCategoryImporter()); });
        const bool waiting = WaitFor([&] { return AnotherConnectionRuns("update apr_waycat"); },
                                     std::chrono::seconds(120), std::chrono::milliseconds(20));
        std::string text = ReadFileBytes(last);
        test.change(text);
        std::ofstream(last, std::ios::binary | std::ios::trunc) << text;
        database->Rollback(hold);
        run.Join();
        own->Disconnect();
        context.database = database;
        ASSERT_TRUE(waiting) << "the run reached the stored row";
        EXPECT_EQ(Rows(query), stored);
        // The guard's row of the break, with the place of the throw after the text.
        const std::vector<std::string> refusals = Refusals();
        ASSERT_EQ(refusals.size(), 1u);
        EXPECT_EQ(refusals[0].rfind("E|-32765|Импорт прерван ошибкой: Пакет изменился во время импорта", 0), 0u)
            << refusals[0];
    }
}

namespace
{
// An importer whose rows a road's package replaces on its own stretch of a way: its package file and the values of
// each row, the query of way 11's rows (each row's start and the road it is marked with, 0 where it is the stretch's
// own), the rows a user made of his own (no package's id) and what follows each row's start and road in the query
// (of long rails, its two rails).
struct VRoadStretchCase
{
    const VGorsImporter& importer;
    const char* file;
    VGorsRow values;
    std::string query;
    std::vector<std::string> usersRows;
    std::string each;
};

std::vector<VRoadStretchCase> RoadStretchCases()
{
    return {
        {GorsRepairImporter(),
         "REM",
         {{"type", "1"}, {"daterem", "2020-06-01"}},
         "select start_km, coalesce(ekasui_road_id, 0) from repair_project where adm_way_id = 11 order by start_km",
         {"insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, start_date) values (11, 15, 0, "
          "16, 0, '2020-06-01')"},
         ""},
        {GorsWayCategoryImporter(),
         "CAT",
         {{"cat", "3"}},
         "select c.start_km, coalesce(c.ekasui_road_id, 0) from apr_waycat c join apr_waycat_period p on p.id = "
         "c.apr_waycat_period_id where p.adm_way_id = 11 order by c.start_km",
         {},
         ""},
        {GorsLongRailsImporter(),
         "NAKL",
         {{"type", "2"}},
         "select l.start_km, coalesce(l.ekasui_road_id, 0), count(*) from apr_long_rails l join apr_long_rails_period "
         "p on p.id = l.apr_long_rails_period_id where p.adm_way_id = 11 group by 1, 2 order by 1",
         {},
         "|2"},
    };
}
} // namespace

TEST_F(GorsEntityImport, EachRoadsPackageReplacesOnlyItsOwnStretchOfAWayBothHold)
{
    // Way 100 - 1 runs through road 1 up to km 5 and through road 2 from there on.
    SplitWay11BetweenRoads1And2();
    for (const VRoadStretchCase& test : RoadStretchCases())
    {
        SCOPED_TRACE(test.file);
        const auto import = [&](const char* road, const std::vector<int>& kms)
        { ImportKilometres(test.importer, test.file, test.values, road, kms); };
        // The rows of the kilometres, each on its own road's stretch.
        const auto own = [&](const std::vector<int>& kms)
        {
            std::vector<std::string> rows;
            for (const int km : kms)
                rows.push_back(std::to_string(km) + "|0" + test.each);
            return rows;
        };
        import("1", {1, 3});
        import("2", {10, 12});
        EXPECT_EQ(Rows(test.query), own({1, 3, 10, 12}));
        // Road 1's package again replaces road 1's rows alone.
        import("1", {2});
        EXPECT_EQ(Rows(test.query), own({2, 10, 12}));
        EXPECT_EQ(Refusals(), std::vector<std::string>{});
    }
}

TEST_F(GorsEntityImport, ARoadsRowOnAnotherRoadsStretchIsItsOwnToReplaceByItsPackageAgain)
{
    // Way 100 - 1 runs through road 1 up to km 5 and through road 2 from there on; road 2's package stored rows at
    // km 10 and 12, and of repairs a user made a project of his own at km 15 (no package's id).
    SplitWay11BetweenRoads1And2();
    const std::string roadOne = Rows("select id from adm_road where code = '1'").at(0);
    for (const VRoadStretchCase& test : RoadStretchCases())
    {
        SCOPED_TRACE(test.file);
        const auto import = [&](const char* road, const std::vector<int>& kms)
        { ImportKilometres(test.importer, test.file, test.values, road, kms); };
        import("2", {10, 12});
        for (const std::string& row : test.usersRows)
            Exec(row);
        const std::vector<std::string> others =
            test.usersRows.empty() ? std::vector<std::string>{"10|0", "12|0"}
                                   : std::vector<std::string>{"10|0", "12|0", "15|0"};
        const auto with = [&](std::vector<std::string> own)
        {
            own.insert(own.end(), others.begin(), others.end());
            for (std::string& row : own)
                row += test.each;
            std::sort(own.begin(), own.end(), [](const std::string& a, const std::string& b)
                      { return std::stoi(a) < std::stoi(b); });
            return own;
        };
        // Road 1's package with a row on road 2's stretch, twice, then with that row moved: its row is marked with
        // road 1, kept once and moved, road 2's rows and the user's as they were.
        import("1", {2, 8});
        EXPECT_EQ(Rows(test.query), with({"2|0", "8|" + roadOne}));
        import("1", {2, 8});
        EXPECT_EQ(Rows(test.query), with({"2|0", "8|" + roadOne}));
        import("1", {2, 9});
        EXPECT_EQ(Rows(test.query), with({"2|0", "9|" + roadOne}));
        for (const std::string& told : Refusals())
            EXPECT_NE(told.rfind("E|", 0), 0u) << told;
    }
}

TEST_F(GorsEntityImport, ARowOnAnotherRoadsStretchIsWarnedOfBySpeedsAsByCategories)
{
    // Way 100 - 1 runs through road 1 up to km 5 and through road 2 from there on; road 2's package gives a row on
    // its own stretch and one on road 1's.
    SplitWay11BetweenRoads1And2();
    struct Case
    {
        const VGorsImporter& importer;
        const char* file;
        VGorsRow values;
        const char* taken;
    };
    const Case cases[] = {
        {GorsWayCategoryImporter(), "CAT", {{"cat", "3"}}, "I|-1|Импортировано категорий пути: 2 из 2"},
        {GorsSpeedImporter(),
         "VUS",
         {{"vpass", "120"}, {"vgr", "80"}, {"vpor", "60"}, {"vsaps", "200"}},
         "I|-1|Импортировано скоростей: 4 из 4"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.file);
        std::vector<VGorsRow> rows;
        for (const char* km : {"10", "2"})
        {
            VGorsRow row = Way("100", "1", {{"begin_km", km}, {"begin_m", "300"}, {"end_km", km}, {"end_m", "900"}});
            row.insert(row.end(), test.values.begin(), test.values.end());
            rows.push_back(row);
        }
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, test.file, rows, VGorsPackageOptions{1000, "3.1", "2"});
        --context.importNumber;
        Run(test.importer);
        EXPECT_EQ(Refusals(),
                  std::vector<std::string>{"W|-7|Путь 1 направления 100: строка от км 2 м 300 начинается на "
                                           "участке дороги 1 и записана рядом с данными этой дороги"});
        EXPECT_EQ(LastInfo(), test.taken);
    }
}

TEST_F(GorsEntityImport, ARowTheDatabaseRefusesKeepsTheStoredRowsItWasToReplace)
{
    for (const int way : {11, 21})
    {
        const std::string period = std::to_string(way * 10);
        Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (" + period + ", " +
             std::to_string(way) + ", '2000-01-01')");
        Exec("insert into apr_waycat (apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) values "
             "(" +
             period + ", 90, 0, 91, 0, 1)");
    }
    // Way 100 - 1's one row ends before it begins, which the database refuses; the quoted way's row is taken.
    WriteGorsRows(
        folder, "CAT",
        {Way("100", "1", {{"begin_km", "9"}, {"begin_m", "0"}, {"end_km", "8"}, {"end_m", "0"}, {"cat", "3"}}),
         Way(QuotedDirection, QuotedWay,
             {{"begin_km", "1"}, {"begin_m", "0"}, {"end_km", "2"}, {"end_m", "0"}, {"cat", "3"}})});
    Run(GorsWayCategoryImporter());
    EXPECT_EQ(Rows("select p.adm_way_id, c.start_km, c.enu_waycat_id from apr_waycat c join apr_waycat_period p on "
                   "p.id = c.apr_waycat_period_id order by p.adm_way_id"),
              (std::vector<std::string>{"11|90|1", "21|1|3"}));
    const std::vector<std::string> refusals = Refusals();
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0].rfind("E|-32766|", 0), 0u) << refusals[0];
    EXPECT_EQ(refusals[1], "E|-32766|Путь 1 направления 100: данные таблицы APR_WAYCAT не заменены, прежние сохранены");
    EXPECT_EQ(LastInfo(), "I|-1|Импортировано категорий пути: 1 из 2, не заменено из-за отказа базы данных: 1 "
                          "(прежние данные сохранены)");
    EXPECT_EQ(context.keptStored, 1);
}

TEST_F(GorsEntityImport, ARunKilledWhileItLooksUpThePeriodsAheadLeavesNoPeriodAndNoRow)
{
    const auto row = [](const char* direction, const char* way) {
        return Way(direction, way,
                   {{"begin_km", "1"}, {"begin_m", "0"}, {"end_km", "2"}, {"end_m", "0"}, {"cat", "4"}});
    };
    WriteGorsRows(folder, "CAT", {row("100", "1"), row(QuotedDirection, QuotedWay)});
    // The run commits after every row; the quoted way's new period waits for the one that this test holds of its
    // key, after the period of way 100 - 1 was made ahead of the rows, and the run is killed there.
    context.commitCadence = 1;
    const bool blocked = RunKilledWhileHolding(
        "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (21, '1970-01-01', '9999-12-31')",
        [&](const boost::shared_ptr<VIBDatabase>& own)
        {
            context.database = own;
            Run(GorsWayCategoryImporter());
        },
        [&] { return AnotherConnectionRuns("insert into APR_WAYCAT_PERIOD"); });
    ASSERT_TRUE(blocked) << "the run reached the quoted way's period";
    EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"0"});

    context.commitCadence = 10000;
    --context.importNumber;
    Run(GorsWayCategoryImporter());
    EXPECT_EQ(Rows("select p.adm_way_id, c.start_km from apr_waycat c join apr_waycat_period p on p.id = "
                   "c.apr_waycat_period_id order by 1"),
              (std::vector<std::string>{"11|1", "21|1"}));
    EXPECT_EQ(LastInfo(), "I|-1|Импортировано категорий пути: 2 из 2");
}

TEST_F(GorsEntityImport, AConnectionLostWhileThePeriodsAreLookedUpAheadEndsTheRunWithItsMessageAndStoresNothing)
{
    WriteGorsRows(
        folder, "CAT",
        {Way("100", "1", {{"begin_km", "1"}, {"begin_m", "0"}, {"end_km", "2"}, {"end_m", "0"}, {"cat", "4"}}),
         Way(QuotedDirection, QuotedWay,
             {{"begin_km", "1"}, {"begin_m", "0"}, {"end_km", "2"}, {"end_m", "0"}, {"cat", "4"}})});
    const auto own = ConnectAnother();
    VIBDataHandlerParameter connection;
    VIBTransaction reading;
    own->StartTransaction(reading);
    own->ExecuteQuery(reading, "select current_connection from rdb$database", connection);
    const std::string id = std::to_string(connection.GetField(0, 0).GetInt());
    own->Commit(reading);
    context.database = own;
    // The quoted way's new period waits for the one that this test holds of its key, after the period of way
    // 100 - 1 was made ahead of the rows; the server ends the run's connection there.
    VIBTransaction hold;
    database->StartTransaction(hold);
    database->ExecuteImmediate(
        hold,
        "insert into apr_waycat_period (adm_way_id, start_date, end_date) values (21, '1970-01-01', '9999-12-31')");
    progress = std::make_unique<VImportCounter>();
    VTestThread worker([this] { RunGorsImporter(context, *progress, GorsWayCategoryImporter()); });
    const bool reached = WaitFor([this] { return AnotherConnectionRuns("insert into APR_WAYCAT_PERIOD"); },
                                 std::chrono::seconds(120), std::chrono::milliseconds(20));
    Exec("delete from mon$attachments where mon$attachment_id = " + id);
    database->Rollback(hold);
    worker.Join();
    ASSERT_TRUE(reached) << "the run reached the quoted way's period";
    EXPECT_EQ(Rows("select count(*) from apr_waycat_period"), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from apr_waycat"), std::vector<std::string>{"0"});
    EXPECT_NE(context.Summary().find(L"Категория пути"), std::wstring::npos) << WStringToUtf8(context.Summary());
    EXPECT_EQ(context.Summary().find(L"Импортировано"), std::wstring::npos) << WStringToUtf8(context.Summary());
    context.database = database;
}
