// The greatest slope changes of a synthetic ride entered into a scratch suite database.

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "calclib/signal/VUklonList.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
using SlopeChangesWriter = DbWriter;

TEST_F(SlopeChangesWriter, ChangesAreEnteredWithTheirCounter)
{
    const VFileName file = WriteRide("slope changes.c4f");
    const std::wstring name = file.GetName();
    {
        // A slope that steps up at 3000 m and down at 6050 m, inside an exit to a side track.
        VDataSet source;
        ASSERT_TRUE(source.Open(file.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(source.Load(PRM_ABS_COORD));
        const VAbsCoordData& coord = source.GetAbsCoord();
        VParameter& gradient = source.GetParameter(PRM_GRADIENT);
        gradient.Create(coord.GetCount(), 1, 0.0f);
        for (std::uint64_t i = 0; i < coord.GetCount(); ++i)
            gradient.GetItem(i) = coord.GetItem(i) >= 3000 && coord.GetItem(i) < 6050 ? 20.0f : 0.0f;
        gradient.loaded = true;
        source.MarkChanged(PRM_GRADIENT);
        VSidewayList& sideways = source.GetSidewayList();
        sideways.Add({coord.FindIndex(6000, VClamp::On), coord.FindIndex(6100, VClamp::On), SIDEWAY_EXIT});
        sideways.loaded = true;
        source.MarkChanged(PRM_SIDEWAYS);
        ASSERT_TRUE(source.Save(L"")) << WStringToString(source.GetLastError());
    }
    VDataSet ride;
    ASSERT_TRUE(ride.Open(file.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(ride.GetAprinfo().LoadDirectionWay(*db, ride.GetDirectionCodeText(), ride.GetWayName(),
                                                   ride.GetRideBounds(), ride.GetRideDate()));
    VUklonList changes;
    ASSERT_TRUE(changes.Load(ride));
    // Each step gives a change for the 10 m and for the 25 m base; the one inside the exit is not stored.
    ASSERT_EQ(changes.GetCount(), 4u);
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {7}, written), L"");
    EXPECT_TRUE(written);
    EXPECT_EQ(RowsOf("msr_uklon", name), 2);
    EXPECT_EQ(Count("select count(*) from msr_uklon u join msr_trail r on u.msr_trail_id = r.id where "
                    "r.filename = ? and u.abscoord between 2990 and 3010 and u.porog > 0 and u.val >= 5",
                    name),
              2);
    EXPECT_EQ(Column("uklon_count", name), 2);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ? and uklon_date is not null", name), 1);

    // Entered again, nothing doubles.
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {7}, written), L"");
    EXPECT_EQ(RowsOf("msr_uklon", name), 2);
}
} // namespace
