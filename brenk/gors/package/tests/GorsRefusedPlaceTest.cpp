// A refused row whose place cannot be read, or which comes after accepted rows of its way, on the server and in a
// first-run file of the embedded engine: whatever the order of the rows and the commit steps between them, every
// metre of the way that had a row has one afterwards, the stored row keeping by its id what the accepted rows
// leave.

#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/GorsSpeedImport.h"
#include "brenk/gors/package/tests/GorsWayCategoryDbTest.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "brenk/passport/tests/VDatabaseKind.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

VGorsRow Category(const std::string& way, const std::string& startKm, const std::string& startM,
                  const std::string& endKm, const std::string& endM, const std::string& category)
{
    return {{"up_nom", "100"}, {"put_nom", way}, {"begin_km", startKm}, {"begin_m", startM},
            {"end_km", endKm}, {"end_m", endM},  {"cat", category}};
}

class GorsRefusedPlace : public GorsWayCategoryDbTest
{
protected:
    void SetUp() override
    {
        GorsWayCategoryDbTest::SetUp();
        context.importNumber = -1;
    }

    // The package's rows imported over the stored category row km 1 - 7.5 (id 77); with steps, each row of the
    // package in a commit step of its own (two rows elsewhere on the way after it). The rows of km 1 - 8 afterwards,
    // and the count line.
    std::pair<Lines, std::string> Import(const std::vector<VGorsRow>& rows, bool steps)
    {
        Exec("delete from apr_waycat");
        Exec("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
             "values (77, 5, 1, 0, 7, 500, 3)");
        std::vector<VGorsRow> package;
        int fill = 10;
        for (const VGorsRow& row : rows)
        {
            package.push_back(row);
            for (int i = 0; steps && i < 2; ++i, ++fill)
                package.push_back(Category("1", std::to_string(fill), "0", std::to_string(fill + 1), "0", "4"));
        }
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "CAT", package);
        context.commitCadence = steps ? 1 : 10000;
        --context.importNumber;
        Run(GorsWayCategoryImporter());
        context.commitCadence = 10000;
        return {Rows("select start_km, start_m, end_km, end_m, enu_waycat_id from apr_waycat where start_km < 8 "
                     "order by 1, 2"),
                Audit().back()};
    }

    // The package imported over the stored row km 1 - 7.5 in commit steps of the cadence; the rows of km 0 - 8
    // afterwards with their categories.
    Lines ImportInSteps(const std::vector<VGorsRow>& package, std::uint16_t cadence)
    {
        Exec("delete from apr_waycat");
        Exec("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
             "values (77, 5, 1, 0, 7, 500, 3)");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "CAT", package);
        context.commitCadence = cadence;
        --context.importNumber;
        Run(GorsWayCategoryImporter());
        context.commitCadence = 10000;
        return Rows("select start_km, start_m, end_km, end_m, enu_waycat_id from apr_waycat where start_km < 8 "
                    "order by 1, 2");
    }
};
} // namespace

TEST_P(GorsRefusedPlace, ARefusedRowOfAnUnknownPlaceKeepsTheStoredMetresNoAcceptedRowCovers)
{
    // Km 1 - 3 and 5 - 7.5 accepted, km 3 - 5 refused for a start, an end or a way that cannot be read.
    const VGorsRow first = Category("1", "1", "0", "3", "0", "4");
    const VGorsRow last = Category("1", "5", "0", "7", "500", "4");
    struct Unknown
    {
        const char* name;
        VGorsRow refused;
    };
    const Unknown unknowns[] = {{"its start", Category("1", "x", "0", "5", "0", "4")},
                                {"its end", Category("1", "3", "0", "x", "0", "4")},
                                {"its way", Category("x", "3", "0", "5", "0", "4")}};
    for (const Unknown& unknown : unknowns)
        for (const bool steps : {false, true})
        {
            std::vector<int> order{0, 1, 2};
            do
            {
                const VGorsRow given[] = {first, unknown.refused, last};
                std::vector<VGorsRow> rows;
                std::string name = unknown.name + std::string(steps ? ", a step a row:" : ", one step:");
                for (const int i : order)
                {
                    rows.push_back(given[i]);
                    name += " " + std::to_string(i);
                }
                SCOPED_TRACE(name);
                const auto [after, count] = Import(rows, steps);
                EXPECT_EQ(after, (Lines{"1|0|3|0|4", "3|0|5|0|3", "5|0|7|500|4"}));
                EXPECT_EQ(Rows("select start_km from apr_waycat where id = 77"), Lines{"3"});
                EXPECT_NE(count.find("не заменено из-за отказа проверки: 1 (прежние данные сохранены)"),
                          std::string::npos)
                    << count;
            } while (std::next_permutation(order.begin(), order.end()));
        }
}

