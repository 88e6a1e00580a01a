// The profile of a repair project on a suite database with the test passport: the design marks of a project as
// straight elements, the same marks placed on a test-kit ride with its measured profile, and the failures.

#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBTransaction.h"
#include "grlib/providers/VRepairProfileData.h"

namespace
{
// Absolute coordinates of the test passport are 1000 * km + m + 99 past its long kilometre 5.
constexpr double KM8 = 8099;

// Each test gets an open transaction that the providers read through. Project 2 is written by the
// fixture itself, while project 1, used for the one-mark case, has to come from the base fixture.
class RepairProfile : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        // The flag is static, so the first SetUp of the process inserts the rows and later tests
        // read the same ones. A second insert would add the marks again, and the tests expect
        // exactly three.
        static bool added = false;
        if (!added)
        {
            added = true;
            // Project 2: three marks stored out of coordinate order.
            Exec("insert into repair_project (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, "
                 "end_date, enu_repair_type_id) values (2, 1, 8, 0, 9, 600, '2024-01-01', '2024-06-01', 1)");
            Exec("insert into repair_profmarks (repair_project_id, km, m, profile) values (2, 9, 500, 0)");
            Exec("insert into repair_profmarks (repair_project_id, km, m, profile) values (2, 8, 100, 120.5)");
            Exec("insert into repair_profmarks (repair_project_id, km, m, profile) values (2, 8, 600, -35.25)");
        }
        // Started after the inserts, so that project 2 is in place before a provider reads through
        // this transaction.
        db.StartTransaction(transaction);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a fatal failure in SetUp, so the transaction may
        // not have been started; a zero handle skips the rollback.
        if (transaction.handle != 0)
            db.Rollback(transaction);
        // The options are a singleton that outlives the test, and RisingRide changes three of
        // them.
        VCalcOptions::Instance().SetDefaults();
        AprinfoDb::TearDown();
    }

    // A test-kit ride of 10.1 km whose profile rises 10 ‰ all along.
    std::shared_ptr<VDataSet> RisingRide()
    {
        // Set before the dataset is opened and loaded, so that the profile is worked out with
        // these three options at "Нет".
        for (const wchar_t* key : {L"USE_GPS_ALTITUDE", L"USE_GNSS_ALTITUDE", L"USE_PROFILE_REFERENCE_POINTS"})
            EXPECT_TRUE(VCalcOptions::Instance().GetVar(key).SetValue(L"Нет"));
        VCalcOptions::SetInitialized();
        const std::filesystem::path path = folder.Path() / testkit::RideFileName;
        ride.SetStep(1.0);
        // The ride has to exist on disk first, because the gradient is added by reopening the same
        // file for writing. That handle is closed again before the dataset opens the path for
        // reading.
        ride.Write(path);
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        VParameter gradient;
        gradient.Create(ride.GetFrameCount(), 0, 10.0f);
        EXPECT_TRUE(gradient.Save(file, GetParameterDataType(PRM_GRADIENT)));
        file.Close();
        auto dataSet = std::make_shared<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read));
        return dataSet;
    }

    // Comparing the whole list checks the number and the order of the points together with their
    // coordinates.
    static std::vector<double> Xs(const VDataProvider& provider)
    {
        std::vector<double> xs;
        for (std::uint64_t i = 0; i < provider.GetCount(); ++i)
            xs.push_back(provider.GetX(i));
        return xs;
    }

    VIBTransaction transaction;
    TempFolder folder;
    // Kept in the fixture because a test needs GetFrame afterwards to turn a coordinate into a
    // frame of the measured profile.
    testkit::VSyntheticRide ride;
};
} // namespace

