// Two EKASUI imports at once over connections of their own, on the server and in a first-run file of the embedded
// engine, as two users import one road's packages: files of the same ways whose rows name them in opposite orders,
// from a seed, each import committing inside its file, the second one also a GORS package's run of the same ways.
// Neither waits past the transaction's bound or breaks off; each way's rows end as one import's whole, never refused by
// both, under the way's one current period, and what each import tells of a way and its summary hold: an import keeps
// the ways it began until its end, so that the other is refused such a way, told why, instead of writing its rows among
// the first one's between two of its steps. The package's
// run knows the ways as its driver reads them, and the stored periods have the table's own ids, as the imports' do.

#include "brenk/ekasui/EkasuiCurvePointImport.h"
#include "brenk/ekasui/EkasuiRailTypeImport.h"
#include "brenk/ekasui/EkasuiSpeedRepairImporters.h"
#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"
#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/VGorsImportRun.h"
#include "brenk/passport/tests/VDatabaseKind.h"
#include "brenk/testkit/EkasuiPackageTestData.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDatabase.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <chrono>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <stop_token>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

constexpr int Ways = 4;

// One import's file: its rows by way (brace kilometres) in the order of the file, its brace type (the file's code and
// the stored one) telling its rows from the other's and from the stored ones, of type 15.
struct VImportFile
{
    std::vector<VGorsRow> rows;
    std::map<int, int> rowsOfWay;
    int type = 0;
    // The rows of a direction that the import mode drops.
    int dropped = 0;
};

// The rows of an EKASUI file, or of a GORS package, of the ways (from 0) in the order given: the other import's file
// names the ways in the opposite order (reversed).
VImportFile RowsOf(std::vector<int> order, int code, int type, int firstId, bool reversed, bool package = false)
{
    VImportFile file;
    file.type = type;
    if (reversed)
        for (int& way : order)
            way = Ways - 1 - way;
    std::map<int, int> km;
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        const int way = order[i];
        const int at = ++km[way];
        ++file.rowsOfWay[way + 1];
        if (package)
        {
            VGorsRow row = GorsKilometreRows(at, at + 1, {"type", std::to_string(code)}).at(0);
            std::find_if(row.begin(), row.end(), [](const auto& field) { return field.first == "put_nom"; })->second =
                std::to_string(way + 1);
            file.rows.push_back(row);
            continue;
        }
        file.rows.push_back({{"SITEID", "1"},
                             {"UP_NOM", "100"},
                             {"PUT_NOM", std::to_string(way + 1)},
                             {"SCRID", std::to_string(firstId + static_cast<int>(i))},
                             {"BEGIN_KM", std::to_string(at)},
                             {"BEGIN_M", "0"},
                             {"END_KM", std::to_string(at + 1)},
                             {"END_M", "0"},
                             {"TYPE", std::to_string(code)}});
    }
    return file;
}

// The package's rows with a run of rows of direction 200 before each run of one way's rows, as many as the seed
// draws: a run that imports direction 100 alone counts them and tries none.
VImportFile WithRowsDropped(const VImportFile& file, std::mt19937& random)
{
    VImportFile dropping = file;
    dropping.rows.clear();
    const auto field = [](VGorsRow& row, const char* name) -> std::string&
    { return std::find_if(row.begin(), row.end(), [name](const auto& f) { return f.first == name; })->second; };
    std::string way;
    for (VGorsRow row : file.rows)
    {
        if (field(row, "put_nom") != way)
        {
            way = field(row, "put_nom");
            VGorsRow other = row;
            field(other, "up_nom") = "200";
            dropping.rows.insert(dropping.rows.end(), 200 + random() % 300, other);
        }
        dropping.rows.push_back(std::move(row));
    }
    dropping.dropped = static_cast<int>(dropping.rows.size() - file.rows.size());
    return dropping;
}

// Sixteen runs of one way's rows each, of some dozens of rows, the ways drawn from the seed.
std::vector<int> RunsOfOneWay(std::mt19937& random)
{
    std::vector<int> order;
    for (int run = 0; run < 16; ++run)
    {
        const int way = static_cast<int>(random() % Ways);
        order.insert(order.end(), 20 + random() % 60, way);
    }
    return order;
}

