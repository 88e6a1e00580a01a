// The rail length, complex joint and short irregularity writers on the real server: a test-kit ride
// registered through the main-way writer, and the rows of the records the tests set on its data set.

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/ComplexJointsWriter.h"
#include "calclib/dbwriter/ImpulseIrregularitiesWriter.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/RailLengthsWriter.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "calclib/joints/VComplexJoint.h"
#include "calclib/joints/VRails.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
// Runs table writers in committed transactions and reads the stored rows back with SQL. Enter
// comes first: it writes and registers a ride, keeps its msr_trail id and opens a data set on its
// file, and Run, Coord and Value rely on that state. A test then puts records into the data set,
// or into the lists of the derived fixture, calls the writer and compares columns. The expected
// values show what the writer filters out, how it rounds and when it stores NULL. Repeated writes
// show that a ride's earlier rows are replaced.
class JointTables : public DbWriter
{
protected:
    // The ride registered with no results; its data set open with the a-priori data of its file.
    void Enter(const std::string& fileName)
    {
        file = WriteRide(fileName);
        bool written = false;
        // The false flag and the empty set keep this call to the registration, so the table under
        // test starts without rows of this ride.
        ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {}, written), L"");
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        trailId = FindRideTrailId(db, transaction, file);
        db->Commit(transaction);
        // The queries of Value filter by this id, so a ride that was not found must stop the
        // set-up here.
        ASSERT_GT(trailId, 0);
        OpenRide();
    }
    // Replaces the data set with a new one that has its coordinates loaded; Coord and the rail
    // tests read them without loading them again.
    void OpenRide()
    {
        ride = std::make_shared<VDataSet>();
        ASSERT_TRUE(ride->Open(file.GetFullName(), VFileOpenMode::Read)) << ride->GetLastError();
        ASSERT_TRUE(ride->Load(PRM_ABS_COORD));
    }
    // Commits whatever message the writer returns, so that Value, which opens a transaction of its
    // own, sees the rows. The message goes back to the test to be checked.
    std::wstring Run(const VTableWriterFunction& writer, VProgressInterface* progress = nullptr)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        const std::wstring result = writer(db, transaction, ride, trailId, progress);
        db->Commit(transaction);
        return result;
    }
    // Turns a frame number into the ride's coordinate, so that test records agree with the data
    // set the writer reads.
    double Coord(std::uint64_t frame) { return ride->GetAbsCoord().GetItem(frame); }

    // The first column of the ride's rows of the query, "where" the condition; NONE for NULL.
    double Value(const std::string& table, const std::string& column, const std::string& condition)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        VIBDataHandlerParameter result;
        // The ride's id is always part of the condition, because the tests of the suite share one
        // database and leave their rows in it.
        const std::string sql = "select " + column + " from " + table +
                                " where msr_trail_id = " + std::to_string(trailId) +
                                (condition.empty() ? "" : " and " + condition);
        db->ExecuteQuery(transaction, sql.c_str(), result);
        db->Commit(transaction);
        // A missing row gives -2e9, which differs from NONE, so a check for NULL cannot pass just
        // because the row was never written.
        if (result.GetRowCount() == 0)
            return -2e9;
        return result.GetField(0, 0).IsNull() ? NONE : result.GetField(0, 0).GetDouble();
    }
    // A count query returns one row even when nothing matches, so the missing-row value of Value
    // does not come up here and no rows gives 0.
    std::int64_t Rows(const std::string& table, const std::string& condition = "")
    {
        return static_cast<std::int64_t>(Value(table, "count(*)", condition.empty() ? "1=1" : condition));
    }

    // Stands for SQL NULL in the results of Value; it lies far outside the values the tests store,
    // so that 0 and NULL stay distinct.
    static constexpr double NONE = -1e9;
    VFileName file;
    std::int64_t trailId = 0;
    std::shared_ptr<VDataSet> ride;
};

