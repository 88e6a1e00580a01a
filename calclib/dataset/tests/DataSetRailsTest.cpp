// The rail lists of a test-kit ride: rail lengths set on the ride, the joints from its gap channels.

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VRails.h"
#include "calclib/options/VDetectOptions.h"

using testkit::VSyntheticRide;

namespace
{
class DataSetRails : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options sit in one shared instance, so the defaults are restored first in case an
        // earlier test changed them.
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};

TEST_F(DataSetRails, EachMeasuredRailLiesBetweenTwoGapsOfItsThread)
{
    ASSERT_TRUE(dataSet.Load(PRM_RAILS_LEFT)) << dataSet.GetLastError();
    EXPECT_EQ(dataSet.GetRailList(PRM_RAILS_LEFT).GetCount(), 0u);
    // Without rail lengths the load succeeds with an empty list. That list is dropped here so that
    // the next Load builds it from the lengths added below.
    dataSet.UnloadParameter(PRM_RAILS_LEFT);

    // One 25 m rail ending at every joint of the left thread but the first.
    const std::vector<std::uint64_t> joints = ride.GetJointFrames(-1);
    ASSERT_GT(joints.size(), 3u);
    VZazorList& lengths = dataSet.GetZazorList(PRM_RAIL_LEN_LEFT);
    // Each length sits at the frame of the joint where its rail ends, so the first joint gets
    // none: four joints 0 to 3 give lengths at 1, 2 and 3, and three rails 0-1, 1-2 and 2-3.
    for (std::size_t j = 1; j < joints.size(); ++j)
        lengths.Add(VZazor(static_cast<std::int64_t>(joints[j]), 25, 0));
    lengths.loaded = true;
    dataSet.MarkChanged(PRM_RAIL_LEN_LEFT);

    ASSERT_TRUE(dataSet.Load(PRM_RAILS_LEFT)) << dataSet.GetLastError();
    const VRailList& rails = dataSet.GetRailList(PRM_RAILS_LEFT);
    ASSERT_EQ(rails.GetCount(), joints.size() - 1);
    for (std::size_t r = 0; r < rails.GetCount(); ++r)
    {
        const VRailRecord& rail = rails.GetItem(r);
        EXPECT_TRUE(rail.IsStandardLength()) << r;
        EXPECT_EQ(rail.GetStartJoint().gap.index, static_cast<std::int64_t>(joints[r]));
        EXPECT_EQ(rail.GetEndJoint().gap.index, static_cast<std::int64_t>(joints[r + 1]));
        // The gap value at the joint has to match the ride's own gap, not the 25 stored with the
        // length.
        EXPECT_FLOAT_EQ(rail.GetEndJoint().gap.GetValue(), ride.GetGap(-1, joints[r + 1]));
    }
    // The right thread has no rail lengths.
    ASSERT_TRUE(dataSet.Load(PRM_RAILS_RIGHT));
    EXPECT_EQ(dataSet.GetRailList(PRM_RAILS_RIGHT).GetCount(), 0u);

    // The rails go with the gaps they were built from.
    const std::set<std::int32_t> unloaded = dataSet.UnloadParameter(PRM_ZAZOR_LEFT);
    EXPECT_TRUE(unloaded.contains(PRM_RAILS_LEFT));
    EXPECT_FALSE(dataSet.IsLoaded(PRM_RAILS_LEFT));
    // The list's own flag must be cleared too, along with the state that IsLoaded reports.
    EXPECT_FALSE(dataSet.GetRailList(PRM_RAILS_LEFT).loaded);
}

TEST_F(DataSetRails, TheErrorTextIsTheStatusOfTheLeftList)
{
    // The call both returns the text and leaves it as the message of the left list, with no load
    // needed before it.
    EXPECT_EQ(dataSet.SetRailsError(), L"Ошибка при загрузке длин рельсов");
    EXPECT_EQ(dataSet.GetRailList(PRM_RAILS_LEFT).message, L"Ошибка при загрузке длин рельсов");
    // The code of a gap list is refused with an exception, even though it belongs to the same
    // thread.
    EXPECT_THROW(dataSet.GetRailList(PRM_ZAZOR_LEFT), VSimpleException);
}
} // namespace