// Some dozens of rows of ways drawn from the seed one by one.
VImportFile Generate(std::mt19937& random, int code, int type, int firstId, bool reversed, bool package = false)
{
    const int count = 40 + static_cast<int>(random() % 40);
    std::vector<int> order;
    for (int i = 0; i < count; ++i)
        order.push_back(static_cast<int>(random() % Ways));
    return RowsOf(order, code, type, firstId, reversed, package);
}

// What one import of the two did: its context over a connection of its own, and how it ended.
struct VImport
{
    boost::shared_ptr<VIBDatabase> connection;
    VEkasuiImportContext context;
    // The GORS package's run in place of the EKASUI import.
    std::optional<VGorsImportContext> package;
    std::unique_ptr<VImportCounter> progress;
    std::atomic<bool> done = false;
};
// A table of ways (repairs) or of periods of the rows' dates (temporary restrictions): its file's entity and importer,
// its tables emptied before each run, and the query of a way's rows (their ids) less the way's id.
struct VManyStepsCase
{
    const char* entity;
    const VEkasuiImporter* importer;
    std::vector<std::string> tables;
    std::string rowsOfWay;
    // A full import's rows of a way replace its stored ones, else stored rows of other ids stay (updated in place).
    bool replaces;
};

// The rows of the file of the case's entity over the ways (from 0) in the order given, of ids from the first given,
// all of the same dates.
std::vector<VGorsRow> ManyStepsRows(const std::string& entity, const std::vector<int>& order, int firstId)
{
    std::vector<VGorsRow> rows;
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        const std::string km = std::to_string(10 + i);
        VGorsRow row{{"SITEID", "1"},
                     {"UP_NOM", "100"},
                     {"PUT_NOM", std::to_string(order[i] + 1)},
                     {entity + "ID", std::to_string(firstId + static_cast<int>(i))},
                     {"BEGIN_KM", km},
                     {"BEGIN_M", "0"},
                     {"END_KM", km},
                     {"END_M", "900"}};
        const VGorsRow values =
            entity == "REM"
                ? VGorsRow{{"TYPE", "1"}, {"DATEREM", "2024-04-01"}}
                : VGorsRow{{"B_DATE", "2024-03-01T00:00:00"}, {"E_DATE", "2024-03-15T23:59:59"}, {"SPEED", "40"}};
        row.insert(row.end(), values.begin(), values.end());
        rows.push_back(row);
    }
    return rows;
}
} // namespace

// The kind of database, and whether the second import is the GORS package's run.
using VPairing = std::tuple<VDatabaseKind, bool>;

class EkasuiTwoImports : public EkasuiDbTest, public ::testing::WithParamInterface<VPairing>
{
protected:
    VDatabaseKind Kind() const { return std::get<0>(GetParam()); }

    void SetUp() override
    {
        SetUpOfKind(Kind());
        for (int way = 1; way <= Ways; ++way)
            AddWay(1, "100", 0, way, std::to_string(way));
    }

    // The import's context as the driver leaves it for the rails brace importer, over its own connection and folder.
    void Prepare(VImport& import, const std::filesystem::path& files, int number, std::uint32_t commitInterval)
    {
        import.connection = ConnectAnother();
        VEkasuiImportContext& own = import.context;
        own.database = import.connection;
        own.folder = platform::ToWide(files);
        own.importNumber = number;
        own.filter = VEkasuiFilter::MainOnly;
        own.directionTypes = context.directionTypes;
        own.ways = context.ways;
        own.commitInterval = commitInterval;
        own.resolveWay = CreatingWayResolver(own);
    }