// The side is looked up by its letter, so the tests do not depend on the ids that the database
// scripts give to the sides.
const std::string LEFT = "enu_side_id = (select id from enu_side where s_name = 'Л')";
const std::string RIGHT = "enu_side_id = (select id from enu_side where s_name = 'П')";

// A rail of 25 m from one joint frame to another, both joints measured.
VRailRecord MakeRail(std::uint64_t from, std::uint64_t to, double fromCoord, double toCoord)
{
    VRailRecord rail;
    // The gaps 6.4 and 9.6 lie on either side of a half, so the stored 6 and 10 prove rounding to
    // the nearest and also tell the two ends apart.
    rail.startJoint.gap = VZazor(static_cast<std::int64_t>(from), 6.4f, 0);
    rail.startJoint.coord = fromCoord;
    // The odometer value becomes the joint's id in the table: frame 1000 gives bgap_id 2000, and
    // frame 1100 gives egap_id 2100.
    rail.startJoint.dpp = 1000 + static_cast<std::uint32_t>(from);
    rail.startJoint.jointKind = 0;
    rail.endJoint.gap = VZazor(static_cast<std::int64_t>(to), 9.6f, 0);
    rail.endJoint.coord = toCoord;
    rail.endJoint.dpp = 1000 + static_cast<std::uint32_t>(to);
    rail.endJoint.jointKind = 0;
    // The length is recorded at the frame of the end joint and equals the distance between the two
    // coordinates, so an unchanged rail agrees with both its joints.
    rail.railLength = VZazor(static_cast<std::int64_t>(to), static_cast<float>(toCoord - fromCoord), 0);
    rail.startAbs = fromCoord;
    // The metres have fractions that the table drops: 125.9 is stored as 125 and 150.2 as 150.
    rail.startWay = VWayCoord(2, 125.9f);
    rail.endWay = VWayCoord(2, 150.2f);
    return rail;
}

