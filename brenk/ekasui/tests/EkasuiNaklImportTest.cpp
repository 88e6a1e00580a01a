// The EKASUI driver's runs of NAKL.xml (bolt slots and long rail strings) on the ways of one direction over the
// suite's database on the real server: a full import again and an update in place, a file changed during the run,
// the round trips and the statements a way and a first run cost, and the audit rows of refused rows.

#include "brenk/ekasui/tests/EkasuiImportFixture.h"

#include "brenk/ekasui/EkasuiEntityImport.h"
#include "brenk/ekasui/EkasuiImportStructure.h"
#include "brenk/ekasui/EkasuiRoadColumns.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "brenk/passport/SrvCodes.h"
#include "brenk/passport/VXmlRowStream.h"

#include <malloc.h>
#include <set>

namespace
{
std::vector<bool> OnlySlot(std::size_t slot)
{
    std::vector<bool> checked(27, false);
    checked[slot] = true;
    return checked;
}

const char* const CodesQuery = "select id || ' ' || ekasui_id || ' ' || adm_way_id from adm_ekasui_code order by id";
const char* const CurvesQuery =
    "select id || ' ' || curve_id || ' ' || adm_ekasui_code_id from apr_ekasui_curve order by id";

// The tables of NAKL.xml and the audit emptied, and the road 17 with the direction 100 of the given count of ways,
// coded 1 on: where the NAKL tests below start.
void StartOnWays(int ways)
{
    VSuiteDatabase::Instance().Run(
        {"delete from srv_report", "delete from srv_ekasui", "delete from apr_boltslot", "delete from apr_long_rails",
         "delete from apr_boltslot_period", "delete from apr_long_rails_period", "delete from adm_direction",
         "delete from adm_road",
         "insert into adm_road (code, name, start_date) values ('17', 'Московская', '2000-01-01')",
         "insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
         "execute block as declare w integer = 1; declare n integer = " + std::to_string(ways) +
             "; begin while (w <= n) do begin insert into adm_way (adm_direction_id, code) select id, :w from "
             "adm_direction where code = '100'; w = w + 1; end end"});
}

// A row of NAKL.xml on the way of the direction 100 at the kilometre after step, of the norm that step gives
// (a bolt slot of either norm or a long rail string), its change stamp from its id.
VGorsRow NaklRow(const std::string& way, int id, int step)
{
    return {{"SITEID", "17"},
            {"UP_NOM", "100"},
            {"PUT_NOM", way},
            {"NAKLID", std::to_string(id)},
            {"BEGIN_KM", std::to_string(step + 1)},
            {"BEGIN_M", "0"},
            {"END_KM", std::to_string(step + 1)},
            {"END_M", "900"},
            {"TYPE", std::to_string(step % 3)},
            {"ROWSTAMP", std::to_string(5400000000LL + id)}};
}

// The package of the direction 100, its ways and NAKL.xml of the rows.
void WriteNaklPackage(const std::filesystem::path& folder, const std::vector<VGorsRow>& ways,
                      const std::vector<VGorsRow>& rows)
{
    WriteEkasuiRows(folder / "UP.xml", "UP", {Directions.front()}, "2024-05-01T10:20:30");
    WriteEkasuiRows(folder / "WAY.XML", "WAY", ways);
    WriteEkasuiRows(folder / "NAKL.xml", "NAKL", rows);
}

// The way 1 of the direction 100 and the package of six rows of NAKL.xml on it: four bolt slots and two long rail
// strings.
void StartOnAWayOfSixRows(const std::filesystem::path& folder)
{
    StartOnWays(1);
    std::vector<VGorsRow> rows;
    for (int step = 0; step < 6; ++step)
        rows.push_back(NaklRow("1", 100 + step, step));
    WriteNaklPackage(folder, {{{"UP_NOM", "100"}, {"NOM", "1"}, {"SITEID", "17"}}}, rows);
}

// NAKL.xml of the folder read whole as the driver reads it ahead for both of its importers, its rows kept below the
// bound.
VEkasuiWholeFile ReadNaklWhole(const std::filesystem::path& folder, std::uintmax_t keptBound)
{
    const VEkasuiEntity& entity = *[]
    {
        for (const VEkasuiImporter& importer : EkasuiImporters())
            if (importer.readsWhole != nullptr && importer.readsWhole().file == L"NAKL.xml")
                return &importer.readsWhole();
        throw std::logic_error("no importer reads NAKL.xml whole");
    }();
    return ReadEkasuiFileWhole(platform::ToWide(folder),
                               {entity.file, entity.root, entity.row, entity.wayAttribute, entity.filterAttribute}, {},
                               2, keptBound);
}
} // namespace

