// The longitudinal profile as the ride data set loads it from a ride file.

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/profile/VProfile.h"

using testkit::VSyntheticRide;

// Gives each test a new synthetic ride file in a temporary folder and a data set not yet opened.
// The calculation options are one shared instance, so they go back to their defaults before and
// after a test; a changed value would otherwise reach the next one.
class DataSetProfile : public testing::Test
{
protected:
    void SetUp() override
    {
        VCalcOptions::Instance().SetDefaults();
        // Switched off so that the profile rests on the gradient and stays unbound to reference
        // points, as the expected values require.
        for (const wchar_t* key : {L"USE_GPS_ALTITUDE", L"USE_GNSS_ALTITUDE", L"USE_PROFILE_REFERENCE_POINTS"})
            ASSERT_TRUE(VCalcOptions::Instance().GetVar(key).SetValue(L"Нет"));
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
    }
    void TearDown() override { VCalcOptions::Instance().SetDefaults(); }

    // Adds a GRADIENT block of 10 per mille to the ride file.
    void WriteGradient()
    {
        VBaseDataFile file;
        file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite);
        VParameter gradient;
        gradient.Create(ride.GetFrameCount(), 0, 10.0f);
        ASSERT_TRUE(gradient.Save(file, GetParameterDataType(PRM_GRADIENT)));
        // Closed here, before a test opens the same path through the data set.
        file.Close();
    }

    TempFolder folder;
    std::filesystem::path path;
    VSyntheticRide ride;
    VDataSet dataSet;
};

TEST_F(DataSetProfile, LoadsThePassportCoordinatesAndGradientAndIntegrates)
{
    WriteGradient();
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    ASSERT_TRUE(dataSet.Load(PRM_PROFILE)) << dataSet.GetLastError();
    EXPECT_TRUE(dataSet.IsLoaded(PRM_ABS_COORD));
    EXPECT_TRUE(dataSet.IsLoaded(PRM_GRADIENT));
    const VParameter& profile = dataSet.GetParameter(PRM_PROFILE);
    ASSERT_EQ(profile.GetCount(), ride.GetFrameCount());
    // The first frame is compared exactly because the integration starts there; the difference
    // below has a tolerance for rounding in the sum.
    EXPECT_EQ(profile.GetItem(0), 0.0f);
    // 10 per mille over 100 m is 100 cm, whatever the direction and orientation of the ride.
    EXPECT_NEAR(profile.GetItem(ride.GetFrame(100)) - profile.GetItem(0), 100, 1e-2);
    EXPECT_EQ(profile.GetText(), L"Профиль не привязан к опорным точкам.");
    // A loaded profile is not built again.
    EXPECT_TRUE(dataSet.Load(PRM_PROFILE));
}

// No gradient is written here, so the load must fail and leave the profile unmarked. The message
// is searched for a phrase, so further words in it do not matter.
TEST_F(DataSetProfile, FailsWithoutGradientAndPitch)
{
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    EXPECT_FALSE(dataSet.Load(PRM_PROFILE));
    EXPECT_NE(dataSet.GetLastError().find(L"Необходимый параметр не загружен"), std::wstring::npos)
        << dataSet.GetLastError();
    EXPECT_FALSE(dataSet.IsLoaded(PRM_PROFILE));
}
