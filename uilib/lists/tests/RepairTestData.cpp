/*
 * Prepares the rows and ride files that repair tests start from. SetUp empties the tables and
 * opens the second connection; a test then chains the helpers: WriteRide makes a file,
 * RegisterRide turns it into an msr_trail id, and AddEstimate joins two such ids to a repair made
 * by AddRepair. RegisterRide works through shared while Number reads through db, so work done on
 * one connection has to be committed before the other can see it.
 */
#include "uilib/lists/tests/RepairTestData.h"

#include <memory>

#include <boost/format.hpp>

#include "baselib/folders/VFileName.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBTransactionGuard.h"

void RepairDb::SetUp()
{
    AprinfoDb::SetUp();
    // Rows of repair_estim and repair_speeds carry a repair_project_id, so they are deleted before
    // the repairs they belong to.
    for (const char* table : {"repair_estim", "repair_speeds", "repair_project", "msr_trail"})
        Exec(std::string("delete from ") + table);
    shared = boost::shared_ptr<VIBDatabase>(new VIBDatabase());
    Connect(*shared);
}

std::int32_t RepairDb::AddRepair(const VDateTime& start, const VDateTime& end, std::int32_t startKm, float startM,
                                 std::int32_t endKm, float endM, std::int32_t wayId)
{
    Exec(boost::str(boost::format("insert into repair_project (adm_way_id, start_km, start_m, end_km, end_m, "
                                  "start_date, end_date, enu_repair_type_id, category_br, category_ar, speed_br, pms) "
                                  "values (%d, %d, %f, %d, %f, '%s', '%s', 7, 1, 2, 120, 33)") %
                    wayId % startKm % startM % endKm % endM % WStringToString(start.FormatIsoDate()) %
                    WStringToString(end.FormatIsoDate())));
    // Takes the highest id for that of the row just inserted, which holds while ids grow and
    // nothing else adds repairs in between.
    return static_cast<std::int32_t>(Number("select max(id) from repair_project"));
}

void RepairDb::AddProjectSpeed(std::int32_t repairId)
{
    Exec(boost::str(boost::format("insert into repair_speeds (repair_project_id, start_km, start_m, end_km, end_m, "
                                  "speed1, speed2) values (%d, 3, 0, 6, 0, 120, 80)") %
                    repairId));
}

std::filesystem::path RepairDb::WriteRide(const std::string& name, const VDateTime& date)
{
    testkit::VSyntheticRide ride;
    // Ten lengths of 1000 starting at kilometre 1 give kilometres 1 to 10, which cover the 3 to 6
    // km stretch that AddProjectSpeed writes.
    ride.SetKilometres(1, {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000});
    ride.directionCode = 12345;
    ride.wayText = "1";
    ride.rideDate = date;
    const std::filesystem::path path = rides.Path() / name;
    ride.Write(path);
    return path;
}

std::int64_t RepairDb::RegisterRide(const std::filesystem::path& file)
{
    auto data = std::make_shared<VDataSet>();
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. A failure is recorded and the function runs on.
    EXPECT_TRUE(data->Open(platform::ToWide(file), VFileOpenMode::Read));
    EXPECT_TRUE(data->Load(PRM_ABS_COORD));
    VIBTransaction transaction;
    VIBTransactionGuard scope(*shared, shared->StartTransaction(transaction));
    // An empty text means success; otherwise the returned text appears in the test's failure
    // message. The id is then looked up in the same transaction, which sees the new row before the
    // commit.
    EXPECT_EQ(RegisterRideInDatabase(shared, transaction, data), L"");
    const std::int64_t id = FindRideTrailId(shared, transaction, VFileName(data->GetFileName()));
    scope.Commit();
    return id;
}

void RepairDb::AddEstimate(std::int32_t repairId, std::int64_t before, std::int64_t after, const std::string& date)
{
    Exec(boost::str(boost::format("insert into repair_estim (repair_project_id, date_estim) values (%d, '%s')") %
                    repairId % date));
    const std::int64_t estimate = Number("select max(id) from repair_estim");
    // Section type 1 marks the ride before the works and 2 the ride after them, so one estimate
    // gets two rows that differ in the type and the ride.
    for (const auto& [kind, trail] : {std::pair{1, before}, std::pair{2, after}})
        Exec(boost::str(boost::format("insert into repair_sections (repair_estim_id, msr_trail_id, "
                                      "enu_repair_section_type_id, date_estim) values (%d, %d, %d, '%s')") %
                        estimate % trail % kind % date));
}

std::int64_t RepairDb::Number(const std::string& sql)
{
    VIBTransaction transaction;
    VIBTransactionGuard scope(db, db.StartTransaction(transaction));
    VIBDataHandlerParameter rows;
    db.ExecuteQuery(transaction, sql.c_str(), rows);
    scope.Commit();
    // No row at all reads as 0; otherwise the first field of the first row is the answer.
    return rows.GetRowCount() == 0 ? 0 : rows.GetField(0, 0).GetInt();
}
