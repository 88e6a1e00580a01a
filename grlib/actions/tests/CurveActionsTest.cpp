// The curve marking actions on synthetic rides written as the car writes them: the marking they give is saved to
// the ride file and read back, and an edit undone leaves the stored marking as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"
#include "grlib/actions/VCurveActions.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/drawing/VDrawing.h"

using testkit::VSyntheticCurve;
using testkit::VSyntheticRide;

namespace
{
// A drawing of a fixed page length and minimum that keeps where it was scrolled to.
class VScrolledDrawing : public VDrawing
{
public:
    double GetMinX() const override { return minX; }
    double GetPageLength() const override { return 1000; }
    void ScrollTo(double x) override { scrolledTo.push_back(x); }

    // At 100 m the minimum lies above the scroll target of a curve near the ride's start, so a
    // target below it shows up as exactly 100 in scrolledTo.
    double minX = 100;
    std::vector<double> scrolledTo;
};

// Nothing is on disk after SetUp: a test may still add curves to the ride, and has to do so before
// it calls Write, which stores the ride as it is then.
class CurveActions : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        // A measured curvature is never exactly 0 at the ride's ends.
        ride.AddDefect({PRM_CURV, 5, 10, 0.5f});
        ride.AddDefect({PRM_CURV, ride.GetLength() - 5, 10, 0.5f});
        path = folder.Path() / testkit::RideFileName;
    }

    // The ride file, its curve marking following the passport curves when asked, opened for editing.
    std::shared_ptr<VDataSet> Write(bool marked)
    {
        ride.Write(path);
        if (marked)
        {
            // This data set lives only in the block, so it is destroyed before the same file is
            // opened again below.
            VDataSet data;
            EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
            EXPECT_TRUE(data.Load(PRM_ABS_COORD));
            std::vector<VSyntheticCurve> curves = ride.GetCurves();
            // The copy is put in order of start because a test may add a curve that begins before
            // those of the kit. Curve 0 of the marking is then the first along the ride, whatever
            // order the ride keeps its curves in.
            std::sort(curves.begin(), curves.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
            testkit::MarkPassportCurves(data, ride, curves);
            data.MarkChanged(PRM_CURVE_MARKS);
            data.MarkChanged(PRM_MODEL_CURVES);
            EXPECT_TRUE(data.Save(std::wstring())) << data.GetLastError();
        }
        // Tests get the marking as read from the file, not the lists filled above, so each one
        // that calls Write(true) also passes through saving and loading.
        return Open(VFileOpenMode::ReadWrite, marked);
    }

    // The curve marking is loaded when the file has one.
    std::shared_ptr<VDataSet> Open(VFileOpenMode mode, bool marked = true)
    {
        auto data = std::make_shared<VDataSet>();
        // EXPECT is used because ASSERT can't return from a function that gives a value. A failure
        // is recorded, and the data set is still returned to the test.
        EXPECT_TRUE(data->Open(platform::ToWide(path), mode)) << data->GetLastError();
        EXPECT_TRUE(data->Load(PRM_ABS_COORD));
        // Checked both ways: with marked false the load has to fail, which proves that the ride
        // starts without a curve marking.
        EXPECT_EQ(data->Load(PRM_CURVE_MARKS), marked) << data->GetLastError();
        return data;
    }

    // Gives two entries for each curve, despite the name: plan marks at 2i and level marks at 2i +
    // 1, so two curves give four entries. Comparing two results therefore covers the level marks
    // and the number of curves too.
    static std::vector<VCurveMarks> PlanMarks(VDataSet& data)
    {
        std::vector<VCurveMarks> marks;
        const VCurveList& list = data.GetCurveList(PRM_CURVE_MARKS);
        for (std::uint64_t i = 0; i < list.GetCount(); ++i)
        {
            marks.push_back(list.GetItem(i).GetPlanMarks());
            marks.push_back(list.GetItem(i).GetLevelMarks());
        }
        return marks;
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
};
} // namespace

