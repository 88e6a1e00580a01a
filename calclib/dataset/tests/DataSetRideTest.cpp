// The data set on rides as the car writes them (the test kit's synthetic rides).

#include <gtest/gtest.h>

#include "calclib/dataset/testkit/RideFileBlocks.h"

#include <map>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

using testkit::VSyntheticRide;

namespace
{
class DataSetRide : public testing::Test
{
protected:
    void SetUp() override
    {
        ride.AddDefect({PRM_PIT_LEFT, 2500, 8, 14});
        ride.AddCorrupt({PRM_LEVEL, 3000, 3010});
        path = folder.Path() / "ride.c4f";
        ride.Write(path);
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
};

TEST_F(DataSetRide, MeasuredChannelsLoadAsWritten)
{
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(path.wstring(), VFileOpenMode::Read)) << dataSet.GetLastError();
    EXPECT_EQ(dataSet.GetCarOrientation(), 1);
    EXPECT_EQ(dataSet.GetCarNumber(), ride.carNumber);
    EXPECT_EQ(dataSet.GetFrameCount(), ride.GetFrameCount());
    const std::uint64_t defect = ride.GetFrame(2500);
    for (std::int32_t code : VSyntheticRide::MeasuredCodes())
    {
        SCOPED_TRACE(code);
        ASSERT_TRUE(dataSet.Load(code)) << dataSet.GetLastError();
        if (code == PRM_ZAZOR_LEFT || code == PRM_ZAZOR_RIGHT)
        {
            // One record a joint, at the joint's frame.
            const std::int32_t side = code == PRM_ZAZOR_LEFT ? -1 : 1;
            const auto joints = ride.GetJointFrames(side);
            const VZazorList& gaps = dataSet.GetZazorList(code);
            ASSERT_EQ(gaps.GetCount(), joints.size());
            for (std::size_t i : {std::size_t{0}, joints.size() - 1})
            {
                EXPECT_EQ(gaps.GetItem(i).index, static_cast<std::int64_t>(joints[i]));
                EXPECT_FLOAT_EQ(gaps.GetItem(i).GetValue(), ride.GetGap(side, joints[i]));
            }
            continue;
        }
        for (std::uint64_t frame : {std::uint64_t{0}, defect, ride.GetFrameCount() - 1})
        {
            double value = 0;
            if (code == PRM_ABS_COORD)
                value = dataSet.GetAbsCoord().GetItem(frame);
            else if (code == PRM_GPS_LATITUDE || code == PRM_GPS_LONGITUDE)
                value = dataSet.GetDoubleParameter(code).GetItem(frame);
            else if (code == PRM_DPP)
                value = dataSet.GetUlongParameter(code).GetItem(frame);
            else
                value = dataSet.GetParameter(code).GetItem(frame);
            EXPECT_NEAR(value, ride.Value(code, frame), 1e-3) << frame;
        }
    }
    const VParameter& level = dataSet.GetParameter(PRM_LEVEL);
    EXPECT_TRUE(level.IsCorrupt(ride.GetFrame(3005)));
    EXPECT_FALSE(level.IsCorrupt(ride.GetFrame(2990)));
    ASSERT_TRUE(dataSet.Load(PRM_OP_MARKS));
    EXPECT_EQ(dataSet.GetOpMarkList().GetCount(), ride.GetOpMarks().size());
    EXPECT_EQ(dataSet.GetRideBounds().start.km, ride.GetKilometres().front().km);
}

// Must show: open, load every code, change one, save, reopen; the blocks read back unchanged except the
// changed one.
TEST_F(DataSetRide, RoundTripKeepsEveryBlockButTheChangedOne)
{
    const auto before = testkit::ReadBlockPayloads(path);
    {
        auto dataSet = std::make_shared<VDataSet>();
        ASSERT_TRUE(dataSet->Open(path.wstring(), VFileOpenMode::Read));
        for (std::int32_t code = 1; code < PARAMETER_CODE_COUNT; ++code)
            dataSet->Load(code);
        dataSet->GetParameter(PRM_PIT_RIGHT).AddToValues(1.5f);
        dataSet->MarkChanged(PRM_PIT_RIGHT);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    const auto after = testkit::ReadBlockPayloads(path);
    const auto changed = static_cast<std::uint32_t>(GetParameterDataType(PRM_PIT_RIGHT));
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [type, bytes] : before)
    {
        SCOPED_TRACE(type);
        ASSERT_TRUE(after.contains(type));
        if (type == changed)
        {
            EXPECT_NE(after.at(type), bytes);
        }
        else
        {
            EXPECT_EQ(after.at(type), bytes);
        }
    }
    VDataSet reopened;
    ASSERT_TRUE(reopened.Open(path.wstring(), VFileOpenMode::Read));
    ASSERT_TRUE(reopened.Load(PRM_PIT_RIGHT));
    EXPECT_NEAR(reopened.GetParameter(PRM_PIT_RIGHT).GetItem(100), ride.Value(PRM_PIT_RIGHT, 100) + 1.5, 1e-3);
    EXPECT_EQ(reopened.GetHeaderFrameCount(), ride.GetFrameCount());
}
} // namespace
