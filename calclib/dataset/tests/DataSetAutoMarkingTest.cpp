// Curve marking without hand-placed marks: by the curve sections, by the passport, and the optimisation of the
// curves of a marking, on synthetic rides whose passport curves are known.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VIdealPlan.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/VZeroLine.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VCurveMarkSolver.h"
#include "calclib/situation/VCurveRide.h"
#include "calclib/situation/VLineMarkList.h"
#include "calclib/situation/VPlanElemList.h"
#include "calclib/situation/VSidewayList.h"

using testkit::VSyntheticCurve;
using testkit::VSyntheticRide;

namespace
{
// Cancels at the n-th question asked while the message starts with the phase text.
class VCancellingProgress : public VProgressInterface
{
public:
    explicit VCancellingProgress(int n, std::wstring phase = L"") : left(n), phase(std::move(phase)) {}
    void SetRange(unsigned, unsigned) override {}
    void SetPosition(unsigned, unsigned) override {}
    void Step(unsigned) override {}
    void SetMessage(unsigned, const std::wstring& text) override { lastMessage = text; }
    void SetTitle(const std::wstring& text) override { title = text; }
    bool IsCancelled() override { return lastMessage.starts_with(phase) && --left <= 0; }
    void Update() override {}

    int left;
    std::wstring phase;
    std::wstring title;
    std::wstring lastMessage;
};

class AutoMarking : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::SetInitialized();
        VCalcOptions::SetInitialized();
        AddEndNoise();
    }

    // A measured curvature is never exactly 0 at the ride's ends, as the kit's straights are.
    void AddEndNoise()
    {
        ride.AddDefect({PRM_CURV, 5, 10, 0.5f});
        ride.AddDefect({PRM_CURV, ride.GetLength() - 5, 10, 0.5f});
    }

    void Open()
    {
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
        ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
    }

    std::uint64_t F(double x) const { return ride.GetFrame(x); }
    double X(std::uint64_t frame) const { return ride.GetCoord(frame); }

    // A hand-made curve over the passport marks of the first curve of the kit, shifted by the offset.
    VCurve ShiftedCurve(double offset) const
    {
        const VSyntheticCurve& c = ride.GetCurves().front();
        const double marks[] = {c.start, c.start + c.transitionIn, c.start + c.transitionIn + c.circle, c.End()};
        VCurve curve;
        for (std::size_t i = 0; i < 4; ++i)
        {
            const bool inside = i == 1 || i == 2;
            curve.AddPlanMark(F(marks[i] + offset), inside ? 50000 / c.radius : 0);
            curve.AddLevelMark(F(marks[i] + offset), inside ? c.level : 0);
        }
        return curve;
    }

    // The first and last plan mark of each curve lie within the tolerance of the kit's curve ends.
    void ExpectKitCurves(const VCurveList& curves, double tolerance)
    {
        ASSERT_EQ(curves.GetCount(), ride.GetCurves().size());
        for (std::size_t i = 0; i < curves.GetCount(); ++i)
        {
            SCOPED_TRACE(i);
            const VSyntheticCurve& expected = ride.GetCurves()[i];
            const VCurve& curve = curves.GetItem(i);
            ASSERT_TRUE(curve.CheckMarksConsistent(true));
            EXPECT_NEAR(X(curve.GetPlanMarks().front().index), expected.start, tolerance);
            EXPECT_NEAR(X(curve.GetPlanMarks().back().index), expected.End(), tolerance);
            EXPECT_EQ(curve.GetSide(), expected.orientation);
            EXPECT_NEAR(CurvatureToRadius(curve.GetPlanMarks()[1].value), expected.radius, 0.1 * expected.radius);
        }
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};

