// The marking rules of a ride data set: where curve, level and line marks may go, which sideways may be
// declared, the bulk edits of the marking and the series derived from it.

#include <gtest/gtest.h>

#include <stdexcept>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VPlanElemList.h"
#include "calclib/situation/VSidewayList.h"
#include "calclib/situation/VSituation.h"

using testkit::VSyntheticRide;

namespace
{
// The right curve of the passport marked at 2000, 2060, 2360 and 2420 m, a line mark at 5000 m, an exit to a
// side track over 8300-8400 m and a sideway of another kind over 9000-9100 m; no model curves.
class DataSetMarking : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
        VCurve curve;
        for (double x : {2000.0, 2060.0, 2360.0, 2420.0})
        {
            const bool inside = x != 2000.0 && x != 2420.0;
            curve.AddPlanMark(F(x), inside ? 62.5 : 0);
            curve.AddLevelMark(F(x), inside ? 90 : 0);
        }
        VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
        curves.Append(curve);
        curves.loaded = true;
        dataSet.GetCurveList(PRM_MODEL_CURVES).loaded = true;
        VLineMarkList& marks = dataSet.GetLineMarkList();
        marks.Insert(F(5000));
        marks.loaded = true;
        VSidewayList& sideways = dataSet.GetSidewayList();
        sideways.Add({F(8300), F(8400), SIDEWAY_EXIT});
        sideways.Add({F(9000), F(9100), 0});
        sideways.loaded = true;
    }

    std::uint64_t F(double x) const { return ride.GetFrame(x); }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};

TEST_F(DataSetMarking, SidewayConflicts)
{
    struct Case
    {
        double from;
        double to;
        std::int32_t type;
        bool accepted;
    };
    const Case cases[] = {
        {2420, 2500, SIDEWAY_EXIT, false},       // shares the last plan mark's frame
        {2420, 2500, 0, true},                   // a kind that conflicts with nothing
        {2420.25, 2500, SIDEWAY_EXIT, true},     // the next frame
        {4990, 5010, SIDEWAY_CURVE_HALF, false}, // a line mark inside
        {8350, 8500, SIDEWAY_CURVE_HALF, false}, // over the exit
        {9050, 9200, SIDEWAY_CURVE_HALF, true},  // over the sideway of no conflicting kind
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(dataSet.CheckSidewayConflicts(F(c.from), F(c.to), PRM_CURVE_MARKS, c.type), c.accepted);
    }
}

TEST_F(DataSetMarking, RefusedSidewayChangesNothing)
{
    EXPECT_THROW(dataSet.AddSideway(2300, 2500, SIDEWAY_EXIT), std::runtime_error);
    EXPECT_EQ(dataSet.GetSidewayList().GetCount(), 2u);
    EXPECT_FALSE(dataSet.IsChanged(PRM_SIDEWAYS));

    dataSet.AddSideway(3000, 3100, SIDEWAY_EXIT);
    ASSERT_EQ(dataSet.GetSidewayList().GetCount(), 3u);
    EXPECT_EQ(dataSet.GetSidewayList().GetItem(2).start, F(3000));
    EXPECT_EQ(dataSet.GetSidewayList().GetItem(2).end, F(3100));
    EXPECT_TRUE(dataSet.IsChanged(PRM_SIDEWAYS));
}

TEST_F(DataSetMarking, LineMarkPlaces)
{
    EXPECT_FALSE(dataSet.CanPlaceLineMark(F(8350)));
    EXPECT_TRUE(dataSet.CanPlaceLineMark(F(8300)));
    EXPECT_TRUE(dataSet.CanPlaceLineMark(F(8400)));
    EXPECT_FALSE(dataSet.CanPlaceLineMark(F(9050)));
    EXPECT_FALSE(dataSet.CanPlaceLineMark(F(2200)));
    EXPECT_TRUE(dataSet.CanPlaceLineMark(F(2000)));
    dataSet.GetCurveList(PRM_CURVE_MARKS).SetActiveCurve(0);
    EXPECT_FALSE(dataSet.CanPlaceLineMark(F(4000)));
}