TEST_F(EkasuiImport, AFullImportAgainUpdatesInPlaceWhatOtherRowsReferTo)
{
    AddKitRoad();
    WriteKitPackage(EkasuiTestPackageRows());
    Context(L"bpd_17_2024-05-01", false);
    Run(EkasuiImporters());
    const auto codes = Rows(CodesQuery);
    const auto curves = Rows(CurvesQuery);
    ASSERT_EQ(codes.size(), 4u);
    ASSERT_EQ(curves.size(), 4u);
    EXPECT_EQ(Rows("select s.code || p.code || ' ' || w.code || ' ' || w.enu_way_type_id from stw_way w join stw_park "
                   "p on p.id = w.stw_park_id join adm_station s on s.id = p.adm_station_id order by 1"),
              (std::vector<std::string>{"12345601 1 2", "12345601 2 8"}));
    // The first run stamps the package's version: its counts saw what the importers committed.
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'up'"),
              std::vector<std::string>{"2024-05-01T10:20:30"});

    // The way codes alone: the curves that refer to them stay, with their ids.
    Context(L"bpd_17_2024-05-01", false);
    Run(EkasuiImporters(), OnlySlot(23));
    EXPECT_EQ(Rows(CodesQuery), codes);
    EXPECT_EQ(Rows(CurvesQuery), curves);

    // The whole package again, a station way's kind changed: updated in place, nothing refused, every row counted.
    VEkasuiTestPackage changed;
    changed.stationWayType = "Прочий";
    WriteKitPackage(EkasuiTestPackageRows(changed));
    Context(L"bpd_17_2024-05-01", false);
    const auto boxes = Run(EkasuiImporters());
    ASSERT_FALSE(boxes.empty());
    const wxString summary = boxes.back().message;
    for (const wchar_t* line : {L" \u2022 кодов пути ЕКАСУИ: 4 из 4\n", L" \u2022 кривых ЕКАСУИ: 4 из 4\n",
                                L" \u2022 парков: 1 из 1\n", L"     \u2022 добавлено фиктивных парков: 1 из 1\n",
                                L"     \u2022 путей: 2 из 2\n", L"     \u2022 стрелок: 2 из 2\n"})
        EXPECT_NE(summary.find(line), wxString::npos) << WStringToUtf8(line) << "\n" << summary;
    EXPECT_EQ(Rows("select count(*) from srv_report where import_num = 3 and code_bug = -32766"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select w.code || ' ' || w.enu_way_type_id from stw_way w order by 1"),
              (std::vector<std::string>{"1 8", "2 8"}));
    EXPECT_EQ(Rows(CodesQuery), codes);
    EXPECT_EQ(Rows("select count(*) from apr_ekasui_curve"), std::vector<std::string>{"4"});
    // The closing line counts what the database holds once the importers have ended.
    const std::string directions = Rows("select count(*) from adm_direction").front();
    const std::string ways = Rows("select count(*) from adm_way").front();
    EXPECT_EQ(Rows("select description from srv_report where import_num = 3 and description starting with "
                   "'Использовано'"),
              std::vector<std::string>{"Использовано направлений (включая станции и парки): " + directions +
                                       " из 2; путей: " + ways + " из 4"});
}

TEST_F(EkasuiImport, AnUpdateTakesOnlyRowsChangedAtAFullDateAfterTheStoredVersion)
{
    AddKitRoad();
    auto rows = EkasuiTestPackageRows();
    WriteKitPackage(rows);
    Context(L"bpd_17_2024-05-01", false);
    Run(EkasuiImporters());

    // Every curve of the update has a new radius; only the one of a full date and time after the stored version is
    // taken, the others are said to lack it.
    const std::optional<std::string> dates[] = {std::nullopt, "abc", "2024-06", "2024-06-01T00:00:00"};
    std::vector<VGorsRow> curves;
    for (std::size_t i = 0; i < rows["CURVES"].size(); ++i)
    {
        VGorsRow row = EkasuiUpdateRows({rows["CURVES"][i]}, dates[i]).front();
        for (auto& [name, value] : row)
            if (name == "R")
                value = "700";
        curves.push_back(row);
    }
    rows["CURVES"] = curves;
    // The package is an update package as a whole.
    for (const char* entity : {"UP", "WAY", "STR"})
        rows[entity] = EkasuiUpdateRows(rows[entity], "2024-06-01T00:00:00");
    WriteKitPackage(rows, "2024-06-02T00:00:00");
    Context(L"bpd_17_2024-06-02", true);
    Run(EkasuiImporters(), OnlySlot(24));
    EXPECT_EQ(Rows("select curve_id || ' ' || cast(radius as integer) from apr_ekasui_curve order by curve_id"),
              (std::vector<std::string>{"A-1/1 650", "A-1/2 650", "A-2/1 650", "A-2/2 700"}));
    EXPECT_EQ(Rows("select type_bug || ' ' || description from srv_report where import_num = 2 and code_bug = -7 "
                   "order by id"),
              (std::vector<std::string>{"W Неполная дата изменения записи (HRONODATE): «NULL». Запись не загружена.",
                                        "W Неполная дата изменения записи (HRONODATE): «abc». Запись не загружена.",
                                        "W Неполная дата изменения записи (HRONODATE): «2024-06». Запись не "
                                        "загружена."}));
}