// Starts from seven good left rails and spoils six of them, each for one reason, so that rail 0 is
// the one left rail to be stored. One good right rail shows that the threads are handled apart.
TEST_F(JointTables, RailsAgreeingWithTheirJointsOffSideTracksAreStoredWithTheirJoints)
{
    Enter("rails.c4f");
    // A ride without rail lists logs the loads and stores nothing.
    EXPECT_EQ(Run(WriteRailLengthsToDatabase), L"");
    EXPECT_EQ(Rows("msr_cutting"), 0);
    EXPECT_TRUE(LogHas(L"Записей длин рельс: 0 левых, 0 правых"));

    // Neighbouring rails share a joint: rail 0 covers frames 1000 to 1100, rail 1 frames 1100 to
    // 1200, and so on up to frame 1700.
    std::vector<VRailRecord> rails;
    for (std::uint64_t r = 0; r < 7; ++r)
        rails.push_back(MakeRail(1000 + 100 * r, 1100 + 100 * r, Coord(1000 + 100 * r), Coord(1100 + 100 * r)));
    rails[0].startJoint.jointKind = 1;
    rails[0].startJoint.hasTemperature = true;
    rails[0].startJoint.temperature = 21.5;
    rails[1].startAbs += 1.0;                // its start lies 1 m off its joint
    rails[2].endJoint = rails[2].startJoint; // both ends at one joint
    // The length record moves to the same joint with length 0, so the rail still agrees with its
    // ends and is rejected because they are one joint.
    rails[2].railLength = VZazor(rails[2].startJoint.gap.index, 0, 0);
    rails[3].scale = 1.05; // its end misses the end joint
    // Rail 4 ends and rail 5 starts inside an exit to a side track; rail 6 holds a curve half.
    ride->GetSidewayList().Add({1450, 1550, SIDEWAY_EXIT});
    // The curve half at frames 1620 to 1630 touches neither end of rail 6, which runs from 1600 to
    // 1700, and still keeps that rail out of the table.
    ride->GetSidewayList().Add({1620, 1630, SIDEWAY_CURVE_HALF});
    // The list is filled by hand, so the loaded flag and the change mark are set here too, as
    // SetRideSeries does for a series. The rail lists below need the same steps.
    ride->GetSidewayList().loaded = true;
    ride->MarkChanged(PRM_SIDEWAYS);
    VRailList& left = ride->GetRailList(PRM_RAILS_LEFT);
    left.records = rails;
    left.loaded = true;
    ride->MarkChanged(PRM_RAILS_LEFT);
    VRailList& right = ride->GetRailList(PRM_RAILS_RIGHT);
    // Frames 3000 to 3100 lie clear of both side track sections, so this rail passes with the
    // joint id 4000.
    right.records = {MakeRail(3000, 3100, Coord(3000), Coord(3100))};
    right.loaded = true;
    ride->MarkChanged(PRM_RAILS_RIGHT);

    EXPECT_EQ(Run(WriteRailLengthsToDatabase), L"");
    // The log counts the records as loaded, before the checks, so it says 7 and 1 while the table
    // gets two rows.
    EXPECT_TRUE(LogHas(L"Записей длин рельс: 7 левых, 1 правых"));
    EXPECT_EQ(Rows("msr_cutting"), 2);
    const std::string first = LEFT + " and bgap_id = 2000 and egap_id = 2100";
    EXPECT_EQ(Rows("msr_cutting", first + " and start_km = 2 and start_m = 125 and end_km = 2 and end_m = 150"), 1);
    EXPECT_DOUBLE_EQ(Value("msr_cutting", "len", first), 25.0);
    // The temperature 21.5 is rounded to 22. The end joint has no temperature, which is stored as
    // NULL and not as 0.
    EXPECT_DOUBLE_EQ(Value("msr_cutting", "s_temp", first), 22.0);
    EXPECT_DOUBLE_EQ(Value("msr_cutting", "e_temp", first), NONE);
    EXPECT_DOUBLE_EQ(Value("msr_cutting", "s_zaz", first), 6.0);
    EXPECT_DOUBLE_EQ(Value("msr_cutting", "e_zaz", first), 10.0);
    EXPECT_DOUBLE_EQ(Value("msr_cutting", "s_insulate", first), 1.0);
    EXPECT_DOUBLE_EQ(Value("msr_cutting", "e_insulate", first), 0.0);
    EXPECT_EQ(Rows("msr_cutting", RIGHT + " and bgap_id = 4000 and s_insulate = 0"), 1);

    // Written again, the ride keeps one row per rail.
    EXPECT_EQ(Run(WriteRailLengthsToDatabase), L"");
    EXPECT_EQ(Rows("msr_cutting"), 2);
}

// Takes the rails through the file: the lengths are saved with the ride, and the main-way writer
// opens that file by itself and builds the rails from the lengths and joints it finds there.
TEST_F(JointTables, TheMainWayWriterStoresTheRailsOfTheRideFile)
{
    Enter("ride rails.c4f");
    // One 25 m rail ending at every joint of the left thread but the first, saved with the ride.
    const VAbsCoordData& coords = ride->GetAbsCoord();
    VZazorList& gaps = ride->GetZazorList(PRM_ZAZOR_LEFT);
    // The list behind the reference taken above is filled by this load, so the joints must not be
    // counted before it.
    ASSERT_TRUE(ride->Load(PRM_ZAZOR_LEFT));
    ASSERT_GT(gaps.GetCount(), 3u);
    VZazorList& lengths = ride->GetZazorList(PRM_RAIL_LEN_LEFT);
    // A length belongs to the joint that ends the rail. The first joint has no rail before it, so
    // the loop starts at 1 and n joints give n - 1 lengths.
    for (std::size_t j = 1; j < gaps.GetCount(); ++j)
    {
        const VZazor& end = gaps.GetItem(j);
        const double length = coords.GetItem(end.index) - coords.GetItem(gaps.GetItem(j - 1).index);
        lengths.Add(VZazor(end.index, static_cast<float>(length), 0));
    }
    lengths.loaded = true;
    ride->MarkChanged(PRM_RAIL_LEN_LEFT);
    ASSERT_TRUE(ride->Save(L"")) << ride->GetLastError();
    // The count is taken before the data set is released, because gaps refers to a list inside it.
    const std::size_t count = gaps.GetCount() - 1;
    ride.reset();

    bool written = false;
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {6}, written), L"");
    EXPECT_TRUE(written);
    EXPECT_EQ(Rows("msr_cutting"), static_cast<std::int64_t>(count));
    // No lengths were set for the right thread, so its joints alone must not produce rails.
    EXPECT_EQ(Rows("msr_cutting", RIGHT), 0);
}