TEST_F(AutoMarking, SearchFindsTheKitCurves)
{
    Open();
    const auto range = dataSet.GetCurveSearchRange();
    EXPECT_LT(range.first, F(ride.GetCurves().front().start));
    EXPECT_GT(range.second, F(ride.GetCurves().back().End()));

    VCancellingProgress progress(1 << 30);
    dataSet.AutomarkCurves(&progress, PRM_CURVE_MARKS);
    EXPECT_EQ(progress.title, L"Автоматическая разметка кривых");
    EXPECT_EQ(progress.lastMessage, L"Оптимизация кривых (2 из 2)");
    ExpectKitCurves(dataSet.GetCurveList(PRM_CURVE_MARKS), 5);
    EXPECT_TRUE(dataSet.IsChanged(PRM_CURVE_MARKS));
    // The plan elements follow the new marking.
    EXPECT_TRUE(dataSet.GetPlanElemList(PRM_PLAN_ELEM_LIST).IsCurveAt(2200));
    EXPECT_TRUE(dataSet.GetPlanElemList(PRM_PLAN_ELEM_LIST).IsCurveAt(6500));
    EXPECT_FALSE(dataSet.GetPlanElemList(PRM_PLAN_ELEM_LIST).IsCurveAt(4000));
    // No curve at the ride's ends: no incomplete-curve sideway.
    EXPECT_EQ(dataSet.GetSidewayList().GetCount(), 0u);

    // The companion elements and their ideal plan are rebuilt with the marking.
    const VPlanElemList& companion = dataSet.GetListForCode(PRM_PLAN_ELEM_LIST);
    EXPECT_TRUE(companion.IsCurveAt(2200));
    EXPECT_TRUE(companion.IsCurveAt(6500));
    EXPECT_FALSE(companion.IsCurveAt(4000));
    EXPECT_EQ(dataSet.GetCompanionIdealPlan(PRM_IDEAL_PLAN).GetCount(), ride.GetFrameCount());
    EXPECT_EQ(dataSet.GetListForCode(PRM_MODEL_PLAN_ELEM_LIST).GetCount(), 0u);
    EXPECT_THROW(dataSet.GetListForCode(PRM_IDEAL_PLAN), VSimpleException);
    EXPECT_THROW(dataSet.GetCompanionIdealPlan(PRM_PLAN_ELEM_LIST), VSimpleException);
}

TEST_F(AutoMarking, SectionOpenAtTheEndOfTheRangeMakesNoCurve)
{
    Open();
    ASSERT_TRUE(dataSet.Load(PRM_CURVE_SECTIONS));
    // The second curve's section runs on to the end of the ride; the few frames of its own section before
    // 6290 m give no marks and so no curve.
    VParameter& sections = dataSet.GetParameter(PRM_CURVE_SECTIONS);
    for (std::uint64_t f = F(6290); f < sections.GetCount(); ++f)
        sections.GetItem(f) = 7;
    dataSet.AutomarkCurves(nullptr, PRM_CURVE_MARKS);
    const VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
    ASSERT_EQ(curves.GetCount(), 1u);
    EXPECT_NEAR(X(curves.GetItem(0).GetPlanMarks().front().index), ride.GetCurves().front().start, 5);
}

TEST_F(AutoMarking, SearchLeavesOutSpansWithLineMarks)
{
    Open();
    VLineMarkList& marks = dataSet.GetLineMarkList();
    marks.Insert(F(2200));
    marks.loaded = true;
    dataSet.AutomarkCurves(nullptr, PRM_MODEL_CURVES);
    const VCurveList& curves = dataSet.GetCurveList(PRM_MODEL_CURVES);
    ASSERT_EQ(curves.GetCount(), 1u);
    EXPECT_GT(X(curves.GetItem(0).GetPlanMarks().front().index), 6000);
    EXPECT_TRUE(curves.GetItem(0).IsModel());
    // A model curve gets the passport speeds over its circular part.
    EXPECT_EQ(curves.GetItem(0).GetSpeed(VSpeedCategory(0)).GetValue(), 100);
}