TEST_F(EkasuiImport, AnEntityFileThatChangesDuringTheImportChangesNothingOfThePackageThatWasChecked)
{
    VSuiteDatabase::Instance().Run(
        {"insert into adm_direction (code, name, enu_dir_type_id) values ('100', 'Главное', 0)",
         "insert into adm_road (code, name, start_date) values ('17', 'Московская', '2000-01-01')"});
    const std::filesystem::path nakl = folder / "NAKL.xml";
    // 300 bolt-hole sections of way 100-1 with their source ids, each at the kilometre of its source id plus the
    // shift.
    const auto write = [&nakl](int shift)
    {
        std::vector<VGorsRow> rows;
        for (int id = 1; id <= 300; ++id)
        {
            const std::string km = std::to_string(id + shift);
            rows.push_back({{"SITEID", "17"},
                            {"UP_NOM", "100"},
                            {"PUT_NOM", "1"},
                            {"NAKLID", std::to_string(id)},
                            {"BEGIN_KM", km},
                            {"BEGIN_M", "0"},
                            {"END_KM", km},
                            {"END_M", "500"},
                            {"TYPE", "0"}});
        }
        WriteEkasuiRows(nakl, "NAKL", rows);
    };
    const auto stored = [this] { return Rows("select count(*) || ' ' || sum(start_km - bpd_id) from apr_boltslot"); };
    const auto cutInHalf = [&nakl] { std::filesystem::resize_file(nakl, std::filesystem::file_size(nakl) / 2); };
    struct Case
    {
        const char* name;
        // Before the run, and once the import has started.
        std::function<void()> package;
        std::function<void()> meanwhile;
        std::vector<std::string> rows;
        std::wstring summaryLine;
    };
    const Case cases[] = {
        {"cut while it runs",
         [&] { write(1000); },
         cutInHalf,
         {"300 300000"},
         L" \u2022 диаметров отверстий: 300 из 300\n"},
        {"overwritten while it runs",
         [&] { write(1000); },
         [&] { write(2000); },
         {"300 300000"},
         L" \u2022 диаметров отверстий: 300 из 300\n"},
        {"cut in the package",
         [&]
         {
             write(1000);
             cutInHalf();
         },
         [] {},
         {"300 0"},
         L" \u2022 Файл NAKL.xml не загружен.\n"},
        // Read ahead by the driver to its end, which its closing tag lacks.
        {"cut at its end",
         [&]
         {
             write(1000);
             std::filesystem::resize_file(nakl, std::filesystem::file_size(nakl) - 4);
         },
         [] {},
         {"300 0"},
         L" \u2022 Файл NAKL.xml не загружен.\n"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        write(0);
        Context(L"bpd_17_2024-05-01", false);
        Run({BoltslotImporter}, OnlySlot(BoltslotImporter.slot));
        ASSERT_EQ(stored(), std::vector<std::string>{"300 0"});

        test.package();
        VEkasuiImporter changing = BoltslotImporter;
        changing.run = [&test](VEkasuiImportContext& context, VIBTransaction& transaction)
        {
            test.meanwhile();
            BoltslotImporter.run(context, transaction);
        };
        Context(L"bpd_17_2024-05-01", false);
        const auto boxes = Run({changing}, OnlySlot(BoltslotImporter.slot));
        EXPECT_EQ(stored(), test.rows);
        ASSERT_FALSE(boxes.empty());
        EXPECT_NE(boxes.back().message.find(test.summaryLine), wxString::npos) << boxes.back().message;
    }
}

// Both importers of NAKL.xml (the bolt slots and the long rail strings) take its rows from one parse of the file in
// the run: the parsers are handed about the file once (its first piece again for the package's road check, and the
// small UP.xml and WAY.XML), where the count of its rows ahead and each importer's walk parsed it three times over;
// so does a file at the bound of the files whose rows a run keeps, while one above it is parsed by each importer
// itself. Every row is stored as before. The rows kept of the file take less than the file does, which the bound
// relies on.
TEST_F(EkasuiImport, BothImportersOfNaklXmlParseItOnceInARunOnlyBelowTheKeptBound)
{
    enum class VBound { Default, AtTheFile, BelowTheFile };
    for (const VBound bound : {VBound::Default, VBound::AtTheFile, VBound::BelowTheFile})
    {
        StartOnWays(1);
        std::vector<VGorsRow> rows;
        for (int step = 0; step < 1200; ++step)
            rows.push_back(NaklRow("1", step + 1, step));
        WriteNaklPackage(folder, {{{"UP_NOM", "100"}, {"NOM", "1"}, {"SITEID", "17"}}}, rows);
        const auto nakl = static_cast<std::size_t>(std::filesystem::file_size(folder / "NAKL.xml"));
        VEkasuiImportContext& context = Context(L"bpd_17_2024-05-01", false);
        if (bound != VBound::Default)
            context.keptFileBound = bound == VBound::AtTheFile ? nakl : nakl - 1;
        const std::size_t before = VXmlRowStream::FedToAll();
        Run(EkasuiImporters());
        const std::size_t fed = VXmlRowStream::FedToAll() - before;
        const std::string told = "NAKL.xml of " + std::to_string(nakl) + " characters, bound case " +
                                 std::to_string(static_cast<int>(bound));
        if (bound == VBound::BelowTheFile)
            EXPECT_GE(fed, 2 * nakl) << told;
        else
            EXPECT_LT(fed, nakl + nakl / 4) << told;
        EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) "
                       "|| ' ' || (select count(*) from apr_long_rails where enu_side_id = -1) from rdb$database"),
                  std::vector<std::string>{"800 800 400"})
            << told;
    }
    const VEkasuiWholeFile whole = ReadNaklWhole(folder, EkasuiKeptFileBound);
    ASSERT_TRUE(whole.kept) << WStringToUtf8(whole.error);
    EXPECT_LT(whole.kept->Bytes(), std::filesystem::file_size(folder / "NAKL.xml"));
}