// Found marks are compared with the kit curves within 5 m, since detection works on measured data.
// Stored marks are compared exactly, since saving and reading must not move them.
TEST_F(CurveActions, AutomaticMarkingFindsTheKitCurvesAndTheSavedFileGivesThemBack)
{
    auto data = Write(false);
    auto progress = std::make_shared<VRecordingProgressDialog>();
    VAutomarkCurvesAction action(data, progress, L"Автоматическая разметка", PRM_CURVE_MARKS);
    ASSERT_TRUE(action.IsEnabled());
    EXPECT_TRUE(action.NeedsConfirmation());
    EXPECT_EQ(action.GetConfirmationText(), L"Существующая разметка будет удалена. Продолжить?");
    action.Execute();
    EXPECT_EQ(progress->titles, std::vector<std::wstring>{L"Автоматическая разметка"});
    EXPECT_EQ(progress->open, 0) << "the progress dialog is closed again";

    const VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);
    // A different count has to end the test here, because the loop uses the same index in the
    // ride's own list of curves.
    ASSERT_EQ(curves.GetCount(), ride.GetCurves().size());
    for (std::size_t i = 0; i < curves.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        const VCurve& curve = curves.GetItem(i);
        EXPECT_TRUE(curve.CheckMarksConsistent(true));
        EXPECT_NEAR(ride.GetCoord(curve.GetPlanMarks().front().index), ride.GetCurves()[i].start, 5);
        EXPECT_NEAR(ride.GetCoord(curve.GetPlanMarks().back().index), ride.GetCurves()[i].End(), 5);
    }
    ASSERT_TRUE(data->IsChanged(PRM_CURVE_MARKS));
    // A copy, needed because the list is reached through the data set, and the pointer to that is
    // given up before the file is read back.
    const auto marked = PlanMarks(*data);
    ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    data.reset();

    auto read = Open(VFileOpenMode::Read);
    EXPECT_EQ(PlanMarks(*read), marked);
}

TEST_F(CurveActions, NextCurveWrapsToTheFirstAndCentresItButNeverScrollsBeforeTheMinimum)
{
    // Added before Write so that it reaches the file. It runs 30 + 100 + 30 = 160 m from 150 m,
    // and being the earliest it becomes curve 0, moving the kit's two curves to 1 and 2.
    ride.AddCurve({.start = 150, .transitionIn = 30, .circle = 100, .transitionOut = 30, .radius = 1000});
    auto data = Write(true);
    VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);
    ASSERT_EQ(curves.GetCount(), 3u);
    // Index 2 is the last of three, so the first step has to wrap to 0 and the second is a plain
    // step to 1.
    curves.SetActiveCurve(2);
    VScrolledDrawing drawing;
    VActivateNextCurve next(data, &drawing, L"Следующая кривая (Tab)", PRM_CURVE_MARKS);
    ASSERT_TRUE(next.IsEnabled());
    next.Execute();
    EXPECT_EQ(curves.GetActiveIndex(), 0u);
    next.Execute();
    EXPECT_EQ(curves.GetActiveIndex(), 1u);
    // The first curve lies at 150-310 m: its centre less half a page is before the minimum.
    const double centre = (2000 + 2000 + 60 + 300 + 60) * 0.5;
    // Curve 0 has its centre at 230 m, and 230 - 500 = -270 is raised to the minimum of 100. Curve
    // 1 runs from 2000 to 2420 m, its centre is 2210 m, and the scroll goes to 1710.
    const std::vector<double> expected{100, centre - 500};
    ASSERT_EQ(drawing.scrolledTo.size(), 2u);
    // The minimum is passed on unchanged and compares as an equal double. The other target comes
    // from marks that sit on frames, so it may be off by up to one step.
    EXPECT_DOUBLE_EQ(drawing.scrolledTo[0], expected[0]);
    EXPECT_NEAR(drawing.scrolledTo[1], expected[1], ride.GetStep());
}