    // The GORS package run's context as its dialog leaves it, over its own connection and folder.
    void PreparePackage(VImport& import, const std::filesystem::path& files, int number, std::uint32_t commitInterval,
                        bool oneDirection = false)
    {
        import.connection = ConnectAnother();
        VGorsImportContext& own = import.package.emplace();
        own.database = import.connection;
        own.folder = platform::ToWide(files);
        own.importNumber = number;
        own.directionTypes[L"100"] = 0;
        if (oneDirection)
        {
            own.directionTypes[L"200"] = 0;
            own.mode = VGorsImportMode::OneDirection;
            own.chosenDirectionCode = L"100";
        }
        // As the driver reads them from the database.
        for (int way = 1; way <= Ways; ++way)
            own.ways[L"100 - " + std::to_wstring(way)] = way;
        own.commitCadence = commitInterval;
    }

    // Both imports run the rails brace importer (or the one given) on threads of their own, as the driver runs it,
    // each going on into its file once both have begun their transactions; true when both ended within the bound.
    bool RunAtOnce(VImport& first, VImport& second, const VEkasuiImporter& ekasui = RailsBraceImporter)
    {
        std::barrier begun(2);
        VEkasuiImporter importer = ekasui;
        importer.run = [&begun, &ekasui](VEkasuiImportContext& own, VIBTransaction& transaction)
        {
            begun.arrive_and_wait();
            ekasui.run(own, transaction);
        };
        std::vector<VTestThread> workers;
        for (VImport* import : {&first, &second})
        {
            import->progress = std::make_unique<VImportCounter>();
            workers.emplace_back(
                [import, &importer, &begun](std::stop_token stop)
                {
                    if (import->package)
                    {
                        begun.arrive_and_wait();
                        RunGorsImporter(*import->package, *import->progress, GorsRailsBraceImporter(), stop);
                    }
                    else
                        RunEkasuiImporter(stop, import->context, *import->progress, importer);
                    import->done = true;
                },
                "an import");
        }
        for (VImport* import : {&first, &second})
            if (!import->package)
            {
                if (!WaitFor([import] { return import->context.Running() || import->done; }))
                    return false;
                import->context.Go();
            }
        // Files of some dozens of rows each: well within half the transaction's lock bound (two minutes), unless
        // one import waits for the other to the bound.
        return WaitFor([&] { return first.done && second.done; }, std::chrono::seconds(60));
    }

    // Two imports of the case's table over many commit steps (the definition below).
    void RunTwoOverManySteps(const VManyStepsCase& test);

    // The ways that the import's audit rows tell refused (their rows not loaded), with every line of each way.
    std::map<int, std::string> ToldRefused(int number)
    {
        std::map<int, std::string> told;
        for (const std::string& line :
             Rows("select description from srv_report where type_bug = 'E' and import_num = " + std::to_string(number) +
                  " order by id"))
            for (int way = 1; way <= Ways; ++way)
                if (line.find("пути " + std::to_string(way) + " направления 100") != std::string::npos ||
                    line.find("Путь " + std::to_string(way) + " направления 100") != std::string::npos ||
                    line.find("100 - " + std::to_string(way)) != std::string::npos)
                {
                    std::string& text = told[way];
                    text += (text.empty() ? "" : "; ") + line;
                }
        return told;
    }

    // The refusals whose reason is not the other import's: the way that the other import keeps until its end (or
    // kept for its step), or wrote after this one's look, is refused so; the reason told by the way's audit rows or,
    // where they name the rows not loaded alone, by the program's lines of the way ("100 - 1 ").
    static std::map<int, std::string> WithoutTheOthersReason(const std::map<int, std::string>& refused,
                                                             const VLogCapture& log)
    {
        std::vector<std::string> lines = log.Texts(LogLevelWarn);
        const std::vector<std::string> errors = log.Texts(LogLevelError);
        lines.insert(lines.end(), errors.begin(), errors.end());
        std::map<int, std::string> other;
        for (const auto& [way, told] : refused)
        {
            std::string all = told;
            for (const std::string& line : lines)
                if (line.find("100 - " + std::to_string(way) + " ") != std::string::npos)
                    all += "; " + line;
            if (all.find("другой программой") == std::string::npos && all.find("другой импорт") == std::string::npos)
                other.emplace(way, all);
        }
        return other;
    }