// A measured joint side at a frame.
VJointSide MakeSide(std::int64_t index, float gap, std::uint32_t dpp)
{
    VJointSide side;
    side.gap = VZazor(index, gap, 0);
    side.dpp = dpp;
    // The measured coordinate differs from the 410 m that a test gives as the a-priori one, so the
    // stored metres tell which of the two the writer took.
    side.wayCoord = VWayCoord(3, 412.5f);
    // The three kinds have different values, so columns that were swapped would show up.
    side.jointKind = 0;
    side.jointBarKind = 2;
    side.fasteningKind = 3;
    return side;
}

// Builds an evaluation at a fixed place, since the joint rows take its value, length, degree and
// restriction but not its position. Without the last argument the overstep restricts no speeds.
VOverstepAnalysis MakeEvaluation(double value, double length, std::size_t degree, VSpeeds restriction = {})
{
    auto overstep = MakeTestOverstep(100, 101, value, length);
    overstep->degree = degree;
    overstep->restrictionSpeeds = restriction;
    return VOverstepAnalysis(overstep);
}

// Gives the joint writer its odometer series, joints and side tracks directly instead of through
// the data set, so a test can set each of them without touching the ride file. The ride from Enter
// supplies just the trail id.
class ComplexJoints : public JointTables
{
protected:
    void SetUp() override
    {
        // An ASSERT in the base set-up returns from that function alone; this wrapper stops the
        // derived set-up as well.
        ASSERT_NO_FATAL_FAILURE(JointTables::SetUp());
        dpp.Create(10, 1, 0);
        // One differing value is enough for the odometer not to be constant; with ten equal values
        // the writer would store no joints.
        dpp.GetItem(9) = 5;
        // The options object is shared by the tests of the process and one test changes this
        // option, so it is set again before each test.
        VCalcOptions::Instance().GetVar(L"JOINT_APR_COORD_PRORITY").SetValue(L"Да");
    }
    // Hands over the lists as they stand at the call, so a test can change them or the options and
    // write again for the same ride.
    std::wstring Write(VProgressInterface* progress = nullptr)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        const std::wstring result =
            WriteComplexJointRecordsToDatabase(db, transaction, {dpp, joints, sideways}, trailId, progress);
        db->Commit(transaction);
        return result;
    }
    VTemplateParameter<std::uint32_t> dpp;
    VComplexJointList joints;
    VSidewayList sideways;
};