TEST_F(AutoMarking, CancelledSearchKeepsTheCurvesThereWere)
{
    Open();
    VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
    curves.Append(ShiftedCurve(30));
    curves.loaded = true;
    const VCurveMarks before = curves.GetItem(0).GetPlanMarks();
    for (int n : {1, 20000})
    {
        SCOPED_TRACE(n);
        VCancellingProgress progress(n);
        dataSet.AutomarkCurves(&progress, PRM_CURVE_MARKS);
        ASSERT_EQ(curves.GetCount(), 1u);
        EXPECT_EQ(curves.GetItem(0).GetPlanMarks(), before);
    }
    // Cancelled in the fitting phase.
    VCancellingProgress late(2, L"Оптимизация");
    dataSet.AutomarkCurves(&late, PRM_CURVE_MARKS);
    ASSERT_EQ(curves.GetCount(), 1u);
    EXPECT_EQ(curves.GetItem(0).GetPlanMarks(), before);
}

// The ride starts on the circle of a curve: the stretch up to the search range is an incomplete curve.
class AutoMarkingInCurve : public AutoMarking
{
protected:
    void SetUp() override
    {
        AutoMarking::SetUp();
        VSyntheticCurve start;
        start.start = -200;
        start.radius = 700;
        ride.AddCurve(start);
        Open();
    }
};

TEST_F(AutoMarkingInCurve, RideStartInCurveBecomesIncompleteCurve)
{
    VSidewayList& sideways = dataSet.GetSidewayList();
    ASSERT_TRUE(dataSet.Load(PRM_SIDEWAYS) || !sideways.loaded);
    sideways.Add({F(9500), F(9600), SIDEWAY_CURVE_HALF});
    sideways.loaded = true;
    dataSet.AutomarkCurves(nullptr, PRM_CURVE_MARKS);
    ASSERT_EQ(sideways.GetCount(), 1u);
    EXPECT_EQ(sideways.GetItem(0).kind, SIDEWAY_CURVE_HALF);
    EXPECT_EQ(sideways.GetItem(0).start, 0u);
    // The range starts where the curvature falls below the detection range, in the ride's first curve's exit.
    EXPECT_NEAR(X(sideways.GetItem(0).end), 220, 30);
    EXPECT_TRUE(dataSet.IsChanged(PRM_SIDEWAYS));
    // The two whole curves of the kit are marked; the cut one is not.
    EXPECT_EQ(dataSet.GetCurveList(PRM_CURVE_MARKS).GetCount(), 2u);
}

// A ride whose sideways block cannot be read: the curves are marked, and the incomplete curve at the start, which
// would go into that list, is left out rather than written over the block with the list's other marks lost.
TEST_F(AutoMarkingInCurve, ALostSidewaysBlockIsNotWrittenOver)
{
    dataSet.GetSidewayList().Add({F(9500), F(9600), SIDEWAY_CURVE_HALF});
    dataSet.GetSidewayList().loaded = true;
    dataSet.MarkChanged(PRM_SIDEWAYS);
    ASSERT_TRUE(dataSet.Save(L"")) << dataSet.GetLastError();
    dataSet.CloseFile();
    testkit::DamageBlock(path, PRM_SIDEWAYS, testkit::VDamage::Checksum);
    VDataSet damaged;
    damaged.OpenWithLosses(platform::ToWide(path), VFileOpenMode::Read);
    // The curves would be placed without the sideways they keep clear of: the marking is refused with the block's
    // text, and nothing is changed.
    ASSERT_FALSE(damaged.Load(PRM_SIDEWAYS));
    const std::wstring blockText = damaged.GetLastError();
    try
    {
        damaged.AutomarkCurves(nullptr, PRM_CURVE_MARKS);
        ADD_FAILURE() << "the marking ran without the sideways";
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.what(), blockText);
    }
    EXPECT_EQ(damaged.GetCurveList(PRM_CURVE_MARKS).GetCount(), 0u);
    EXPECT_TRUE(damaged.GetChangedCodes().empty());
}