    // Two GORS packages' runs of the files' rows at once, of the commit step given, over ways of a current period
    // that no program wrote yet, or written before (their rows of changes there). A run whose take meets a way that
    // the other committed since its transaction began, before it holds anything, begins that transaction again and
    // replaces the other's rows as any stored rows; a way that the other run keeps until its end is refused, told so.
    // Each way ends with one run's rows whole, in one step or over many, never both runs' rows over one stretch; a way
    // is never refused by both, and a run that refused no way imports every row of its file.
    void RunTwoPackages(const std::array<VImportFile, 2>& files, std::uint32_t cadence, bool written = false,
                        std::size_t rowsPerFile = 1000)
    {
        Exec("delete from srv_report");
        Exec("delete from apr_rails_brace");
        Exec("delete from apr_rails_brace_period");
        for (int way = 1; way <= Ways; ++way)
            Exec("insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values (" +
                 std::to_string(way) + ", '2020-01-01', '9999-12-31')");
        if (!written)
            Exec("delete from srv_way_change");
        VImport first;
        VImport second;
        for (const auto& [import, name, number, file] :
             {std::tuple{&first, "первый пакет", 101, &files[0]}, {&second, "второй пакет", 102, &files[1]}})
        {
            const std::filesystem::path folder = root.Path() / name;
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            WriteGorsRows(folder, "SCR", file->rows, {.rowsPerFile = rowsPerFile});
            PreparePackage(*import, folder, number, cadence, file->dropped != 0);
        }
        const VLogCapture log;
        ASSERT_TRUE(RunAtOnce(first, second)) << "a run waited past the transaction's bound";
        for (VImport* import : {&first, &second})
            import->connection->Disconnect();
        const std::array<std::map<int, std::string>, 2> refused{ToldRefused(101), ToldRefused(102)};
        for (std::size_t run = 0; run < files.size(); ++run)
        {
            const VImportFile& file = files[run];
            const std::string number = std::to_string(101 + run);
            EXPECT_EQ(WithoutTheOthersReason(refused[run], log), (std::map<int, std::string>{})) << number;
            // Every row of the file stored where the run refused no way, and counted of all of them in any case.
            const std::string rows = std::to_string(file.rows.size());
            const std::string stored = std::to_string(file.rows.size() - static_cast<std::size_t>(file.dropped));
            EXPECT_EQ(Rows("select count(*) from srv_report where import_num = " + number +
                           " and description starting with 'Импортировано типов скреплений: " +
                           (refused[run].empty() ? stored + " " : std::string()) + "' and description like '% из " +
                           rows + "%'"),
                      Lines{"1"})
                << number;
        }
        for (int way = 1; way <= Ways; ++way)
        {
            SCOPED_TRACE("way " + std::to_string(way));
            EXPECT_FALSE(refused[0].contains(way) && refused[1].contains(way))
                << refused[0].at(way) << "; " << refused[1].at(way);
            // The rows of a run that did not refuse the way (the later one's replace the earlier one's).
            std::vector<Lines> either;
            for (std::size_t run = 0; run < files.size(); ++run)
                if (files[run].rowsOfWay.contains(way) && !refused[run].contains(way))
                    either.push_back(
                        {std::to_string(files[run].type) + "|" + std::to_string(files[run].rowsOfWay.at(way))});
            if (either.empty())
                either.emplace_back();
            const Lines rows = Rows("select t.enu_brace_type_id, count(*) from apr_rails_brace t join "
                                    "apr_rails_brace_period p on p.id = t.apr_rails_brace_period_id where "
                                    "p.adm_way_id = " +
                                    std::to_string(way) + " group by 1 order by 1");
            EXPECT_NE(std::find(either.begin(), either.end(), rows), either.end())
                << "the way's rows by type: " << ::testing::PrintToString(rows);
        }
    }
};

