// The repair_ result tables written on the real server and read back.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <clocale>
#include <locale>
#include <memory>
#include <string>

#include "baselib/strlib/Strings.h"
#include "calclib/overstep/VKESPKmData.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/situation/VSituation.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "repair/estimate/VRepairResultWriter.h"
#include "uilib/lists/VListRepairs.h"

namespace
{
// The SQL texts below spell these ids out as 7, 101 and 102, so a change here has to be made in
// SetUp and in the queries as well.
constexpr std::int64_t PROJECT = 7;
constexpr std::int64_t TRAIL_BEFORE = 101;
constexpr std::int64_t TRAIL_AFTER = 102;

// An empty sssp stands for a kilometre without statistics. The speed, overstep count and penalty
// are fixed, so the tests can expect them back as "80 2 15".
VRepairAreaKm Km(std::int32_t number, std::optional<float> sssp, bool before)
{
    VRepairAreaKm km;
    km.km = number;
    km.sssp = sssp;
    km.isBefore = before;
    km.oversteps2 = 2;
    km.penalty = 15;
    km.grade = before ? 0 : 5;
    km.curveSpeed = VSpeed(80);
    return km;
}

// Distances count from the start of km 100: the range 100 to 2900 is 100 km 100 m to 102 km 900 m,
// the bounds of the project row in SetUp. The mean 175 is that of 200 and 150; the kilometre
// without a value does not enter it.
VRepairArea Area(bool before)
{
    VRepairArea area;
    area.isBefore = before;
    area.range = VRange(100, 2900);
    area.meanSssp = 175;
    area.kms = {Km(100, 200.0f, before), Km(101, 150.0f, before), Km(102, std::nullopt, before)};
    // Only the ride after the repair has deviations. The first two name km 100 and 101, which are
    // in the list above; the third carries -1 and therefore has no kilometre row to belong to.
    if (!before)
        area.oversteps = {{VRepairOverstepKind::GaugeWidening, VRange(498, 502), 500, 1530, 1525, 100},
                          {VRepairOverstepKind::CurveLevelDeviation, VRange(1100, 1300), 1200, 10, 8, 101},
                          {VRepairOverstepKind::GaugeNarrowing, VRange(2898, 2900), 2899, 1510, 1517, -1}};
    return area;
}

// The degree picks the numbered column of the count table: two oversteps of type 92 and degree 1
// give rst1 = 2.
boost::shared_ptr<VTestOverstep> Overstep(int type, std::size_t degree)
{
    auto overstep = MakeTestOverstep(1500, 1510);
    overstep->kind = static_cast<std::uint32_t>(type);
    overstep->degree = degree;
    return overstep;
}

// All tests share one scratch database, but each has its own connection and one open transaction
// for the writer. Exec and Value work in transactions of their own, so they see the writer's rows
// only after a commit.
class RepairResultWriterDb : public ::testing::Test
{
protected:
    // Building the database from the scripts happens once for the suite. Rows committed by one
    // test therefore outlive it, and SetUp has to clear them.
    static void SetUpTestSuite()
    {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        const auto settings = VTestDbSettings::FromEnvironment();
        SetServiceAdminAccount({settings.user, settings.password});
        Suite() = std::make_unique<VScratchDatabase>("repairresults", VScratchCharset::Utf8,
                                                     std::vector<std::string>{std::string(TG_SQL_DIR) + "/create.sql",
                                                                              std::string(TG_SQL_DIR) + "/insert.sql",
                                                                              std::string(TG_PASSPORT_SQL)});
    }
    static void TearDownTestSuite() { Suite().reset(); }