// The same two action objects are asked again after each change to the curve, so IsEnabled has to
// follow the present state of the list and not what it was at construction.
TEST_F(CurveActions, WalkingAndApplyingNeedAnActiveCurveOfCompleteMarks)
{
    auto data = Write(true);
    VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);
    VScrolledDrawing drawing;
    VActivateNextCurve next(data, &drawing, L"", PRM_CURVE_MARKS);
    VApplyActiveCurve apply(data, L"", PRM_CURVE_MARKS);
    EXPECT_FALSE(next.IsEnabled()) << "no curve is active";
    EXPECT_FALSE(apply.IsEnabled());

    curves.SetActiveCurve(0);
    VCurve& curve = curves.GetItem(0);
    // Kept by value because the mark is removed next and has to be put back unchanged at the end.
    const VCurveMark inner = curve.GetLevelMarks().at(1);
    curve.RemoveLevelMark(1);
    EXPECT_FALSE(next.IsEnabled()) << "fewer level than plan marks";
    EXPECT_FALSE(apply.IsEnabled());

    // Level marks of opposite signs side by side are broken: applying keeps the curve active.
    curve.AddLevelMark(inner.index, -inner.value);
    // The added mark brings the number of level marks back to what it was, so only its sign is
    // wrong. Execute is called without asking IsEnabled first, and has to refuse the curve by
    // itself.
    apply.Execute();
    EXPECT_EQ(curves.GetActiveIndex(), 0u);
    // The broken mark took position 1 again, as it has the index of the removed one, so replacing
    // that position restores the curve.
    curve.SetLevelMark(1, inner);
    ASSERT_TRUE(apply.IsEnabled());
    apply.Execute();
    EXPECT_EQ(curves.GetActiveIndex(), VCurveList::NO_CURVE);
}

// Compares the stored blocks and not only the marks in memory, so a mark that came back slightly
// different from an undo would show in the file.
TEST_F(CurveActions, NormalisingUndoneLeavesTheStoredMarkingAsItWas)
{
    // The returned pointer is the only owner, so resetting it destroys the data set before the
    // file is read for the baseline. The baseline already holds the saved marking.
    Write(true).reset();
    const auto before = testkit::ReadBlockPayloads(path);
    auto data = Open(VFileOpenMode::ReadWrite);
    VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);
    VNormalizeCurve normalize(data, L"Нормализовать кривую (Ctrl+Q)", PRM_CURVE_MARKS);
    VRestoreMarks undo(data, L"Отменить изменения разметки плана (Ctrl+Z)", PRM_CURVE_MARKS);
    EXPECT_FALSE(normalize.IsEnabled()) << "no curve is active";
    curves.SetActiveCurve(1);
    const auto marks = PlanMarks(*data);
    ASSERT_TRUE(normalize.IsEnabled());
    EXPECT_FALSE(undo.IsEnabled()) << "nothing to undo yet";

    normalize.Execute();
    EXPECT_TRUE(data->IsChanged(PRM_CURVE_MARKS));
    ASSERT_TRUE(undo.IsEnabled());
    // A second run may add further undo steps. The loop below goes on until the action is
    // disabled, so the test doesn't depend on how many steps one normalisation records.
    normalize.Execute();
    while (undo.IsEnabled())
        undo.Execute();
    EXPECT_EQ(PlanMarks(*data), marks);

    curves.ReleaseActiveCurve();
    // The test doesn't ask the undo to clear the change flag. The payloads have to match whether
    // or not the marking is written again.
    ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    data.reset();
    EXPECT_EQ(testkit::ReadBlockPayloads(path), before);
}

