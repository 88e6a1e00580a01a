// The profile marking of a ride in the database: elements with their gradients, radii and changes of gradient,
// the GPS ends the ride has, the counter, a ride without profile marks and a cancel.

#include "calclib/dbwriter/ProfileElementsWriter.h"
#include "calclib/dbwriter/tests/DbWriterEnteredRide.h"

namespace
{
VSlope Element(double from, double to, double fromHeight, double toHeight, bool curve = false)
{
    VSlope slope;
    slope.startX = from;
    slope.endX = to;
    slope.startHeight = fromHeight;
    slope.endHeight = toHeight;
    slope.isCurve = curve;
    if (curve)
    {
        slope.centreX = from;
        slope.centreHeight = fromHeight + 1000000;
    }
    return slope;
}
} // namespace

TEST_F(DbWriter, ProfileElementsWithGradientsRadiiAndTheirCounter)
{
    const VFileName file = WriteRide("profile elements.c4f");
    const std::wstring name = file.GetName();
    VEnteredRide ride = EnterRide(db, file);
    ASSERT_GT(ride.trailId, 0);
    VSlopeList elements;
    elements.Add(Element(100, 600, 1000, 1500));
    elements.Add(Element(600, 800, 1500, 1600, true));
    elements.Add(Element(800, 1300, 1600, 1850));
    elements.Add(Element(1300, 1300, 1850, 1850));
    const auto write = [&](VProgressInterface* progress)
    {
        return RunWriter(
            db, [&](VIBTransaction& transaction)
            { return WriteProfileElementRecords(db, transaction, *ride.data, ride.trailId, progress, &elements); });
    };
    ASSERT_EQ(write(nullptr), L"");
    EXPECT_EQ(Column("prof_count", name), 4);
    const auto rows = [&](const std::string& condition)
    {
        return Count("select count(*) from msr_profile_elem where msr_trail_id = "
                     "(select id from msr_trail where filename = ?) and " +
                         condition,
                     name);
    };
    EXPECT_EQ(rows("start_abs = 100 and uklon = 10 and type_elem = 'прямая' and radius is null and razn_ukl is null"
                   " and latitude_start is not null and longitude_end is not null and altitude_start is null"),
              1);
    EXPECT_EQ(rows("start_abs = 600 and type_elem = 'кривая' and radius = 10000 and razn_ukl is null"), 1);
    EXPECT_EQ(rows("start_abs = 800 and uklon = 5 and razn_ukl is null and radius is null"), 1);
    EXPECT_EQ(rows("start_abs = 1300 and uklon = 0 and razn_ukl = -5"), 1);

    // A cancel during the elements: no counter update follows.
    VCountingProgress cancelling(2);
    EXPECT_EQ(write(&cancelling), OperationCanceledMarker);
    EXPECT_EQ(Column("prof_count", name), 0);

    // The ride has no profile marks: no rows, a counter of 0 with its date.
    ASSERT_EQ(RunWriter(db, [&](VIBTransaction& transaction)
                        { return WriteProfileElementsToDatabase(db, transaction, ride.data, ride.trailId, nullptr); }),
              L"");
    EXPECT_EQ(rows("1 = 1"), 0);
    EXPECT_EQ(Column("prof_count", name), 0);
    EXPECT_EQ(Column("case when prof_date is null then 0 else 1 end", name), 1);
}