TEST_F(RepairProfile, TheDesignMarksOfAProjectRunStraightElements)
{
    const VRepairHeightData heights(db, transaction, L"2");
    // The rows were inserted as 9 km 500, 8 km 100, 8 km 600 and come back sorted. The last is 9 *
    // 1000 + 500 + 99 = 9599, which is KM8 + 1500.
    EXPECT_EQ(Xs(heights), std::vector<double>({KM8 + 100, KM8 + 600, KM8 + 1500}));
    // The elements hold the design heights to the centimetre.
    EXPECT_EQ(heights.GetY(0), 121);
    // 120.5 becomes 121 and -35.25 becomes -35. The label gives the rounded height in metres,
    // -0.35.
    EXPECT_EQ(heights.GetY(1), -35);
    EXPECT_EQ(heights.GetLabel(1), L"-0.35");
    EXPECT_EQ(heights.GetLabel(2), L"0.00");

    const VRepairSlopeData slopes(db, transaction, L"2");
    struct Case
    {
        double x, sizeX, sizeY;
        std::uint64_t flags;
        const wchar_t* label;
    };
    // -156 cm over 500 m and 35 cm over 900 m.
    const Case cases[] = {{KM8 + 100, 500, -156, 2, L"-3.1"}, {KM8 + 600, 900, 35, 1, L"0.4"}};
    // Three marks make two elements. The height difference is taken between rounded heights, -35 -
    // 121 = -156, and the label is in ‰: -1.56 m over 500 m is -3.12, shown as -3.1. Flag 2 goes
    // with the fall and 1 with the rise.
    ASSERT_EQ(slopes.GetCount(), std::size(cases));
    for (std::uint64_t i = 0; i < slopes.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(slopes.GetX(i), cases[i].x);
        EXPECT_EQ(slopes.GetSizeX(i), cases[i].sizeX);
        EXPECT_EQ(slopes.GetSizeY(i), cases[i].sizeY);
        EXPECT_EQ(slopes.GetFlags(i), cases[i].flags);
        EXPECT_EQ(slopes.GetLabel(i), cases[i].label);
    }
    // Index 2 is one past the last element; it answers neutral values and does not throw.
    EXPECT_EQ(slopes.GetFlags(2), 0u);
    EXPECT_EQ(slopes.GetLabel(2), L"0.0");

    // A project of one mark has no element.
    EXPECT_EQ(VRepairHeightData(db, transaction, L"1").GetCount(), 0u);
    EXPECT_EQ(VRepairSlopeData(db, transaction, L"1").GetCount(), 0u);
}

TEST_F(RepairProfile, OnARideTheMarksTakeTheMeasuredProfile)
{
    const std::shared_ptr<VDataSet> dataSet = RisingRide();
    // Without the profile loaded the elements stay empty.
    EXPECT_EQ(VRepairSlopeData(db, transaction, dataSet, L"2").GetCount(), 0u);
    // The profile must be loaded before the providers are built, as the empty result just above
    // shows.
    ASSERT_TRUE(dataSet->Load(PRM_PROFILE)) << WStringToString(dataSet->GetLastError());
    const VParameter& profile = dataSet->GetParameter(PRM_PROFILE);

    const VRepairHeightData heights(db, transaction, dataSet, L"2");
    EXPECT_EQ(Xs(heights), std::vector<double>({KM8 + 100, KM8 + 600, KM8 + 1500}));
    // The stored design heights play no part here: each mark takes the profile value of the frame
    // at its coordinate.
    for (std::uint64_t i = 0; i < heights.GetCount(); ++i)
        EXPECT_FLOAT_EQ(heights.GetY(i), profile.GetItem(ride.GetFrame(heights.GetX(i)))) << i;
    const VRepairSlopeData slopes(db, transaction, dataSet, L"2");
    ASSERT_EQ(slopes.GetCount(), 2u);
    // The design marks gave this element -3.1; on the ride it follows the constant 10 ‰.
    EXPECT_EQ(slopes.GetLabel(0), L"10.0");
    EXPECT_EQ(slopes.GetFlags(1), 1u);
}

TEST_F(RepairProfile, AnIdThatIsNoNumberIsRefused)
{
    // The second id starts with a valid digit, so a numeric prefix is not enough: the whole text
    // has to be a number.
    for (const wchar_t* id : {L"", L"2; drop table repair_project", L"abc", L"%REPAIR_ID%"})
    {
        SCOPED_TRACE(WStringToString(id));
        try
        {
            VRepairHeightData(db, transaction, id);
            // Reached when the constructor accepts the id. An exception of another type would pass
            // the catch below and fail the test as well.
            ADD_FAILURE() << "taken";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(error.what(), WStringToString(std::wstring(L"Некорректный номер проекта ремонта: ") + id));
        }
    }
    // The id is valid here, so the refusal comes from the null dataset.
    EXPECT_THROW(VRepairSlopeData(db, transaction, nullptr, L"2"), std::runtime_error);
}
