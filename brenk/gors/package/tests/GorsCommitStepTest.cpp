// A run of many commit steps on the real server: a refused row that a later step brings still keeps the metres of
// the stored row it was to replace, and the program log at the editor's level gets no line of a row's values.

#include "brenk/gors/package/GorsSectionAttributeImport.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class GorsCommitSteps : public GorsDbTest
{
protected:
    void SetUp() override
    {
        GorsDbTest::SetUp();
        AddWay(1, "100", 0, 11, "1");
        Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    }
    void TearDown() override
    {
        context.commitCadence = 10000;
        GorsDbTest::TearDown();
    }

    std::string LastInfo() { return Audit().back(); }
};

VGorsRow Category(const std::string& startKm, const std::string& startM, const std::string& endKm,
                  const std::string& endM, const std::string& category)
{
    return {{"up_nom", "100"}, {"put_nom", "1"}, {"begin_km", startKm}, {"begin_m", startM},
            {"end_km", endKm}, {"end_m", endM},  {"cat", category}};
}
} // namespace

TEST_F(GorsCommitSteps, ARefusedRowOfALaterStepKeepsTheMetresOfTheStoredRowItWasToReplace)
{
    // The stored row km 1 - 5 (id 77) that the package cuts anew; one of its parts refused, by the category's check
    // or by the database (an end before its start), in a commit step after the step of an accepted part.
    struct Case
    {
        const char* name;
        std::vector<VGorsRow> rows;
        std::vector<std::string> after;
        const char* count;
        const char* keptBy;
    };
    // Two rows elsewhere on the way fill a commit step after an accepted part, so that the refused part comes in
    // a later step.
    const VGorsRow fill[] = {Category("10", "0", "11", "0", "4"), Category("11", "0", "12", "0", "4")};
    const std::string filled[] = {"10|0|11|0|4", "11|0|12|0|4"};
    const Case cases[] = {
        {"check, at the stored row's end",
         {Category("1", "0", "3", "0", "4"), fill[0], fill[1], Category("3", "0", "5", "0", "x")},
         {"1|0|3|0|4", "3|0|5|0|3", filled[0], filled[1]},
         "3 из 4",
         "проверки"},
        {"database, at the stored row's end",
         {Category("1", "0", "3", "0", "4"), fill[0], fill[1], Category("5", "0", "3", "0", "4")},
         {"1|0|3|0|4", "3|0|5|0|3", filled[0], filled[1]},
         "3 из 4",
         "базы данных"},
        {"check, in the middle",
         {Category("1", "0", "2", "0", "4"), fill[0], fill[1], Category("2", "0", "3", "0", "x"),
          Category("3", "0", "5", "0", "4")},
         {"1|0|2|0|4", "2|0|3|0|3", "3|0|5|0|4", filled[0], filled[1]},
         "4 из 5",
         "проверки"},
        {"database, in the middle",
         {Category("1", "0", "2", "0", "4"), fill[0], fill[1], Category("3", "0", "2", "0", "4"),
          Category("3", "0", "5", "0", "4")},
         {"1|0|2|0|4", "2|0|3|0|3", "3|0|5|0|4", filled[0], filled[1]},
         "4 из 5",
         "базы данных"},
    };
    // A commit step of three rows (the first one's, and every one after it).
    context.commitCadence = 1;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Exec("delete from apr_waycat");
        Exec("insert into apr_waycat (id, apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id) "
             "values (77, 5, 1, 0, 5, 0, 3)");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "CAT", test.rows);
        --context.importNumber;
        Run(GorsWayCategoryImporter());
        EXPECT_EQ(Rows("select start_km, start_m, end_km, end_m, enu_waycat_id from apr_waycat order by 1, 2"),
                  test.after);
        EXPECT_EQ(Rows("select count(*) from apr_waycat where id = 77 and enu_waycat_id = 3"),
                  std::vector<std::string>{"1"});
        EXPECT_EQ(LastInfo(), "I|-1|Импортировано категорий пути: " + std::string(test.count) +
                                  ", не заменено из-за отказа " + test.keptBy + ": 1 (прежние данные сохранены)");
    }
}

TEST_F(GorsCommitSteps, TheLogAtTheEditorsLevelHoldsNoStatementOfARowsValues)
{
    // The editor's level; the package of 2,000 rows in one step, then again, then with every category changed.
    const int level = VProgramLog::Instance().GetLevel();
    VProgramLog::Instance().SetLevel(LogLevelDebug);
    for (const char* category : {"4", "4", "2"})
    {
        SCOPED_TRACE(std::string("category ") + category);
        std::vector<VGorsRow> rows;
        for (int km = 1; km <= 2000; ++km)
            rows.push_back(Category(std::to_string(km), "0", std::to_string(km + 1), "0", category));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "CAT", rows);
        --context.importNumber;
        VLogCapture log;
        Run(GorsWayCategoryImporter());
        EXPECT_EQ(LastInfo(), "I|-1|Импортировано категорий пути: 2000 из 2000");
        const std::vector<std::string> lines = log.Lines();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    return line.find("values(5, ") != std::string::npos ||
                                           line.find("where id = 1") != std::string::npos;
                                }),
                  0);
    }
    VProgramLog::Instance().SetLevel(level);
}
