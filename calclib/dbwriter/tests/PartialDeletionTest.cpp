// The partial deletion of the rail profile data of a ride on the real server: its three tables and its counters.

#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/RideDeletion.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"

namespace
{
// Adds nothing to DbWriter; the derived type only gives these tests a suite name of their own.
class PartialDeletion : public DbWriter
{
};
} // namespace

// Both rides get the same rows but only one is passed to the deletion, so the kept ride shows that
// the deletion is limited to the given ride.
TEST_F(PartialDeletion, RailProfileClearsItsTablesAndItsCounters)
{
    const VFileName deleted = WriteRide("ppr deleted.c4f");
    const VFileName kept = WriteRide("ppr kept.c4f");
    for (const VFileName& file : {deleted, kept})
    {
        bool written = false;
        ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {}, written), L"");
        const std::string id = std::to_string(Column("id", file.GetName()));
        // The checks expect exactly 1 row for the kept ride, so the write above must put none of
        // its own into these three tables.
        Exec("insert into msr_ovr_canting (msr_trail_id, start_abs, end_abs) values (" + id + ", 10, 20)");
        Exec("insert into msr_sections_canting (msr_trail_id, start_km, end_km) values (" + id + ", 1, 2)");
        Exec("insert into msr_ppr_stat_picket (msr_trail_id, km, picket) values (" + id + ", 1, 1)");
        // Values other than 0 and null are set first, otherwise the reset of the counter and its
        // date could not be seen.
        Exec("update msr_trail set pr_ngr_count = 2, pr_ngr_date = current_timestamp where id = " + id);
    }
    ASSERT_EQ(DeleteRideDataPartially(db, {deleted}, {12}, nullptr), L"");
    const std::string tables[] = {"msr_ovr_canting", "msr_sections_canting", "msr_ppr_stat_picket"};
    for (const std::string& table : tables)
    {
        EXPECT_EQ(RowsOf(table, deleted.GetName()), 0) << table;
        EXPECT_EQ(RowsOf(table, kept.GetName()), 1) << table;
    }
    // A date left behind would tell the data status that the deleted data are current.
    EXPECT_EQ(Column("pr_ngr_count", deleted.GetName()), 0);
    // Column gives a number even for a date: the cleared date is expected as -1, the cleared count
    // as 0.
    EXPECT_EQ(Column("pr_ngr_date", deleted.GetName()), -1);
    EXPECT_EQ(Column("pr_ngr_count", kept.GetName()), 2);
}

TEST_F(PartialDeletion, KindsWithoutCountersClearTheTablesOfTheirWriters)
{
    struct Case
    {
        int kind;
        std::vector<std::string> tables;
    };
    const std::vector<Case> cases = {
        {6, {"msr_cutting"}},
        {14, {"msr_uskor"}},
        {15, {"msr_jag_uskor"}},
        {16, {"msr_wear_picket"}},
        {18, {"msr_railgap"}},
        {19, {"msr_impulse_jag", "msr_short_jag"}},
        {20, {"msr_ballast_prism", "msr_crosstie_box_fill", "msr_equiv_taper"}},
        {21, {"msr_check_sections"}},
    };
    const VFileName deleted = WriteRide("kinds deleted.c4f");
    const VFileName kept = WriteRide("kinds kept.c4f");
    for (const VFileName& file : {deleted, kept})
    {
        bool written = false;
        ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {0}, written), L"");
    }
    for (const Case& c : cases)
    {
        // Names the kind in a failure message, as all cases share the same checks.
        SCOPED_TRACE(c.kind);
        for (const VFileName& file : {deleted, kept})
        {
            const std::string id = std::to_string(Column("id", file.GetName()));
            // Only the ride's id is supplied, so a table added to the cases must accept a row
            // without its other columns.
            for (const std::string& table : c.tables)
                Exec("insert into " + table + " (msr_trail_id) values (" + id + ")");
        }
        ASSERT_EQ(DeleteRideDataPartially(db, {deleted}, {c.kind}, nullptr), L"");
        for (const std::string& table : c.tables)
        {
            EXPECT_EQ(RowsOf(table, deleted.GetName()), 0) << table;
            // The kept ride's rows stay for the rest of the loop. A table listed under two kinds
            // would hold 2 rows at its second case and fail here.
            EXPECT_EQ(RowsOf(table, kept.GetName()), 1) << table;
        }
    }
}