// The bound holds the memory that the rows kept take, not only the file on disk: rows of many short attributes (six
// bytes each on disk, eight of a field and a byte of value kept), and rows that name attributes of their own (each
// name kept once, with its index), would keep more than the file takes. Read to that bound, the file keeps no more
// than it, measured on the heap, and is still counted whole.
TEST_F(EkasuiImport, RowsKeptOfAFileBelowTheBoundTakeNoMoreThanTheBound)
{
    for (const bool ownNames : {false, true})
    {
        std::vector<VGorsRow> rows;
        for (int step = 0; step < 1200; ++step)
        {
            rows.push_back(NaklRow("1", step + 1, step));
            for (char name = 'a'; name <= 'z'; ++name)
                rows.back().emplace_back(ownNames ? name + std::to_string(step) : std::string(1, name), "1");
        }
        WriteNaklPackage(folder, {{{"UP_NOM", "100"}, {"NOM", "1"}, {"SITEID", "17"}}}, rows);
        const std::uintmax_t nakl = std::filesystem::file_size(folder / "NAKL.xml");
        const std::size_t before = mallinfo2().uordblks;
        const VEkasuiWholeFile whole = ReadNaklWhole(folder, nakl);
        const std::size_t held = mallinfo2().uordblks - before;
        EXPECT_EQ(whole.error, L"");
        EXPECT_EQ(whole.rows, 1200u);
        EXPECT_LE(held, nakl) << "own names " << ownNames << ", rows kept " << (whole.kept != nullptr);
    }
}

// The round trips of a full import to the server that a way adds: NAKL.xml of the same rows on each way (bolt slots
// of both norms and a long rail string, each table on a period of the way that the import makes), on one way and on
// many ways of a direction that the database holds, each run over tables that hold none of its rows and again over
// the rows of that run, counted against each other in the same test. A way costs what its periods need (the way
// locked, its period made) and its row blocks: the first row of a period that the import made goes with the others,
// without a savepoint, a delete of the stored rows it has none of and a statement of its own, and the file's ways
// are entered, have their current periods read and are looked at from a transaction begun now together, ahead of
// the rows, whether the way lacks its period or has one.
TEST_F(EkasuiImport, AWayAddsToAFullImportOnlyTheRoundTripsOfItsPeriodsAndRows)
{
    constexpr int RowsAWay = 6;
    const auto requestsOf = [this](int ways, bool again)
    {
        StartOnWays(ways);
        std::vector<VGorsRow> wayRows;
        std::vector<VGorsRow> rows;
        for (int way = 1; way <= ways; ++way)
        {
            wayRows.push_back({{"UP_NOM", "100"}, {"NOM", std::to_string(way)}, {"SITEID", "17"}});
            for (int step = 0; step < RowsAWay; ++step)
                rows.push_back(NaklRow(std::to_string(way), way * 100 + step, step));
        }
        WriteNaklPackage(folder, wayRows, rows);
        if (again)
        {
            Context(L"bpd_17_2024-05-01", false);
            Run(EkasuiImporters());
        }
        Context(L"bpd_17_2024-05-01", false);
        const std::uint64_t before = database->Requests();
        const auto boxes = Run(EkasuiImporters());
        const std::uint64_t sent = database->Requests() - before;
        EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) "
                       "from rdb$database"),
                  std::vector<std::string>{std::to_string(ways * RowsAWay * 2 / 3) + " " +
                                           std::to_string(ways * RowsAWay / 3 * 2)});
        return static_cast<long long>(sent);
    };
    constexpr int Ways = 8;
    const long long one = requestsOf(1, false);
    const long long many = requestsOf(Ways, false);
    const long long oneAgain = requestsOf(1, true);
    const long long manyAgain = requestsOf(Ways, true);
    // The requests of both tables of NAKL.xml on a way (bolt slots and long rails): its two row blocks (6). The way
    // is found with the other ways of the file, its current periods read with theirs, the look at it before its
    // periods are made (whether another program holds it) goes with theirs, and its periods are made with theirs, a
    // few statements for them all (one look a way took 63 requests for the two tables, the way's own making of its
    // periods 18).
    constexpr long long AWay = 8;
    EXPECT_LE(many - one, (Ways - 1) * AWay) << one << " " << many;
    // What the run costs whatever its ways: the structure checked in one row of counts (not the names of every
    // index and road column), the statistics' table names read only for the tables written, and the station
    // import of a road without stations reading no parks, no station ways and no station objects (1,104 requests
    // when each was read, each row fetched then counted as a request), the road looked up by the checks and once at
    // each file's opening (not again for each stored version), the road column read once, and each table's row blocks
    // shaped from its prepared insert (about 160 requests before these three); each transaction ended without asking
    // the server for its number again (known from its start, asked only after a commit that retained it) and the
    // statistics' look after a step in one transaction (498 before these two); the audit rows of the files that the
    // package lacks sent together where they are committed (24 rows, 483 before), and the file's ways found with
    // their current periods in every table by one statement (472 before); the connection not asked whether it
    // still responds after each step that met no refused request (464 before). The look at the records of a way's
    // change before the run, whether the database has the last release's (one query in a transaction of its own),
    // adds 12 (432 before). The run's transactions share their prepared statements, and the road and the stored
    // versions are looked up through them, each text prepared once a run, not once an importer (444 before). The
    // rows left without their road are counted in the transaction that found the structure whole (356 before). Those
    // figures counted each statement's allocation, description and kind and a query's execution apart from the calls
    // that carry them to the server: counted as they reach it, the run cost 189 (each text prepared once an importer:
    // 201). The takes' looks at what other programs committed are statements of their own in the connection's kept
    // read-only transaction, which begin and end no transaction that writes: 196.
    constexpr long long AFirstRunOfOneWay = 196;
    EXPECT_LE(one, AFirstRunOfOneWay) << one;
    // The same package imported again finds each way's one current period read ahead, and the way is taken for the
    // rows written into it with the others, a few statements for them all: what a way adds is the delete of its
    // stored rows, its row blocks and the update of its code of WAY.xml in place (81 requests a way when each way
    // looked itself, 24 when each took itself for each table, each row fetched then counted as a request).
    constexpr long long AWayAgain = 14;
    EXPECT_LE(manyAgain - oneAgain, (Ways - 1) * AWayAgain) << oneAgain << " " << manyAgain;
}