TEST_F(AutoMarkingInCurve, RefusedIncompleteCurveRestoresTheMarking)
{
    VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
    curves.Append(ShiftedCurve(0));
    curves.loaded = true;
    VLineMarkList& marks = dataSet.GetLineMarkList();
    marks.Insert(F(50));
    marks.loaded = true;
    VSidewayList& sideways = dataSet.GetSidewayList();
    sideways.Add({F(9500), F(9600), SIDEWAY_CURVE_HALF});
    sideways.loaded = true;
    EXPECT_THROW(dataSet.AutomarkCurves(nullptr, PRM_CURVE_MARKS), std::runtime_error);
    ASSERT_EQ(curves.GetCount(), 1u);
    EXPECT_EQ(curves.GetItem(0).GetPlanMarks(), ShiftedCurve(0).GetPlanMarks());
    ASSERT_EQ(sideways.GetCount(), 1u);
    EXPECT_EQ(sideways.GetItem(0).start, F(9500));
    EXPECT_FALSE(dataSet.IsChanged(PRM_CURVE_MARKS));
    EXPECT_FALSE(dataSet.IsChanged(PRM_SIDEWAYS));
}

TEST_F(AutoMarking, PassportMarkingPutsTheMarksOnThePassport)
{
    // The kit writes its passport curvatures without the side, so both curves turn right here.
    ride.ClearPassport();
    ride.SetKilometres(100, std::vector<double>(10, 1000));
    ride.AddSpeed({0, 10000, 120, 80});
    AddEndNoise();
    VSyntheticCurve first;
    first.start = 2000;
    ride.AddCurve(first);
    VSyntheticCurve second;
    second.start = 6300;
    second.radius = 600;
    ride.AddCurve(second);
    Open();
    dataSet.MarkCurvesByPassport(nullptr, PRM_MODEL_CURVES);
    const VCurveList& curves = dataSet.GetCurveList(PRM_MODEL_CURVES);
    ExpectKitCurves(curves, 5);
    for (const VCurve& curve : curves.GetRecords())
        EXPECT_TRUE(curve.IsModel());
    EXPECT_TRUE(dataSet.IsChanged(PRM_MODEL_CURVES));
    EXPECT_TRUE(dataSet.GetPlanElemList(PRM_MODEL_PLAN_ELEM_LIST).IsCurveAt(2200));
}

TEST_F(AutoMarking, PassportWithoutCurvesIsAnError)
{
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000, 1000});
    ride.AddSpeed({0, 3000, 120, 80});
    Open();
    VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
    curves.Append(ShiftedCurve(0));
    curves.loaded = true;
    try
    {
        dataSet.MarkCurvesByPassport(nullptr, PRM_CURVE_MARKS);
        FAIL() << "no error";
    }
    catch (const VSimpleException& e)
    {
        EXPECT_EQ(e.what(), L"В базе отсутствуют кривые.");
        EXPECT_EQ(e.GetDetails(), L"Направление 10101 путь 1");
    }
    EXPECT_EQ(curves.GetCount(), 1u);
    EXPECT_FALSE(dataSet.IsChanged(PRM_CURVE_MARKS));
    EXPECT_THROW(dataSet.AutomarkCurves(nullptr, PRM_SIDEWAYS), VSimpleException);
}

TEST_F(AutoMarking, OptimisationDoesNotWorsenTheCostAndCanBeUndone)
{
    Open();
    VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
    curves.Append(ShiftedCurve(12));
    curves.loaded = true;
    ASSERT_TRUE(dataSet.Load(PRM_CURV_FROM_KURS));
    ASSERT_TRUE(dataSet.Load(PRM_WEIGHTED_LEVEL));

    // What the optimisation starts from: the curve normalised on its own copy of the marking.
    VCurveList start = curves;
    VCurveRide startRide(dataSet, start, dataSet.GetSidewayList(), dataSet.GetLineMarkList());
    start.SetActiveCurve(0);
    start.GetItem(0).Normalize(startRide);
    const VCurveMarks normalised = start.GetItem(0).GetPlanMarks();
    const double costBefore = VCurveMarkSolver(start.GetItem(0), startRide, {}).GetCost();

    VCancellingProgress progress(1 << 30);
    dataSet.OptimizeCurves(&progress, PRM_CURVE_MARKS);
    EXPECT_EQ(progress.lastMessage, L"Кривая 1 из 1");
    ASSERT_EQ(curves.GetCount(), 1u);
    EXPECT_EQ(curves.GetActiveIndex(), VCurveList::NO_CURVE);
    EXPECT_FALSE(dataSet.IsChanged(PRM_CURVE_MARKS));
    VCurve& optimised = curves.GetItem(0);
    VCurveList after = curves;
    VCurveRide afterRide(dataSet, after, dataSet.GetSidewayList(), dataSet.GetLineMarkList());
    after.SetActiveCurve(0);
    EXPECT_LE(VCurveMarkSolver(after.GetItem(0), afterRide, {}).GetCost(), costBefore);
    // The marks move towards the passport curve.
    const VSyntheticCurve& c = ride.GetCurves().front();
    EXPECT_LT(std::abs(X(optimised.GetPlanMarks().front().index) - c.start),
              std::abs(X(normalised.front().index) - c.start) + 1);

    optimised.RestoreMarks();
    EXPECT_EQ(optimised.GetPlanMarks(), normalised);
}