TEST_F(DataSetMarking, PlanAndLevelMarkPlaces)
{
    // Another curve's span, its end marks included, while no curve is active.
    EXPECT_FALSE(dataSet.CanPlacePlanMark(F(2000), PRM_CURVE_MARKS));
    EXPECT_FALSE(dataSet.CanPlacePlanMark(F(2420), PRM_CURVE_MARKS));
    EXPECT_TRUE(dataSet.CanPlacePlanMark(F(3000), PRM_CURVE_MARKS));
    EXPECT_FALSE(dataSet.CanPlacePlanMark(F(8350), PRM_CURVE_MARKS));
    EXPECT_TRUE(dataSet.CanPlacePlanMark(F(9050), PRM_CURVE_MARKS));
    EXPECT_FALSE(dataSet.CanPlaceLevelMark(F(2200), PRM_CURVE_MARKS));
    EXPECT_FALSE(dataSet.CanPlaceLevelMark(F(9050), PRM_CURVE_MARKS));

    dataSet.GetCurveList(PRM_CURVE_MARKS).SetActiveCurve(0);
    EXPECT_TRUE(dataSet.CanPlacePlanMark(F(2200), PRM_CURVE_MARKS));
    // The first curve reaches back to frame 0.
    EXPECT_TRUE(dataSet.CanPlacePlanMark(0, PRM_CURVE_MARKS));
    // Stretching it over the line mark at 5000 m is refused.
    EXPECT_TRUE(dataSet.CanPlacePlanMark(F(4999), PRM_CURVE_MARKS));
    EXPECT_FALSE(dataSet.CanPlacePlanMark(F(6000), PRM_CURVE_MARKS));
    EXPECT_TRUE(dataSet.CanPlaceLevelMark(F(2200), PRM_CURVE_MARKS));

    EXPECT_THROW(dataSet.CanPlacePlanMark(0, PRM_SIDEWAYS), VSimpleException);
    EXPECT_THROW(dataSet.UpdatePlanElemList(0, 2), VSimpleException);
}

