// A re-decoded ride of the test kit written into the database: the oversteps the norms give its defects become its
// rows, its kilometres are scored from the passport of the database, and a ride that passport does not cover is
// refused with an error instead of being reported written.

#include "baselib/platform/WidePaths.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "calclib/options/VCalcOptions.h"

namespace
{
class RideAcceptanceDb : public DbWriter
{
protected:
    void SetUp() override
    {
        DbWriter::SetUp();
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        // The test kit records the standard gauge channel only.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
    }
    void TearDown() override
    {
        VDetectOptions::Instance().SetDefaults();
        for (const std::wstring& output : outputs)
            std::filesystem::remove_all(std::filesystem::path(WStringToUtf8(output)));
        DbWriter::TearDown();
    }

    // The ride on the way of the database's passport (12345, way 1) from km 1, re-decoded with its oversteps
    // stored into the file as the admin program does before it enters the ride.
    VFileName Redecoded(const std::string& name, const std::vector<double>& kmLengths)
    {
        VSyntheticRide ride;
        ride.SetKilometres(1, kmLengths);
        ride.directionCode = 12345;
        ride.wayText = "1";
        ride.AddDefect({PRM_WIDTH, 1500, 40, 14});
        ride.AddDefect({PRM_WIDTH, 3500, 40, 26});
        const std::filesystem::path path = folder / name;
        ride.Write(path);
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        std::vector<VBasicOverstepPtr> oversteps;
        std::vector<VKESPKmDataPtr> kms;
        std::vector<VPicture> images;
        std::wstring output, images_folder;
        EXPECT_TRUE(RedecodeRide(true, false, false, data, aprinfo, nullptr, 0, UINT64_MAX, oversteps, kms, images,
                                 output, images_folder, {}));
        outputs.push_back(output);
        return VFileName(StringToWString(path.string()));
    }

    std::vector<std::wstring> outputs;
};
} // namespace

TEST_F(RideAcceptanceDb, TheOverstepsOfARedecodedRideBecomeItsRowsAndItsKilometresAreScored)
{
    // A widening of 14 mm at 1500 m (degree 1) and one of 26 mm at 3500 m (degree 4 over the middle, restricted to
    // 60 km/h, with pieces of degree 3 and 1 beside it) at 120/80 km/h.
    const VFileName file = Redecoded("covered.c4f", std::vector<double>(9, 1000));
    const std::wstring name = file.GetName();
    bool written = false;
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {0}, written), L"");
    EXPECT_TRUE(written);
    const VIBDataHandlerParameter rows = QueryByName(
        "select o.degree, o.start_abs, o.end_abs, o.len, o.val, o.has_restriction, o.speedlim1 from msr_oversteps o "
        "join msr_trail r on o.msr_trail_id = r.id where r.filename = ? and o.enu_oversteps_type_id = 1 "
        "and o.exclude = 0 order by o.start_abs",
        name);
    struct Row
    {
        std::int64_t degree;
        double start, end, length, value;
        std::int64_t restricted;
    };
    const std::vector<Row> expected = {
        {1, 1493, 1508, 15, 1534, 0}, {1, 3489, 3492, 3, 1536, 0}, {3, 3493, 3495, 2, 1542, 0},
        {4, 3495, 3505, 10, 1546, 1}, {3, 3505, 3507, 2, 1542, 0}, {1, 3509, 3512, 3, 1536, 0},
    };
    ASSERT_EQ(rows.GetRowCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.GetField(i, 0).GetInt(), expected[i].degree);
        EXPECT_DOUBLE_EQ(rows.GetField(i, 1).GetDouble(), expected[i].start);
        EXPECT_DOUBLE_EQ(rows.GetField(i, 2).GetDouble(), expected[i].end);
        EXPECT_DOUBLE_EQ(rows.GetField(i, 3).GetDouble(), expected[i].length);
        EXPECT_DOUBLE_EQ(rows.GetField(i, 4).GetDouble(), expected[i].value);
        EXPECT_EQ(rows.GetField(i, 5).GetInt(), expected[i].restricted);
    }
    EXPECT_EQ(rows.GetField(3, 6).GetInt(), 60);
    // The kilometres of the passport that the ride covers, from 1000 m on, each with a row; the degree-4 widening
    // lies in km 3 of the database's passport and restricts it.
    EXPECT_GE(RowsOf("msr_count_oversteps", name), 7);
    EXPECT_EQ(Count("select count(*) from msr_count_oversteps k join msr_trail r on k.msr_trail_id = r.id "
                    "where r.filename = ? and k.km = 3 and k.ush4 = 1",
                    name),
              1);
}

TEST_F(RideAcceptanceDb, ARideThePassportOfTheDatabaseDoesNotCoverIsRefused)
{
    // 900 m before km 1 of the passport, which begins at 1000 m.
    const VFileName file = Redecoded("uncovered.c4f", {900});
    bool written = true;
    const std::wstring result = WriteMainWayRideToDatabase(file, db, nullptr, false, {0}, written);
    EXPECT_FALSE(written);
    EXPECT_NE(result.find(L"не покрывает"), std::wstring::npos) << WStringToUtf8(result);
    EXPECT_EQ(RowsOf("msr_count_oversteps", file.GetName()), 0);
    EXPECT_EQ(RowsOf("msr_oversteps", file.GetName()), 0);
}