// A first run of the same rows over a hundred ways without periods costs fewer round trips more than one way's run
// than a request a way: what goes with each way goes with a few dozen ways a statement (the file's ways found with
// their current periods, looked at from a transaction begun now, taken and given their periods in each table), and
// the rows of WAY.xml that give no id, one a way, are refused one after another, their audit rows past the first few
// sent together (each alone before: a request a way). Every row is stored, and every refusal.
TEST_F(EkasuiImport, AHundredNewWaysCostAFirstRunLessThanARequestAWay)
{
    constexpr int Stored = 600;
    const auto requestsOf = [this](int ways)
    {
        StartOnWays(ways);
        std::vector<VGorsRow> wayRows;
        std::vector<VGorsRow> rows;
        for (int way = 1; way <= ways; ++way)
        {
            wayRows.push_back({{"UP_NOM", "100"}, {"NOM", std::to_string(way)}, {"SITEID", "17"}});
            for (int step = 0; step < Stored / ways; ++step)
                rows.push_back(NaklRow(std::to_string(way), way * 1000 + step, step));
        }
        WriteNaklPackage(folder, wayRows, rows);
        Context(L"bpd_17_2024-05-01", false);
        const std::uint64_t before = database->Requests();
        Run(EkasuiImporters());
        const auto sent = static_cast<long long>(database->Requests() - before);
        EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) || "
                       "' ' || (select count(distinct adm_way_id) from apr_boltslot_period) from rdb$database"),
                  std::vector<std::string>{"400 400 " + std::to_string(ways)});
        const std::string refused = "select count(*) || ' ' || count(distinct adm_way_id) from srv_report where "
                                    "code_bug = " +
                                    std::to_string(srv_code::BadId);
        EXPECT_EQ(Rows(refused.c_str()), std::vector<std::string>{std::to_string(ways) + " " + std::to_string(ways)});
        return sent;
    };
    const long long one = requestsOf(1);
    const long long hundred = requestsOf(100);
    EXPECT_LT(hundred - one, 99) << "one way: " << one << ", a hundred: " << hundred;
}

// What a first run asks of the server once whatever the number of its importers, and what it prepares only for
// rows that need it: the package's road is looked up once (the package check and each importer named it at its start
// and at its stored version, a dozen look-ups in a run of NAKL.xml), the road column of the entity files' tables is
// read once (the driver found the structure whole; each entity file read it again), the kilometre length is stored
// in one statement (not counted first), the directions and ways of the summary are counted in one query, a road
// without stations reads no parks and prepares neither the parks' nor the station ways' insert, and the audit rows of
// the files that the package lacks go together where they are committed. Counted in the SQL trace of the run against
// the importers that started on the road.
TEST_F(EkasuiImport, AFirstRunAsksForItsRoadOnceAFileAndPreparesNoInsertThatNoRowNeeds)
{
    StartOnWays(2);
    std::vector<VGorsRow> rows;
    for (int way = 1; way <= 2; ++way)
        for (int step = 0; step < 6; ++step)
            rows.push_back(NaklRow(std::to_string(way), way * 100 + step, step));
    WriteNaklPackage(
        folder,
        {{{"UP_NOM", "100"}, {"NOM", "1"}, {"SITEID", "17"}}, {{"UP_NOM", "100"}, {"NOM", "2"}, {"SITEID", "17"}}},
        rows);
    Context(L"bpd_17_2024-05-01", false);
    const VLogCapture log;
    Run(EkasuiImporters());
    const std::vector<std::string> sql = log.Texts(LogLevelSql);
    const auto count = [&sql](const std::string& part)
    {
        return std::count_if(sql.begin(), sql.end(),
                             [&part](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    const std::vector<std::string> info = log.Texts(LogLevelInfo);
    const auto started = std::count_if(info.begin(), info.end(),
                                       [](const std::string& line) { return line.ends_with(": полный импорт"); });
    // The bolt slots, the long rails, the ways' codes, the parks and the station ways.
    EXPECT_GE(started, 5);
    // Once for the checks and once as each importer opens its file (a road deleted meanwhile refuses the file).
    EXPECT_EQ(count("from adm_road where code = ?"), 1 + started);
    EXPECT_EQ(count("rdb$field_name = 'EKASUI_ROAD_ID'"), 1);
    EXPECT_EQ(count("count(id) from adm_"), 1);
    EXPECT_EQ(count("srv_options"), 1);
    EXPECT_EQ(count("INSERT INTO stw_park"), 0);
    EXPECT_EQ(count("INSERT INTO stw_way"), 0);
    EXPECT_EQ(count("from stw_park"), 0);
    // The audit rows of the files that the package lacks wait for the next worker and go together, not each alone:
    // none goes through the prepared insert (24 before, then the kilometres' and the administrative structure's, each
    // committed alone after its line).
    EXPECT_EQ(count("'E', -2, "), 0);
    EXPECT_EQ(Rows("select count(*) from srv_report where code_bug = -2"), std::vector<std::string>{"24"});
    EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) || ' ' "
                   "|| (select count(*) from srv_ekasui where ekasui_ver <> '') from rdb$database"),
              std::vector<std::string>{"8 8 6"});
}