TEST_F(AutoMarking, OptimisationErrorOfOneCurveIsSkipped)
{
    Open();
    VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
    // A curve of two marks before the shifted kit curve: its error is logged, and the curve after it is still
    // optimised as the active curve.
    VCurve two;
    two.AddPlanMark(F(500), 0);
    two.AddPlanMark(F(600), 0);
    curves.Append(two);
    curves.Append(ShiftedCurve(12));
    curves.loaded = true;
    const VCurveMarks before = curves.GetItem(1).GetPlanMarks();
    EXPECT_NO_THROW(dataSet.OptimizeCurves(nullptr, PRM_CURVE_MARKS));
    EXPECT_EQ(curves.GetItem(0).GetPlanMarks().size(), 2u);
    EXPECT_EQ(curves.GetItem(1).GetPlanUndoDepth(), 1u);
    EXPECT_NE(curves.GetItem(1).GetPlanMarks(), before);
    EXPECT_EQ(curves.GetActiveIndex(), VCurveList::NO_CURVE);
}

// Zero lines over the DPP counts of the kit's curves: the plan line in rich units, the level line for the
// first curve only.
class ZeroLineMarking : public AutoMarking
{
protected:
    void SetUp() override
    {
        AutoMarking::SetUp();
        Open();
        ASSERT_TRUE(dataSet.Load(PRM_DPP));
    }

    double Dpp(double x) const
    {
        return falling ? ride.Value(PRM_DPP, ride.GetFrameCount() - 1 - F(x)) : ride.Value(PRM_DPP, F(x));
    }

    // The ride's pulse counter counting down: the kit's counts in reverse frame order.
    void MakeDppFall()
    {
        falling = true;
        VUlongParameter& dpp = dataSet.GetUlongParameter(PRM_DPP);
        for (std::uint64_t i = 0; i < dpp.GetCount(); ++i)
            dpp.GetItem(i) = static_cast<std::uint32_t>(ride.Value(PRM_DPP, dpp.GetCount() - 1 - i));
    }

    bool falling = false;

    void SetZeroLines()
    {
        VPointList plan{{Dpp(0), 0}};
        VPointList level{{Dpp(0), 0}};
        for (std::size_t i = 0; i < ride.GetCurves().size(); ++i)
        {
            const VSyntheticCurve& c = ride.GetCurves()[i];
            for (double x : {c.start, c.start + c.transitionIn, c.start + c.transitionIn + c.circle, c.End()})
            {
                const double middle = c.start + c.transitionIn + 1;
                plan.push_back({Dpp(x), ride.PassportCurvature(x) / 1.4017381553125878});
                if (i == 0)
                    level.push_back({Dpp(x), x == c.start || x == c.End() ? 0 : ride.PassportLevel(middle)});
            }
        }
        plan.push_back({Dpp(ride.GetLength()), 0});
        level.push_back({Dpp(ride.GetLength()), 0});
        dataSet.GetZeroLine(PRM_ZEROLINE_PLAN) = VZeroLine(plan);
        dataSet.GetZeroLine(PRM_ZEROLINE_LEVEL) = VZeroLine(level);
    }
};

