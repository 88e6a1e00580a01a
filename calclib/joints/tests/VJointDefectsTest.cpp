// Hand-entered joint defects: the default record, the 76-byte records of the ride file read back, a record of
// another tag, and the copy onto another ride.

#include <gtest/gtest.h>

#include <cstring>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "calclib/joints/VJointDefects.h"
#include "calclib/params/VAbsCoordData.h"

namespace
{
class JointDefects : public testing::Test
{
protected:
    // Every test gets an empty ride file of its own, so blocks written by one test are not found
    // by another.
    void SetUp() override { file.Open(platform::ToWide(folder.Path() / "ride.c4f"), VFileOpenMode::Create); }

    // Declared before the file so that it is destroyed after it: the folder is still there while
    // the file object goes.
    TempFolder folder;
    VBaseDataFile file;
};

// Fields not set here keep the defaults of the record, which is why a read record can be checked
// for insuff_excess_ballast 1.
VJointDefects Defects(std::int64_t index, std::int32_t side, std::int32_t bolts)
{
    VJointDefects d;
    d.index = index;
    d.side = side;
    d.lost_bolts = bolts;
    d.diff_elasticity = 3;
    return d;
}
} // namespace

TEST_F(JointDefects, DefaultRecordIsUnbound)
{
    const VJointDefects d;
    EXPECT_FALSE(d.IsValid());
    EXPECT_EQ(d.lost_bolts, 1);
    EXPECT_EQ(d.insuff_excess_ballast, 1);
    EXPECT_EQ(d.broken_bootstraps, 0);
    // A side of -1 does not make a record invalid, and neither does a bolt count of 0.
    EXPECT_TRUE(Defects(5, -1, 0).IsValid());
}

TEST_F(JointDefects, RecordsReadBackFromTheirBlock)
{
    VJointDefectList list;
    EXPECT_FALSE(list.Save(file)) << "an empty list writes nothing";
    // The second record has index -1, yet it is written and read back like the first.
    list.records = {Defects(10, -1, 2), Defects(-1, 1, 4)};
    ASSERT_TRUE(list.Save(file));

    VDataBlock block;
    ASSERT_TRUE(block.LoadByType(file, 238, VPayloadUse::Copy));
    ASSERT_EQ(block.GetDataLength(), 2 * 76u);
    EXPECT_EQ(le::Load<std::uint32_t>(block.GetData()), 0xABECAE09u);
    EXPECT_EQ(le::Load<std::int32_t>(block.GetData() + 16), 2) << "lost_bolts is the second count";

    VJointDefectList read;
    ASSERT_TRUE(read.Load(file));
    ASSERT_EQ(read.records.size(), 2u);
    EXPECT_EQ(read.records[0].index, 10);
    EXPECT_EQ(read.records[0].side, -1);
    EXPECT_EQ(read.records[0].lost_bolts, 2);
    EXPECT_EQ(read.records[0].diff_elasticity, 3);
    // A 32-bit -1 widened without its sign would come back as 4294967295.
    EXPECT_EQ(read.records[1].index, -1) << "the index is widened with its sign";
    EXPECT_EQ(read.records[1].insuff_excess_ballast, 1);
}

TEST_F(JointDefects, ARecordOfAnotherTagStopsTheReading)
{
    VJointDefectList list;
    list.records = {Defects(10, -1, 2), Defects(20, 1, 4)};
    ASSERT_TRUE(list.Save(file));
    VDataBlock block;
    ASSERT_TRUE(block.LoadByType(file, 238, VPayloadUse::Copy));
    // Byte 76 is where the second record begins, so only its tag changes and the first record
    // stays whole. The changed copy must be written back before the list is loaded.
    le::Store<std::uint32_t>(block.GetWritableData() + 76, 0xABECAE06u);
    ASSERT_TRUE(block.Write(file));

    VJointDefectList read;
    EXPECT_FALSE(read.Load(file));
    // Load reports the failure but keeps the records read before the wrong tag.
    ASSERT_EQ(read.records.size(), 1u);
    EXPECT_EQ(read.records[0].index, 10);
}

TEST_F(JointDefects, CopyTakesTheRecordsOfTheTargetStretch)
{
    VAbsCoordData source;
    source.Create(301, 0, 0.0);
    VAbsCoordData target;
    target.Create(101, 0, 0.0);
    // In the source the coordinate equals the index; in the target point i lies at 100 + i, up to
    // 200.
    for (std::uint64_t i = 0; i < 301; ++i)
        source.GetItem(i) = static_cast<double>(i);
    for (std::uint64_t i = 0; i < 101; ++i)
        target.GetItem(i) = 100.0 + static_cast<double>(i);
    VJointDefectList copy;
    ASSERT_TRUE(copy.CopyFrom({Defects(99, -1, 0), Defects(100, 1, 0), Defects(150, -1, 0), Defects(200, 1, 0)}, source,
                              target));
    // 99 lies before the target. 100 becomes index 0 and 150 becomes 50. 200, exactly the last
    // target coordinate, is left out, so the stretch is closed at its start and open at its end.
    ASSERT_EQ(copy.records.size(), 2u);
    EXPECT_EQ(copy.records[0].index, 0);
    EXPECT_EQ(copy.records[1].index, 50);
    EXPECT_TRUE(copy.loaded);
}
