// The profile marks of a ride taken from the element starts of the reference rides of its way in a scratch
// suite database.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <filesystem>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/profile/VProfileMarkList.h"

using testkit::VSyntheticRide;

class ProfileTransferDb : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        VCalcOptions::SetInitialized();
        static bool added = false;
        if (!added)
        {
            added = true;
            // Way 1 of direction 12345: reference ride 1, and the later ride 2 over 6000-8000 m that is not one.
            Exec("insert into msr_trail (id, adm_way_id, date_trail, start_abs, end_abs, reference_file) "
                 "values (101, 1, '2024-01-01', 0, 10000, 1)");
            Exec("insert into msr_trail (id, adm_way_id, date_trail, start_abs, end_abs, reference_file) "
                 "values (102, 1, '2024-06-01', 6000, 8000, 0)");
            const char* elements[] = {
                "(101, 3000, 'кривая')", "(101, 1000, 'прямая')",  "(101, 1003, 'прямая')", "(101, 5000, 'Кривая')",
                "(101, 7000, 'прямая')", "(101, 20000, 'прямая')", "(102, 6500, 'прямая')",
            };
            for (const char* values : elements)
                Exec(std::string("insert into msr_profile_elem (msr_trail_id, start_abs, type_elem) values ") + values);
        }
    }

    // A ride of the kit on the direction, its profile 0.1 cm per metre.
    void Open(std::uint32_t directionCode)
    {
        ride.directionCode = directionCode;
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
        VParameter& profile = dataSet.GetParameter(PRM_PROFILE);
        profile.Create(ride.GetFrameCount(), 0, 0.0f);
        for (std::uint64_t i = 0; i < ride.GetFrameCount(); ++i)
            profile.GetItem(i) = static_cast<float>(ride.GetCoord(i) * 0.1);
        profile.loaded = true;
        ASSERT_TRUE(dataSet.Load(PRM_PROFILE));
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};

TEST_F(ProfileTransferDb, MarksAreTheElementStartsOfTheReferenceRides)
{
    Open(12345);
    dataSet.TransferMeasuredProfile(db, nullptr);
    std::vector<double> coords;
    std::vector<bool> curves;
    for (const VProfileMark& mark : dataSet.GetProfileMarkList().GetRecords())
    {
        coords.push_back(mark.x);
        curves.push_back(mark.curveStart);
        EXPECT_FLOAT_EQ(mark.height, mark.x * 0.1);
    }
    // 1003 m lies within 5 m of 1000 m, 7000 m inside the later ride, 20000 m beyond this one; only the exact
    // text "кривая" makes a vertical curve.
    EXPECT_EQ(coords, (std::vector<double>{1000, 3000, 5000}));
    EXPECT_EQ(curves, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(dataSet.IsChanged(PRM_PROF_MARKS));
    EXPECT_TRUE(dataSet.IsLoaded(PRM_DIFF_PROFILE));
}

TEST_F(ProfileTransferDb, WayWithoutReferenceRidesKeepsTheMarks)
{
    Open(54321);
    VProfileMark mark;
    mark.index = ride.GetFrame(2000);
    mark.x = 2000;
    dataSet.GetProfileMarkList().Add(mark);
    dataSet.GetProfileMarkList().loaded = true;
    try
    {
        dataSet.TransferMeasuredProfile(db, nullptr);
        FAIL() << "no error";
    }
    catch (const VSimpleException& e)
    {
        EXPECT_EQ(e.what(), L"В базе отсутствуют метки профиля.");
        EXPECT_EQ(e.GetDetails(), L"Направление 54321 путь 1");
    }
    ASSERT_EQ(dataSet.GetProfileMarkList().GetCount(), 1u);
    EXPECT_EQ(dataSet.GetProfileMarkList().GetItem(0).x, 2000);
    EXPECT_FALSE(dataSet.IsChanged(PRM_PROF_MARKS));
}
