// The curves and model curves of a synthetic ride entered into a scratch suite database with all the rows
// that hang on them, entered again, made to fail part-way, cancelled and deleted.

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/CurveRecordWriter.h"
#include "calclib/dbwriter/CurvesWriter.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/RideDeletion.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/RideWriter.h"
#include "calclib/dbwriter/VCurveDbWriter.h"
#include "calclib/dbwriter/tests/CurvesWriterFixture.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"

namespace
{

// Follows one ride through first entry, repeated entry and deletion. The row counts taken after
// the first entry are the yardstick for the second, so the checks depend on this order.
TEST_F(CurvesWriter, CurvesAreEnteredWithTheirRowsEnteredAgainAndDeleted)
{
    const VFileName file = WriteMarkedRide("curves ride.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    // The set selects what is entered: 1 stands for the curves and 2 for the model curves. The
    // flag before it is false for a first entry and true when the ride is entered again.
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {1, 2}, written), L"");
    EXPECT_TRUE(written);
    // Only a lower bound is fixed for the elements, but the exact number is kept, because the
    // repeated entry has to arrive at the same one.
    const std::int64_t elements = RowsOf("msr_plan_elem", name);
    EXPECT_GE(elements, 5);
    EXPECT_EQ(Count("select count(*) from msr_plan_elem e join msr_trail r on e.msr_trail_id = r.id join "
                    "enu_elem_type t on e.enu_elem_type_id = t.id where r.filename = ? and t.name = 'Полная кривая'",
                    name),
              2);
    EXPECT_EQ(CurveRows("msr_curve", "msr_plan_elem", name), 2);
    EXPECT_EQ(Column("crv_count", name), 2);
    EXPECT_EQ(Column("crv_optics", name), 1);
    EXPECT_EQ(Column("enu_iznos_type_id", name), 1);
    // The ride carries no options text of its own, so the workstation's option decides. The
    // expected id goes through the same mapping as the writer's because options and ids are not
    // one to one.
    EXPECT_EQ(Column("enu_crv_instruction_id", name), CurveInstructionId(GetInstructionOption()));
    // Two curves with four marks each.
    EXPECT_EQ(BelowCurves("msr_curve_mark", name), 8);
    EXPECT_EQ(BelowCurves("msr_elcurve", name), 2);
    EXPECT_GE(BelowCurves("msr_curve_spdarea_prk", name), 2);
    // The curves are numbered in their list, the marks in their curve, the sides follow the plan values.
    EXPECT_EQ(Count("select count(*) from msr_curve c join msr_plan_elem e on c.msr_plan_elem_id = e.id join "
                    "msr_trail r on e.msr_trail_id = r.id where r.filename = ? and ((c.number_in_trail = 1 and "
                    "c.enu_side_id = 1) or (c.number_in_trail = 2 and c.enu_side_id = -1))",
                    name),
              2);
    // Marks are numbered from 0, so num_mark 1 is the second one. The curve starts at 2000 m and
    // its transition is 60 m long, which puts this mark at 2060 m. The value 62.5 is 50000 / 800
    // for the radius of 800 m, and 90 is the level given for the curve.
    EXPECT_EQ(Count("select count(*) from msr_curve_mark m join msr_curve c on m.msr_curve_id = c.id join "
                    "msr_plan_elem e on c.msr_plan_elem_id = e.id join msr_trail r on e.msr_trail_id = r.id "
                    "where r.filename = ? and c.number_in_trail = 1 and m.num_mark = 1 and "
                    "m.crv_abs between 2059 and 2061 and m.crv_value = 62.5 and m.lvl_value = 90",
                    name),
              1);
    EXPECT_EQ(Count("select count(*) from msr_curve c join msr_plan_elem e on c.msr_plan_elem_id = e.id join "
                    "msr_trail r on e.msr_trail_id = r.id where r.filename = ? and c.number_in_trail = 1 and "
                    "c.radius_avg_circ between 799 and 801 and c.lvl_max_circ > 0",
                    name),
              1);
    EXPECT_EQ(CurveRows("msr_curve_model", "msr_plan_elem_model", name), 2);
    EXPECT_EQ(Column("pasp_count", name), 2);
    // The joins are written out because BelowCurves reaches its rows through msr_curve and
    // msr_plan_elem, whereas model curves live in tables of their own.
    EXPECT_GT(Count("select count(*) from msr_elcurve_model x join msr_curve_model c on x.msr_curve_model_id = "
                    "c.id join msr_plan_elem_model e on c.msr_plan_elem_model_id = e.id join msr_trail r on "
                    "e.msr_trail_id = r.id where r.filename = ?",
                    name),
              1);