    // Several tests count whole tables without a condition, so they depend on the deletes here
    // taking the previous test's rows along. The project and the rides are committed before the
    // writer's transaction starts, which makes them visible to it.
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        const auto settings = VTestDbSettings::FromEnvironment();
        db = boost::make_shared<VIBDatabase>();
        db->Connect(settings.server.c_str(), Suite()->Path().c_str(), settings.user.c_str(), settings.password.c_str(),
                    VConnectLogging::Quiet);
        Exec("delete from repair_project");
        Exec("delete from msr_trail");
        Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
             "enu_repair_type_id) values (7, 1, 100, 100, 102, 900, '2024-01-01', '2024-06-01', 1)");
        Exec("insert into msr_trail (id, filename) values (101, 'до ремонта.c4f')");
        Exec("insert into msr_trail (id, filename) values (102, 'после ремонта.c4f')");
        db->StartTransaction(transaction);
    }
    void TearDown() override
    {
        // A zero handle means that a commit or the writer's own rollback has already ended the
        // transaction. One still open has to be rolled back while the connection exists.
        if (transaction.handle != 0)
            db->Rollback(transaction);
        db->Disconnect();
    }

    // The commit makes the change visible to transactions started later and leaves the writer's
    // open transaction alone.
    void Exec(const std::string& sql)
    {
        VIBTransaction own;
        db->StartTransaction(own);
        db->ExecuteImmediate(own, sql.c_str());
        db->Commit(own);
    }
    // The one value of a query in a transaction of its own as text; "NULL" for a null.
    std::string Value(const std::string& sql)
    {
        VIBTransaction own;
        db->StartTransaction(own);
        VIBDataHandlerParameter rows;
        db->ExecuteQuery(own, sql.c_str(), rows);
        db->Commit(own);
        // An empty result gets a text different from "NULL", so a missing row cannot pass for a
        // row with a null value.
        if (rows.GetRowCount() == 0)
            return "no row";
        const VIBField& field = rows.GetField(0, 0);
        // The classic locale groups no digits, so ten thousand reads "10000".
        return field.IsNull() ? "NULL" : WStringToUtf8(field.GetText(std::locale::classic()));
    }

    // The estimate of both rides as the run stores it.
    void WriteEstimate(VRepairResultWriter& writer, bool withGeometry)
    {
        // Deleting first lets the same writer store the estimate repeatedly. A failed ASSERT
        // leaves only this helper: the failure is recorded, but the calling test goes on.
        ASSERT_TRUE(writer.DeleteEstimate()) << WStringToUtf8(writer.GetError());
        ASSERT_TRUE(writer.WriteEstimate()) << WStringToUtf8(writer.GetError());
        ASSERT_TRUE(writer.WriteArea(Area(true), TRAIL_BEFORE, withGeometry)) << WStringToUtf8(writer.GetError());
        ASSERT_TRUE(writer.WriteArea(Area(false), TRAIL_AFTER, withGeometry)) << WStringToUtf8(writer.GetError());
    }

    // A function-local static gives the static suite functions and every fixture object the same
    // pointer; it is empty outside the suite's set-up and tear-down.
    static std::unique_ptr<VScratchDatabase>& Suite()
    {
        static std::unique_ptr<VScratchDatabase> database;
        return database;
    }

    boost::shared_ptr<VIBDatabase> db;
    // The writer works on this very object: after a failed write the tests find its handle at 0.
    VIBTransaction transaction;
};
} // namespace

