// The stored oversteps of a test-kit ride (OVRS3) through the data set: the load of a file without them, a
// corrected list saved into the ride file and read back, the unload that keeps the records, and the copies into
// another ride by way range.

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

using testkit::VSyntheticRide;

namespace
{
// The way coordinate is taken as given, not derived from coord, so callers must pass a matching
// pair. In the ride used here kilometre 100 starts at 0 m, so 1500 m goes with km 101, 500 m. The
// overstep spans 3 m to each side of coord, here 1497-1503 m.
boost::shared_ptr<VTestOverstep> Detected(double coord, std::int32_t km, float m)
{
    auto overstep = MakeTestOverstep(coord - 3, coord + 3, 30, 6);
    overstep->kind = 5;
    overstep->wayCoord = VWayCoord(km, m);
    return overstep;
}

// Each test gets its own folder and a freshly written ride, so a list saved by one test is not
// seen by another. The folder belongs to the fixture and so outlives the data sets local to a test
// body.
class DataSetOverstepCorrections : public testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
};
} // namespace

TEST_F(DataSetOverstepCorrections, CorrectedListRoundTripThroughTheRideFile)
{
    // Declared outside the block because it is the key that finds the corrected overstep again
    // after the file is reopened.
    std::uint64_t hash = 0;
    {
        // The block destroys this data set before the file is opened again, so the checks below
        // see only what was saved.
        VDataSet dataSet;
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
        EXPECT_FALSE(dataSet.Load(PRM_OVRS3));
        EXPECT_EQ(dataSet.GetLastError(), L"Не загружен параметр: Отступления (Отсутствует блок данных в файле)");

        // A list that was never filled is not written over the file.
        dataSet.MarkChanged(PRM_OVRS3);
        // The change mark alone is not enough: the save fails as a whole and names the parameter
        // it could not write.
        EXPECT_FALSE(dataSet.Save(L""));
        EXPECT_EQ(dataSet.GetLastError(), L"Следующие параметры не были записаны:\nОтступления");

        // The records keep the instruction in force when they were made.
        VInstructionGuard instruction(L"ЦП-617");
        VOverstepCorrectionList& list = dataSet.GetOverstepCorrectionList();
        list.AddDetected({Detected(1500, 101, 500), Detected(4200, 104, 200), Detected(300, 100, 300)});
        // Taken before the correction: the detected record and its corrected version are both
        // found under this hash.
        hash = list.GetEntries()[1]->GetHash();
        std::wstring message;
        // An empty returned text means success. The 1 and the 4 come back below as the correction
        // kind and reason.
        ASSERT_EQ(list.ApplyCorrection(*list.GetEntries()[1], 1, 4, 1, message), L"");
        dataSet.MarkChanged(PRM_OVRS3);
        ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
        EXPECT_FALSE(dataSet.IsChanged(PRM_OVRS3));
    }

    VDataSet stored;
    ASSERT_TRUE(stored.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(stored.Load(PRM_OVRS3)) << stored.GetLastError();
    const VOverstepCorrectionList& list = stored.GetOverstepCorrectionList();
    EXPECT_EQ(list.GetFrameCount(), ride.GetFrameCount());
    // Three detected records plus the version added by the correction make four, while the current
    // list still has three.
    ASSERT_EQ(list.GetCount(), 4u);
    EXPECT_EQ(list.GetCurrent().size(), 3u);
    const auto versions = list.FindByHash(hash);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0]->GetNumberInRow(), -1);
    EXPECT_EQ(versions[1]->GetCorrectionKind(), 1);
    EXPECT_EQ(versions[1]->GetCorrectionReason(), 4);
    EXPECT_TRUE(versions[1]->IsExcluded());
    // The instruction guard ended with the writing block, so the list has to give this number
    // without it.
    EXPECT_EQ(list.GetInstruction(), 3);

    // Unloading keeps the records; the next load reads them again instead of adding them twice.
    stored.UnloadParameter(PRM_OVRS3);
    EXPECT_FALSE(stored.IsLoaded(PRM_OVRS3));
    EXPECT_FALSE(list.IsLoaded());
    EXPECT_EQ(list.GetCount(), 4u);
    ASSERT_TRUE(stored.Load(PRM_OVRS3));
    // Adding the stored records to the kept ones would give 8.
    EXPECT_EQ(list.GetCount(), 4u);
}

TEST_F(DataSetOverstepCorrections, CopiesTakeTheOverstepsOfTheRange)
{
    {
        VDataSet dataSet;
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
        dataSet.GetOverstepCorrectionList().AddDetected(
            {Detected(300, 100, 300), Detected(1500, 101, 500), Detected(2400, 102, 400), Detected(4200, 104, 200)});
        dataSet.MarkChanged(PRM_OVRS3);
        ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
    }
    // Of the four oversteps, 101 km 500 m and 102 km 400 m lie inside; 100 km 300 m and 104 km 200
    // m fall outside, hence the counts of 2 below.
    const VWaySection range(VWayCoord(101, 200), VWayCoord(102, 500));

    VDataSet source;
    ASSERT_TRUE(source.Open(platform::ToWide(path), VFileOpenMode::Read));
    VDataSet copy;
    // The source is only opened, with no Load of its oversteps beforehand, so the copy has to
    // obtain them from the file itself.
    VDataSet::CopyParameters(copy, source, range, nullptr);
    EXPECT_TRUE(copy.IsChanged(PRM_OVRS3));
    ASSERT_EQ(copy.GetOverstepCorrectionList().GetCount(), 2u);
    EXPECT_EQ(copy.GetOverstepCorrectionList().GetEntries()[0]->GetWayCoord().km, 101);
    const std::filesystem::path target = folder.Path() / "copy.c4f";
    // The copy is filled in memory first and gets a file only here; the change mark checked above
    // tells Save that the list has to be written.
    ASSERT_TRUE(copy.CreateFile(platform::ToWide(target)));
    ASSERT_TRUE(copy.Save(L"")) << copy.GetLastError();
    VDataSet reread;
    ASSERT_TRUE(reread.Open(platform::ToWide(target), VFileOpenMode::Read));
    ASSERT_TRUE(reread.Load(PRM_OVRS3)) << reread.GetLastError();
    EXPECT_EQ(reread.GetOverstepCorrectionList().GetCount(), 2u);

    VDataSet blockCopy;
    // This way of copying starts from the path of the ride file instead of an open data set, and
    // must select the same two oversteps.
    VDataSet::CopyParametersToNewFile(blockCopy, platform::ToWide(path), range, nullptr);
    EXPECT_TRUE(blockCopy.IsChanged(PRM_OVRS3));
    EXPECT_EQ(blockCopy.GetOverstepCorrectionList().GetCount(), 2u);
}