    // The passenger speed is limited by the acceleration on the pickets of the first curve; the wear of the
    // ride gives its density classes; the two curves lie too far apart for a transition speed.
    EXPECT_GT(BelowCurves("msr_curve_picket_spd_prk", name), 0);
    EXPECT_GE(BelowCurves("msr_wear_density", name), 2);
    EXPECT_EQ(Count("select count(*) from msr_spd_vspr s join msr_plan_elem e on s.msr_plan_elem_id = e.id join "
                    "msr_trail r on e.msr_trail_id = r.id where r.filename = ?",
                    name),
              0);
    // Entered again: the old curves are replaced, nothing doubles.
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {1, 2}, written), L"");
    // Had the old rows stayed beside the new ones, these counts would be twice as high.
    EXPECT_EQ(RowsOf("msr_plan_elem", name), elements);
    EXPECT_EQ(CurveRows("msr_curve", "msr_plan_elem", name), 2);
    EXPECT_EQ(BelowCurves("msr_curve_mark", name), 8);
    EXPECT_EQ(CurveRows("msr_curve_model", "msr_plan_elem_model", name), 2);

    // Once the trail row is gone, a join on the file name finds nothing even if child rows were
    // left behind. The checks therefore look for rows whose parent id no longer exists. The cast
    // condition is true for every row and only uses up the text parameter that Count binds.
    EXPECT_EQ(DeleteRideRecord(db, file), L"");
    for (const char* table : {"msr_plan_elem", "msr_plan_elem_model"})
        EXPECT_EQ(Count(std::string("select count(*) from ") + table +
                            " where msr_trail_id not in (select id from msr_trail) and cast(? as varchar(8)) <> ''",
                        L"x"),
                  0);
    // The same orphan check one level lower, for rows that hang on a curve instead of a trail.
    for (const char* table : {"msr_curve_mark", "msr_elcurve", "msr_curve_spdarea_prk"})
        EXPECT_EQ(Count(std::string("select count(*) from ") + table +
                            " where msr_curve_id not in (select id from msr_curve) and cast(? as varchar(8)) <> ''",
                        L"x"),
                  0);
}

// Two interruptions of a repeated entry: an error, after which the writer itself has to leave the
// old state, and a cancellation, where the caller owns the transaction and decides what becomes of
// the rows.
TEST_F(CurvesWriter, FailingCurveKeepsTheOldCurvesAndCancelKeepsTheCurvesBefore)
{
    const VFileName file = WriteMarkedRide("curves failing.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {1}, written), L"");
    // The two curves must be there beforehand, otherwise finding two of them after the failure
    // would prove nothing.
    ASSERT_EQ(CurveRows("msr_curve", "msr_plan_elem", name), 2);

    // The fourth mark of the first curve cannot be stored: the step fails after its first rows went in.
    Exec("alter table msr_curve_mark add constraint chk_test_mark check (num_mark < 3)");
    // Marks 0, 1 and 2 pass the added check and mark 3 breaks it, so the error comes in the middle
    // of a curve.
    const std::wstring result = WriteMainWayRideToDatabase(file, db, nullptr, true, {1}, written);
    // Dropped before the second half of the test, which writes a complete first curve with all
    // four marks and would otherwise hit the constraint too.
    Exec("alter table msr_curve_mark drop constraint chk_test_mark");
    EXPECT_FALSE(written);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the message has to open with the name of the step.
    EXPECT_EQ(result.rfind(L"Занесение кривых: ", 0), 0u) << result;
    // The exception's message, the connection's error text naming the constraint, then the insert.
    EXPECT_NE(result.find(L"CHK_TEST_MARK"), std::wstring::npos) << result;
    EXPECT_LT(result.find(L"CHK_TEST_MARK"), result.find(L"\n\ninsert into msr_curve_mark (")) << result;
    // The same numbers as after the first entry: rows, marks and counter are all back to the old
    // state.
    EXPECT_EQ(CurveRows("msr_curve", "msr_plan_elem", name), 2);
    EXPECT_EQ(BelowCurves("msr_curve_mark", name), 8);
    EXPECT_EQ(Column("crv_count", name), 2);

    // Cancelled at the second curve: the first curve is in the transaction, the second is not.
    auto ride = OpenRide(file);
    // The curve step works inside the caller's transaction, so the test starts one itself and
    // looks up the trail id the curves hang on.
    VIBTransaction transaction;
    db->StartTransaction(transaction);
    const std::int64_t trail = FindRideTrailId(db, transaction, file);
    ASSERT_GT(trail, 0);
    VRecordingProgress progress(1);
    // Cancelling is reported through the returned marker, not an exception, and the step leaves
    // the transaction open with the first curve in it.
    EXPECT_EQ(WriteCurvesToDatabase(db, transaction, ride, trail, &progress, 0, 1), OperationCanceledMarker);
    VIBDataHandlerParameter found;
    // Read through the same transaction, as the new row is not committed. A count of 1 also shows
    // that the two old curves were already removed here; with them it would be 3.
    db->ExecuteQuery(transaction,
                     ("select count(*) from msr_curve c join msr_plan_elem e on c.msr_plan_elem_id = e.id where "
                      "e.msr_trail_id = " +
                      std::to_string(trail))
                         .c_str(),
                     found);
    EXPECT_EQ(found.GetField(0, 0).GetInt(), 1);
    // The rollback undoes both the removal and the new row, which brings the two old curves back.
    db->Rollback(transaction);
    EXPECT_EQ(CurveRows("msr_curve", "msr_plan_elem", name), 2);
}

// An instruction named in the ride's own options text has precedence over the workstation's
// option.
TEST_F(CurvesWriter, CurvesKeepTheInstructionTheRideWasDecodedBy)
{
    // The workstation judges by ЦДИ-436/р (2); the ride was decoded by ЦП-617, stored as 1.
    ASSERT_EQ(GetInstructionOption(), 2);
    const VFileName file = WriteMarkedRide("curves 617.c4f", L"INSTRUCTION=ЦП-617\n");
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {1}, written), L"");
    // The workstation's option 2 would have been stored as 2, so a 1 can only come from the ride
    // file.
    EXPECT_EQ(Column("enu_crv_instruction_id", file.GetName()), 1);
}