TEST_F(RepairResultWriterDb, SectionsKilometresAndDeviationsAreStoredUnderTheirParents)
{
    VRepairResultWriter writer(*db, transaction, PROJECT);
    WriteEstimate(writer, true);
    // Value reads in another transaction and would find none of these rows before the commit.
    db->Commit(transaction);

    EXPECT_EQ(Value("select count(*) from repair_estim where repair_project_id = 7"), "1");
    EXPECT_EQ(Value("select t.s_name from repair_sections s join enu_repair_section_type t on "
                    "s.enu_repair_section_type_id = t.id where s.msr_trail_id = 101"),
              "до");
    EXPECT_EQ(Value("select t.s_name from repair_sections s join enu_repair_section_type t on "
                    "s.enu_repair_section_type_id = t.id where s.msr_trail_id = 102"),
              "после");
    EXPECT_EQ(Value("select cast(sssp as integer) from repair_sections where msr_trail_id = 102"), "175");
    // Area() sets nothing for this column, so the 10000 comes from a default and not from the test
    // data.
    EXPECT_EQ(Value("select cast(min_len_elprof as integer) from repair_sections where msr_trail_id = 101"), "10000");
    // Two rides of three kilometres each; the one without a value still gets its row.
    EXPECT_EQ(Value("select count(*) from repair_km_estim k join repair_sections s on k.repair_sections_id = s.id"),
              "6");
    EXPECT_EQ(Value("select cast(k.sssp as integer) from repair_km_estim k join repair_sections s on "
                    "k.repair_sections_id = s.id where s.msr_trail_id = 102 and k.num_km = 100"),
              "200");
    // A kilometre without statistics has no СССП.
    EXPECT_EQ(Value("select k.sssp from repair_km_estim k join repair_sections s on k.repair_sections_id = s.id "
                    "where s.msr_trail_id = 102 and k.num_km = 102"),
              "NULL");
    EXPECT_EQ(
        Value("select k.spd_vdp_pass || ' ' || k.ove2 || ' ' || cast(k.penalty as integer) from repair_km_estim k join "
              "repair_sections s on k.repair_sections_id = s.id where s.msr_trail_id = 102 and k.num_km = 101"),
        "80 2 15");
    // The deviation without a kilometre stays out; the others hang under their kilometre of the ride after.
    EXPECT_EQ(Value("select count(*) from repair_ovr_km"), "2");
    // Each entry reads type:kilometre:value:length. The widening from 498 to 502 becomes
    // 2001:100:1530:4, the level deviation from 1100 to 1300 becomes 2009:101:10:200. The inner
    // ordering by kilometre fixes the sequence of the joined text.
    EXPECT_EQ(Value("select cast(list(r, ' ') as varchar(200)) from (select o.enu_ovr_rep_type_id || ':' || "
                    "k.num_km || ':' || cast(o.val as integer) || ':' || cast(o.len as integer) r from repair_ovr_km o "
                    "join repair_km_estim k on o.repair_km_estim_id = k.id join repair_sections s on "
                    "k.repair_sections_id = s.id where s.msr_trail_id = 102 order by k.num_km)"),
              "2001:100:1530:4 2009:101:10:200");
}

// The repair list reads the estimate as the writer stores it: the ride before the repair under "Файл до ремонта",
// the ride after it under "Файл после ремонта", the date of the evaluation from the section after.
TEST_F(RepairResultWriterDb, TheRepairListReadsTheStoredRidesTheRightWayRound)
{
    VRepairResultWriter writer(*db, transaction, PROJECT);
    WriteEstimate(writer, true);
    db->Commit(transaction);

    VListRepairs repairs;
    repairs.LoadFromDatabase(*db, L"Все дороги");
    // This has to be an ASSERT, since the next line takes item 0.
    ASSERT_EQ(repairs.GetCount(), 1u);
    const VRepairDescription& repair = *repairs.GetItems()[0];
    EXPECT_EQ(repair.Id, PROJECT);
    EXPECT_TRUE(repair.IsInBase);
    EXPECT_EQ(WStringToUtf8(repair.FileBefore.GetName()), "до ремонта.c4f");
    EXPECT_EQ(WStringToUtf8(repair.FileAfter.GetName()), "после ремонта.c4f");
    // Only the presence of the date is checked; the test supplies no date to compare it with.
    EXPECT_FALSE(repair.EstimateDate.empty());
}

TEST_F(RepairResultWriterDb, WithoutGeometryTheKilometreRowsLeaveTheCountsOut)
{
    VRepairResultWriter writer(*db, transaction, PROJECT);
    WriteEstimate(writer, false);
    db->Commit(transaction);
    // Km() fills both counts, with 2 and 15, so the nulls can only result from the geometry flag.
    // All six rows are still written.
    EXPECT_EQ(Value("select count(*) from repair_km_estim where ove2 is null and penalty is null"), "6");
}

