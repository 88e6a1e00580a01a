// The SDMI curvatures of a test-kit ride and the lists stored with it (pictures, outside joints, joint defects,
// control areas, a zero line among them): loaded, saved and read back, copied with a stretch, unloaded.

#include <gtest/gtest.h>

#include <cmath>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/profile/VZeroLine.h"

using testkit::VSyntheticRide;

namespace
{
// Writes a synthetic ride to a new file for each test and checks what a data set does with
// curvatures and lists that hang on that ride. The list tests mostly run in two stages: one data
// set, in an inner scope, fills and saves the lists, then a second one made by Reopen loads them,
// so the values compared have come through the file. Stretches are then copied from that second
// data set or straight from the file, and frame indexes in the copy are expected to start at its
// own first frame. Unloading comes last, because it empties the lists the earlier checks read.
class DataSetDerivedWiring : public testing::Test
{
protected:
    void SetUp() override
    {
        path = folder.Path() / "ride.c4f";
        ride.Write(path);
    }

    // The open is checked with EXPECT, as a function that returns a value cannot use ASSERT; after
    // a failed open the test goes on with the data set it got.
    std::unique_ptr<VDataSet> Reopen(const std::filesystem::path& file)
    {
        auto dataSet = std::make_unique<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(file), VFileOpenMode::Read)) << dataSet->GetLastError();
        return dataSet;
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
};

} // namespace

TEST_F(DataSetDerivedWiring, SdmiCurvatureOfEachRail)
{
    auto dataSet = Reopen(path);
    // Each curvature is paired with the rich channel of the same rail, so a curvature made from
    // the other rail's channel shows up wherever the two channels differ.
    for (const auto& [code, rich] :
         {std::pair{PRM_KRIV_L_SDMI, PRM_RICH_LEFT}, std::pair{PRM_KRIV_R_SDMI, PRM_RICH_RIGHT}})
    {
        SCOPED_TRACE(code);
        ASSERT_TRUE(dataSet->Load(code)) << dataSet->GetLastError();
        const VParameter& curvature = dataSet->GetParameter(code);
        ASSERT_EQ(curvature.GetCount(), ride.GetFrameCount());
        // The circle and the second transition of the R 800 curve.
        for (double x : {2200.0, 2400.0})
        {
            const std::uint64_t i = ride.GetFrame(x);
            // The expected value goes through the same radius formula from the ride's own rich
            // value, hence the narrow 1e-9. This checks which channel and frame are used, not the
            // formula itself.
            EXPECT_NEAR(curvature.GetItem(i), 1.0 / RadiusFromRichSdmi(ride.Value(rich, i)), 1e-9) << x;
        }
    }
    // Checks the result against the known radius, independently of the formula: 1/800 is 0.00125
    // and the tolerance 0.00025, so 0.0010 to 0.0015 passes, a radius of about 667 to 1000 m.
    EXPECT_NEAR(dataSet->GetParameter(PRM_KRIV_L_SDMI).GetItem(ride.GetFrame(2200)), 1.0 / 800, 0.2 / 800);

    // The band-pass of the curvature: a constant curvature passes nothing.
    for (std::int32_t code : {PRM_KRIV_L_F_SDMI, PRM_KRIV_R_F_SDMI})
    {
        ASSERT_TRUE(dataSet->Load(code)) << dataSet->GetLastError();
        const VParameter& filtered = dataSet->GetParameter(code);
        ASSERT_EQ(filtered.GetCount(), ride.GetFrameCount());
        // The limit is 5 % of the circle's curvature, 0.0000625, so an unfiltered 0.00125 would
        // fail.
        EXPECT_NEAR(filtered.GetItem(ride.GetFrame(2200)), 0, 0.05 / 800);
        // Samples every 97th frame over the whole ride, ends included only as the stride meets
        // them, and stops at the first value that is not finite.
        for (std::uint64_t i = 0; i < filtered.GetCount(); i += 97)
            ASSERT_TRUE(std::isfinite(filtered.GetItem(i)));
    }
    // Made from the rich channel, they go with it.
    EXPECT_EQ(dataSet->UnloadParameter(PRM_RICH_LEFT).count(PRM_KRIV_L_SDMI), 1u);
    // The filtered curvature is two steps from the rich channel, so the unloading has to follow
    // the chain and not just the first dependant.
    EXPECT_FALSE(dataSet->IsLoaded(PRM_KRIV_L_F_SDMI));
    // The right rail hangs on its own rich channel and must stay loaded.
    EXPECT_TRUE(dataSet->IsLoaded(PRM_KRIV_R_F_SDMI));
}