TEST_F(DataSetMarking, SeriesOfTheMarking)
{
    ASSERT_TRUE(dataSet.Load(PRM_DIFF_LEVEL)) << dataSet.GetLastError();
    ASSERT_TRUE(dataSet.Load(PRM_LEVEL_ZLINE)) << dataSet.GetLastError();
    const VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
    const VParameter& level = dataSet.GetParameter(PRM_LEVEL);
    for (double x : {2030.0, 2200.0, 2400.0})
    {
        SCOPED_TRACE(x);
        const std::uint64_t i = F(x);
        const double marked = curves.GetLevelAt(i, dataSet.GetAbsCoord());
        EXPECT_NEAR(dataSet.GetParameter(PRM_DIFF_LEVEL).GetItem(i), level.GetItem(i) - marked, 1e-3);
    }
    EXPECT_EQ(dataSet.GetParameter(PRM_LEVEL_ZLINE).GetCount(), ride.GetFrameCount());
    ASSERT_TRUE(dataSet.Load(PRM_LINES)) << dataSet.GetLastError();
    // No model curves: the straights split at the line mark and cut by the exit.
    EXPECT_GE(dataSet.GetLineList().GetCount(), 3u);

    // Without curve marks in the file the level zero line is still computed.
    VDataSet bare;
    ASSERT_TRUE(bare.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_TRUE(bare.Load(PRM_LEVEL_ZLINE)) << bare.GetLastError();
    EXPECT_FALSE(bare.IsLoaded(PRM_CURVE_MARKS));
}

TEST_F(DataSetMarking, NewLineMarkSplitsThePlanElements)
{
    ASSERT_TRUE(dataSet.Load(PRM_PLAN_ELEM_LIST)) << dataSet.GetLastError();
    const auto boundaryAt = [this](std::uint64_t frame)
    {
        for (const VPlanElement& element : dataSet.GetPlanElemList(PRM_PLAN_ELEM_LIST).GetRecords())
            if (element.endIndex == frame)
                return true;
        return false;
    };
    EXPECT_TRUE(boundaryAt(F(5000)));
    EXPECT_FALSE(boundaryAt(F(7000)));
    ASSERT_TRUE(dataSet.CanPlaceLineMark(F(7000)));
    dataSet.GetLineMarkList().Insert(F(7000));
    dataSet.MarkChanged(PRM_LINE_MARKS);
    dataSet.UpdatePlanElemList(F(7000), 0);
    EXPECT_TRUE(boundaryAt(F(7000)));
    EXPECT_TRUE(dataSet.IsLoaded(PRM_PLAN_ELEM_LIST));
    EXPECT_TRUE(dataSet.IsLoaded(PRM_LINES));

    EXPECT_TRUE(dataSet.DeleteAllLines(PRM_CURVE_MARKS));
    EXPECT_EQ(dataSet.GetLineMarkList().GetCount(), 0u);
    EXPECT_TRUE(dataSet.IsChanged(PRM_LINE_MARKS));
    EXPECT_FALSE(boundaryAt(F(5000)));
}

TEST_F(DataSetMarking, CopyAndDeleteCurves)
{
    EXPECT_TRUE(dataSet.CopyCurves(PRM_MODEL_CURVES));
    const VCurveList& model = dataSet.GetCurveList(PRM_MODEL_CURVES);
    ASSERT_EQ(model.GetCount(), 1u);
    EXPECT_TRUE(model.GetItem(0).IsModel());
    // A copied model curve starts from the passport speeds of its circular part.
    EXPECT_EQ(model.GetItem(0).GetSpeed(0).GetValue(), 120);
    EXPECT_EQ(model.GetItem(0).GetPlanMarks(), dataSet.GetCurveList(PRM_CURVE_MARKS).GetItem(0).GetPlanMarks());
    EXPECT_TRUE(dataSet.IsChanged(PRM_MODEL_CURVES));
    EXPECT_TRUE(dataSet.GetPlanElemList(PRM_MODEL_PLAN_ELEM_LIST).IsCurveAt(2200));

    EXPECT_TRUE(dataSet.DeleteAllCurves(PRM_CURVE_MARKS));
    EXPECT_EQ(dataSet.GetCurveList(PRM_CURVE_MARKS).GetCount(), 0u);
    EXPECT_TRUE(dataSet.IsChanged(PRM_CURVE_MARKS));
    EXPECT_FALSE(dataSet.GetPlanElemList(PRM_PLAN_ELEM_LIST).IsCurveAt(2200));

    // Copying the model curves back gives the marking its curve again, without the model flag.
    EXPECT_TRUE(dataSet.CopyCurves(PRM_CURVE_MARKS));
    ASSERT_EQ(dataSet.GetCurveList(PRM_CURVE_MARKS).GetCount(), 1u);
    EXPECT_FALSE(dataSet.GetCurveList(PRM_CURVE_MARKS).GetItem(0).IsModel());

    // The edited marking is written by the next save.
    ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
    VDataSet reread;
    ASSERT_TRUE(reread.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(reread.Load(PRM_MODEL_CURVES)) << reread.GetLastError();
    ASSERT_TRUE(reread.Load(PRM_LINE_MARKS) || reread.GetLineMarkList().GetCount() == 0);
    EXPECT_EQ(reread.GetCurveList(PRM_MODEL_CURVES).GetCount(), 1u);
}
TEST_F(DataSetMarking, SituationIsBuiltFromTheLoadedPassport)
{
    VDataSet fresh;
    ASSERT_TRUE(fresh.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_FALSE(fresh.Load(PRM_SITUATION));
    EXPECT_EQ(fresh.GetLastError(), MakeNotLoadedText(PRM_SITUATION, L"Не загружена априорная информация"));
    EXPECT_FALSE(fresh.IsLoaded(PRM_APRINFO));
    ASSERT_TRUE(fresh.Load(PRM_APRINFO));
    ASSERT_TRUE(fresh.Load(PRM_SITUATION)) << fresh.GetLastError();
    EXPECT_TRUE(VSituation::IsInitialised());
    // Kilometre 104 is 1100 m long: 4500 m lies on kilometre 104.
    EXPECT_EQ(VSituation::Instance().GetKmNum(4500), 104);
}
} // namespace