TEST_P(EkasuiTwoImports, EachWayEndsAsOneImportsWholeOrAsStoredAndWhatEachImportTellsHolds)
{
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Exec("delete from srv_report");
        Exec("delete from apr_rails_brace");
        Exec("delete from apr_rails_brace_period");
        // Each way's stored state: no period, or a current period with two stored rows of type 15.
        std::map<int, bool> stored;
        for (int way = 1; way <= Ways; ++way)
        {
            stored[way] = random() % 3 != 0;
            if (!stored[way])
                continue;
            // Of the table's own ids, as the imports' periods are made.
            Exec("insert into apr_rails_brace_period (adm_way_id, start_date, end_date) values (" +
                 std::to_string(way) + ", '2020-01-01', '9999-12-31')");
            for (const char* stretch : {"100, 0, 101, 0", "101, 0, 102, 0"})
                Exec(std::string("insert into apr_rails_brace (apr_rails_brace_period_id, start_km, start_m, end_km, "
                                 "end_m, enu_brace_type_id) select p.id, ") +
                     stretch + ", 15 from apr_rails_brace_period p where p.adm_way_id = " + std::to_string(way));
        }
        const VImportFile one = Generate(random, 1, 7, 1000, false);
        const bool package = std::get<1>(GetParam());
        const VImportFile two = Generate(random, 2, 4, 5000, true, package);
        const std::uint32_t interval = 5 + random() % 20;
        const std::filesystem::path firstFolder = root.Path() / "первый пакет";
        const std::filesystem::path secondFolder = root.Path() / "второй пакет";
        for (const auto& [files, file] : {std::pair{firstFolder, &one}, {secondFolder, &two}})
        {
            std::filesystem::remove_all(files);
            std::filesystem::create_directories(files);
            if (file == &two && package)
                WriteGorsRows(files, "SCR", file->rows);
            else
                WriteEkasuiRows(files / "SCR.xml", "SCR", EkasuiStampedRows(file->rows), "2024-01-15T00:00:00");
        }
        VImport first;
        VImport second;
        Prepare(first, firstFolder, 101, interval);
        if (package)
            PreparePackage(second, secondFolder, 102, interval);
        else
            Prepare(second, secondFolder, 102, interval);
        const VLogCapture log;
        const bool ended = RunAtOnce(first, second);
        ASSERT_TRUE(ended) << "an import waited past the transaction's bound";
        for (VImport* import : {&first, &second})
            import->connection->Disconnect();
        const std::map<int, std::string> firstRefused = ToldRefused(101);
        const std::map<int, std::string> secondRefused = ToldRefused(102);
        EXPECT_EQ(WithoutTheOthersReason(firstRefused, log), (std::map<int, std::string>{}));
        EXPECT_EQ(WithoutTheOthersReason(secondRefused, log), (std::map<int, std::string>{}));
        // Each summary counts the file's rows, all of them taken where no way was told refused.
        for (const auto& [number, file, refused] :
             {std::tuple{101, &one, &firstRefused}, std::tuple{102, &two, &secondRefused}})
        {
            const std::string rows = std::to_string(file->rows.size());
            const Lines summary =
                Rows("select description from srv_report where import_num = " + std::to_string(number) +
                     " and description starting with 'Импортировано'");
            ASSERT_EQ(summary.size(), 1u);
            EXPECT_NE(summary[0].find(" из " + rows), std::string::npos) << summary[0];
            if (refused->empty())
            {
                EXPECT_TRUE(summary[0].starts_with("Импортировано типов скреплений: " + rows + " из " + rows))
                    << summary[0];
            }
        }
        for (int way = 1; way <= Ways; ++way)
        {
            SCOPED_TRACE("way " + std::to_string(way));
            const std::string id = std::to_string(way);
            EXPECT_EQ(Rows("select count(*) from apr_rails_brace_period where adm_way_id = " + id +
                           " and start_date <= current_date and current_date <= end_date"),
                      Lines{"1"})
                << "no way without its one current period";
            const Lines types = Rows("select t.enu_brace_type_id, count(*) from apr_rails_brace t join "
                                     "apr_rails_brace_period p on p.id = t.apr_rails_brace_period_id where "
                                     "p.adm_way_id = " +
                                     id + " group by t.enu_brace_type_id order by 1");
            // The file's rows of the way, which replace those of its current period (the package's too, as it
            // clears a way's data before its rows).
            const auto rowsOf = [&](const VImportFile& file)
            { return Lines{std::to_string(file.type) + "|" + std::to_string(file.rowsOfWay.at(way))}; };
            const auto stands = [&](const VImportFile& file)
            { return file.rowsOfWay.contains(way) && types == rowsOf(file); };
            const bool named = one.rowsOfWay.contains(way) || two.rowsOfWay.contains(way);
            const bool asStored = types == (stored[way] ? Lines{"15|2"} : Lines{});
            // A way that each import met the other on ends as one of them took it, never refused by both.
            EXPECT_TRUE(stands(one) || stands(two) || (!named && asStored))
                << "the way's rows are one import's whole: " << ::testing::PrintToString(types);
            EXPECT_FALSE(firstRefused.contains(way) && secondRefused.contains(way))
                << firstRefused.at(way) << "; " << secondRefused.at(way);
            // The import whose rows stand did not tell the way refused; the rows kept as stored were told refused by
            // each import whose file names the way.
            for (const auto& [file, refused] : {std::pair{&one, &firstRefused}, {&two, &secondRefused}})
            {
                if (!file->rowsOfWay.contains(way))
                    continue;
                EXPECT_FALSE(stands(*file) && refused->contains(way)) << refused->at(way);
                EXPECT_FALSE(asStored && !refused->contains(way)) << "the way's rows kept as stored are told refused";
            }
        }
    }
}

