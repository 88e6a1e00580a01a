// The rail length, complex joint and short irregularity writers on the real server: a test-kit ride
// registered through the main-way writer, and the rows of the records the tests set on its data set.

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/RailLengthsWriter.h"
#include "calclib/dbwriter/RideRegistration.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "calclib/signal/VRails.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
class JointTables : public DbWriter
{
protected:
    // The ride registered with no results; its data set open with the a-priori data of its file.
    void Enter(const std::string& fileName)
    {
        file = WriteRide(fileName);
        bool written = false;
        ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {}, written), L"");
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        trailId = FindRideTrailId(db, transaction, file);
        db->Commit(transaction);
        ASSERT_GT(trailId, 0);
        OpenRide();
    }
    void OpenRide()
    {
        ride = std::make_shared<VDataSet>();
        ASSERT_TRUE(ride->Open(file.GetFullName(), VFileOpenMode::Read)) << ride->GetLastError();
        ASSERT_TRUE(ride->Load(PRM_ABS_COORD));
    }
    std::wstring Run(const VTableWriterFunction& writer, VProgressInterface* progress = nullptr)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        const std::wstring result = writer(db, transaction, ride, trailId, progress);
        db->Commit(transaction);
        return result;
    }
    double Coord(std::uint64_t frame) { return ride->GetAbsCoord().GetItem(frame); }

    // The first column of the ride's rows of the query, "where" the condition; NONE for NULL.
    double Value(const std::string& table, const std::string& column, const std::string& condition)
    {
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        VIBDataHandlerParameter result;
        const std::string sql = "select " + column + " from " + table + " where msr_trail_id = " +
                                std::to_string(trailId) + (condition.empty() ? "" : " and " + condition);
        db->ExecuteQuery(transaction, sql.c_str(), result);
        db->Commit(transaction);
        if (result.GetRowCount() == 0)
            return -2e9;
        return result.GetField(0, 0).IsNull() ? NONE : result.GetField(0, 0).GetDouble();
    }
    std::int64_t Rows(const std::string& table, const std::string& condition = "")
    {
        return static_cast<std::int64_t>(Value(table, "count(*)", condition.empty() ? "1=1" : condition));
    }

    static constexpr double NONE = -1e9;
    VFileName file;
    std::int64_t trailId = 0;
    std::shared_ptr<VDataSet> ride;
};

const std::string LEFT = "enu_side_id = (select id from enu_side where s_name = 'Л')";
const std::string RIGHT = "enu_side_id = (select id from enu_side where s_name = 'П')";

// A rail of 25 m from one joint frame to another, both joints measured.
VRailRecord MakeRail(std::uint64_t from, std::uint64_t to, double fromCoord, double toCoord)
{
    VRailRecord rail;
    rail.startJoint.gap = VZazor(static_cast<std::int64_t>(from), 6.4f, 0);
    rail.startJoint.coord = fromCoord;
    rail.startJoint.dpp = 1000 + static_cast<std::uint32_t>(from);
    rail.startJoint.jointKind = 0;
    rail.endJoint.gap = VZazor(static_cast<std::int64_t>(to), 9.6f, 0);
    rail.endJoint.coord = toCoord;
    rail.endJoint.dpp = 1000 + static_cast<std::uint32_t>(to);
    rail.endJoint.jointKind = 0;
    rail.railLength = VZazor(static_cast<std::int64_t>(to), static_cast<float>(toCoord - fromCoord), 0);
    rail.startAbs = fromCoord;
    rail.startWay = VWayCoord(2, 125.9f);
    rail.endWay = VWayCoord(2, 150.2f);
    return rail;
}

