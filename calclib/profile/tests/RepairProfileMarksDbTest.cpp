/*
 * Checks loading the marks of a repair project from the database, either with their design heights
 * or with heights measured by a ride. The fixture adds two projects to the shared test passport
 * once, and each load runs in its own transaction. Both ways convert kilometre and metre to an
 * absolute coordinate and return the marks in ascending order; the measured way also needs the
 * coordinates and profile of the ride.
 */
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include "calclib/profile/VProfileMarkList.h"
#include "dblib/dblib/VIBTransaction.h"

#include <utility>
#include <vector>

namespace
{
// Absolute coordinates of the test passport are 1000 * km + m + 99 past its long kilometre 5.
constexpr double KM8 = 8099;
} // namespace

class RepairProfileMarksDb : public AprinfoDb
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the inserts below use what it prepares.
        AprinfoDb::SetUp();
        // The rows stay in the database between tests, so a second insert would repeat the same
        // project ids. The flag is static because each test gets a new fixture object.
        static bool added = false;
        if (added)
            return;
        added = true;
        // Project 2 has its marks stored out of coordinate order; project 3 has none.
        Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
             "enu_repair_type_id) values (2, 1, 8, 0, 9, 600, '2024-01-01', '2024-06-01', 1)");
        Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
             "enu_repair_type_id) values (3, 1, 10, 0, 11, 0, '2024-01-01', '2024-06-01', 1)");
        Exec("insert into repair_profmarks (repair_project_id, km, m, profile) values (2, 9, 500, 0)");
        Exec("insert into repair_profmarks (repair_project_id, km, m, profile) values (2, 8, 100, 120.5)");
        Exec("insert into repair_profmarks (repair_project_id, km, m, profile) values (2, 8, 600, -35.25)");
    }

    // Runs one load in a transaction of its own.
    template <class Load> void InTransaction(Load load)
    {
        // The load receives the open transaction and must finish its reading before the commit.
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        load(transaction);
        db.Commit(transaction);
    }
};

TEST_F(RepairProfileMarksDb, DesignMarksOfOneProjectInAscendingCoordinate)
{
    VProfileMarkList marks;
    // The stored order is 9 km 500 m, 8 km 100 m, 8 km 600 m, so the ascending result cannot come
    // from insertion order.
    InTransaction([&](VIBTransaction& t) { marks.LoadRepairDesign(db, t, 2); });
    EXPECT_TRUE(marks.loaded);
    std::vector<std::pair<double, double>> got;
    for (const VProfileMark& mark : marks.GetRecords())
    {
        got.emplace_back(mark.x, mark.height);
        EXPECT_FALSE(mark.curveStart);
    }
    // A design height of 0 is a height like any other.
    EXPECT_EQ(got, (std::vector<std::pair<double, double>>{{KM8 + 100, 120.5}, {KM8 + 600, -35.25}, {KM8 + 1500, 0}}));

    VProfileMarkList first;
    // Project 1 is not added here but comes with the base fixture.
    InTransaction([&](VIBTransaction& t) { first.LoadRepairDesign(db, t, 1); });
    ASSERT_EQ(first.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(first.GetItem(0).x, KM8 + 900);
    EXPECT_DOUBLE_EQ(first.GetItem(0).height, 102.25);

    VProfileMarkList none;
    InTransaction([&](VIBTransaction& t) { none.LoadRepairDesign(db, t, 3); });
    EXPECT_EQ(none.GetCount(), 0u);
    // A project without marks leaves the list empty and not loaded.
    EXPECT_FALSE(none.loaded);
}

TEST_F(RepairProfileMarksDb, MeasuredMarksTakeTheRideProfileAndLeaveOutMarksBeyondTheRide)
{
    // A ride over 8 km 0 m to 9 km 0 m, a point every 2 m, profile height i / 4 cm at point i.
    VAbsCoordData coords;
    VParameter profile;
    const std::uint64_t n = 501;
    coords.Create(n, 0, 0.0);
    profile.Create(n, 0, 0.0f);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        // The 501 points span 8099 to 9099, while the mark at 9 km 500 m is at 9599.
        coords.GetItem(i) = KM8 + 2.0 * static_cast<double>(i);
        profile.GetItem(i) = static_cast<float>(i) / 4;
    }
    VProfileMarkList marks;
    InTransaction([&](VIBTransaction& t) { marks.LoadRepairMeasured(db, t, 2, coords, profile); });
    EXPECT_TRUE(marks.loaded);
    ASSERT_EQ(marks.GetCount(), 2u) << "the mark at 9 km 500 m lies past the ride";
    EXPECT_EQ(marks.GetItem(0).index, 50u);
    EXPECT_DOUBLE_EQ(marks.GetItem(0).x, KM8 + 100);
    // The mark at 8199 falls on point (8199 - 8099) / 2 = 50, whose height is 50 / 4 = 12.5 cm.
    // The design height of 120.5 stored for it is not used.
    EXPECT_DOUBLE_EQ(marks.GetItem(0).height, 12.5);
    EXPECT_EQ(marks.GetItem(1).index, 300u);
    EXPECT_DOUBLE_EQ(marks.GetItem(1).height, 75);

    VProfileMarkList beyond;
    // The ride is now only 9 m long, far before the marks, so none of them remains and the list
    // does not count as loaded.
    coords.Create(10, 0, 0.0);
    for (std::uint64_t i = 0; i < 10; ++i)
        coords.GetItem(i) = static_cast<double>(i);
    InTransaction([&](VIBTransaction& t) { beyond.LoadRepairMeasured(db, t, 2, coords, profile); });
    EXPECT_EQ(beyond.GetCount(), 0u);
    EXPECT_FALSE(beyond.loaded);
}
