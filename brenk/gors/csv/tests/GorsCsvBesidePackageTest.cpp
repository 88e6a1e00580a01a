// A GORS CSV import and a GORS package's run at once over connections of their own, on both kinds of database, as two
// users bring one road's switches: the same ways, the package's file naming them in the opposite order to the CSV
// tables, from a seed, the package committing inside its file. Neither waits past the transaction's bound or breaks
// off; each way's switches end as one import's whole, never refused by both, under the way's one current period, and
// what the package tells of a way and its summary hold.

#include "brenk/gors/csv/tests/GorsCsvBothKindsTest.h"

#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/gors/package/GorsSwitchImport.h"
#include "dblib/dblib/VIBException.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <latch>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
using GorsCsvBesidePackage = GorsCsvBothKindsTest;
using Lines = std::vector<std::string>;

// The ways of the direction kDirection, by id and code, each on track distance 7 over km 5 to 12.5.
const std::vector<std::pair<int, std::string>> kWays{{11, kWay}, {12, "12"}, {13, "13"}, {14, "14"}};

// The switch numbers that tell the imports' rows from each other and from the stored one.
constexpr const char* kCsvNumber = "7";
constexpr const char* kPackageNumber = "9";
constexpr const char* kStoredNumber = "старая";
} // namespace