TEST_F(ZeroLineMarking, CurvesFromTheZeroLines)
{
    SetZeroLines();
    VCancellingProgress progress(1 << 30);
    dataSet.MarkCurvesByZeroLines(&progress, PRM_MODEL_CURVES);
    EXPECT_EQ(progress.title, L"Разметка кривых по нулевым линиям");
    const VCurveList& curves = dataSet.GetCurveList(PRM_MODEL_CURVES);
    ExpectKitCurves(curves, 5);
    EXPECT_TRUE(dataSet.IsChanged(PRM_MODEL_CURVES));
    // The first curve's level marks come from the level line: on the plan marks' frames at its elevation.
    const VCurve& first = curves.GetItem(0);
    EXPECT_NEAR(first.GetLevelMarks()[1].value, ride.GetCurves()[0].level, 5);
    EXPECT_NEAR(X(first.GetLevelMarks()[1].index), ride.GetCurves()[0].start + 60, 5);
    EXPECT_TRUE(first.IsModel());
}

TEST_F(ZeroLineMarking, CurvesFromTheZeroLinesOfAFallingPulseCount)
{
    MakeDppFall();
    SetZeroLines();
    dataSet.MarkCurvesByZeroLines(nullptr, PRM_CURVE_MARKS);
    const VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
    ExpectKitCurves(curves, 5);
    const VCurve& first = curves.GetItem(0);
    EXPECT_NEAR(first.GetLevelMarks()[1].value, ride.GetCurves()[0].level, 5);
    EXPECT_NEAR(X(first.GetLevelMarks()[1].index), ride.GetCurves()[0].start + 60, 5);
}

TEST_F(ZeroLineMarking, NothingWithoutAPlanZeroLineAndCancelRestores)
{
    VCurveList& curves = dataSet.GetCurveList(PRM_CURVE_MARKS);
    curves.Append(ShiftedCurve(30));
    curves.loaded = true;
    const VCurveMarks before = curves.GetItem(0).GetPlanMarks();
    // The ride file has no zero lines.
    EXPECT_FALSE(dataSet.Load(PRM_ZEROLINE_PLAN));
    EXPECT_NE(dataSet.GetLastError().find(L"Не удалось загрузить параметр из файла: "), std::wstring::npos);
    dataSet.MarkCurvesByZeroLines(nullptr, PRM_CURVE_MARKS);
    ASSERT_EQ(curves.GetCount(), 1u);
    EXPECT_FALSE(dataSet.IsChanged(PRM_CURVE_MARKS));

    SetZeroLines();
    for (const wchar_t* phase : {L"Разметка", L"Оптимизация"})
    {
        SCOPED_TRACE(phase);
        VCancellingProgress progress(2, phase);
        dataSet.MarkCurvesByZeroLines(&progress, PRM_CURVE_MARKS);
        ASSERT_EQ(curves.GetCount(), 1u);
        EXPECT_EQ(curves.GetItem(0).GetPlanMarks(), before);
    }
}

TEST_F(ZeroLineMarking, ZeroLinesAreSavedWithTheRide)
{
    const std::filesystem::path other = folder.Path() / "other.c4f";
    ride.Write(other);
    VDataSet writable;
    try
    {
        ASSERT_TRUE(writable.Open(platform::ToWide(other), VFileOpenMode::ReadWrite)) << writable.GetLastError();
    }
    catch (const VException& e)
    {
        FAIL() << WStringToUtf8(e.GetFullText());
    }
    const VPointList points{{0, 0}, {100, 0}, {200, 5}, {300, 5}, {400, 0}, {500, 0}};
    writable.GetZeroLine(PRM_ZEROLINE_LEVEL) = VZeroLine(points);
    writable.MarkChanged(PRM_ZEROLINE_LEVEL);
    ASSERT_TRUE(writable.Save(L"")) << writable.GetLastError();
    writable.CloseFile();

    VDataSet reread;
    ASSERT_TRUE(reread.Open(platform::ToWide(other), VFileOpenMode::Read));
    ASSERT_TRUE(reread.Load(PRM_ZEROLINE_LEVEL)) << reread.GetLastError();
    const VPointList& got = reread.GetZeroLine(PRM_ZEROLINE_LEVEL).GetPoints();
    ASSERT_EQ(got.size(), points.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_EQ(got[i].x, points[i].x);
        EXPECT_EQ(got[i].y, points[i].y);
    }
    EXPECT_EQ(reread.GetZeroLine(PRM_ZEROLINE_LEVEL).GetKind(), VZeroLine::BUILT_KIND);
    reread.UnloadParameter(PRM_ZEROLINE_LEVEL);
    EXPECT_EQ(reread.GetZeroLine(PRM_ZEROLINE_LEVEL).GetPointCount(), VZeroLine().GetPointCount());
    EXPECT_THROW(reread.GetZeroLine(PRM_ABS_COORD), VSimpleException);
}