// The speeds the same: a stored speed row km 1 - 7.5, the package's km 1 - 3 and 5 - 7.5 accepted and km 3 - 5
// refused for a start that cannot be read, in every order: km 3 - 5 keeps the stored speeds.
TEST_P(GorsRefusedPlace, ARefusedSpeedRowOfAnUnknownPlaceKeepsTheStoredSpeedsNoAcceptedRowCovers)
{
    Exec("insert into apr_speed_period (id, adm_way_id, start_date) values (6, 11, '2000-01-01')");
    const auto speeds = [](const char* startKm, const char* endKm, const char* endM)
    {
        return VGorsRow{{"up_nom", "100"}, {"put_nom", "1"}, {"begin_km", startKm}, {"begin_m", "0"}, {"end_km", endKm},
                        {"end_m", endM},   {"vpass", "120"}, {"vgr", "80"},         {"vpor", "60"}};
    };
    const VGorsRow given[] = {speeds("1", "3", "0"), speeds("x", "5", "0"), speeds("5", "7", "500")};
    std::vector<int> order{0, 1, 2};
    do
    {
        std::vector<VGorsRow> rows;
        std::string name = "order:";
        for (const int i : order)
        {
            rows.push_back(given[i]);
            name += " " + std::to_string(i);
        }
        SCOPED_TRACE(name);
        Exec("delete from apr_speed");
        Exec("insert into apr_speed (id, apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, "
             "speed3) values (78, 6, 1, 0, 7, 500, 60, 50, 40)");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "VUS", rows);
        --context.importNumber;
        Run(GorsSpeedImporter());
        EXPECT_EQ(Rows("select start_km, start_m, end_km, end_m, speed1 from apr_speed order by 1, 2"),
                  (Lines{"1|0|3|0|120", "3|0|5|0|60", "5|0|7|500|120"}));
    } while (std::next_permutation(order.begin(), order.end()));
    Exec("delete from apr_speed");
}

TEST_P(GorsRefusedPlace, ARefusedRowAStepAfterAnAcceptedRowPlacedLaterOnTheWayKeepsTheMetresBeforeIt)
{
    // Km 3 - 7.5 accepted first; km 1 - 3 refused in a later commit step, by the category's check or by the
    // database (its end before its start).
    const VGorsRow later = Category("1", "3", "0", "7", "500", "4");
    for (const VGorsRow& refused : {Category("1", "1", "0", "3", "0", "x"), Category("1", "3", "0", "1", "0", "4")})
    {
        SCOPED_TRACE(refused.back().second);
        const auto [after, count] = Import({later, refused}, true);
        EXPECT_EQ(after, (Lines{"1|0|3|0|3", "3|0|7|500|4"}));
        EXPECT_EQ(Rows("select start_km from apr_waycat where id = 77"), Lines{"1"});
        EXPECT_NE(count.find("(прежние данные сохранены)"), std::string::npos) << count;
    }
}

TEST_P(GorsRefusedPlace, TheStoredRowsAfterAnImportDoNotDependOnTheSizeOfItsCommitSteps)
{
    // Packages drawn from a seed: km 1 - 7.5, where the stored row lies, cut in half kilometres at random places, each
    // piece accepted, refused by the category's check or by the database (its end before its start), in a random
    // order, with rows elsewhere on the way between them. Whatever the commit step, the same rows stay, and every
    // metre that had a row has one.
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        std::mt19937 random(seed);
        std::vector<int> cuts{2, 15};
        for (int half = 3; half < 15; ++half)
            if (random() % 3 == 0)
                cuts.push_back(half);
        std::sort(cuts.begin(), cuts.end());
        const auto km = [](int half) { return std::to_string(half / 2); };
        const auto m = [](int half) { return std::to_string(half % 2 * 500); };
        std::vector<VGorsRow> package;
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i)
        {
            const int from = cuts[i];
            const int to = cuts[i + 1];
            switch (random() % 3)
            {
            case 0:
                package.push_back(Category("1", km(from), m(from), km(to), m(to), "4"));
                break;
            case 1:
                package.push_back(Category("1", km(from), m(from), km(to), m(to), "x"));
                break;
            default:
                package.push_back(Category("1", km(to), m(to), km(from), m(from), "4"));
            }
            package.push_back(Category("1", std::to_string(20 + i), "0", std::to_string(21 + i), "0", "5"));
        }
        std::shuffle(package.begin(), package.end(), random);
        std::optional<Lines> whole;
        for (const std::uint16_t cadence : {10000, 10, 3, 1})
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", commit step " + std::to_string(cadence));
            const Lines after = ImportInSteps(package, cadence);
            if (!whole)
                whole = after;
            EXPECT_EQ(after, *whole);
            // Km 1 - 7.5 covered without a gap.
            double reached = 1000;
            for (const std::string& row : after)
            {
                int startKm = 0, startM = 0, endKm = 0, endM = 0;
                std::sscanf(row.c_str(), "%d|%d|%d|%d", &startKm, &startM, &endKm, &endM);
                if (startKm * 1000.0 + startM > 7500 || endKm * 1000.0 + endM < 1000)
                    continue;
                EXPECT_LE(startKm * 1000.0 + startM, reached) << row;
                reached = std::max(reached, endKm * 1000.0 + endM);
            }
            EXPECT_GE(reached, 7500);
        }
    }
}

