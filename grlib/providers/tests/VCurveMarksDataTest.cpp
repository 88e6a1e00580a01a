// The curve-mark provider: the marks of a curve list as points, and the graph's edits of the list.

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "grlib/providers/VCurveMarksData.h"
#include "grlib/providers/tests/MarkedRideFixture.h"

namespace
{
constexpr std::uint64_t NONE = VCurveList::NO_CURVE;

class CurveMarksData : public MarkedRide
{
protected:
    std::vector<std::uint64_t> Frames(std::size_t curve, bool level = false)
    {
        std::vector<std::uint64_t> frames;
        const VCurve& c = Curves().GetItem(curve);
        for (const VCurveMark& mark : level ? c.GetLevelMarks() : c.GetPlanMarks())
            frames.push_back(mark.index);
        return frames;
    }
    std::vector<double> PlanValues(std::size_t curve)
    {
        std::vector<double> values;
        for (const VCurveMark& mark : Curves().GetItem(curve).GetPlanMarks())
            values.push_back(mark.value);
        return values;
    }
    static void Insert(VCurveMarksData& provider, double x, double y) { provider.InsertPoint(0, x, y, 0, 0, L"", 0); }
};

TEST_F(CurveMarksData, ConstructionErrors)
{
    try
    {
        VCurveMarksData provider(nullptr, PRM_CURV, PRM_CURVE_MARKS);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Null pointer VCurveMarksData.cpp:", 0), 0u) << error.what();
    }
    try
    {
        VCurveMarksData provider(dataSet, PRM_CURV, PRM_LINE_MARKS);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(error.what(), WStringToUtf8(L"Неверный тип данных: LINE_MARKS. Допустимые типы данных: "
                                              L"CURVE_MARKS и MODEL_CURVES"));
    }
}

TEST_F(CurveMarksData, PointsCarryPositionActiveCurveAndSide)
{
    Curves().SetActiveCurve(0);
    VCurveMarksData plan(dataSet, PRM_CURV, PRM_CURVE_MARKS);
    ASSERT_EQ(plan.GetCount(), 8u);
    EXPECT_TRUE(plan.IsActive());
    const std::uint64_t right = std::uint64_t{1} << 32;
    const std::uint64_t left = std::uint64_t{0xFFFFFFFF} << 32;
    const std::vector<std::uint64_t> flags{right | 4, right | 5, right | 5, right | 6,
                                           left | 1,  left | 2,  left | 2,  left | 3};
    const std::vector<double> xs{2000, 2060, 2360, 2420, 6300, 6360, 6660, 6720};
    for (std::uint64_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(plan.GetFlags(i), flags[i]);
        EXPECT_DOUBLE_EQ(plan.GetX(i), xs[i]);
    }
    EXPECT_DOUBLE_EQ(plan.GetY(1), 62.5);
    EXPECT_THROW(plan.GetX(8), std::out_of_range);
    EXPECT_THROW(plan.GetFlags(8), std::out_of_range);
    EXPECT_THROW(plan.MovePoint(8, 2000, 0), std::out_of_range);
    EXPECT_EQ(plan.GetMinY(), std::numeric_limits<double>::max());
    EXPECT_EQ(plan.GetMaxY(), std::numeric_limits<double>::lowest());
    EXPECT_EQ(plan.GetMinX(), 0);
    EXPECT_EQ(plan.GetMaxX(), 0);

    // The level graph shows the level marks; a curve's single mark counts as its first.
    VCurve single;
    single.AddLevelMark(9000, 0);
    Curves().Append(single);
    VCurveMarksData level(dataSet, PRM_LEVEL, PRM_CURVE_MARKS);
    ASSERT_EQ(level.GetCount(), 9u);
    EXPECT_DOUBLE_EQ(level.GetY(5), -100);
    EXPECT_EQ(level.GetFlags(8), 1u);
}

TEST_F(CurveMarksData, MovesWithinTheBoundsOfThePlanMark)
{
    // MIN_LENGTH_TRANS and MIN_LENGTH_CIRC are 5 m: mark 1 lies strictly between 2005 and 2355.
    struct Case
    {
        std::uint64_t point;
        double x;
        std::vector<std::uint64_t> frames; // of curve 0 afterwards
    };
    const std::vector<Case> cases{
        {1, 2062.2, {2000, 2062, 2360, 2420}}, {1, 2006, {2000, 2006, 2360, 2420}},
        {1, 2005, {2000, 2060, 2360, 2420}}, // a transition of the shortest length is refused
        {1, 2003, {2000, 2060, 2360, 2420}},   {1, 2356, {2000, 2060, 2360, 2420}}, // past the circular part's bound
        {0, 1500, {1500, 2060, 2360, 2420}},                                        // free track below the first mark
        {3, 6300, {2000, 2060, 2360, 2420}},                                        // onto the next curve
        {3, 6299, {2000, 2060, 2360, 6299}},                                        // up to it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        Curves().GetItem(0) = MakeCurve({2000, 2060, 2360, 2420}, 62.5, 90);
        Curves().ReleaseActiveCurve();
        Curves().SetActiveCurve(0);
        VCurveMarksData provider(dataSet, PRM_CURV, PRM_CURVE_MARKS);
        provider.MovePoint(c.point, c.x, 60);
        EXPECT_EQ(Frames(0), c.frames);
    }
}

TEST_F(CurveMarksData, MoveStoresTheValueNormalisesAndMarksTheListChanged)
{
    ASSERT_TRUE(dataSet->Load(PRM_PLAN_ELEM_LIST)) << dataSet->GetLastError();
    Curves().SetActiveCurve(0);
    VCurveMarksData provider(dataSet, PRM_CURV, PRM_CURVE_MARKS);
    provider.SetActive(false);
    provider.MovePoint(1, 2070, 70.1);
    EXPECT_EQ(Frames(0)[1], 2060u);
    EXPECT_FALSE(dataSet->IsChanged(PRM_CURVE_MARKS));

    provider.SetActive(true);
    provider.MovePoint(1, 2070, 70.1);
    EXPECT_EQ(Frames(0)[1], 2070u);
    // The circular part takes the mean of its two marks, the first stored in single precision.
    const double stored = static_cast<float>(70.1);
    EXPECT_EQ(PlanValues(0), (std::vector<double>{0, (stored + 62.5) / 2, (stored + 62.5) / 2, 0}));
    EXPECT_EQ(Curves().GetItem(0).GetPlanUndoDepth(), 1u);
    EXPECT_TRUE(dataSet->IsChanged(PRM_CURVE_MARKS));
    // The plan elements follow the curve's new end.
    EXPECT_TRUE(ElementEndsAt(2420));
    provider.MovePoint(3, 2450, 0);
    EXPECT_TRUE(ElementEndsAt(2450));
    EXPECT_FALSE(ElementEndsAt(2420));

    // Written by the next save.
    ASSERT_TRUE(dataSet->Save(L"")) << dataSet->GetLastError();
    VDataSet reread;
    ASSERT_TRUE(reread.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(reread.Load(PRM_ABS_COORD));
    ASSERT_TRUE(reread.Load(PRM_CURVE_MARKS)) << reread.GetLastError();
    ASSERT_EQ(reread.GetCurveList(PRM_CURVE_MARKS).GetCount(), 2u);
    EXPECT_EQ(reread.GetCurveList(PRM_CURVE_MARKS).GetItem(0).GetPlanMarks()[1].index, 2070u);
}

TEST_F(CurveMarksData, LevelMoveRecomputesTheLevelOfTheMarking)
{
    ASSERT_TRUE(dataSet->Load(PRM_DIFF_LEVEL)) << dataSet->GetLastError();
    const double before = dataSet->GetParameter(PRM_DIFF_LEVEL).GetItem(2065);
    Curves().SetActiveCurve(0);
    VCurveMarksData provider(dataSet, PRM_LEVEL, PRM_CURVE_MARKS);
    provider.MovePoint(1, 2080, 90);
    EXPECT_EQ(Frames(0, true), (std::vector<std::uint64_t>{2000, 2080, 2360, 2420}));
    EXPECT_EQ(Frames(0), (std::vector<std::uint64_t>{2000, 2060, 2360, 2420}));
    EXPECT_TRUE(dataSet->IsChanged(PRM_CURVE_MARKS));
    // At 2065 m the marked level now still climbs: the difference from the measured level grows.
    EXPECT_GT(dataSet->GetParameter(PRM_DIFF_LEVEL).GetItem(2065), before + 10);
}

TEST_F(CurveMarksData, MoveBeyondTheRideIsClampedToTheLastFrame)
{
    Curves().SetActiveCurve(1);
    VCurveMarksData provider(dataSet, PRM_CURV, PRM_CURVE_MARKS);
    provider.MovePoint(7, 1e9, 0);
    EXPECT_EQ(Frames(1).back(), LastFrame());
}

TEST_F(CurveMarksData, InsertStartsACurveOnlyOnFreeTrack)
{
    VCurveMarksData provider(dataSet, PRM_CURV, PRM_CURVE_MARKS);
    Insert(provider, 2200, 10);
    Insert(provider, ride.GetLength() + 100, 10);
    EXPECT_EQ(Curves().GetCount(), 2u);
    EXPECT_EQ(provider.GetCount(), 8u);
    EXPECT_FALSE(dataSet->IsChanged(PRM_CURVE_MARKS));

    // Sorted in between the two curves and made active.
    Insert(provider, 4000, 10);
    ASSERT_EQ(Curves().GetCount(), 3u);
    EXPECT_EQ(Curves().GetActiveIndex(), 1u);
    EXPECT_EQ(Frames(1), (std::vector<std::uint64_t>{4000}));
    EXPECT_FALSE(Curves().GetItem(1).IsModel());
    EXPECT_EQ(provider.GetCount(), 9u);
    EXPECT_EQ(provider.GetFlags(4), (std::uint64_t{1} << 32) | 4);
    EXPECT_TRUE(dataSet->IsChanged(PRM_CURVE_MARKS));

    // The active curve grows; a mark inside another curve or past the ride is refused.
    for (double x : {4100.0, 4200.0, 6400.0, 4300.0, 1e7})
        Insert(provider, x, 10);
    EXPECT_EQ(Frames(1), (std::vector<std::uint64_t>{4000, 4100, 4200, 4300}));
    EXPECT_EQ(provider.GetCount(), 12u);
}

TEST_F(CurveMarksData, InsertIntoModelCurvesMakesAModelCurve)
{
    VCurveMarksData provider(dataSet, PRM_LEVEL, PRM_MODEL_CURVES);
    Insert(provider, 4000, 12.3);
    ASSERT_EQ(Curves(PRM_MODEL_CURVES).GetCount(), 1u);
    const VCurve& curve = Curves(PRM_MODEL_CURVES).GetItem(0);
    EXPECT_TRUE(curve.IsModel());
    ASSERT_EQ(curve.GetLevelMarks().size(), 1u);
    EXPECT_EQ(curve.GetLevelMarks()[0].value, static_cast<double>(12.3f));
    EXPECT_TRUE(curve.GetPlanMarks().empty());
    EXPECT_TRUE(dataSet->IsChanged(PRM_MODEL_CURVES));
    EXPECT_FALSE(dataSet->IsChanged(PRM_CURVE_MARKS));
}

TEST_F(CurveMarksData, DeletingTheOnlyMarkRemovesTheCurve)
{
    VCurveMarksData provider(dataSet, PRM_CURV, PRM_CURVE_MARKS);
    Insert(provider, 4000, 10);
    ASSERT_EQ(Curves().GetCount(), 3u);
    provider.DeletePoint(4);
    EXPECT_EQ(Curves().GetCount(), 2u);
    EXPECT_EQ(Curves().GetActiveIndex(), NONE);
    EXPECT_EQ(provider.GetCount(), 8u);
}

TEST_F(CurveMarksData, DeleteMakesThePointsCurveActiveFirst)
{
    VCurveMarksData provider(dataSet, PRM_CURV, PRM_CURVE_MARKS);
    provider.DeletePoint(5);
    EXPECT_EQ(Curves().GetActiveIndex(), 1u);
    EXPECT_EQ(Frames(1), (std::vector<std::uint64_t>{6300, 6660, 6720}));
    EXPECT_EQ(Curves().GetItem(1).GetPlanUndoDepth(), 1u);
    EXPECT_TRUE(dataSet->IsChanged(PRM_CURVE_MARKS));
    ASSERT_EQ(provider.GetCount(), 7u);

    // Curve 1 is unfinished and stays active: a point of curve 0 deletes nothing.
    provider.DeletePoint(1);
    EXPECT_EQ(Frames(0).size(), 4u);
    EXPECT_EQ(Frames(1).size(), 3u);
    EXPECT_EQ(Curves().GetActiveIndex(), 1u);
}

TEST_F(CurveMarksData, SelectionPicksTheActiveCurve)
{
    VCurveMarksData provider(dataSet, PRM_CURV, PRM_CURVE_MARKS);
    provider.SelectRange(6, 0);
    EXPECT_EQ(Curves().GetActiveIndex(), 1u);
    EXPECT_THROW(provider.SelectRange(8, 8), std::out_of_range);
    provider.ClearSelection();
    EXPECT_EQ(Curves().GetActiveIndex(), NONE);

    // An unfinished curve keeps its place as the active curve.
    provider.SelectRange(0, 0);
    provider.DeletePoint(1);
    provider.SelectRange(5, 5);
    EXPECT_EQ(Curves().GetActiveIndex(), 0u);
    provider.ClearSelection();
    EXPECT_EQ(Curves().GetActiveIndex(), 0u);
}

TEST_F(CurveMarksData, VisibleRangeTakesWholeCurves)
{
    VCurveMarksData provider(dataSet, PRM_CURV, PRM_CURVE_MARKS);
    struct Case
    {
        double left;
        double right;
        std::vector<std::uint64_t> range;
    };
    const std::vector<Case> cases{
        {2100, 2300, {0, 3}}, // the middle of curve 0
        {2400, 6400, {0, 7}}, // the end of one curve and the start of the next
        {3000, 5000, {4, 7}}, // between curves: the next curve
        {8000, 9000, {4, 7}}, // past every mark: the last curve
        {0, 100, {0, 3}},     // before every mark: the first curve
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.left);
        EXPECT_EQ(provider.GetVisibleRange(c.left, 0, c.right, 0), c.range);
    }
    // The x limits narrow the window.
    provider.SetXLimits({6000, 7000, true, true});
    EXPECT_EQ(provider.GetVisibleRange(0, 0, 1e6, 0), (std::vector<std::uint64_t>{4, 7}));

    // The point list follows changes made to the list by others at the next drawing.
    Curves().Erase(0);
    EXPECT_EQ(provider.GetVisibleRange(0, 0, 1e6, 0), (std::vector<std::uint64_t>{0, 3}));
    EXPECT_EQ(provider.GetCount(), 4u);
    Curves().Clear();
    EXPECT_TRUE(provider.GetVisibleRange(0, 0, 1e6, 0).empty());
}
} // namespace