TEST_F(ZeroLineMarking, ZeroLineOverAbsoluteCoordinatesBeforeZero)
{
    // A plan zero line over absolute coordinates (kind 0) for the first kit curve, on a ride whose coordinates
    // are then shifted 2200 m back, so that the curve lies over -200 m to 220 m.
    const std::filesystem::path other = folder.Path() / "other.c4f";
    ride.Write(other);
    {
        VDataSet writable;
        ASSERT_TRUE(writable.Open(platform::ToWide(other), VFileOpenMode::ReadWrite));
        const double c = ride.PassportCurvature(2200) / 1.4017381553125878;
        const VPointList points{{-2200, 0}, {-200, 0}, {-140, c}, {160, c}, {220, 0}, {7900, 0}};
        VDataBlock block;
        ASSERT_TRUE(block.Create(GetParameterDataType(PRM_ZEROLINE_PLAN), VElementType::UserDefined, 16 * points.size(),
                                 points.size(), 16, 0, VBlockLayout::Records, VBlockCompression::Plain));
        std::uint64_t position = 0;
        for (const point_t& p : points)
            ASSERT_TRUE(block.WriteBytes(&p.x, 8, position) && block.WriteBytes(&p.y, 8, position));
        ASSERT_TRUE(block.Write(writable));
        writable.CloseFile();
    }
    VDataSet shifted;
    ASSERT_TRUE(shifted.Open(platform::ToWide(other), VFileOpenMode::Read));
    shifted.ShiftCoordinates(-2200);
    ASSERT_TRUE(shifted.Load(PRM_DPP));
    shifted.MarkCurvesByZeroLines(nullptr, PRM_CURVE_MARKS);
    EXPECT_EQ(shifted.GetZeroLine(PRM_ZEROLINE_PLAN).GetKind(), 0);
    const VCurveList& curves = shifted.GetCurveList(PRM_CURVE_MARKS);
    ASSERT_EQ(curves.GetCount(), 1u);
    EXPECT_NEAR(shifted.GetAbsCoord().GetItem(curves.GetItem(0).GetPlanMarks().front().index), -200, 5);
    EXPECT_NEAR(shifted.GetAbsCoord().GetItem(curves.GetItem(0).GetPlanMarks().back().index), 220, 5);
}
} // namespace

// The kit's straights read exactly 0, as a steady course may on a real ride: the smoothed curvature's first
// non-zero frame then lies inside the first curve, which is still a whole curve and not an incomplete one.
TEST_F(AutoMarking, StraightsOfExactlyZeroBeforeAndAfterTheCurvesLeaveTheCurvesWhole)
{
    ride = VSyntheticRide();
    Open();
    ASSERT_TRUE(dataSet.Load(PRM_AWMA_CURV));
    const auto range = dataSet.GetCurveSearchRange();
    EXPECT_LE(range.first, F(ride.GetCurves().front().start));
    EXPECT_GE(range.second, F(ride.GetCurves().back().End()));
    // The model curves are marked over the curve marks already there, as a ride file is at stop.
    for (const std::int32_t code : {PRM_CURVE_MARKS, PRM_MODEL_CURVES})
    {
        SCOPED_TRACE(code);
        ASSERT_NO_THROW(dataSet.AutomarkCurves(nullptr, code));
        ExpectKitCurves(dataSet.GetCurveList(code), 5);
        EXPECT_EQ(dataSet.GetSidewayList().GetCount(), 0u);
    }
}