// Two imports of a table of ways (the curves' break points) whose files name the same ways in opposite orders or in
// the same order (from a seed), their rows of the ways in turn, each import in one step, over ways that no program
// wrote yet: each takes the ways in the order of their ids, so that the later one waits a moment for the other's
// commit, and neither meets a way held by the other.
TEST_P(EkasuiTwoImports, ATableOfWaysTakenInOppositeOrdersIsRefusedByNeither)
{
    if (std::get<1>(GetParam()))
        GTEST_SKIP() << "the package's run writes no table of ways";
    const auto points = [](const std::vector<int>& order, int firstId)
    {
        std::vector<VGorsRow> rows;
        for (std::size_t i = 0; i < 4 * order.size(); ++i)
            rows.push_back({{"SITEID", "1"},
                            {"UP_NOM", "100"},
                            {"PUT_NOM", std::to_string(order[i % order.size()])},
                            {"PLANID", std::to_string(firstId + static_cast<int>(i))},
                            {"KM", std::to_string(10 + i)},
                            {"M", "0"},
                            {"TYPE", "0"}});
        return rows;
    };
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        std::mt19937 random(seed);
        std::vector<int> order;
        for (int way = 1; way <= Ways; ++way)
            order.push_back(way);
        std::shuffle(order.begin(), order.end(), random);
        const bool opposite = seed % 2 == 1;
        std::vector<int> other = order;
        if (opposite)
            std::reverse(other.begin(), other.end());
        SCOPED_TRACE("seed " + std::to_string(seed) + ", ways " + ::testing::PrintToString(order) + " and " +
                     ::testing::PrintToString(other));
        Exec("delete from srv_report");
        Exec("delete from apr_crv_points");
        Exec("delete from srv_way_change");
        VImport first;
        VImport second;
        for (const auto& [import, name, number, ways] :
             {std::tuple{&first, "первый пакет", 101, &order}, {&second, "второй пакет", 102, &other}})
        {
            const std::filesystem::path files = root.Path() / name;
            std::filesystem::remove_all(files);
            std::filesystem::create_directories(files);
            WriteEkasuiRows(files / "PLAN.xml", "PLAN", EkasuiStampedRows(points(*ways, number * 100)),
                            "2024-01-15T00:00:00");
            Prepare(*import, files, number, 1000);
        }
        ASSERT_TRUE(RunAtOnce(first, second, CurvePointImporter)) << "an import waited past the transaction's bound";
        for (VImport* import : {&first, &second})
            import->connection->Disconnect();
        EXPECT_EQ(ToldRefused(101), (std::map<int, std::string>{}));
        EXPECT_EQ(ToldRefused(102), (std::map<int, std::string>{}));
        // Each way holds both imports' points, whole.
        Lines whole;
        for (int way = 1; way <= Ways; ++way)
            for (const char* import : {"101", "102"})
                whole.push_back(std::to_string(way) + "|" + import + "|4");
        EXPECT_EQ(Rows("select adm_way_id, bpd_id / 100, count(*) from apr_crv_points group by 1, 2 order by 1, 2"),
                  whole);
    }
}