TEST_F(DataSetDerivedWiring, SdmiCurvatureWithoutItsRichFails)
{
    auto dataSet = std::make_unique<VDataSet>();
    // Opened for reading and writing instead of through Reopen, since a block is removed next.
    ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << dataSet->GetLastError();
    ASSERT_TRUE(dataSet->RemoveParameterBlock(PRM_RICH_LEFT));
    EXPECT_FALSE(dataSet->Load(PRM_KRIV_L_F_SDMI));
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // test. The message has to name the missing rich channel, two steps down, not the filtered
    // curvature that was asked for; the text after it is left open.
    EXPECT_EQ(dataSet->GetLastError().rfind(L"Не загружен параметр: " + GetParameterDisplayName(PRM_RICH_LEFT), 0), 0u)
        << dataSet->GetLastError();
    // The intermediate curvature must not be left marked as loaded when its source fails.
    EXPECT_FALSE(dataSet->GetParameter(PRM_KRIV_L_SDMI).loaded);
}

TEST_F(DataSetDerivedWiring, PicturesAreStoredCopiedByFrameAndUnloaded)
{
    {
        auto dataSet = Reopen(path);
        EXPECT_FALSE(dataSet->Load(PRM_PICTURES));
        EXPECT_EQ(dataSet->GetLastError(), MakeNotLoadedText(PRM_PICTURES, L"Отсутствует блок данных в файле"));
        for (std::int32_t code : {PRM_PICTURES, PRM_RA_PICTURES, PRM_PPR_GRAPH})
        {
            // A reference into the data set: the pictures added below go straight into the list
            // that is saved.
            VPictureList& list = dataSet->GetPictureList(code);
            for (double x : {500.0, 1500.0, 2500.0})
            {
                VPicture picture;
                picture.index = static_cast<std::int32_t>(ride.GetFrame(x));
                picture.type = code == PRM_PPR_GRAPH ? 7 : 1;
                // The bytes are the low byte of the code, so a list read back under another code
                // is noticed wherever those low bytes differ.
                picture.data.assign(32, static_cast<std::uint8_t>(code));
                picture.comment = MIME_PNG;
                list.Add(picture);
            }
            // The list was filled through a reference, so its code is reported as changed before
            // the save.
            dataSet->MarkChanged(code);
        }
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    auto stored = Reopen(path);
    for (std::int32_t code : {PRM_PICTURES, PRM_RA_PICTURES, PRM_PPR_GRAPH})
    {
        ASSERT_TRUE(stored->Load(code)) << stored->GetLastError();
        ASSERT_EQ(stored->GetPictureList(code).GetCount(), 3u);
        // The vector constructor narrows the code to a byte just as the cast did when the picture
        // was filled.
        EXPECT_EQ(stored->GetPictureList(code).GetItem(2).data, std::vector<std::uint8_t>(32, code));
    }
    // A code that is no picture list throws instead of giving an empty list.
    EXPECT_THROW(stored->GetPictureList(PRM_TRACKMEASURE), VSimpleException);

    // The copy of 1000-2000 m takes the middle picture, its frame counted from the copy's first frame.
    VDataSet copy;
    // This copy works from a data set already open, whose three lists were loaded above. Kilometre
    // 101 begins at 1000 m of the ride, so the pictures at 500 and 2500 m fall outside.
    VDataSet::CopyParameters(copy, *stored, VWaySection(VWayCoord(101, 0), VWayCoord(102, 0)), nullptr);
    const VPictureList& copied = copy.GetPictureList(PRM_PICTURES);
    ASSERT_EQ(copied.GetCount(), 1u);
    // With frames 0.25 m apart, 500 m past the start of the copy is index 2000.
    EXPECT_EQ(static_cast<std::uint64_t>(copied.GetItem(0).index), ride.GetFrame(1500) - ride.GetFrame(1000));
    // The copied list arrives marked as changed, although nothing in the copy was edited by hand.
    EXPECT_TRUE(copy.IsChanged(PRM_PPR_GRAPH));

    // The returned set holds the codes dropped; here the list goes alone.
    EXPECT_EQ(stored->UnloadParameter(PRM_PICTURES), (std::set<std::int32_t>{PRM_PICTURES}));
    EXPECT_EQ(stored->GetPictureList(PRM_PICTURES).GetCount(), 0u);
    ASSERT_TRUE(stored->Load(PRM_PICTURES));
    // Three again shows the list was read anew from the file, neither left empty nor doubled.
    EXPECT_EQ(stored->GetPictureList(PRM_PICTURES).GetCount(), 3u);
}

TEST_F(DataSetDerivedWiring, ClearedGapRecordsKeepTheListLoaded)
{
    auto dataSet = Reopen(path);
    ASSERT_TRUE(dataSet->Load(PRM_ZAZOR_LEFT)) << dataSet->GetLastError();
    VZazorList& gaps = dataSet->GetZazorList(PRM_ZAZOR_LEFT);
    // The gaps come with the synthetic ride; without at least one, clearing them would prove
    // nothing.
    ASSERT_GT(gaps.GetCount(), 0u);
    // Unlike unloading, this drops the records but keeps the loaded flag, and that flag decides
    // what the next Load does.
    gaps.ClearRecords();
    EXPECT_EQ(gaps.GetCount(), 0u);
    EXPECT_TRUE(gaps.loaded);
    // Filled again by its importer, not read again from the file.
    ASSERT_TRUE(dataSet->Load(PRM_ZAZOR_LEFT));
    EXPECT_EQ(gaps.GetCount(), 0u);
}

TEST_F(DataSetDerivedWiring, OutsideJointsAreStoredAndUnloaded)
{
    {
        auto dataSet = Reopen(path);
        EXPECT_FALSE(dataSet->Load(PRM_RA_RAILGAP));
        EXPECT_EQ(dataSet->GetLastError(), MakeNotLoadedText(PRM_RA_RAILGAP, L"Отсутствует блок данных в файле"));
        VFeatureMark joint;
        joint.index = static_cast<std::int64_t>(ride.GetFrame(1500));
        // The gap is packed into the mark by this helper and taken out again with GetZazor after
        // the reload, so the pair is checked together with the storage.
        VFeatureMark::WriteZazor(joint, 9);
        dataSet->GetRaRailgapList().Add(joint);
        dataSet->MarkChanged(PRM_RA_RAILGAP);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    auto stored = Reopen(path);
    ASSERT_TRUE(stored->Load(PRM_RA_RAILGAP)) << stored->GetLastError();
    ASSERT_EQ(stored->GetRaRailgapList().GetCount(), 1u);
    EXPECT_EQ(stored->GetRaRailgapList().GetItem(0).GetZazor(), 9);
    EXPECT_EQ(stored->UnloadParameter(PRM_RA_RAILGAP), (std::set<std::int32_t>{PRM_RA_RAILGAP}));
    EXPECT_EQ(stored->GetRaRailgapList().GetCount(), 0u);
}

TEST_F(DataSetDerivedWiring, JointDefectsAreStoredAndUnloaded)
{
    {
        auto dataSet = Reopen(path);
        EXPECT_FALSE(dataSet->Load(PRM_JOINT_DEFECTS));
        // The reason differs from the one given for pictures and outside joints, so the whole text
        // is compared and not just the failure.
        EXPECT_EQ(dataSet->GetLastError(), MakeNotLoadedText(PRM_JOINT_DEFECTS, L"Некорректная запись в файле"));
        VJointDefects defects;
        defects.index = static_cast<std::int64_t>(ride.GetFrame(1500));
        defects.side = 1;
        defects.snow_joint = 1;
        dataSet->GetJointDefectList().records.push_back(defects);
        dataSet->MarkChanged(PRM_JOINT_DEFECTS);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    auto stored = Reopen(path);
    ASSERT_TRUE(stored->Load(PRM_JOINT_DEFECTS)) << stored->GetLastError();
    ASSERT_EQ(stored->GetJointDefectList().records.size(), 1u);
    EXPECT_EQ(stored->GetJointDefectList().records[0].snow_joint, 1);
    EXPECT_EQ(stored->UnloadParameter(PRM_JOINT_DEFECTS), (std::set<std::int32_t>{PRM_JOINT_DEFECTS}));
    EXPECT_TRUE(stored->GetJointDefectList().records.empty());
}

TEST_F(DataSetDerivedWiring, BlockByBlockCopyTakesTheStoredListsOfTheStretch)
{
    {
        auto dataSet = Reopen(path);
        ASSERT_TRUE(dataSet->Load(PRM_ABS_COORD));
        for (double x : {500.0, 1500.0})
        {
            VPicture picture;
            // The joint and the defect below take this same index, so one expected frame serves
            // all three lists after the copy.
            picture.index = static_cast<std::int32_t>(ride.GetFrame(x));
            picture.data.assign(8, 1);
            dataSet->GetPictureList(PRM_PICTURES).Add(picture);
            VFeatureMark joint;
            joint.index = picture.index;
            dataSet->GetRaRailgapList().Add(joint);
            VJointDefects defects;
            defects.index = picture.index;
            defects.side = -1;
            dataSet->GetJointDefectList().records.push_back(defects);
        }
        // Both points, at 1200 and 1300, lie inside the stretch copied below, so both are expected
        // in the copy.
        dataSet->GetZeroLine(PRM_ZEROLINE_LEVEL) = VZeroLine(VPointList{point_t{1200, 0}, point_t{1300, 50}});
        for (std::int32_t code : {PRM_PICTURES, PRM_RA_RAILGAP, PRM_JOINT_DEFECTS, PRM_ZEROLINE_LEVEL})
            dataSet->MarkChanged(code);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    VDataSet copy;
    // Takes the path of the stored ride instead of a loaded data set, so the lists must be found
    // in the file by the copy itself.
    VDataSet::CopyParametersToNewFile(copy, platform::ToWide(path), VWaySection(VWayCoord(101, 0), VWayCoord(102, 0)),
                                      nullptr);
    const std::filesystem::path target = folder.Path() / "copy_of_ride.c4f";
    // The copy is filled first and given its own file afterwards; the save then writes to the
    // target and the source ride stays as it was.
    ASSERT_TRUE(copy.CreateFile(platform::ToWide(target)));
    ASSERT_TRUE(copy.Save(L"")) << copy.GetLastError();

    auto stored = Reopen(target);
    const std::uint64_t middle = ride.GetFrame(1500) - ride.GetFrame(1000);
    for (std::int32_t code : {PRM_PICTURES, PRM_RA_RAILGAP, PRM_JOINT_DEFECTS, PRM_ZEROLINE_LEVEL})
        ASSERT_TRUE(stored->Load(code)) << stored->GetLastError();
    ASSERT_EQ(stored->GetPictureList(PRM_PICTURES).GetCount(), 1u);
    EXPECT_EQ(static_cast<std::uint64_t>(stored->GetPictureList(PRM_PICTURES).GetItem(0).index), middle);
    ASSERT_EQ(stored->GetRaRailgapList().GetCount(), 1u);
    EXPECT_EQ(static_cast<std::uint64_t>(stored->GetRaRailgapList().GetItem(0).index), middle);
    ASSERT_EQ(stored->GetJointDefectList().records.size(), 1u);
    EXPECT_EQ(static_cast<std::uint64_t>(stored->GetJointDefectList().records[0].index), middle);
    EXPECT_EQ(stored->GetZeroLine(PRM_ZEROLINE_LEVEL).GetPointCount(), 2u);
}

TEST_F(DataSetDerivedWiring, ControlAreasAreStoredCopiedByRangeAndUnloaded)
{
    {
        auto dataSet = Reopen(path);
        EXPECT_FALSE(dataSet->Load(PRM_CONTROL_AREA));
        ASSERT_TRUE(dataSet->Load(PRM_ABS_COORD));
        VControlAreaList& areas = dataSet->GetControlAreaList();
        for (std::int32_t km : {101, 105})
        {
            VControlArea area;
            // Position along the ride of the area's start: kilometre 101 gives 1000 * 1 + 100 =
            // 1100 m, kilometre 105 gives 5100 m.
            area.firstCoord = 1000.0 * (km - 100) + 100;
            area.start = VWayCoord(km, 100);
            area.end = VWayCoord(km, 300);
            areas.Add(area);
        }
        // The Load above failed and the list was filled by hand, so the flag is set here before
        // saving.
        areas.loaded = true;
        dataSet->MarkChanged(PRM_CONTROL_AREA);
        ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    }
    auto stored = Reopen(path);
    ASSERT_TRUE(stored->Load(PRM_CONTROL_AREA)) << stored->GetLastError();
    ASSERT_EQ(stored->GetControlAreaList().GetCount(), 2u);
    EXPECT_EQ(stored->GetControlAreaList().GetItem(1).start.km, 105);

    VDataSet copy;
    // The area from 100 to 300 m of kilometre 101 lies within the stretch, the one in kilometre
    // 105 beyond it, so one remains.
    VDataSet::CopyParameters(copy, *stored, VWaySection(VWayCoord(101, 0), VWayCoord(102, 0)), nullptr);
    ASSERT_EQ(copy.GetControlAreaList().GetCount(), 1u);
    EXPECT_EQ(copy.GetControlAreaList().GetItem(0).start.km, 101);
    EXPECT_TRUE(copy.IsChanged(PRM_CONTROL_AREA));

    EXPECT_EQ(stored->UnloadParameter(PRM_CONTROL_AREA), (std::set<std::int32_t>{PRM_CONTROL_AREA}));
    EXPECT_EQ(stored->GetControlAreaList().GetCount(), 0u);
}