// A ride that starts or ends in or near a curve is marked alike whether its straights read a little noise or
// exactly 0: a curve cut by the ride's end is an incomplete curve, one that starts or ends within the ride a curve.
TEST(AutoMarkingAtRideEnds, CurvesAtTheRideEndsAreMarkedAlikeOverNoisyAndExactlyZeroStraights)
{
    VDetectOptions::SetInitialized();
    VCalcOptions::SetInitialized();
    struct Case
    {
        const char* name;
        double start; // m, the extra curve's start; the kit ride is 10100 m long
        std::size_t curves;
        bool incompleteAtStart;
        bool incompleteAtEnd;
    };
    const Case cases[] = {
        {"starts on the circle", -200, 2, true, false},
        {"starts in the entry transition", -30, 2, true, false},
        {"starts 5 m before the exit transition ends", -415, 2, false, false},
        {"starts 30 m before the exit transition ends", -390, 2, true, false},
        {"a curve starts 30 m after the ride", 30, 3, false, false},
        {"ends on the circle", 9900, 2, false, true},
        {"ends 5 m into the entry transition", 10095, 2, false, false},
    };
    for (const Case& c : cases)
        for (const bool noise : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (noise ? ", noisy straights" : ", straights of exactly 0"));
            TempFolder folder;
            VSyntheticRide ride;
            VSyntheticCurve extra;
            extra.start = c.start;
            extra.radius = 700;
            ride.AddCurve(extra);
            if (noise)
            {
                ride.AddDefect({PRM_CURV, 5, 10, 0.5f});
                ride.AddDefect({PRM_CURV, ride.GetLength() - 5, 10, 0.5f});
            }
            const std::filesystem::path path = folder.Path() / testkit::RideFileName;
            ride.Write(path);
            VDataSet dataSet;
            ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read));
            ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
            ASSERT_NO_THROW(dataSet.AutomarkCurves(nullptr, PRM_CURVE_MARKS));
            EXPECT_EQ(dataSet.GetCurveList(PRM_CURVE_MARKS).GetCount(), c.curves);
            const VSidewayList& sideways = dataSet.GetSidewayList();
            bool atStart = false;
            bool atEnd = false;
            for (std::size_t i = 0; i < sideways.GetCount(); ++i)
            {
                atStart = atStart || sideways.GetItem(i).start == 0;
                atEnd = atEnd || sideways.GetItem(i).end + 1 == ride.GetFrameCount();
            }
            EXPECT_EQ(sideways.GetCount(), std::size_t{c.incompleteAtStart} + std::size_t{c.incompleteAtEnd});
            EXPECT_EQ(atStart, c.incompleteAtStart);
            EXPECT_EQ(atEnd, c.incompleteAtEnd);
        }
}

// The ride starts on a circle whose first 40 m of curvature read 0 and are flagged corrupt, as a sensor not yet
// settled may give: that start is no straight, and the cut curve stays an incomplete curve.
TEST_F(AutoMarkingInCurve, CorruptZerosAtTheRideStartInACurveKeepTheIncompleteCurve)
{
    ASSERT_TRUE(dataSet.Load(PRM_CURV));
    VParameter& curv = dataSet.GetParameter(PRM_CURV);
    for (std::uint64_t f = 0; f < F(40); ++f)
    {
        curv.GetItem(f) = 0;
        curv.SetCorrupt(f, true);
    }
    dataSet.AutomarkCurves(nullptr, PRM_CURVE_MARKS);
    const VSidewayList& sideways = dataSet.GetSidewayList();
    ASSERT_EQ(sideways.GetCount(), 1u);
    EXPECT_EQ(sideways.GetItem(0).start, 0u);
    EXPECT_NEAR(X(sideways.GetItem(0).end), 220, 30);
    EXPECT_EQ(dataSet.GetCurveList(PRM_CURVE_MARKS).GetCount(), 2u);
}