// Two GORS packages' runs of one table whose files name the same ways in opposite orders or in the same order (from
// a seed), each in one step, over ways of a current period that no program wrote yet: each takes the ways in the
// order of their ids, so that neither holds a way that the other holds the next of, and each way ends as one run's
// rows whole.
TEST_P(EkasuiTwoImports, TwoPackagesNamingTheWaysInOppositeOrdersEndEachWayAsOneRunsWhole)
{
    if (std::get<1>(GetParam()))
        GTEST_SKIP() << "the pair of packages' runs is the same beside the package";
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        const bool opposite = seed % 2 == 1;
        SCOPED_TRACE("seed " + std::to_string(seed) + (opposite ? ", opposite orders" : ", the same order"));
        std::mt19937 one(seed);
        std::mt19937 two(seed);
        RunTwoPackages({Generate(one, 1, 7, 1000, false, true), Generate(two, 2, 4, 5000, opposite, true)}, 1000);
    }
}

// The same over many commit steps of several blocks each, the packages' rows in runs of one way (from a seed) over
// files of their own, the ways written before: after each commit each run takes every way whose rows are still to
// come again at once, in the order of their ids, not each at its rows' block, so that neither holds a way of one
// block that the other's later block waits for; a run whose take meets a way that the other committed since its
// transaction began begins that transaction again, as it holds nothing yet: the ways written before, or never
// written (the other run's own row of the way committed since, which the transaction can neither see nor make). Each
// run keeps the ways it began across its commits: the other is refused such a way, never writes it between two steps.
TEST_P(EkasuiTwoImports, TwoPackagesOfManyStepsNamingTheWaysInOppositeOrdersEndEachWayAsOneRunsWhole)
{
    if (std::get<1>(GetParam()))
        GTEST_SKIP() << "the pair of packages' runs is the same beside the package";
    for (unsigned seed = 1; seed <= 16; ++seed)
    {
        const bool written = seed <= 8;
        const bool opposite = seed % 2 == 1;
        std::mt19937 random(seed);
        const std::vector<int> order = RunsOfOneWay(random);
        // A few blocks a step (VIBStatementBatch::kRows rows at least).
        const std::uint32_t cadence = 150 + random() % 150;
        SCOPED_TRACE("seed " + std::to_string(seed) + (opposite ? ", opposite orders" : ", the same order") +
                     ", step " + std::to_string(cadence) + (written ? ", the ways written before" : ""));
        RunTwoPackages({RowsOf(order, 1, 7, 1000, false, true), RowsOf(order, 2, 4, 5000, opposite, true)}, cadence,
                       written, 300);
    }
}

// The same where each run imports one direction of two and many of the rows that it counts are of the other: a step
// then spans more rows than its commit's insert attempts, and the take after a commit covers the step's rows that it
// tries, not the count of its attempts from the current row, so that no way of the step's later rows is taken alone at
// its block, in the order of the file.
TEST_P(EkasuiTwoImports, TwoPackagesOfManyStepsOfOneDirectionAmongRowsOfAnotherEndEachWayAsOneRunsWhole)
{
    if (std::get<1>(GetParam()))
        GTEST_SKIP() << "the pair of packages' runs is the same beside the package";
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        const bool opposite = seed % 2 == 1;
        std::mt19937 random(seed);
        const std::vector<int> order = RunsOfOneWay(random);
        const std::uint32_t cadence = 150 + random() % 150;
        SCOPED_TRACE("seed " + std::to_string(seed) + (opposite ? ", opposite orders" : ", the same order") +
                     ", step " + std::to_string(cadence));
        RunTwoPackages({WithRowsDropped(RowsOf(order, 1, 7, 1000, false, true), random),
                        WithRowsDropped(RowsOf(order, 2, 4, 5000, opposite, true), random)},
                       cadence, true, 300);
    }
}