// The counts are taken from redecodedKms, which the plain Area() leaves unset, and not from the
// summary rows in kms.
TEST_F(RepairResultWriterDb, ScoredKilometresCountTheirOverstepsByType)
{
    VRepairArea after = Area(false);
    for (std::int32_t number : {100, 101, 103})
    {
        auto km = boost::make_shared<VKESPKmData>();
        km->km = number;
        // Km 101 runs from 1000 to 2000; km 103 runs from 3000 to 4000 and so starts behind the
        // project's end at 2900.
        km->absStart = (number - 100) * 1000.0;
        km->absEnd = km->absStart + 1000;
        auto jaggy = Overstep(90, 0);
        jaggy->penalty = 60;
        // Expected from this list: rst1 = 2, rst3 = 1, rnr2 = 1 and ner_prof = 1. The unused
        // degrees must be stored as 0, because a null in the SQL concatenation would make the
        // whole text null.
        km->oversteps = {Overstep(92, 1), Overstep(92, 1), Overstep(92, 3), Overstep(14, 2), jaggy};
        after.redecodedKms.push_back(km);
    }
    VRepairResultWriter writer(*db, transaction, PROJECT);
    WriteEstimate(writer, true);
    ASSERT_TRUE(writer.WriteCountOversteps(after, TRAIL_AFTER, VWaySection(VWayCoord(100, 100), VWayCoord(102, 900)),
                                           VSituation()))
        << WStringToUtf8(writer.GetError());
    db->Commit(transaction);

    // Km 103 lies beyond the project.
    EXPECT_EQ(Value("select cast(list(km, ' ') as varchar(100)) from (select km from repair_count_oversteps "
                    "order by km)"),
              "100 101");
    // "Рст" (type 92) in rst, "Рнр" (type 14) in rnr, the jaggy profile above 50 points in ner_prof.
    EXPECT_EQ(
        Value("select cast(rst1 as integer) || ' ' || cast(rst2 as integer) || ' ' || cast(rst3 as integer) || ' ' || "
              "cast(rst4 as integer) || ' ' || cast(rnr2 as integer) || ' ' || cast(ner_prof as integer) "
              "from repair_count_oversteps where km = 100"),
        "2 0 1 0 1 1");
    // The section covers km 101 entirely, hence the full 2000 - 1000 = 1000.
    EXPECT_EQ(Value("select cast(work_len as integer) from repair_count_oversteps where km = 101"), "1000");
}

TEST_F(RepairResultWriterDb, ARideWithoutTrailIdIsAnErrorAndWritesNothing)
{
    VRepairResultWriter writer(*db, transaction, PROJECT);
    ASSERT_TRUE(writer.WriteEstimate());
    // The estimate row was already written in this transaction. The refusal of trail id 0 rolls
    // that back too, which the zero handle and the empty tables show.
    EXPECT_FALSE(writer.WriteArea(Area(false), 0, true));
    EXPECT_EQ(writer.GetError(), L"Файл после ремонта должен быть занесен в базу");
    EXPECT_EQ(transaction.handle, 0u);
    EXPECT_EQ(Value("select count(*) from repair_estim"), "0");
    EXPECT_EQ(Value("select count(*) from repair_sections"), "0");
}

TEST_F(RepairResultWriterDb, AFailedStatementLeavesItsTextsAndRollsBack)
{
    VRepairResultWriter writer(*db, transaction, PROJECT);
    ASSERT_TRUE(writer.WriteEstimate());
    // No such ride in msr_trail: the foreign key refuses the section row.
    EXPECT_FALSE(writer.WriteArea(Area(false), 987654, true));
    const std::string error = WStringToUtf8(writer.GetError());
    // The error holds the database's text first, then an empty line and the statement.
    const std::size_t sql = error.find("\n\ninsert into repair_sections (");
    ASSERT_NE(sql, std::string::npos) << error;
    EXPECT_NE(error.find(": "), std::string::npos);
    EXPECT_LT(error.find(": "), sql);
    // The ids travel as bound values: the statement text holds none of them.
    EXPECT_EQ(error.find("987654", sql), std::string::npos) << error;
    EXPECT_EQ(error.find("= 7", sql), std::string::npos) << error;
    EXPECT_EQ(transaction.handle, 0u);
    EXPECT_EQ(Value("select count(*) from repair_estim"), "0");
}

TEST_F(RepairResultWriterDb, AStatementOnAClosedConnectionIsAnErrorTextNotAnException)
{
    VRepairResultWriter writer(*db, transaction, PROJECT);
    db->Disconnect();
    // Starting from true, the flag turns false only if the call returns normally and reports the
    // failure.
    bool written = true;
    EXPECT_NO_THROW(written = writer.WriteEstimate());
    EXPECT_FALSE(written);
    EXPECT_NE(writer.GetError().find(L"\n\ninsert into repair_estim ("), std::wstring::npos)
        << WStringToUtf8(writer.GetError());
    // The disconnect has ended the transaction on the server.
    transaction = VIBTransaction{};
}