TEST_P(GorsRefusedPlace, ARefusedRowInAStepSentInBlocksKeepsItsStoredRowAndItsOwnText)
{
    // A thousand rows elsewhere on the way, among them km 3 - 7.5 accepted early in the package and km 1 - 3 refused
    // by the database (its end before its start) blocks later: in one step sent whole, and in steps whose blocks go
    // while the next rows are read. The refused row keeps the stored metres before the accepted one, by its id, and
    // its audit row gives its own statement with its values.
    std::vector<VGorsRow> package;
    for (int i = 0; i < 1000; ++i)
        package.push_back(Category("1", std::to_string(20 + i), "0", std::to_string(21 + i), "0", "5"));
    package[40] = Category("1", "3", "0", "7", "500", "4");
    package[330] = Category("1", "3", "0", "1", "0", "4");
    for (const std::uint16_t cadence : {10000, 400})
    {
        SCOPED_TRACE("commit step " + std::to_string(cadence));
        EXPECT_EQ(ImportInSteps(package, cadence), (Lines{"1|0|3|0|3", "3|0|7|500|4"}));
        EXPECT_EQ(Rows("select start_km from apr_waycat where id = 77"), Lines{"1"});
        EXPECT_EQ(Rows("select count(*) from apr_waycat where enu_waycat_id = 5"), Lines{"998"});
        EXPECT_EQ(Rows("select sql_string from srv_report where import_num = " + std::to_string(context.importNumber) +
                       " and type_bug = 'E' and sql_string is not null"),
                  Lines{"INSERT INTO APR_WAYCAT(apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
                        "values(5, 3, 0, 1, 0, 4)"});
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, GorsRefusedPlace, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

TEST_P(GorsRefusedPlace, APackageSentInBlocksLeavesWhatItsStepsSentWholeLeave)
{
    // Packages drawn from a seed over stored rows of whole kilometres (category 3 or 4) on km 20 - 420: each
    // kilometre given whole (updating or leaving the stored row), in halves, or refused by the database (its end
    // before its start) or by the category's check, whole or in one half, in order or shuffled. In steps too small
    // for a block, each step goes whole; in larger ones its blocks go while the next rows are read, so that
    // refusals fall at every place of a block and a step, and in a step whose previous step is being committed,
    // and a check's refusal takes back the blocks of its step sent so far. The rows stored (a stored row kept by its id) and the audit texts are the same, and again for the
    // package imported a second time.
    const auto kmOf = [](int half) { return std::to_string(half / 2); };
    const auto mOf = [](int half) { return std::to_string(half % 2 * 500); };
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        std::mt19937 random(seed);
        // A stored row that both kinds of refusal keep is told kept by the one learnt first, which depends on
        // the size of the step: a package refuses by one kind.
        const bool byDatabase = seed <= 2;
        std::vector<std::string> stored;
        std::vector<VGorsRow> package;
        for (int km = 20; km < 420; ++km)
        {
            const std::string from = std::to_string(km);
            const std::string to = std::to_string(km + 1);
            if (random() % 3 != 0)
                stored.push_back("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, "
                                 "end_m, enu_waycat_id) values (" + std::to_string(100000 + km) + ", 5, " + from +
                                 ", 0, " + to + ", 0, " + std::to_string(3 + random() % 2) + ")");
            const unsigned kind = random() % 20;
            const std::string category = std::to_string(3 + random() % 3);
            // Refused whole, or in one half.
            if (kind == 0)
                package.push_back(byDatabase ? Category("1", to, "0", from, "0", "4")
                                             : Category("1", from, "0", to, "0", "x"));
            else if (kind == 1)
            {
                const bool refusedFirst = random() % 2 == 0;
                const VGorsRow refused = byDatabase ? Category("1", from, "500", from, "0", "4")
                                                    : Category("1", from, "0", from, "500", "x");
                package.push_back(refusedFirst ? refused : Category("1", from, "0", from, "500", category));
                package.push_back(refusedFirst ? Category("1", from, "500", to, "0", category)
                                               : (byDatabase ? Category("1", to, "0", from, "500", "4")
                                                             : Category("1", from, "500", to, "0", "x")));
            }
            else if (kind < 10)
            {
                package.push_back(Category("1", kmOf(km * 2), mOf(km * 2), kmOf(km * 2 + 1), mOf(km * 2 + 1), "4"));
                package.push_back(
                    Category("1", kmOf(km * 2 + 1), mOf(km * 2 + 1), kmOf(km * 2 + 2), mOf(km * 2 + 2), category));
            }
            else
                package.push_back(Category("1", from, "0", to, "0", category));
        }
        if (seed % 2 == 0)
            std::shuffle(package.begin(), package.end(), random);
        std::optional<std::pair<Lines, Lines>> whole[2];
        for (const std::uint16_t cadence : {40, 10000, 700, 257})
        {
            Exec("delete from apr_waycat");
            for (const std::string& insert : stored)
                Exec(insert);
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            WriteGorsRows(folder, "CAT", package);
            for (int again = 0; again < 2; ++again)
            {
                SCOPED_TRACE("seed " + std::to_string(seed) + ", commit step " + std::to_string(cadence) +
                             (again == 1 ? ", again" : ""));
                context.commitCadence = cadence;
                --context.importNumber;
                Run(GorsWayCategoryImporter());
                context.commitCadence = 10000;
                Lines audit = Audit();
                ASSERT_FALSE(audit.empty());
                EXPECT_EQ(audit.back().find("Импорт прерван"), std::string::npos) << audit.back();
                std::sort(audit.begin(), audit.end());
                const std::pair<Lines, Lines> after{
                    Rows("select iif(id >= 100000, id - 100000, 0), start_km, start_m, end_km, end_m, "
                         "enu_waycat_id from apr_waycat order by 2, 3, 1"),
                    audit};
                if (!whole[again])
                    whole[again] = after;
                EXPECT_EQ(after.first, whole[again]->first);
                EXPECT_EQ(after.second, whole[again]->second);
            }
        }
    }
}

TEST_P(GorsRefusedPlace, ThePackageTracedStatementByStatementLeavesWhatItLeavesUntracedAndTracesEachRowsValues)
{
    // A thousand rows elsewhere on the way, refused by the database (an end before its start) in the first block of
    // a step, amid it, as the last row of its last block and as the first row of the next step, in steps of 402 rows
    // whose blocks go while the next rows are read. At the level that traces the statements written, the rows and audit are those of the
    // editor's level, and every row written is traced with its own values.
    std::vector<VGorsRow> package;
    for (int i = 0; i < 1000; ++i)
        package.push_back(Category("1", std::to_string(20 + i), "0", std::to_string(21 + i), "0", "5"));
    const std::set<int> refusals{3, 150, 401, 402, 650, 999};
    for (const int refused : refusals)
        package[refused] = Category("1", std::to_string(21 + refused), "0", std::to_string(20 + refused), "0", "4");
    const int level = VProgramLog::Instance().GetLevel();
    std::optional<std::pair<Lines, Lines>> untraced;
    for (const int traced : {LogLevelDebug, LogLevelSql})
    {
        SCOPED_TRACE(traced);
        VProgramLog::Instance().SetLevel(traced);
        VLogCapture log;
        ImportInSteps(package, 400);
        VProgramLog::Instance().SetLevel(level);
        Lines audit = Audit();
        std::sort(audit.begin(), audit.end());
        const std::pair<Lines, Lines> after{
            Rows("select start_km, start_m, end_km, end_m, enu_waycat_id from apr_waycat order by 1, 2"), audit};
        if (!untraced)
            untraced = after;
        EXPECT_EQ(after.first, untraced->first);
        EXPECT_EQ(after.second, untraced->second);
        EXPECT_EQ(after.first.size(), 994u);
        if (traced != LogLevelSql)
            continue;
        std::set<std::string> written;
        for (const std::string& text : log.Texts(LogLevelSql))
            if (text.rfind("INSERT INTO APR_WAYCAT", 0) == 0)
                written.insert(text);
        for (int i = 0; i < 1000; ++i)
            if (!refusals.contains(i))
            {
                const std::string values =
                    "values(5, " + std::to_string(20 + i) + ", 0, " + std::to_string(21 + i) + ", 0, 5)";
                EXPECT_EQ(std::count_if(written.begin(), written.end(),
                                        [&](const std::string& text) { return text.ends_with(values); }),
                          1)
                    << values;
            }
    }
}