// One joint measured on both threads has different findings on each side, which shows what is
// stored as a value, as 0 and as NULL. Three more joints cover a single measured side, no measured
// side and a side track.
TEST_F(ComplexJoints, EachMeasuredSideOffSideTracksIsOneRowWithWhatTheJointHolds)
{
    Enter("joints.c4f");
    VJointSide left = MakeSide(400, 12.4f, 7001);
    left.hasTemperature = true;
    left.temperature = 18.6;
    // The two steps separate a step that was found from one measured as 0: k_vs becomes 2 and k_gs
    // becomes 0, both with their overstep flag at 0. The right side sets neither and gets NULL.
    left.verticalStep = 2;
    left.horizontalStep = 0;
    VJointSide right = MakeSide(402, 9.0f, 7002);
    right.faulty = true;
    VComplexJoint both(left, right);
    both.aprCoord = VWayCoord(3, 410.0f);
    both.speeds = VSpeeds(VSpeed(120), VSpeed(80));
    // The side is -1 for left and 1 for right. The pit length 7.9 is stored as 7, degree 0 as
    // NULL, and the restriction to 60 becomes speed_limit because it is below the joint's speeds
    // of 120 and 80.
    both.SetPitEvaluation(MakeEvaluation(14.5, 7.9, 0, VSpeeds(VSpeed(60), VSpeed(60))), -1);
    // Degree 2 sets the gap's overstep flag, and the stored gap is the evaluated 27 rather than
    // the measured 12.4.
    both.SetGapEvaluation(MakeEvaluation(27, 1, 2), -1);
    both.SetPitEvaluation(MakeEvaluation(11, 3, 2), 1);
    VJointDefects& defects = both.GetSideResult(-1);
    // The index and side are carried over from the old value; the ten counts after them differ
    // from one another, so each column can be matched to its own count.
    defects = VJointDefects{defects.index, defects.side, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    VPicture png;
    // The picture type is not given anywhere here: the writer tells it from the leading bytes,
    // eight for PNG and the shorter start for JPEG.
    png.data = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    both.SetPicture(png, -1);
    VPicture jpeg;
    jpeg.data = {0xFF, 0xD8, 0xFF, 0xE0};
    both.SetPicture(jpeg, 1);
    joints.Add(both);
    // Measured on the right only: its coordinate is the measured one.
    joints.Add(VComplexJoint(VJointSide(), MakeSide(900, 6, 7003)));
    // Measured on neither thread; on a side track.
    joints.Add(VComplexJoint(VJointSide(), VJointSide()));
    // Frame 1500 lies inside the exit from 1400 to 1600, so this joint is measured but gets no
    // row.
    joints.Add(VComplexJoint(MakeSide(1500, 5, 7004), VJointSide()));
    sideways.Add({1400, 1600, SIDEWAY_EXIT});

    EXPECT_EQ(Write(), L"");
    // The first joint gives two rows and the second one; the last two joints give none.
    EXPECT_EQ(Rows("msr_railgap"), 3);
    const std::string first = LEFT + " and gap_id = 7001";
    // The a-priori 410 m wins over the measured 412.5 because the option was set to yes, and the
    // temperature 18.6 is rounded to 19.
    EXPECT_EQ(Rows("msr_railgap", first + " and km = 3 and m = 410 and temp = 19 and enu_gaptype_id = 0 and "
                                          "enu_nakltype_id = 2 and enu_brace_type_id = 3"),
              1);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "k_pros", first), 14.5);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "len_pros", first), 7);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "st_pros", first), NONE);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "k_zaz", first), 27);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "has_ovrst_zaz", first), 1);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "k_vs", first), 2);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "has_ovrst_vs", first), 0);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "k_gs", first), 0);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "has_ovrst_gs", first), 0);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "speed_limit", first), 60);
    // The record's first count is left out at 0; the others go to their columns.
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "k_def_r_n", first), NONE);
    EXPECT_EQ(Rows("msr_railgap", first + " and k_ots_st_b = 2 and k_vypl_bal = 3 and k_ots_skrepl = 4 and "
                                          "k_ots_podl = 5 and k_neg_shp = 6 and k_otkl_epury = 7 and "
                                          "k_ned_izbyt_bal = 8 and k_ne_vskr_styk = 9 and k_sm_gol_r = 10 and "
                                          "k_raz_upr_osn = 11"),
              1);
    EXPECT_EQ(Rows("msr_railgap", first + " and picture_mime_type = 'image/png'"), 1);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "octet_length(picture)", first), 8);

    // A faulty gap without an overstep has no gap value; no steps were taken; no restriction of the speeds.
    const std::string second = RIGHT + " and gap_id = 7002";
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "k_zaz", second), NONE);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "has_ovrst_zaz", second), 0);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "k_vs", second), NONE);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "has_ovrst_gs", second), NONE);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "st_pros", second), 2);
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "speed_limit", second), NONE);
    EXPECT_EQ(Rows("msr_railgap", second + " and picture_mime_type = 'image/jpeg'"), 1);

    const std::string third = RIGHT + " and gap_id = 7003";
    // With no overstep and no fault the measured gap itself is stored, and a joint without an
    // a-priori coordinate takes the measured one although the option prefers the other.
    EXPECT_EQ(Rows("msr_railgap", third + " and km = 3 and m = 412.5 and k_zaz = 6 and temp is null"), 1);
    // A zero in this count is stored as 0, while k_def_r_n is left NULL at zero.
    EXPECT_DOUBLE_EQ(Value("msr_railgap", "k_sm_gol_r", third), 0);

    // Without the priority of the passport every joint takes the measured coordinate.
    VCalcOptions::Instance().GetVar(L"JOINT_APR_COORD_PRORITY").SetValue(L"Нет");
    EXPECT_EQ(Write(), L"");
    EXPECT_EQ(Rows("msr_railgap"), 3);
    EXPECT_EQ(Rows("msr_railgap", first + " and km = 3 and m = 412.5"), 1);
}

