// A synthetic ride entered into a scratch suite database, entered again, partly deleted and deleted, with the
// rows checked table by table; a step made to fail and a cancelled step.

#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/RideDataStatus.h"
#include "calclib/dbwriter/RideDeletion.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"

using testkit::VSyntheticRide;

// The blocks build on each other: each checks what the call before it left in the database, so
// their order matters. The set passed to the writer picks its steps, and the single step 4 fills
// both the operator marks and the kilometre lengths.
TEST_F(DbWriter, RideIsEnteredEnteredAgainPartlyDeletedAndDeleted)
{
    // The apostrophe tries the file name as a query parameter. Where the update below puts the
    // name into the statement text itself, the apostrophe has to be doubled.
    const VFileName file = WriteRide("O'Brien ride.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {4}, written), L"");
    EXPECT_TRUE(written);
    EXPECT_TRUE(LogHas(L"Занесение файла " + name + L" успешно завершено ["));
    ASSERT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 1);
    EXPECT_EQ(Column("start_km", name), 1);
    EXPECT_EQ(Column("adm_way_id", name), 1);
    EXPECT_EQ(RowsOf("msr_opmark", name), static_cast<std::int64_t>(marks));
    EXPECT_EQ(Column("opmark_count", name), static_cast<std::int64_t>(marks));
    // One row per pair of consecutive posts; the post at coordinate 0 starts no kilometre.
    EXPECT_EQ(RowsOf("msr_nst_km", name), 7);
    EXPECT_EQ(Count("select count(*) from msr_nst_km k join msr_trail r on k.msr_trail_id = r.id "
                    "where r.filename = ? and k.len between 999 and 1001 and k.km between 1 and 9",
                    name),
              7);
    EXPECT_EQ(Column("otst_count", name), 0);

    // The operator's own field survives a second entry, which duplicates nothing.
    Exec("update msr_trail set fio = 'Оператор' where filename like 'O''Brien%'");
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {4}, written), L"");
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 1);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ? and fio = 'Оператор'", name), 1);
    EXPECT_EQ(RowsOf("msr_opmark", name), static_cast<std::int64_t>(marks));
    EXPECT_EQ(RowsOf("msr_nst_km", name), 7);

    // Partial deletion takes away the rows and resets the counter but must leave the ride's own
    // record, which is why the ride is still counted as 1 below.
    EXPECT_EQ(DeleteRideDataPartially(db, {file}, {4, 6}, nullptr), L"");
    EXPECT_EQ(RowsOf("msr_opmark", name), 0);
    EXPECT_EQ(RowsOf("msr_nst_km", name), 0);
    EXPECT_EQ(Column("opmark_count", name), 0);
    EXPECT_EQ(Column("opmark_date", name), -1);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 1);

    // The marks are entered once more so that the full deletion has dependent rows to remove; on
    // empty tables the two orphan checks below would prove nothing.
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {4}, written), L"");
    EXPECT_TRUE(CheckRideRegistered(db, file));
    EXPECT_EQ(DeleteRideRecord(db, file), L"");
    EXPECT_FALSE(CheckRideRegistered(db, file));
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 0);
    // With the ride's record gone its rows can no longer be reached by file name, so rows without
    // a ride are looked for instead. The cast only gives Count's one bound parameter a place in
    // the statement.
    EXPECT_EQ(Count("select count(*) from msr_opmark where msr_trail_id not in (select id from msr_trail) "
                    "and cast(? as varchar(8)) <> ''",
                    L"x"),
              0);
    EXPECT_EQ(Count("select count(*) from msr_nst_km where msr_trail_id not in (select id from msr_trail) "
                    "and cast(? as varchar(8)) <> ''",
                    L"x"),
              0);
}

TEST_F(DbWriter, FailingStepKeepsItsOldRowsAndIsNamed)
{
    const VFileName file = WriteRide("failing.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {4}, written), L"");
    const std::int64_t before = RowsOf("msr_opmark", name);
    ASSERT_GT(before, 3);

    // The kilometre lengths cannot be stored now: the step fails after its first operator marks went in.
    Exec("alter table msr_nst_km add constraint chk_test_len check (len < 0)");
    // The seven rows already stored break the new check too. They stay because Firebird tests a
    // check constraint when a row is inserted or updated, not when the constraint is added.
    const std::wstring result = WriteMainWayRideToDatabase(file, db, nullptr, true, {4}, written);
    Exec("alter table msr_nst_km drop constraint chk_test_len");
    EXPECT_FALSE(written);
    // rfind with position 0 can match only at the very start, so this is a prefix test: the step's
    // name comes first, then the refused statement.
    EXPECT_EQ(result.rfind(L"Занесение меток оператора: insert into msr_nst_km", 0), 0u) << result;
    EXPECT_EQ(RowsOf("msr_opmark", name), before);
    EXPECT_EQ(RowsOf("msr_nst_km", name), 7);
    EXPECT_TRUE(LogHas(L"Обновление измерительных данных " + name + L" завершено с ошибками ["));
}

TEST_F(DbWriter, CancelDuringAStepKeepsWhatWasCommittedBefore)
{
    const VFileName file = WriteRide("cancelled.c4f");
    const std::wstring name = file.GetName();
    // Set to true beforehand, so that the false expected below can only come from the writer.
    bool written = true;
    // Cancelled at once: nothing is done.
    VRecordingProgress atOnce(0);
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, &atOnce, false, {4}, written), OperationCanceledMarker);
    EXPECT_FALSE(written);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 0);

    // Cancelled at the fourth mark: the registration of the first step stays, the marks step is undone.
    VRecordingProgress later(4);
    // The number given to the progress is how many questions it answers with "go on": one at the
    // start and one at each of three marks, so the fifth question cancels.
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, &later, false, {4}, written), OperationCanceledMarker);
    EXPECT_FALSE(written);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 1);
    EXPECT_EQ(RowsOf("msr_opmark", name), 0);
}

TEST_F(DbWriter, UnknownWayLeavesTheWayEmptyAndMissingRideIsZero)
{
    VSyntheticRide ride;
    ride.directionCode = 99999;
    const std::filesystem::path path = folder / "unknown.c4f";
    ride.Write(path);
    const VFileName file(StringToWString(path.string()));
    bool written = false;
    // With no step chosen the ride is only registered, and that alone counts as written.
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {}, written), L"");
    EXPECT_TRUE(written);
    EXPECT_EQ(Column("adm_way_id", file.GetName()), -1);
    EXPECT_EQ(Column("start_km", file.GetName()), 100);
    VIBTransaction transaction;
    db->StartTransaction(transaction);
    // An id of 0 means that the ride is not registered; the lookup reports no error for it.
    EXPECT_EQ(FindRideTrailId(db, transaction, VFileName(L"/x/never written.c4f")), 0);
    EXPECT_GT(FindRideTrailId(db, transaction, file), 0);
    db->Commit(transaction);
    // The list includes a ride that was not entered: its absence must neither fail the call nor
    // keep the other ride from being deleted.
    EXPECT_EQ(DeleteRidesFromDatabase(db, {file, VFileName(L"/x/never written.c4f")}, nullptr), L"");
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", file.GetName()), 0);
}
