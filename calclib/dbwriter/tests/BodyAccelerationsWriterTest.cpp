// The body acceleration maxima of a synthetic ride entered into a scratch suite database.

#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
using BodyAccelerationsWriter = DbWriter;

TEST_F(BodyAccelerationsWriter, MaximaAreEnteredWithoutThoseOnExits)
{
    const VFileName file = WriteRide("body accelerations.c4f");
    const std::wstring name = file.GetName();
    {
        // A vertical jolt of 1.2 m/s² at 3000 m and a horizontal one of 0.8 m/s² at 6050 m, inside an exit.
        VDataSet source;
        ASSERT_TRUE(source.Open(file.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(source.Load(PRM_ABS_COORD));
        const VAbsCoordData& coord = source.GetAbsCoord();
        for (const auto& [code, at, value] : {std::tuple{std::int32_t{PRM_USK_VERT}, 3000.0, 1.2f},
                                              std::tuple{std::int32_t{PRM_USK_HOR}, 6050.0, 0.8f}})
        {
            VParameter& series = source.GetParameter(code);
            series.Create(coord.GetCount(), 1, 0.0f);
            for (std::uint64_t i = 0; i < coord.GetCount(); ++i)
                if (coord.GetItem(i) >= at && coord.GetItem(i) < at + 2)
                    series.GetItem(i) = value;
            series.loaded = true;
            source.MarkChanged(code);
        }
        VSidewayList& sideways = source.GetSidewayList();
        sideways.Add({coord.FindIndex(6000, VClamp::On), coord.FindIndex(6100, VClamp::On), SIDEWAY_EXIT});
        sideways.loaded = true;
        source.MarkChanged(PRM_SIDEWAYS);
        ASSERT_TRUE(source.Save(L"")) << WStringToString(source.GetLastError());
    }
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {14}, written), L"");
    EXPECT_TRUE(written);
    // The vertical jolt passes the thresholds 0.5 and 1.0; the horizontal one lies on the exit.
    EXPECT_EQ(RowsOf("msr_uskor", name), 2);
    EXPECT_EQ(Count("select count(*) from msr_uskor u join msr_trail r on u.msr_trail_id = r.id where "
                    "r.filename = ? and u.enu_uskor_type_id = 0 and u.abscoord between 2999 and 3003 and "
                    "u.val between 1.19 and 1.21 and u.porog in (0.5, 1.0) and u.len >= 1",
                    name),
              2);
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {14}, written), L"");
    EXPECT_EQ(RowsOf("msr_uskor", name), 2);
}
} // namespace