TEST_P(GorsCsvBesidePackage, EachWayEndsAsOneImportsWholeAndWhatThePackageTellsHolds)
{
    for (const auto& [id, code] : kWays)
        if (id != 11)
        {
            AddWay(1, kDirection, 0, id, code);
            AddSection(id, id, 1, "5, 0", "12, 500");
        }
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Exec("delete from srv_report");
        Exec("delete from tpl_switch");
        Exec("delete from tpl_switch_period");
        // Each way's stored state: no period, or a current period with a switch of its own.
        std::map<int, bool> stored;
        for (const auto& [id, code] : kWays)
        {
            stored[id] = random() % 3 != 0;
            if (!stored[id])
                continue;
            Exec("insert into tpl_switch_period (adm_way_id, start_date, end_date) values (" + std::to_string(id) +
                 ", '2020-01-01', '9999-12-31')");
            Exec(std::string("insert into tpl_switch (tpl_switch_period_id, km, m, num) select p.id, 6, 0, '") +
                 kStoredNumber + "' from tpl_switch_period p where p.adm_way_id = " + std::to_string(id));
        }
        // The CSV tables name the ways in the order of their ids, the package in the opposite one, each way with a
        // few switches along its distance.
        std::map<int, int> csvRows;
        std::map<int, int> packageRows;
        std::vector<VGorsCsvWay> csv;
        std::vector<VGorsRow> package;
        for (const auto& [id, code] : kWays)
        {
            std::vector<std::vector<std::string>> lines;
            for (int km = 5, count = 1 + static_cast<int>(random() % 4); km < 5 + count; ++km)
                lines.push_back({"", "", kCsvNumber, std::to_string(km) + ".100", "1/11", "прш", "Вправо", ""});
            csvRows[id] = static_cast<int>(lines.size());
            csv.push_back({"Москва — Курск", kDirection, code, {{"7", lines}}});
        }
        for (auto way = kWays.rbegin(); way != kWays.rend(); ++way)
            for (int km = 5, count = 1 + static_cast<int>(random() % 4); km < 5 + count; ++km)
            {
                package.push_back({{"up_nom", kDirection},
                                   {"put_nom", way->second},
                                   {"otb", "3"},
                                   {"posh", "2"},
                                   {"type", "11"},
                                   {"km", std::to_string(km)},
                                   {"m", "200"},
                                   {"nom", kPackageNumber}});
                ++packageRows[way->first];
            }
        const std::filesystem::path packageFolder = folder / "пакет стрелок";
        std::filesystem::remove_all(packageFolder);
        std::filesystem::create_directories(packageFolder);
        WriteGorsRows(packageFolder, "STR", package);
        const std::wstring csvPath = Write("стрелки " + std::to_string(seed) + ".csv", {"Стрелочные переводы", 2, csv, {}});

        VIBDatabase csvConnection;
        ConnectAnother(csvConnection);
        const auto packageConnection = boost::make_shared<VIBDatabase>();
        ConnectAnother(*packageConnection);
        // The package run's context as its dialog leaves it, over its own connection and folder.
        VGorsImportContext own;
        own.directionTypes = context.directionTypes;
        own.ways = context.ways;
        own.database = packageConnection;
        own.folder = platform::ToWide(packageFolder);
        own.importNumber = 102;
        own.commitCadence = 1 + random() % 4;
        VImportCounter progress;
        std::optional<VGorsCsvTotals> totals;
        std::string csvError;
        std::atomic<int> ended = 0;
        {
            std::latch start(2);
            const VTestThread csvImport(
                [&]
                {
                    start.arrive_and_wait();
                    try
                    {
                        VIBTransaction lent;
                        totals = ImportGorsPassportCsv(csvConnection, lent, {csvPath}, nullptr);
                        csvConnection.Commit(lent);
                    }
                    catch (const std::exception& thrown)
                    {
                        csvError = thrown.what();
                    }
                    ++ended;
                });
            const VTestThread packageImport(
                [&]
                {
                    start.arrive_and_wait();
                    RunGorsImporter(own, progress, GorsSwitchImporter());
                    ++ended;
                });
            // Some switches each: well within half the transaction's lock bound (two minutes), unless one import
            // waits for the other to the bound.
            ASSERT_TRUE(WaitFor([&] { return ended == 2; }, std::chrono::seconds(60)))
                << "an import waited past the transaction's bound";
        }
        csvConnection.Disconnect();
        packageConnection->Disconnect();
        ASSERT_TRUE(totals.has_value()) << csvError;

        // The ways that the package's audit rows tell refused, its rows not loaded.
        std::map<int, std::string> packageRefused;
        for (const std::string& line :
             Rows("select description from srv_report where type_bug = 'E' and import_num = 102 order by id"))
            for (const auto& [id, code] : kWays)
                if ((line.find("пути " + code + " направления") != std::string::npos ||
                     line.find("Путь " + code + " направления") != std::string::npos) &&
                    !packageRefused.contains(id))
                    packageRefused.emplace(id, line);
        const Lines summary = Rows("select description from srv_report where import_num = 102 and description "
                                   "starting with 'Импортировано'");
        ASSERT_EQ(summary.size(), 1u);
        const std::string all = std::to_string(package.size());
        EXPECT_NE(summary[0].find(" из " + all), std::string::npos) << summary[0];
        if (packageRefused.empty())
        {
            EXPECT_TRUE(summary[0].starts_with("Импортировано стрелок: " + all + " из " + all)) << summary[0];
        }
        bool csvWhole = true;
        for (const auto& [id, code] : kWays)
        {
            SCOPED_TRACE("way " + std::to_string(id));
            const std::string way = std::to_string(id);
            EXPECT_EQ(Rows("select count(*) from tpl_switch_period where adm_way_id = " + way +
                           " and start_date <= current_date and current_date <= end_date"),
                      Lines{"1"})
                << "no way without its one current period";
            const Lines numbers = Rows("select s.num, count(*) from tpl_switch s join tpl_switch_period p on p.id = "
                                       "s.tpl_switch_period_id where p.adm_way_id = " +
                                       way + " group by s.num order by 1");
            const bool ofCsv = numbers == Lines{std::string(kCsvNumber) + "|" + std::to_string(csvRows[id])};
            const bool ofPackage =
                numbers == Lines{std::string(kPackageNumber) + "|" + std::to_string(packageRows[id])};
            csvWhole = csvWhole && ofCsv;
            // Each import meets the other on the way: one of them takes it, whole.
            EXPECT_TRUE(ofCsv || ofPackage) << "the way's switches are one import's whole: "
                                            << ::testing::PrintToString(numbers);
            EXPECT_EQ(packageRefused.contains(id), !ofPackage)
                << (packageRefused.contains(id) ? packageRefused.at(id) : "the package's rows kept unsaid");
        }
        // The CSV import tells a failure where any of its rows did not stand; a way that it wrote whole may end as the
        // package's all the same, the package's take of it made again after the CSV import's commit, which its rows
        // then replace.
        if (totals->failures != 0)
            EXPECT_FALSE(csvWhole) << totals->failures;
    }
    Exec("delete from tpl_switch");
    Exec("delete from tpl_switch_period");
}

INSTANTIATE_TEST_SUITE_P(BothKinds, GorsCsvBesidePackage,
                         ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));