// Deletes one curve and then the rest on the same lists. The sideway sections are looked at only
// after both, so the test doesn't tell which of the two actions dropped the incomplete one.
TEST_F(CurveActions, DeletingTheCurvesAlsoDropsTheIncompleteCurveSectionsButNotTheExits)
{
    auto data = Write(true);
    VSidewayList& sideways = data->GetSidewayList();
    sideways.Add({ride.GetFrame(100), ride.GetFrame(140), SIDEWAY_CURVE_HALF});
    sideways.Add({ride.GetFrame(4000), ride.GetFrame(4100), SIDEWAY_EXIT});
    // The sections are put in by hand and not read with Load, so the test sets the flag itself.
    sideways.loaded = true;
    VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);

    VDeleteActiveCurveAction deleteOne(data, L"Удалить кривую (Delete)", PRM_CURVE_MARKS);
    EXPECT_FALSE(deleteOne.IsEnabled());
    curves.SetActiveCurve(0);
    ASSERT_TRUE(deleteOne.IsEnabled());
    EXPECT_EQ(deleteOne.GetConfirmationText(), L"Разметка кривой будет удалена. Продолжить?");
    // Copied before the deletion, because the second curve then moves to index 0 and is recognised
    // there by its marks.
    const VCurveMarks second = curves.GetItem(1).GetPlanMarks();
    deleteOne.Execute();
    ASSERT_EQ(curves.GetCount(), 1u);
    EXPECT_EQ(curves.GetItem(0).GetPlanMarks(), second);
    // The curve that moved into the deleted one's place must not become active in its stead.
    EXPECT_EQ(curves.GetActiveIndex(), VCurveList::NO_CURVE);
    EXPECT_TRUE(data->IsChanged(PRM_CURVE_MARKS));

    VDeleteAllCurvesAction deleteAll(data, L"Удалить все кривые", PRM_CURVE_MARKS);
    ASSERT_TRUE(deleteAll.IsEnabled());
    EXPECT_EQ(deleteAll.GetConfirmationText(), L"Разметка всех кривых будет удалена. Продолжить?");
    deleteAll.Execute();
    EXPECT_EQ(curves.GetCount(), 0u);
    EXPECT_FALSE(deleteAll.IsEnabled());
    ASSERT_EQ(sideways.GetCount(), 1u);
    EXPECT_EQ(sideways.GetItem(0).kind, SIDEWAY_EXIT);
}