// Thousands of rows of a table cost one prepare: each statement (an insert, a block of the batch's rows) is
// prepared by its second use at the latest, and a third estimate of the same writer prepares nothing more.
TEST_F(RepairResultWriterDb, EachInsertIsPreparedOnceForAllItsRows)
{
    VRepairArea after = Area(false);
    after.kms.clear();
    after.oversteps.clear();
    for (std::int32_t km = 100; km < 160; ++km)
    {
        after.kms.push_back(Km(km, 150.0f, false));
        // Each deviation sits in the middle of its kilometre: km 101 gives 1500 and the range 1498
        // to 1502.
        const double at = (km - 100) * 1000.0 + 500;
        after.oversteps.push_back({VRepairOverstepKind::GaugeWidening, VRange(at - 2, at + 2), at, 1530, 1525, km});
    }
    // One writer serves all three runs, since the count of prepares is its own.
    VRepairResultWriter writer(*db, transaction, PROJECT);
    std::size_t prepared = 0;
    for (int run = 0; run < 3; ++run)
    {
        SCOPED_TRACE(run);
        ASSERT_TRUE(writer.DeleteEstimate() && writer.WriteEstimate() && writer.WriteArea(after, TRAIL_AFTER, true))
            << WStringToUtf8(writer.GetError());
        // By the end of the second run every statement has had its second use, so the third must
        // leave this number unchanged.
        if (run == 1)
            prepared = writer.GetPrepareCount();
        // A few statements, however many rows: the deletes of the estimate, the section's insert, the blocks of the
        // estimate, kilometre and deviation rows.
        EXPECT_LE(writer.GetPrepareCount(), 10u);
    }
    EXPECT_EQ(writer.GetPrepareCount(), prepared);
    db->Commit(transaction);
    // 60 and not 180: each run deletes the estimate of the one before.
    EXPECT_EQ(Value("select count(*) from repair_km_estim"), "60");
    EXPECT_EQ(Value("select count(*) from repair_ovr_km"), "60");
}

// A row that the database refuses in the middle of a batch of rows: the first refused row's error and text are told,
// and nothing of the evaluation is left.
TEST_F(RepairResultWriterDb, ARowRefusedInTheMiddleOfABatchLeavesItsErrorAndNothingElse)
{
    struct Case
    {
        // The table whose insert gets the trigger, and the condition on the new row that makes it
        // raise the exception.
        const char* table;
        const char* refused;
    };
    // The kilometre row refused also leaves its deviation without the kilometre it names, which the database
    // refuses too: the error told is the kilometre row's.
    const Case cases[] = {{"repair_km_estim", "new.num_km = 101"}, {"repair_ovr_km", "new.repair_km_estim_id = (select id from repair_km_estim where num_km = 101)"}};
    // The triggers refer to this exception, so it is created before the first and dropped after
    // the last.
    Exec("create exception e_repair_test_refused 'refused'");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.table);
        Exec(std::string("create trigger t_repair_test_refused for ") + test.table +
             " before insert as begin if (" + test.refused + ") then exception e_repair_test_refused; end");
        // The failed write of the previous case has ended the transaction, so the next case needs
        // a new one.
        if (transaction.handle == 0)
            db->StartTransaction(transaction);
        VRepairResultWriter writer(*db, transaction, PROJECT);
        ASSERT_TRUE(writer.WriteEstimate()) << WStringToUtf8(writer.GetError());
        const bool written = writer.WriteArea(Area(false), TRAIL_AFTER, true);
        // Dropped before the results are checked, as the next case creates a trigger of the same
        // name.
        Exec("drop trigger t_repair_test_refused");
        EXPECT_FALSE(written);
        const std::string error = WStringToUtf8(writer.GetError());
        // The name was created without quotes, and the database keeps such names in upper case.
        EXPECT_NE(error.find("E_REPAIR_TEST_REFUSED"), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("\n\ninsert into ") + test.table + " ("), std::string::npos) << error;
        EXPECT_EQ(transaction.handle, 0u);
        for (const char* table : {"repair_estim", "repair_sections", "repair_km_estim", "repair_ovr_km"})
            EXPECT_EQ(Value(std::string("select count(*) from ") + table), "0") << table;
    }
    Exec("drop exception e_repair_test_refused");
}