// Calls the record writer directly for each curve, with kind 4 and a section id as the parent,
// instead of going through the whole ride writer.
TEST_F(CurvesWriter, CurvesOfAProjectSpeedSectionHangOnTheSection)
{
    const VFileName file = WriteMarkedRide("project curves.c4f");
    bool written = false;
    // The empty set enters the ride without its curves. The msr_trail row is still needed, since
    // the speed section refers to it.
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {}, written), L"");
    const std::wstring name = file.GetName();
    const std::int64_t trail = Count("select id from msr_trail where filename = ?", name);
    // The ids are chosen by hand: the section 600 below refers to this project 500 and is in turn
    // the parent of the curve rows.
    Exec("insert into speed_project (id, adm_way_id, var_name, start_km, start_m, end_km, end_m) "
         "values (500, 1, 'Вариант', 1, 0, 9, 0)");
    Exec("insert into speed_sections (id, msr_trail_id, speed_project_id, start_abs, end_abs) values (600, " +
         std::to_string(trail) + ", 500, 0, 9000)");
    auto ride = OpenRide(file);
    ASSERT_TRUE(ride->Load(PRM_CURVE_MARKS));
    VIBTransaction transaction;
    db->StartTransaction(transaction);
    {
        // For this kind the curve rows refer straight to the section through speed_sections_id,
        // with no plan element row in between.
        VCurveDbWriter context(4, ride, db, transaction, 600, 0, 0);
        const VCurveList& curves = ride->GetCurveList(PRM_CURVE_MARKS);
        // The index passed on counts from 0, while number_in_trail is checked below as 1 and 2.
        for (std::uint64_t i = 0; i < curves.GetCount(); ++i)
            ASSERT_TRUE(WriteCurveRecord(context, curves.GetItem(i), i, VRange{}, -1))
                << WStringToString(context.GetErrorText());
    }
    // Count is not given this transaction, so the rows have to be committed before they are
    // counted.
    db->Commit(transaction);
    // These queries have no parameter of their own, so an always true condition is added to take
    // the one Count binds.
    const auto rows = [&](const std::string& sql) { return Count(sql + " and cast(? as varchar(8)) <> ''", L"x"); };
    EXPECT_EQ(rows("select count(*) from speed_curve_estim where speed_sections_id = 600 and number_in_trail in (1, 2) "
                   "and degr_wear_max is not null"),
              2);
    EXPECT_EQ(rows("select count(*) from speed_curve_mark m join speed_curve_estim c on m.speed_curve_estim_id = c.id "
                   "where c.speed_sections_id = 600"),
              8);
    EXPECT_EQ(rows("select count(*) from speed_elcurve_estim x join speed_curve_estim c on x.speed_curve_estim_id = "
                   "c.id where c.speed_sections_id = 600 and x.is_limit_tap is not null and x.is_limit_tap_1 is null"),
              2);
    // The section's rows go with the ride.
    EXPECT_EQ(DeleteRideRecord(db, file), L"");
    EXPECT_EQ(rows("select count(*) from speed_curve_estim where speed_sections_id = 600"), 0);
}