// Stores a row first, so that the empty table afterwards proves the old rows are cleared before
// the odometer is rejected. The rejection is seen in the log, as the returned message stays empty.
TEST_F(ComplexJoints, AConstantOdometerClearsTheTableAndWritesNothing)
{
    Enter("joints dpp.c4f");
    joints.Add(VComplexJoint(MakeSide(400, 5, 7001), VJointSide()));
    EXPECT_EQ(Write(), L"");
    EXPECT_EQ(Rows("msr_railgap"), 1);
    // Makes all ten values equal, which turns the odometer constant.
    dpp.GetItem(9) = 0;
    EXPECT_EQ(Write(), L"");
    EXPECT_EQ(Rows("msr_railgap"), 0);
    EXPECT_TRUE(LogHas(L"ДПП содержит некорректные данные"));
}

TEST_F(ComplexJoints, ProgressMovesEverySeventeenthJoint)
{
    Enter("joints progress.c4f");
    // Below 40 the multiples of 17 are 0, 17 and 34. The joints are measured on the left alone,
    // yet the bar is set for both sides, which gives 1 + 3 * 2 = 7 positions.
    for (std::int64_t j = 0; j < 40; ++j)
        joints.Add(VComplexJoint(MakeSide(100 + 10 * j, 5, 7000 + static_cast<std::uint32_t>(j)), VJointSide()));
    VRecordingProgress progress;
    EXPECT_EQ(Write(&progress), L"");
    EXPECT_EQ(Rows("msr_railgap"), 40);
    // The clearing sets the bar to 0; then each handled side of joints 0, 17 and 34.
    EXPECT_EQ(progress.positions, (std::vector<unsigned>{0, 0, 0, 17, 17, 34, 34}));
}