// Three data sets follow one another on one file: the first stores the sections, the second
// deletes the curves, the third reads the result. Each block ends the life of its data set before
// the next one opens the file.
TEST_F(CurveActions, TheIncompleteCurveSectionsDeletedWithTheCurvesStayDeletedInTheSavedRide)
{
    {
        auto data = Write(true);
        VSidewayList& sideways = data->GetSidewayList();
        sideways.Add({ride.GetFrame(100), ride.GetFrame(140), SIDEWAY_CURVE_HALF});
        sideways.Add({ride.GetFrame(4000), ride.GetFrame(4100), SIDEWAY_EXIT});
        sideways.loaded = true;
        data->MarkChanged(PRM_SIDEWAYS);
        ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    }
    {
        auto data = Open(VFileOpenMode::ReadWrite);
        // Here the sections come from the file, unlike in the test above, and both have to be
        // there before the deletion for the final count of one to mean anything.
        ASSERT_TRUE(data->Load(PRM_SIDEWAYS)) << data->GetLastError();
        ASSERT_EQ(data->GetSidewayList().GetCount(), 2u);
        VDeleteAllCurvesAction(data, L"Удалить все кривые", PRM_CURVE_MARKS).Execute();
        // The action was given only the code of the curve marking, yet it has to report the second
        // parameter it altered as well.
        EXPECT_TRUE(data->IsChanged(PRM_SIDEWAYS));
        ASSERT_TRUE(data->Save(std::wstring())) << data->GetLastError();
    }
    VDataSet saved;
    ASSERT_TRUE(saved.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(saved.Load(PRM_SIDEWAYS)) << saved.GetLastError();
    ASSERT_EQ(saved.GetSidewayList().GetCount(), 1u);
    EXPECT_EQ(saved.GetSidewayList().GetItem(0).kind, SIDEWAY_EXIT);
}

// The code passed to the copy action is that of the target list; the source is the measured
// marking. The second run has to take over an empty source and not treat it as nothing to do.
TEST_F(CurveActions, CopyingFromAnEmptyMarkingEmptiesTheModelCurves)
{
    auto data = Write(true);
    ASSERT_TRUE(data->Load(PRM_MODEL_CURVES));
    VCopyCurvesAction toModel(data, L"Копировать кривые из фактической разметки", PRM_MODEL_CURVES);
    toModel.Execute();
    EXPECT_EQ(data->GetCurveList(PRM_MODEL_CURVES).GetCount(), 2u);
    EXPECT_TRUE(data->GetCurveList(PRM_MODEL_CURVES).GetItem(0).IsModel());

    // Empties only the source. The two model curves from the first copy remain until the same
    // action object runs again.
    VDeleteAllCurvesAction(data, L"", PRM_CURVE_MARKS).Execute();
    toModel.Execute();
    EXPECT_EQ(data->GetCurveList(PRM_MODEL_CURVES).GetCount(), 0u);
    EXPECT_TRUE(data->IsChanged(PRM_MODEL_CURVES));
}

// Each line leaves out one needed object and passes the others, so the exception comes from that
// object. It has to come at construction, before a button or key could run the action.
TEST_F(CurveActions, ConstructorsRefuseWhatTheyNeed)
{
    auto data = Write(false);
    auto progress = std::make_shared<VRecordingProgressDialog>();
    VScrolledDrawing drawing;
    const std::int32_t code = PRM_CURVE_MARKS;
    EXPECT_THROW(VActivateNextCurve(nullptr, &drawing, L"", code), std::runtime_error);
    EXPECT_THROW(VActivateNextCurve(data, nullptr, L"", code), std::runtime_error);
    EXPECT_THROW(VApplyActiveCurve(nullptr, L"", code), std::runtime_error);
    EXPECT_THROW(VNormalizeCurve(nullptr, L"", code), std::runtime_error);
    EXPECT_THROW(VCopyCurvesAction(nullptr, L"", code), std::runtime_error);
    EXPECT_THROW(VAutomarkCurvesAction(data, nullptr, L"", code), std::runtime_error);
    EXPECT_THROW(VTransferAprinfoCurvesAction(nullptr, progress, L"", code), std::runtime_error);
    EXPECT_THROW(VTransferZerolinesCurvesAction(data, nullptr, progress, L"", code), std::runtime_error);
    // The optimisation of every curve runs without a progress display too.
    EXPECT_NO_THROW(VOptimizeCurvesAction(data, nullptr, L"", code));
}

// The curve is prepared so that the action is enabled but its work can't succeed, which leads to
// the exception from Execute and not to a disabled action.
TEST_F(CurveActions, AFailedOptimisationLeavesTheCurveAndTheRideUnchanged)
{
    auto data = Write(true);
    VCurveList& curves = data->GetCurveList(PRM_CURVE_MARKS);
    curves.SetActiveCurve(0);
    // Level marks without plan marks: valid plan marks (none), but nothing the optimisation can move.
    VCurve& curve = curves.GetItem(0);
    // The marks move down after each removal, so removing position 0 until none is left takes them
    // all.
    while (!curve.GetPlanMarks().empty())
        curve.RemovePlanMark(0);
    const VCurveMarks level = curve.GetLevelMarks();
    VOptimizeCurve optimize(data, L"Оптимизировать кривую (Ctrl+W)", PRM_CURVE_MARKS);
    ASSERT_TRUE(optimize.IsEnabled());
    EXPECT_THROW(optimize.Execute(), std::runtime_error);
    EXPECT_EQ(curve.GetLevelMarks(), level);
    EXPECT_TRUE(curve.GetPlanMarks().empty());
    // Removing the marks directly on the curve above doesn't set the flag, so a set flag could
    // only come from the failed action.
    EXPECT_FALSE(data->IsChanged(PRM_CURVE_MARKS));
}