// The first curve runs from 2000 m over 60 + 300 + 60 m to 2420 m and the second starts at 2430 m.
// The query's window from 2400 to 2450 m therefore holds only the straight between them, as the
// elements of either curve reach beyond it.
TEST_F(CurvesWriter, CloseCurvesGetTheSpeedOfTheStraightBetweenThem)
{
    // The passport's right curve followed 10 m after its end by a left one.
    const VFileName file =
        WriteMarkedRide("close curves.c4f", L"", {{2000, 60, 300, 60, 800, 90, 1}, {2430, 60, 300, 60, 800, 90, -1}});
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {1}, written), L"");
    const std::wstring name = file.GetName();
    EXPECT_EQ(Column("crv_count", name), 2);
    // The expected speed is worked out from the ride by VCurve and not written as a number, so the
    // test checks that the writer stores this value on the right element.
    auto ride = OpenRide(file);
    ASSERT_TRUE(ride->Load(PRM_CURVE_MARKS));
    const VCurveList& curves = ride->GetCurveList(PRM_CURVE_MARKS);
    const int speed = VCurve::GetInsertionSpeed(*ride, curves.GetItem(0), curves.GetItem(1));
    // A result of -1 would leave no usable speed to look for in the rows.
    ASSERT_NE(speed, -1);
    // One row on the straight between the two curves.
    EXPECT_EQ(Count("select count(*) from msr_spd_vspr s join msr_plan_elem e on s.msr_plan_elem_id = e.id join "
                    "msr_trail r on e.msr_trail_id = r.id where r.filename = ? and e.start_abs > 2400 and "
                    "e.end_abs < 2450 and s.msr_spd_vspr = " +
                        std::to_string(speed),
                    name),
              1);
}

// Runs the curve step alone with kind 1 against a hand-made stw_trail row. The main-way ride
// writer is not involved, which is why a row in msr_trail could only come from the curve step.
TEST_F(CurvesWriter, StationCurvesReplaceTheirOldRowsAndTouchNoTrail)
{
    const VFileName file = WriteMarkedRide("station curves.c4f");
    // The test passport fills the first ids of stw_trail by hand.
    Exec("insert into stw_trail (id, filename, start_abs, end_abs) values (100, 'station curves.c4f', 0, 9000)");
    const std::wstring name = file.GetName();
    const std::int64_t trail = Count("select id from stw_trail where filename = ?", name);
    ASSERT_GT(trail, 0);
    const auto stationRows = [&](const std::string& sql)
    { return Count(sql + " and cast(? as varchar(8)) <> ''", L"x"); };
    // Shared tail of the queries: from a curve through its plan element to this one trail.
    const std::string below =
        " c join stw_plan_elem e on c.stw_plan_elem_id = e.id where e.stw_trail_id = " + std::to_string(trail);
    // Both passes have the same expectations, so the second one fails if the first pass's rows are
    // added to instead of replaced.
    for (int pass = 0; pass < 2; ++pass)
    {
        auto ride = OpenRide(file);
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        // The progress pointer may be null; the step then runs without reporting.
        ASSERT_EQ(WriteCurvesToDatabase(db, transaction, ride, trail, nullptr, 1, 1), L"");
        db->Commit(transaction);
        EXPECT_EQ(stationRows("select count(*) from stw_curve" + below), 2);
        // Station curves carry the tangents and no wear degree; their elements a zero tangent.
        EXPECT_EQ(stationRows("select count(*) from stw_curve" + below +
                              " and c.tangent_1 is not null and c.degr_wear_max is null"),
                  2);
        EXPECT_EQ(stationRows("select count(*) from stw_curve_mark m join stw_curve c on m.stw_curve_id = c.id "
                              "join stw_plan_elem e on c.stw_plan_elem_id = e.id where e.stw_trail_id = " +
                              std::to_string(trail)),
                  8);
        EXPECT_EQ(stationRows("select count(*) from stw_elcurve x join stw_curve c on x.stw_curve_id = c.id join "
                              "stw_plan_elem e on c.stw_plan_elem_id = e.id where x.tangent = 0 and "
                              "e.stw_trail_id = " +
                              std::to_string(trail)),
                  2);
        // Station plan elements have no GPS columns.
        EXPECT_EQ(stationRows("select count(*) from stw_plan_elem where latitude_start is not null and "
                              "stw_trail_id = " +
                              std::to_string(trail)),
                  0);
    }
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 0);
}