// Rows that the file refuses one after another (a kilometre that is no number) have their audit rows past the first
// few sent together before the next row that goes on, and at the file's end: twice as many such rows, half amid the
// rows that go in and half after them, cost a few requests more (one request a row before), and every refusal is
// stored, in the file's order.
TEST_F(EkasuiImport, RowsRefusedOneAfterAnotherSendTheirAuditRowsTogether)
{
    const auto requestsOf = [this](int refused)
    {
        StartOnWays(1);
        std::vector<VGorsRow> rows;
        for (int step = 0; step < 6; ++step)
            rows.push_back(NaklRow("1", 100 + step, step));
        // The bolt slots' importer tells its rows first, then the long rails' (TYPE 2), each in the file's order.
        std::vector<std::string> told;
        std::vector<std::string> longRails;
        for (int i = 0; i < refused; ++i)
        {
            VGorsRow row = NaklRow("1", 200 + i, i % 6);
            const std::string km = "km" + std::to_string(i);
            for (auto& [name, value] : row)
                if (name == "BEGIN_KM")
                    value = km;
            rows.insert(i < refused / 2 ? rows.begin() + 3 + i : rows.end(), row);
            (i % 3 == 2 ? longRails : told).push_back(km);
        }
        told.insert(told.end(), longRails.begin(), longRails.end());
        WriteNaklPackage(folder, {{{"UP_NOM", "100"}, {"NOM", "1"}, {"SITEID", "17"}}}, rows);
        Context(L"bpd_17_2024-05-01", false);
        const std::uint64_t before = database->Requests();
        Run(EkasuiImporters());
        const std::uint64_t sent = database->Requests() - before;
        EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) "
                       "from rdb$database"),
                  std::vector<std::string>{"4 4"});
        std::vector<std::string> stored;
        for (const std::string& line : Rows("select description from srv_report where description containing "
                                            "'Направление-путь' order by id"))
            for (const std::string& km : told)
                if (line.find(km + " ") != std::string::npos)
                    stored.push_back(km);
        EXPECT_EQ(stored, told);
        return static_cast<long long>(sent);
    };
    const long long some = requestsOf(60);
    const long long twice = requestsOf(120);
    // The refused rows of each importer past its first few in blocks of the statement batch.
    EXPECT_LE(twice - some, 8) << some << " " << twice;
}

// A way named by the rows of a file in two spellings that the database takes as one way's codes (a code with
// trailing blanks): the rows of both are the way's, and the rows that the import wrote under the one spelling are
// never emptied as stored rows when the other spelling's first row meets the period that the import made.
TEST_F(EkasuiImport, AWayNamedInTwoSpellingsKeepsTheRowsOfBoth)
{
    for (const char* spelling : {"1 ", "1  "})
    {
        StartOnWays(1);
        std::vector<VGorsRow> rows;
        for (int step = 0; step < 12; ++step)
            rows.push_back(NaklRow(step < 6 ? std::string("1") : std::string(spelling), 100 + step, step));
        WriteNaklPackage(folder, {{{"UP_NOM", "100"}, {"NOM", "1"}}}, rows);
        Context(L"bpd_17_2024-05-01", false);
        Run(EkasuiImporters());
        EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) || "
                       "' ' || (select count(*) from adm_way) from rdb$database"),
                  std::vector<std::string>{"8 8 1"})
            << "[" << spelling << "]";
    }
}

// Another program that takes no lock commits the first long rails period of a way after the import's transaction
// began: the import takes the way ahead for its bolt slots and for its long rails, each table apart, so that the
// way's long rails are refused as made meanwhile and the way keeps that one current period; its bolt slots go in.
TEST_F(EkasuiImport, ALongRailsPeriodMadeMeanwhileRefusesTheWaysLongRailsAloneThoughItsBoltSlotsTookTheWay)
{
    StartOnAWayOfSixRows(folder);
    VEkasuiImporter changing = BoltslotImporter;
    changing.run = [](VEkasuiImportContext& context, VIBTransaction& transaction)
    {
        VSuiteDatabase::Instance().Run({"insert into apr_long_rails_period (adm_way_id, start_date, end_date) select "
                                        "id, '2010-01-01', '9999-12-31' from adm_way"});
        BoltslotImporter.run(context, transaction);
    };
    Context(L"bpd_17_2024-05-01", false);
    Run({changing}, OnlySlot(BoltslotImporter.slot));
    EXPECT_EQ(Rows("select cast(start_date as varchar(10)) from apr_long_rails_period"),
              std::vector<std::string>{"2010-01-01"});
    EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) from "
                   "rdb$database"),
              std::vector<std::string>{"4 0"});
}