// The base of a result picks the wave group, here 15 for long, 7 for mid and 2 for short, and the
// side picks the _r or _l column. Means and deviations stay apart by side, while the maximum and
// the pass count are shared by both rails.
TEST_F(JointTables, EachKilometreOfShortIrregularitiesIsOneRowOfItsWavesPassesAndIndices)
{
    Enter("short jag.c4f");
    // The grinding passes read the calculation options, which the programs initialise at start.
    VCalcOptions::SetInitialized();
    VRailJaggyKmList list;
    // The reference points into the list, so this kilometre is filled completely before the next
    // one is added, which may move the elements.
    VRailJaggyKm& first = list.kilometres.emplace_back(L"2", 1000, 2000);
    first.AddResult({.max = 0.9, .mean = 0.3, .sko = 0.1, .share = 0.1, .base = 15, .side = 1});
    first.AddResult({.max = 0.5, .mean = 0.2, .sko = 0.05, .share = 0.3, .base = 7, .side = 1});
    first.AddResult({.max = 0.4, .mean = 0.2, .sko = 0, .share = 0.4, .base = 15, .side = -1});
    first.AddResult({.max = 0.2, .mean = 0.1, .sko = 0, .share = 0.5, .base = 7, .side = -1});
    first.AddResult({.max = 0.1, .mean = 0.05, .sko = 0.01, .share = 0.2, .base = 2, .side = -1});
    // A kilometre with the long waves of the right rail only.
    list.kilometres.emplace_back(L"3", 2000, 3000)
        .AddResult({.max = 0.3, .mean = 0.1, .sko = 0.02, .share = 0.2, .base = 15, .side = 1});
    VIBTransaction transaction;
    db->StartTransaction(transaction);
    // The impulse lists are empty, so what is checked here comes from the kilometre list alone.
    EXPECT_EQ(WriteImpulseIrregularityRecordsToDatabase(db, transaction, {}, trailId, nullptr, list), L"");
    db->Commit(transaction);

    EXPECT_EQ(Rows("msr_short_jag"), 2);
    const std::string km2 = "km = '2'";
    struct VColumn
    {
        const char* column;
        double value;
    };
    // The shared maximum is the larger of the two rails: 0.9 against 0.4 for long waves and 0.5
    // against 0.2 for mid ones. Pass counts of 3, 2 and 1 go with the maxima 0.9, 0.5 and 0.1.
    for (const VColumn& expected : {VColumn{"val_avg_long_r", 0.3},
                                    {"val_sko_long_r", 0.1},
                                    {"val_avg_long_l", 0.2},
                                    {"val_sko_long_l", 0},
                                    {"jag_max_long", 0.9},
                                    {"run_count_long", 3},
                                    {"val_avg_mid_r", 0.2},
                                    {"val_sko_mid_r", 0.05},
                                    {"val_avg_mid_l", 0.1},
                                    {"jag_max_mid", 0.5},
                                    {"run_count_mid", 2},
                                    {"val_avg_short_r", 0},
                                    {"val_avg_short_l", 0.05},
                                    {"val_sko_short_l", 0.01},
                                    {"jag_max_short", 0.1},
                                    {"run_count_short", 1},
                                    {"jag_index_r", 0.004362},
                                    {"jag_index_l", 0.020625}})
        EXPECT_NEAR(Value("msr_short_jag", expected.column, km2), expected.value, 1e-9) << expected.column;
    const std::string km3 = "km = '3'";
    // Wave groups without a result are stored as 0, not NULL, and the mid group still counts one
    // pass although its maximum is 0.
    for (const VColumn& expected : {VColumn{"val_avg_mid_l", 0},
                                    {"val_sko_mid_l", 0},
                                    {"jag_max_mid", 0},
                                    {"run_count_mid", 1},
                                    {"run_count_long", 1},
                                    {"jag_index_l", 0}})
        EXPECT_NEAR(Value("msr_short_jag", expected.column, km3), expected.value, 1e-9) << expected.column;
    EXPECT_EQ(Rows("msr_short_jag", km3 + " and prog_version is not null"), 1);

    // Written again without kilometres, the ride keeps none.
    db->StartTransaction(transaction);
    // The kilometre list is left to its default, which clears the ride's rows just as an empty
    // list would.
    EXPECT_EQ(WriteImpulseIrregularityRecordsToDatabase(db, transaction, {}, trailId, nullptr), L"");
    db->Commit(transaction);
    EXPECT_EQ(Rows("msr_short_jag"), 0);
}
} // namespace