// Two imports at once of the case's table whose files hold runs of one way's rows (from a seed) over many commit
// steps, the ways in opposite orders, over ways that no import wrote yet: a way whose rows one import writes over
// several steps while the other meets it ends with each import's rows none or whole, and of one import alone where
// they replace the way's rows.
void EkasuiTwoImports::RunTwoOverManySteps(const VManyStepsCase& test)
{
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        SCOPED_TRACE(std::string(test.entity) + ", seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::vector<int> order;
        for (int run = 0; run < 8; ++run)
            order.insert(order.end(), 4 + random() % 8, static_cast<int>(random() % Ways));
        std::vector<int> reversed = order;
        for (int& way : reversed)
            way = Ways - 1 - way;
        const std::uint32_t interval = 2 + random() % 5;
        Exec("delete from srv_report");
        for (const std::string& table : test.tables)
            Exec("delete from " + table);
        VImport first;
        VImport second;
        for (const auto& [import, name, number, ways] :
             {std::tuple{&first, "первый пакет", 101, &order}, {&second, "второй пакет", 102, &reversed}})
        {
            const std::filesystem::path files = root.Path() / name;
            std::filesystem::remove_all(files);
            std::filesystem::create_directories(files);
            WriteEkasuiRows(files / (std::string(test.entity) + ".xml"), test.entity,
                            EkasuiStampedRows(ManyStepsRows(test.entity, *ways, number * 1000)), "2024-01-15T00:00:00");
            Prepare(*import, files, number, interval);
        }
        ASSERT_TRUE(RunAtOnce(first, second, *test.importer)) << "an import waited past the transaction's bound";
        for (VImport* import : {&first, &second})
            import->connection->Disconnect();
        for (int way = 1; way <= Ways; ++way)
        {
            SCOPED_TRACE("way " + std::to_string(way));
            const Lines rows = Rows(test.rowsOfWay + std::to_string(way) + " order by 1");
            // Each import's rows of the way, none or whole; of one import alone where its rows replace the way's.
            std::vector<bool> written;
            for (const auto& [ways, number] : {std::pair{&order, 101}, {&reversed, 102}})
            {
                Lines whole;
                for (std::size_t i = 0; i < ways->size(); ++i)
                    if ((*ways)[i] + 1 == way)
                        whole.push_back(std::to_string(number * 1000 + static_cast<int>(i)));
                Lines own;
                const std::string prefix = std::to_string(number);
                std::copy_if(rows.begin(), rows.end(), std::back_inserter(own),
                             [&prefix](const std::string& id) { return id.starts_with(prefix); });
                EXPECT_TRUE(own.empty() || own == whole) << number << ": " << ::testing::PrintToString(own);
                written.push_back(!own.empty());
            }
            EXPECT_FALSE(test.replaces && written[0] && written[1])
                << "the way's rows: " << ::testing::PrintToString(rows);
        }
    }
}

TEST_P(EkasuiTwoImports, AWayOfATableOfWaysOrOfDatedPeriodsOverManyStepsEndsWithEachImportsRowsWholeOrNone)
{
    if (std::get<1>(GetParam()))
        GTEST_SKIP() << "the package's run writes neither table";
    RunTwoOverManySteps({"WRN",
                         &TempSpeedImporter,
                         {"apr_tempspeed", "apr_tempspeed_period"},
                         "select t.bpd_id from apr_tempspeed t join apr_tempspeed_period p on p.id = "
                         "t.apr_tempspeed_period_id where p.adm_way_id = ",
                         true});
    RunTwoOverManySteps(
        {"REM", &RepairImporter, {"repair_project"}, "select bpd_id from repair_project where adm_way_id = ", false});
}

INSTANTIATE_TEST_SUITE_P(Kinds, EkasuiTwoImports,
                         ::testing::Combine(::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded),
                                            ::testing::Values(false)));
INSTANTIATE_TEST_SUITE_P(BesideThePackage, EkasuiTwoImports,
                         ::testing::Combine(::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded),
                                            ::testing::Values(true)));
