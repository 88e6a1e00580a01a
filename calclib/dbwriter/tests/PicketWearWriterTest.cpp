// The wear of every picket of a synthetic ride entered into a scratch suite database.

#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VPicketWear.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"

namespace
{
using PicketWearWriter = DbWriter;

TEST_F(PicketWearWriter, EveryPicketGetsARowWithTheWearOfItsCurve)
{
    const VFileName file = WriteRide("picket wear.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {16}, written), L"");
    EXPECT_TRUE(written);
    // One row per picket of the ride's a-priori data, as the computation finds them.
    VDataSet ride;
    ASSERT_TRUE(ride.Open(file.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(ride.GetAprinfo().LoadDirectionWay(*db, ride.GetDirectionCodeText(), ride.GetWayName(),
                                                   ride.GetRideBounds(), ride.GetRideDate()));
    std::vector<VPicketWear> pickets;
    ASSERT_EQ(ComputePicketWear(ride, pickets), L"");
    ASSERT_GT(pickets.size(), 50u);
    const auto total = static_cast<std::int64_t>(pickets.size());
    EXPECT_EQ(RowsOf("msr_wear_picket", name), total);
    const auto rows = [&](const std::string& condition)
    {
        return Count("select count(*) from msr_wear_picket w join msr_trail r on w.msr_trail_id = r.id "
                     "where r.filename = ? and " +
                         condition,
                     name);
    };
    const VPicketWear& first = pickets.front();
    EXPECT_EQ(rows("w.km = " + std::to_string(first.picket.km) + " and w.picket = " + std::to_string(first.picket.pk) +
                   " and w.start_abs = " + FormatSqlDouble(first.picket.base, 6) + " and w.has_curve = 0"),
              1);
    // Without the rail profile no picket lies on a curve by its reduced wear, so none carries the combined
    // wear, and no column of a profile parameter the ride lacks is filled.
    EXPECT_EQ(rows("w.wear_avg is not null or w.wear_unload_max is not null"), 0);
    EXPECT_EQ(rows("w.wear_vert_avg_l is not null or w.wear_priv_pr_avg_l is not null or w.wear_sum_max_r is not null"),
              0);

    // Entered again, nothing doubles.
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {16}, written), L"");
    EXPECT_EQ(RowsOf("msr_wear_picket", name), total);
}
} // namespace