// The full-curve plan element of the second curve does not stay in the database: that curve is left out, named
// with its place and reason among the notices of the run, not among its errors, and the first curve is written.
TEST_F(CurvesWriter, ACurveWithoutItsPlanElementIsNamedToTheUserAndTheOthersAreWritten)
{
    const VFileName file = WriteMarkedRide("curves left out.c4f");
    const std::wstring name = file.GetName();
    // The trigger deletes the element right after its insert, so the insert itself succeeds and
    // the loss shows only when the curve looks for its element. The limit of 4000 m spares the
    // first curve, which starts at 2000 m.
    Exec("create trigger test_lose_plan_element for msr_plan_elem after insert as begin if (new.start_abs > 4000 "
         "and new.enu_elem_type_id = (select id from enu_elem_type where name = 'Полная кривая')) then delete from "
         "msr_plan_elem where id = new.id; end");
    std::vector<VFileName> written;
    std::wstring notices;
    // This entry point returns the errors and fills the notices separately, which lets the test
    // tell a skipped curve from a failed ride.
    const std::wstring errors = WriteRideToDatabase(db, {file}, false, false, {1}, written, {}, &notices);
    // Removed before the checks so that later entries into this database keep their elements.
    Exec("drop trigger test_lose_plan_element");
    EXPECT_EQ(errors, L"");
    EXPECT_EQ(written.size(), 1u);
    // The message is matched in two pieces, its opening and its ending, which leaves the exact
    // place in the brackets open.
    EXPECT_EQ(notices.rfind(L"1: " + name + L"\nЗанесение кривых: кривая 2 (", 0), 0u) << WStringToString(notices);
    EXPECT_NE(notices.find(L") не занесена: не найден её элемент плана\n\n"), std::wstring::npos)
        << WStringToString(notices);
    EXPECT_EQ(notices.find(L"кривая 1 "), std::wstring::npos) << WStringToString(notices);
    EXPECT_EQ(CurveRows("msr_curve", "msr_plan_elem", name), 1);
    // The counter holds the curves actually written, not the two marked in the file.
    EXPECT_EQ(Column("crv_count", name), 1);
    EXPECT_EQ(BelowCurves("msr_curve_mark", name), 4);
}

// Entering a ride again after its marking is gone has to empty the curve tables, not keep the
// earlier curves.
TEST_F(CurvesWriter, RideWithoutMarkingClearsItsCurvesAndResetsTheCounters)
{
    const VFileName marked = WriteMarkedRide("curves cleared.c4f");
    const std::wstring name = marked.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(marked, db, nullptr, false, {1, 2}, written), L"");
    ASSERT_EQ(Column("crv_count", name), 2);
    // The same file without its marking.
    WriteRide("curves cleared.c4f");
    ASSERT_EQ(WriteMainWayRideToDatabase(marked, db, nullptr, true, {1, 2}, written), L"");
    // Missing marking is only logged; the entry itself succeeds with an empty result.
    EXPECT_TRUE(LogHas(L"В файле отсутствует разметка кривых"));
    // The plan elements go together with the curves, including the straights between them.
    EXPECT_EQ(RowsOf("msr_plan_elem", name), 0);
    EXPECT_EQ(RowsOf("msr_plan_elem_model", name), 0);
    // Counters are set back to 0, whereas the date and the wear type read as -1.
    EXPECT_EQ(Column("crv_count", name), 0);
    EXPECT_EQ(Column("crv_date", name), -1);
    EXPECT_EQ(Column("enu_iznos_type_id", name), -1);
    EXPECT_EQ(Column("pasp_count", name), 0);
    // Not reset by the clearing: the values of the previous writing stay.
    EXPECT_EQ(Column("crv_optics", name), 1);
}
} // namespace