TEST_F(JointTables, RailsAgreeingWithTheirJointsOffSideTracksAreStoredWithTheirJoints)
{
    Enter("rails.c4f");
    // A ride without rail lists logs the loads and stores nothing.
    EXPECT_EQ(Run(WriteRailLengthsToDatabase), L"");
    EXPECT_EQ(Rows("msr_cutting"), 0);
    EXPECT_TRUE(LogHas(L"Записей длин рельс: 0 левых, 0 правых"));

    std::vector<VRailRecord> rails;
    for (std::uint64_t r = 0; r < 7; ++r)
        rails.push_back(MakeRail(1000 + 100 * r, 1100 + 100 * r, Coord(1000 + 100 * r), Coord(1100 + 100 * r)));
    rails[0].startJoint.jointKind = 1;
    rails[0].startJoint.hasTemperature = true;
    rails[0].startJoint.temperature = 21.5;
    rails[1].startAbs += 1.0;                // its start lies 1 m off its joint
    rails[2].endJoint = rails[2].startJoint; // both ends at one joint
    rails[2].railLength = VZazor(rails[2].startJoint.gap.index, 0, 0);
    rails[3].scale = 1.05;                   // its end misses the end joint
    // Rail 4 ends and rail 5 starts inside an exit to a side track; rail 6 holds a curve half.
    ride->GetSidewayList().Add({1450, 1550, SIDEWAY_EXIT});
    ride->GetSidewayList().Add({1620, 1630, SIDEWAY_CURVE_HALF});
    ride->GetSidewayList().loaded = true;
    ride->MarkChanged(PRM_SIDEWAYS);
    VRailList& left = ride->GetRailList(PRM_RAILS_LEFT);
    left.records = rails;
    left.loaded = true;
    ride->MarkChanged(PRM_RAILS_LEFT);
    VRailList& right = ride->GetRailList(PRM_RAILS_RIGHT);
    right.records = {MakeRail(3000, 3100, Coord(3000), Coord(3100))};
    right.loaded = true;
    ride->MarkChanged(PRM_RAILS_RIGHT);

    EXPECT_EQ(Run(WriteRailLengthsToDatabase), L"");
    EXPECT_TRUE(LogHas(L"Записей длин рельс: 7 левых, 1 правых"));
    EXPECT_EQ(Rows("msr_cutting"), 2);
    const std::string first = LEFT + " and bgap_id = 2000 and egap_id = 2100";
    EXPECT_EQ(Rows("msr_cutting", first + " and start_km = 2 and start_m = 125 and end_km = 2 and end_m = 150"), 1);
    EXPECT_DOUBLE_EQ(Value("msr_cutting", "len", first), 25.0);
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

TEST_F(JointTables, TheMainWayWriterStoresTheRailsOfTheRideFile)
{
    Enter("ride rails.c4f");
    // One 25 m rail ending at every joint of the left thread but the first, saved with the ride.
    const VAbsCoordData& coords = ride->GetAbsCoord();
    VZazorList& gaps = ride->GetZazorList(PRM_ZAZOR_LEFT);
    ASSERT_TRUE(ride->Load(PRM_ZAZOR_LEFT));
    ASSERT_GT(gaps.GetCount(), 3u);
    VZazorList& lengths = ride->GetZazorList(PRM_RAIL_LEN_LEFT);
    for (std::size_t j = 1; j < gaps.GetCount(); ++j)
    {
        const VZazor& end = gaps.GetItem(j);
        const double length = coords.GetItem(end.index) - coords.GetItem(gaps.GetItem(j - 1).index);
        lengths.Add(VZazor(end.index, static_cast<float>(length), 0));
    }
    lengths.loaded = true;
    ride->MarkChanged(PRM_RAIL_LEN_LEFT);
    ASSERT_TRUE(ride->Save(L"")) << ride->GetLastError();
    const std::size_t count = gaps.GetCount() - 1;
    ride.reset();

    bool written = false;
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {6}, written), L"");
    EXPECT_TRUE(written);
    EXPECT_EQ(Rows("msr_cutting"), static_cast<std::int64_t>(count));
    EXPECT_EQ(Rows("msr_cutting", RIGHT), 0);
}
} // namespace