// The package's road deleted by another program after the checks, before the importer of the bolt slots: the file
// is refused as of a road that the database lacks, and none of its rows is stored under the road that is gone.
TEST_F(EkasuiImport, ARoadDeletedByAnotherProgramDuringTheRunRefusesTheFilesThatFollow)
{
    StartOnAWayOfSixRows(folder);
    Context(L"bpd_17_2024-05-01", false);
    std::vector<VEkasuiImporter> importers{
        DirectionWriter(L"ImportRoadGone", [](VEkasuiImportContext&, VIBTransaction&)
                        { VSuiteDatabase::Instance().Run({"delete from adm_road where code = '17'"}); })};
    for (const VEkasuiImporter& importer : EkasuiImporters())
        importers.push_back(importer);
    Run(importers);
    const std::vector<std::string> audit = Audit();
    std::string lines;
    for (const std::string& line : audit)
        lines += line + "\n";
    EXPECT_EQ(Rows("select count(*) from apr_boltslot"), std::vector<std::string>{"0"});
    EXPECT_NE(lines.find("отсутствуют дорога с номером 17"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("FOREIGN KEY"), std::string::npos) << lines;
}

// What the second step of a first run of NAKL.xml (the long rails after the bolt slots, each in a transaction of its
// own) costs, counted against the run of the bolt slots alone over the same package in the same test: its round trips
// to the server, the statements the server compiles for it and the transactions it begins. The texts that every step
// sends alike are compiled once a run, not once a step: the audit writer's insert, kept between the steps' writers,
// and the look's lock of the ways, prepared at its first execution (run directly by the first look and prepared by the
// second before); the character set of the rows' text columns is known to the connection after its first look-up
// (asked again by each step). What is left is the step's own: its table's insert, its ways ahead and their take, its
// row blocks, its transaction and its look at the ways, and its commit.
TEST_F(EkasuiImport, ASecondStepCompilesOnlyTheTextsOfItsOwnTable)
{
    struct VCost
    {
        long long requests = 0;
        long long compilations = 0;
        long long transactions = 0;
    };
    const auto costOf = [this](const std::vector<bool>& checked, const std::string& stored)
    {
        StartOnAWayOfSixRows(folder);
        Context(L"bpd_17_2024-05-01", false);
        const std::uint64_t requests = database->Requests();
        const std::uint64_t compilations = database->Compilations();
        const std::uint64_t transactions = database->TransactionsStarted();
        Run(EkasuiImporters(), checked);
        const VCost cost{static_cast<long long>(database->Requests() - requests),
                         static_cast<long long>(database->Compilations() - compilations),
                         static_cast<long long>(database->TransactionsStarted() - transactions)};
        EXPECT_EQ(Rows("select (select count(*) from apr_boltslot) || ' ' || (select count(*) from apr_long_rails) "
                       "from rdb$database"),
                  std::vector<std::string>{stored});
        return cost;
    };
    std::vector<bool> both = OnlySlot(BoltslotImporter.slot);
    both[LongRailImporter.slot] = true;
    const VCost one = costOf(OnlySlot(BoltslotImporter.slot), "4 0");
    const VCost two = costOf(both, "4 4");
    // Counted before these texts were compiled once a run: 30 requests, 7 compilations.
    EXPECT_LE(two.requests - one.requests, 26) << one.requests << " " << two.requests;
    EXPECT_LE(two.compilations - one.compilations, 5) << one.compilations << " " << two.compilations;
    EXPECT_LE(two.transactions - one.transactions, 2) << one.transactions << " " << two.transactions;
}

// The rows that the last release stored without their road are looked for in the tables that the run writes alone.
// A speed of a source id without a road is no work of a run of the bolt slots: the run costs what the same run costs
// on a database without it (its round trips, its compilations, its transactions, counted in the same test), tells
// nothing of it and leaves it to a run that writes speeds. A bolt slot without its road is the run's: the marking
// gives it and the speed the road of the one road whose versions are stored, and the summary tells both.
TEST_F(EkasuiImport, RowsWithoutTheirRoadAreLookedForOnlyInTheTablesThatTheRunWrites)
{
    struct VCost
    {
        long long requests = 0;
        long long compilations = 0;
        long long transactions = 0;
        bool operator==(const VCost&) const = default;
    };
    // The speeds and their period go with the ways at the next start; a failed expectation leaves none behind.
    struct VSpeedsRemoved
    {
        ~VSpeedsRemoved() { VSuiteDatabase::Instance().Run({"delete from apr_speed_period where id = 9401"}); }
    } removed;
    const auto start = []
    {
        VSuiteDatabase::Instance().Run(
            {"delete from apr_speed_period where id = 9401",
             "insert into srv_ekasui (adm_road_id, entity, ekasui_ver) select id, 'up', '2024-01-15T00:00:00' from "
             "adm_road where code = '17'"});
    };
    const auto withoutRoad = [](const char* table, const char* period)
    {
        VSuiteDatabase::Instance().Run(
            {std::string("insert into ") + table + "_period (id, adm_way_id, start_date) select " + period +
                 ", id, '2000-01-01' from adm_way",
             std::string("insert into ") + table + " (" + table + "_period_id, start_km, start_m, end_km, end_m, " +
                 (std::string(table) == "apr_speed" ? "speed1" : "enu_norma_diameter_id") + ", bpd_id) values (" +
                 period + ", 40, 0, 41, 0, 1, 9401)"});
    };
    const auto run = [this](VCost& cost)
    {
        Context(L"bpd_17_2024-05-01", false);
        const std::uint64_t requests = database->Requests();
        const std::uint64_t compilations = database->Compilations();
        const std::uint64_t transactions = database->TransactionsStarted();
        const std::vector<VShownDialog> boxes = Run(EkasuiImporters(), OnlySlot(BoltslotImporter.slot));
        cost = {static_cast<long long>(database->Requests() - requests),
                static_cast<long long>(database->Compilations() - compilations),
                static_cast<long long>(database->TransactionsStarted() - transactions)};
        return boxes.empty() ? std::wstring() : boxes.back().message.ToStdWstring();
    };
    const auto speedRoad = [this]
    { return Rows("select coalesce(ekasui_road_id, 0) from apr_speed where bpd_id = 9401"); };

    // The first run of the connection learns what it keeps for every later one (the character sets).
    VCost bare;
    for (int first = 0; first < 2; ++first)
    {
        StartOnAWayOfSixRows(folder);
        start();
        run(bare);
    }
    StartOnAWayOfSixRows(folder);
    start();
    withoutRoad("apr_speed", "9401");
    VCost beside;
    const std::wstring told = run(beside);
    EXPECT_EQ(beside, bare) << bare.requests << " " << bare.compilations << " " << bare.transactions << " / "
                            << beside.requests << " " << beside.compilations << " " << beside.transactions;
    EXPECT_EQ(told.find(L"до столбца дороги"), std::wstring::npos) << WStringToUtf8(told);
    EXPECT_EQ(speedRoad(), std::vector<std::string>{"0"});
    EXPECT_EQ(Rows("select count(*) from apr_boltslot"), std::vector<std::string>{"4"});

    // A bolt slot of the same source id without its road.
    VSuiteDatabase::Instance().Run({"delete from srv_report"});
    withoutRoad("apr_boltslot", "9402");
    VCost marking;
    const std::wstring marked = run(marking);
    EXPECT_NE(marked.find(L"отнесено к сохранившей их дороге: 2, без дороги: 0"), std::wstring::npos)
        << WStringToUtf8(marked);
    EXPECT_NE(speedRoad(), std::vector<std::string>{"0"});
}

// The rows left without their road are counted in the query of the run's look at the structure: a look over every
// table of the road column costs the round trips and compilations of a look over none (counted in the same test),
// and finds a speed of a source id without its road where a look over the bolt slots alone does not.
TEST_F(EkasuiImport, TheLookAtTheStructureCountsTheRowsWithoutTheirRoadInItsOwnQuery)
{
    struct VSpeedRemoved
    {
        ~VSpeedRemoved() { VSuiteDatabase::Instance().Run({"delete from apr_speed_period where id = 9421"}); }
    } removed;
    StartOnAWayOfSixRows(folder);
    Context(L"bpd_17_2024-05-01", false);
    struct VLook
    {
        bool whole = false;
        std::uint64_t requests = 0;
        std::uint64_t compilations = 0;
    };
    const auto look = [this](const std::vector<std::string>& written)
    {
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        std::set<std::string> marked;
        const std::uint64_t requests = database->Requests();
        const std::uint64_t compilations = database->Compilations();
        const bool whole = EkasuiImportStructureBroughtUp(*database, transaction, {}, written, marked);
        VLook seen{whole, database->Requests() - requests, database->Compilations() - compilations};
        database->Rollback(transaction);
        return seen;
    };
    const VLook none = look({});
    const VLook every = look(EkasuiRoadColumnTables());
    EXPECT_TRUE(none.whole);
    EXPECT_TRUE(every.whole);
    EXPECT_EQ(every.requests, none.requests);
    EXPECT_EQ(every.compilations, none.compilations);
    EXPECT_EQ(none.compilations, 1u);
    VSuiteDatabase::Instance().Run(
        {"insert into apr_speed_period (id, adm_way_id, start_date) select 9421, id, '2000-01-01' from adm_way",
         "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, bpd_id) values "
         "(9421, 40, 0, 41, 0, 1, 9421)"});
    EXPECT_FALSE(look(EkasuiRoadColumnTables()).whole);
    EXPECT_TRUE(look({"apr_boltslot"}).whole);
}

// The rows that the last release stored without their road belong to the one road whose versions the database
// holds. A run of another road's package adds that road's versions: a row it leaves unmarked would then no longer
// be known as the first road's. Such a run marks the rows of every table first: a speed that no run of the bolt
// slots writes takes the first road at once, and keeps it through the next marking.
TEST_F(EkasuiImport, ARunOfANewRoadMarksTheRowsOfEveryTableBeforeItsVersionsAreStored)
{
    // The speeds, the second road and its versions go with the test; a failed expectation leaves none behind.
    struct VSecondRoadRemoved
    {
        ~VSecondRoadRemoved()
        {
            VSuiteDatabase::Instance().Run(
                {"delete from apr_speed_period where id = 9411", "delete from apr_boltslot_period where id = 9412",
                 "delete from srv_ekasui where adm_road_id in (select id from adm_road where code = '18')",
                 "delete from adm_road where code = '18'"});
        }
    } removed;
    StartOnAWayOfSixRows(folder);
    VSuiteDatabase::Instance().Run(
        {"delete from apr_speed_period where id = 9411",
         "insert into adm_road (code, name, start_date) values ('18', 'Вторая', '2000-01-01')",
         "insert into srv_ekasui (adm_road_id, entity, ekasui_ver) select id, 'up', '2024-01-15T00:00:00' from "
         "adm_road where code = '18'",
         "insert into apr_speed_period (id, adm_way_id, start_date) select 9411, id, '2000-01-01' from adm_way",
         "insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, bpd_id) values "
         "(9411, 40, 0, 41, 0, 1, 9411)"});
    const auto speedRoad = [this]
    {
        return Rows("select coalesce((select r.code from adm_road r where r.id = s.ekasui_road_id), '-') from "
                    "apr_speed s where s.bpd_id = 9411");
    };
    Context(L"bpd_17_2024-05-01", false);
    Run(EkasuiImporters(), OnlySlot(BoltslotImporter.slot));
    EXPECT_EQ(speedRoad(), std::vector<std::string>{"18"});

    // A bolt slot without its road: the next run of the bolt slots marks again, the versions naming both roads.
    VSuiteDatabase::Instance().Run(
        {"insert into apr_boltslot_period (id, adm_way_id, start_date) select 9412, id, '2000-01-01' from adm_way",
         "insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m, "
         "enu_norma_diameter_id, bpd_id) values (9412, 40, 0, 41, 0, 1, 9412)"});
    Context(L"bpd_17_2024-05-01", false);
    Run(EkasuiImporters(), OnlySlot(BoltslotImporter.slot));
    EXPECT_EQ(speedRoad(), std::vector<std::string>{"18"});
}
